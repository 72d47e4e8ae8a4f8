/*
 * Collects tasks under a lock and runs them in posting order outside it, so a running task can
 * call Post without deadlock.
 */
#include "engine/core/main_thread_queue.h"

#include <exception>
#include <string>

#include "engine/core/guard.h"

namespace engine {

void MainThreadQueue::Post(std::function<void()> task) {
  if (!task) return;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
  // A task that calls Drain gets 0 here; otherwise the nested call would swap running_ while it is
  // being iterated.
  if (draining_) return 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return 0;
    // Swapping keeps both buffers' capacity, so draining allocates nothing.
    running_.swap(queue_);
  }
  draining_ = true;
  size_t count = running_.size();
  ScopeExit done([this] {
    running_.clear();
    draining_ = false;
  });
  for (auto& task : running_) GuardedCall("Main-thread task", task);
  return count;
}

size_t MainThreadQueue::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace engine

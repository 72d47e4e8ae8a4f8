#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work posted from any thread, run on the main thread at the start of a frame.
class MainThreadQueue {
 public:
  void Post(std::function<void()> task);
  // Runs what was posted before the call; tasks posted meanwhile wait for the next drain.
  // Returns how many ran.
  size_t Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
  std::vector<std::function<void()>> running_;
  bool draining_ = false;  // main thread only
};

}  // namespace engine

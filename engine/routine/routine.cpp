/*
 * Runs coroutines as tasks that advance frame by frame. Start takes over the coroutine frame and
 * resumes it to its first wait; the awaiter's await_suspend then records in the task which frame
 * is suspended and what it waits for. ResumeFrame and ResumeEndOfFrame read that record and
 * continue the tasks whose wait is met. Kill ends a task, but its entry stays in tasks_ until
 * Compact, which is held off while iterating_ is above zero, so loops survive routines that start
 * or stop others.
 */
#include "engine/routine/routine.h"

#include <algorithm>
#include <string>

#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/time/frame_clock.h"

namespace engine {

// Called through await_ready first, so a task gets here only when IsReady was false. Resume and
// Kill clear the stored pointer before the frame goes on or is destroyed, since a temporary
// awaiter lives in that frame.
void PollAwaiter::await_suspend(Routine::Handle h) {
  RoutineTask* task = h.promise().task;
  // When A awaits B and B waits, the leaf is B: Resume continues B directly, and B's final suspend
  // hands control back to A.
  task->leaf = h;
  task->wait = WaitKind::kPoll;
  task->poll = this;
}

void FrameWait::await_suspend(Routine::Handle h) {
  RoutineTask* task = h.promise().task;
  task->leaf = h;
  task->wait = kind_;
  task->poll = nullptr;
  const FrameClock& clock = task->scheduler->clock();
  if (kind_ == WaitKind::kScaledUntil) {
    // The target is an absolute time: at 10.0, a wait of 0.5 stores 10.5 and ends in the first
    // routine phase whose time has reached it.
    task->target = clock.time() + seconds_;
  } else if (kind_ == WaitKind::kUnscaledUntil) {
    task->target = clock.unscaled_time() + seconds_;
  }
}

FrameWait NextFrame() { return FrameWait(WaitKind::kNextFrame, 0); }
FrameWait WaitForSeconds(float seconds) {
  // The negated test also catches NaN, which as a target would never compare as reached and would
  // leave the routine waiting forever.
  if (!(seconds > 0)) return NextFrame();
  return FrameWait(WaitKind::kScaledUntil, seconds);
}
FrameWait WaitForSecondsRealtime(float seconds) {
  if (!(seconds > 0)) return NextFrame();
  return FrameWait(WaitKind::kUnscaledUntil, seconds);
}
FrameWait WaitForEndOfFrame() { return FrameWait(WaitKind::kEndOfFrame, 0); }
PredicateWait WaitUntil(std::function<bool()> predicate) {
  return PredicateWait(std::move(predicate), true);
}
PredicateWait WaitWhile(std::function<bool()> predicate) {
  return PredicateWait(std::move(predicate), false);
}

bool RoutineHandle::is_running() const {
  // A finished task may still be listed or already be gone; both read as not running. A routine
  // that is merely waiting counts as running.
  auto task = task_.lock();
  return task && !task->finished;
}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineHandle RoutineScheduler::Start(Routine routine, const void* owner, std::string owner_name) {
  if (!routine.valid() || routine.done()) return {};
  auto task = std::make_shared<RoutineTask>();
  task->scheduler = this;
  // The task owns the frame from here on, and Kill is what destroys it.
  task->top = routine.Release();
  task->leaf = task->top;
  task->owner = owner;
  task->owner_name = std::move(owner_name);
  task->serial = next_serial_++;
  task->started_frame = clock_.frame_count();
  // Must be set before the first Resume, because awaiters find their task through the promise;
  // NestedAwaiter copies it on to child routines.
  task->top.promise().task = task.get();
  if (owner) {
    auto& owned = by_owner_[owner];
    task->owner_slot = owned.size();
    owned.push_back(task.get());
  }
  // Listed before it runs: the routine may end inside Resume, and Kill then counts it as a
  // finished entry of tasks_. The local shared pointer keeps the task alive even if it is
  // compacted away meanwhile.
  tasks_.push_back(task);
  RoutineHandle handle(task);
  Resume(*task);
  return handle;
}

void RoutineScheduler::Resume(RoutineTask& task) {
  task.running = true;
  // Cleared before resuming, since the next await_suspend writes the new wait during the call. A
  // task left at kNone is resumed by neither frame loop.
  task.wait = WaitKind::kNone;
  task.poll = nullptr;
  ++resumes_;
  task.leaf.resume();
  task.running = false;
  // Only the end of the top frame ends the task. A child's exception is rethrown in its awaiting
  // parent, so what is logged here has escaped every level.
  if (task.top && task.top.done()) {
    if (std::exception_ptr error = task.top.promise().exception) {
      task.top.promise().exception = nullptr;
      std::string what = "unknown exception";
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      std::string line = "Routine ended by an exception";
      if (!task.owner_name.empty()) line += " (" + task.owner_name + ")";
      line += ": " + what;
      LogError(line);
    }
    Kill(task);
  } else if (task.stop_requested) {
    Kill(task);
  }
}

void RoutineScheduler::Kill(RoutineTask& task) {
  if (task.finished) return;
  if (task.running) {
    // Never destroy a frame that is executing; it dies at its next wait.
    task.stop_requested = true;
    return;
  }
  task.finished = true;
  task.wait = WaitKind::kNone;
  task.poll = nullptr;
  // Must grow together with the finished flag, since live_count and Compact rely on it.
  ++finished_in_list_;
  // Done before the frame is destroyed, so a destructor that calls StopAll or CountOwnedBy no
  // longer meets this task.
  Unlist(task);
  // Locals' destructors may call back into the scheduler; the task is already finished.
  if (auto top = std::exchange(task.top, {})) top.destroy();
  task.leaf = {};
  // May free the task, so nothing touches it afterwards.
  if (iterating_ == 0) Compact(false);
}

// Removes in constant time by moving the last entry into the gap: taking A out of [A, B, C] gives
// [C, B], with C's slot now 0. The list therefore loses start order, which is why StopAll sorts.
void RoutineScheduler::Unlist(RoutineTask& task) {
  if (!task.owner) return;
  auto it = by_owner_.find(task.owner);
  if (it == by_owner_.end()) return;
  std::vector<RoutineTask*>& owned = it->second;
  if (task.owner_slot >= owned.size() || owned[task.owner_slot] != &task) return;
  owned[task.owner_slot] = owned.back();
  owned[task.owner_slot]->owner_slot = task.owner_slot;
  owned.pop_back();
  if (owned.empty()) by_owner_.erase(it);
}

void RoutineScheduler::Compact(bool always) {
  if (finished_in_list_ == 0) return;
  // With 10 entries, 4 finished ones are left in place (8 < 10) and 5 trigger the sweep.
  if (!always && finished_in_list_ * 2 < tasks_.size()) return;
  finished_in_list_ = 0;
  std::erase_if(tasks_, [](const std::shared_ptr<RoutineTask>& t) { return t->finished; });
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  auto task = handle.task().lock();
  // An expired handle or one from another scheduler does nothing.
  if (task && task->scheduler == this) Kill(*task);
}

void RoutineScheduler::StopAll(const void* owner) {
  if (!owner) return;
  auto it = by_owner_.find(owner);
  if (it == by_owner_.end()) return;
  // Killing changes the list: work on a copy, in start order. The tasks stay in tasks_
  // (so alive) while iterating_ holds off compaction.
  std::vector<RoutineTask*> doomed = it->second;
  std::sort(doomed.begin(), doomed.end(),
            [](const RoutineTask* a, const RoutineTask* b) { return a->serial < b->serial; });
  ++iterating_;
  ScopeExit done([this] {
    if (--iterating_ == 0) Compact(false);
  });
  for (RoutineTask* task : doomed) Kill(*task);
}

// A routine that calls this itself is only marked for stopping and stays live, so the limit on
// rounds is what ends the loop in that case.
void RoutineScheduler::StopEverything() {
  // Destructors may start routines; keep going until none is left.
  for (int round = 0; round < 16 && live_count() > 0; ++round) {
    {
      ++iterating_;
      ScopeExit done([this] { --iterating_; });
      // The size is read again on each pass, so routines added by a destructor are reached too.
      for (size_t i = 0; i < tasks_.size(); ++i) {
        if (!tasks_[i]->finished) Kill(*tasks_[i]);
      }
    }
    if (iterating_ == 0) Compact(true);
  }
}

size_t RoutineScheduler::CountOwnedBy(const void* owner) const {
  auto it = by_owner_.find(owner);
  return it == by_owner_.end() ? 0 : it->second.size();
}

void RoutineScheduler::ResumeFrame() {
  const uint64_t frame = clock_.frame_count();
  const double time = clock_.time();
  const double unscaled = clock_.unscaled_time();
  ++iterating_;
  ScopeExit done([this] {
    if (--iterating_ == 0) Compact(true);
  });
  // Routines started during this loop are past `count` and wait for the next frame.
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *tasks_[i];
    // A routine started earlier in this frame has already run its first part, so even a met wait
    // holds until the next frame.
    if (task.finished || task.running || task.started_frame == frame) continue;
    bool ready = false;
    switch (task.wait) {
      case WaitKind::kNextFrame:
        ready = true;
        break;
      case WaitKind::kScaledUntil:
        ready = time >= task.target;
        break;
      case WaitKind::kUnscaledUntil:
        ready = unscaled >= task.target;
        break;
      case WaitKind::kPoll:
        try {
          ready = task.poll->IsReady();
        } catch (const std::exception& e) {
          LogError("Routine wait failed" +
                   (task.owner_name.empty() ? std::string() : " (" + task.owner_name + ")") + ": " +
                   e.what());
          Kill(task);
        } catch (...) {
          LogError("Routine wait failed");
          Kill(task);
        }
        break;
      case WaitKind::kEndOfFrame:
      case WaitKind::kNone:
        break;
    }
    // The poll may have stopped this very routine.
    if (ready && !task.finished) Resume(task);
  }
}

// There is no started_frame test here, so a routine can start and pass its end-of-frame wait in
// the same frame. Each entry is visited once, so waiting again for the end of frame lasts until
// the next call.
void RoutineScheduler::ResumeEndOfFrame() {
  ++iterating_;
  ScopeExit done([this] {
    if (--iterating_ == 0) Compact(false);
  });
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *tasks_[i];
    if (!task.finished && !task.running && task.wait == WaitKind::kEndOfFrame) Resume(task);
  }
}

}  // namespace engine

#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class FrameClock;
class RoutineScheduler;
struct RoutineTask;

// Coroutine return type: `engine::Routine Foo() { co_await engine::NextFrame(); }`.
// It starts only when given to StartRoutine or co_awaited from another routine;
// a Routine dropped unstarted is simply destroyed.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      FinalAwaiter() noexcept {}  // not an aggregate (GCC 12 co_await bug)
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        if (auto next = h.promise().continuation) return next;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return FinalAwaiter(); }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it nested: at once to its first wait, and the
  // awaiting routine goes on when it ends. Its exception passes to the awaiter.
  struct NestedAwaiter {
    explicit NestedAwaiter(Handle child) : child_(child) {}
    bool await_ready() const noexcept { return !child_ || child_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      child_.promise().task = parent.promise().task;
      child_.promise().continuation = parent;
      return child_;
    }
    void await_resume() const {
      if (child_ && child_.promise().exception) {
        std::rethrow_exception(std::exchange(child_.promise().exception, nullptr));
      }
    }

   private:
    Handle child_;
  };
  NestedAwaiter operator co_await() & { return NestedAwaiter(handle_); }
  NestedAwaiter operator co_await() && { return NestedAwaiter(handle_); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class WaitKind : uint8_t {
  kNone,
  kNextFrame,
  kScaledUntil,    // FrameClock::time() >= target
  kUnscaledUntil,  // FrameClock::unscaled_time() >= target
  kPoll,
  kEndOfFrame,
};

// Base for awaiters of other modules (requests, asset loads): polled once per
// frame in the routine phase until IsReady. IsReady is also asked once at the
// co_await, so something already done does not cost a frame.
class PollAwaiter {
 public:
  PollAwaiter() = default;
  virtual ~PollAwaiter() = default;
  virtual bool IsReady() = 0;

  bool await_ready() { return IsReady(); }
  void await_suspend(Routine::Handle h);
  void await_resume() {}
};

// Built-in waits; make them with the factory functions below.
class FrameWait {
 public:
  FrameWait(WaitKind kind, double seconds) : kind_(kind), seconds_(seconds) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}

 private:
  WaitKind kind_;
  double seconds_;
};

class PredicateWait : public PollAwaiter {
 public:
  PredicateWait(std::function<bool()> predicate, bool wanted)
      : predicate_(std::move(predicate)), wanted_(wanted) {}
  bool IsReady() override { return !predicate_ || predicate_() == wanted_; }

 private:
  std::function<bool()> predicate_;
  bool wanted_;
};

// Resumes in the next frame's routine phase.
FrameWait NextFrame();
// Scaled seconds: stops while the time scale is 0. 0 or less waits one frame.
FrameWait WaitForSeconds(float seconds);
// Unscaled seconds (the frame clock's unscaled time).
FrameWait WaitForSecondsRealtime(float seconds);
// Resumes after the render phase of this frame.
FrameWait WaitForEndOfFrame();
// Checked at once, then once per frame.
PredicateWait WaitUntil(std::function<bool()> predicate);
PredicateWait WaitWhile(std::function<bool()> predicate);

// Weak view of a started routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineTask> task) : task_(std::move(task)) {}
  bool is_running() const;
  bool valid() const { return !task_.expired(); }
  const std::weak_ptr<RoutineTask>& task() const { return task_; }

 private:
  std::weak_ptr<RoutineTask> task_;
};

struct RoutineTask {
  RoutineScheduler* scheduler = nullptr;
  Routine::Handle top;
  Routine::Handle leaf;
  const void* owner = nullptr;
  size_t owner_slot = 0;  // place in the scheduler's list of the owner's routines
  uint64_t serial = 0;    // start order
  std::string owner_name;
  PollAwaiter* poll = nullptr;
  double target = 0;
  uint64_t started_frame = 0;
  WaitKind wait = WaitKind::kNone;
  bool running = false;
  bool stop_requested = false;
  bool finished = false;
};

// Runs every routine of an engine. Resumes in start order, at most once per frame
// in the routine phase (plus end-of-frame waits).
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const FrameClock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait. `owner` groups routines for StopAll.
  RoutineHandle Start(Routine routine, const void* owner = nullptr, std::string owner_name = {});
  void Stop(const RoutineHandle& handle);
  void StopAll(const void* owner);
  void StopEverything();
  size_t CountOwnedBy(const void* owner) const;

  void ResumeFrame();       // the routine phase
  void ResumeEndOfFrame();  // after render
  size_t live_count() const { return tasks_.size() - finished_in_list_; }
  const FrameClock& clock() const { return clock_; }
  uint64_t resumes() const { return resumes_; }

 private:
  void Resume(RoutineTask& task);
  void Kill(RoutineTask& task);
  void Unlist(RoutineTask& task);
  // Drops finished tasks; `always` false only once they are half of the list, so killing
  // routines one by one stays linear.
  void Compact(bool always);

  const FrameClock& clock_;
  std::vector<std::shared_ptr<RoutineTask>> tasks_;  // start order, finished ones until compacted
  // Live routines of each owner, so stopping an owner's routines does not scan them all.
  std::unordered_map<const void*, std::vector<RoutineTask*>> by_owner_;
  size_t finished_in_list_ = 0;
  int iterating_ = 0;
  uint64_t next_serial_ = 1;
  uint64_t resumes_ = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/alpha_target.h"
#include "engine/anim/easing.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class TweenRunner;
class FrameClock;

// How a tween with more than one pass plays them.
enum class LoopType {
  kRestart,      // every pass runs from the start value to the end value
  kYoyo,         // passes alternate forth and back (the back pass runs the curve in reverse)
  kIncremental,  // every pass continues from where the previous one ended
};

inline constexpr int kInfiniteLoops = -1;

namespace internal {
struct TweenState;
}

// Handle to a tween. Setters return the handle for chaining and are meant to be
// called right after the tween is made; a handle outliving its tween is inert.
//
// Timing: tweens are timed by the frame clock from the moment they are made, the way
// WaitForSeconds is: made during a frame, a tween first moves in the next one, and a pass
// ends in the first frame whose clock reaches its start + delay + duration (so a tween
// and a wait of the same length started together end in the same frame). The last step
// of a pass sets its end value exactly. The delay runs before the first pass (or before
// every pass with SetDelay(d, true)); the start value is read when the first pass begins. Each
// update applies the value, then OnStep; the end of every pass calls OnLoop, the
// end of the last pass then OnComplete and the completion message. An endless
// restart or incremental loop calls OnComplete and the message after OnLoop at
// the end of every pass; an endless yoyo never completes. A tween whose
// target object (or guard component) is destroyed stops without calling back; one
// whose target is inactive keeps running.
class Tween {
 public:
  Tween() = default;

  bool is_active() const;  // not finished, not killed
  bool is_paused() const;
  int completed_loops() const;
  float elapsed() const;  // seconds of the current pass, delay included
  const std::string& id() const;
  GameObject* target() const;

  Tween& SetId(std::string id);
  // KillTarget(target) stops it; so does destroying the target.
  Tween& SetTarget(GameObject* target);
  // It stops (without calling back) once this component is destroyed.
  Tween& SetGuard(Component* guard);
  Tween& SetDelay(float seconds, bool every_loop = false);
  Tween& SetEase(Ease ease);
  // loops: passes to play; kInfiniteLoops (-1) for ever; values below 1 other than -1 mean 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::kRestart);
  // Unscaled tweens ignore the time scale (they run while the game is paused).
  Tween& SetUnscaledTime(bool unscaled = true);
  Tween& OnStart(std::function<void()> callback);
  Tween& OnStep(std::function<void()> callback);
  Tween& OnLoop(std::function<void()> callback);
  Tween& OnComplete(std::function<void()> callback);
  // At completion, calls the handler named `handler` on `receiver` (MessageHandlers).
  Tween& OnCompleteMessage(GameObject* receiver, std::string handler);

  void Pause();
  void Play();
  // complete: jump to the end value and call OnComplete first.
  void Kill(bool complete = false);

 private:
  friend class TweenRunner;
  explicit Tween(std::weak_ptr<internal::TweenState> state) : state_(std::move(state)) {}
  std::shared_ptr<internal::TweenState> Lock() const { return state_.lock(); }

  std::weak_ptr<internal::TweenState> state_;
};

// Runs tweens. The engine's runner (AnimationSystem) is stepped in the animation
// phase; tests may own one and call Update themselves. Tweens run in creation
// order; one made during an update first runs in the next.
class TweenRunner {
 public:
  TweenRunner();
  ~TweenRunner();
  TweenRunner(const TweenRunner&) = delete;
  TweenRunner& operator=(const TweenRunner&) = delete;

  // The current engine's runner.
  static TweenRunner& Current();

  // A float from -> to; on_value gets every step's value.
  Tween Value(float from, float to, float duration, std::function<void(float)> on_value);
  Tween Value(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> on_value);
  Tween Value(Color from, Color to, float duration, std::function<void(Color)> on_value);
  // World position to `to`.
  Tween Move(Transform& transform, Vector3 to, float duration);
  Tween MoveLocal(Transform& transform, Vector3 to, float duration);
  // Local position by `offset` from where it stands when the tween begins.
  Tween MoveBy(Transform& transform, Vector3 offset, float duration);
  Tween Scale(Transform& transform, Vector3 to, float duration);
  // Local scale multiplied component-wise by `factor`.
  Tween ScaleBy(Transform& transform, Vector3 factor, float duration);
  Tween Rotate(Transform& transform, float to_degrees, float duration);
  // Each step sets the local z rotation to its start plus a random offset in
  // [-strength, +strength] (the engine's generator), scaled by 1 - progress
  // (linear unless eased otherwise); the pass ends at the start rotation.
  Tween ShakeRotation(Transform& transform, float strength_degrees, float duration);
  // Opacity of `alpha` to `to`; target is the object to kill it by.
  Tween Fade(GameObject* target, AlphaTarget alpha, float to, float duration);
  // The object's alpha target (see ResolveAlphaTarget); a tween doing nothing if none.
  Tween Fade(GameObject& target, float to, float duration);

  // Returns how many were stopped. complete: each ends at its end value with OnComplete.
  int Kill(std::string_view id, bool complete = false);
  int KillTarget(const GameObject* target, bool complete = false);
  int Kill(const GameObject* target, std::string_view id, bool complete = false);
  int KillAll(bool complete = false);
  bool IsTweening(std::string_view id) const;
  bool IsTweening(const GameObject* target) const;
  size_t active_count() const;

  // Steps every tween. With a clock (the engine's runner has the frame clock) tweens are
  // timed by its times, as the routine waits are; without, by the sums of these deltas.
  void Update(float delta_seconds, float unscaled_delta_seconds);
  void SetClock(const FrameClock* clock) { clock_ = clock; }
  // Seconds on the scaled or the unscaled clock.
  double Now(bool unscaled) const;

 private:
  Tween Add(std::shared_ptr<internal::TweenState> state);
  template <class T>
  Tween Lerped(T from, T to, float duration, std::function<void(T)> on_value);

  std::vector<std::shared_ptr<internal::TweenState>> tweens_;
  std::vector<std::shared_ptr<internal::TweenState>> added_;
  const FrameClock* clock_ = nullptr;
  double time_ = 0;
  double unscaled_time_ = 0;
  uint64_t next_serial_ = 1;
  bool updating_ = false;
};

// The current engine's tweens, for short calls: Tweens::MoveBy(t, {0, 40, 0}, 1.5f).
struct Tweens {
  static TweenRunner& runner() { return TweenRunner::Current(); }
  static Tween Value(float from, float to, float duration, std::function<void(float)> on_value) {
    return runner().Value(from, to, duration, std::move(on_value));
  }
  static Tween Move(Transform& t, Vector3 to, float duration) {
    return runner().Move(t, to, duration);
  }
  static Tween MoveLocal(Transform& t, Vector3 to, float duration) {
    return runner().MoveLocal(t, to, duration);
  }
  static Tween MoveBy(Transform& t, Vector3 offset, float duration) {
    return runner().MoveBy(t, offset, duration);
  }
  static Tween Scale(Transform& t, Vector3 to, float duration) {
    return runner().Scale(t, to, duration);
  }
  static Tween ScaleBy(Transform& t, Vector3 factor, float duration) {
    return runner().ScaleBy(t, factor, duration);
  }
  static Tween ShakeRotation(Transform& t, float strength, float duration) {
    return runner().ShakeRotation(t, strength, duration);
  }
  static Tween Rotate(Transform& t, float to_degrees, float duration) {
    return runner().Rotate(t, to_degrees, duration);
  }
  static Tween Fade(GameObject* target, AlphaTarget alpha, float to, float duration) {
    return runner().Fade(target, std::move(alpha), to, duration);
  }
  static Tween Fade(GameObject& target, float to, float duration) {
    return runner().Fade(target, to, duration);
  }
  static int Kill(std::string_view id, bool complete = false) {
    return runner().Kill(id, complete);
  }
  static int KillTarget(const GameObject* target, bool complete = false) {
    return runner().KillTarget(target, complete);
  }
  static int Kill(const GameObject* target, std::string_view id, bool complete = false) {
    return runner().Kill(target, id, complete);
  }
  static int KillAll(bool complete = false) { return runner().KillAll(complete); }
  static bool IsTweening(std::string_view id) { return runner().IsTweening(id); }
  static bool IsTweening(const GameObject* target) { return runner().IsTweening(target); }
};

}  // namespace engine

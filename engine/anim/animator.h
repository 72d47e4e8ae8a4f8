#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/alpha_target.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

// Plays an AnimatorController on its object (one layer).
//
// Each frame (animation phase, scaled time unless SetUnscaledTime): the state's
// time advances and its events whose normalised times were passed fire, once per
// pass, in time order (a looping state passes them again every cycle; a frame
// that skips over an event still fires it). Then, unless a cross-fade is
// running, the first transition whose conditions hold fires: any-state
// transitions first, then the current state's, in file order. Firing consumes
// the triggers it tested and enters the new state at time 0, whose events at 0
// fire at once. Last, the curves of the state (blended during a cross-fade) are
// applied. Triggers stay set until a transition consumes them or ResetTrigger.
//
// Becoming enabled and active (OnEnable) resets: default state, parameter
// defaults, triggers cleared. Events call handlers registered by name on the
// object (MessageHandlers) with the event's integer argument.
class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);

  // The id SetTrigger(int) and friends take: a 32-bit FNV-1a hash of the name.
  static int StringToHash(std::string_view name);

  void Awake() override;
  void OnEnable() override;

  // Swaps the controller and resets to its default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  // From AnimatorControllers::Load; false (controller kept) when it cannot be had.
  bool SetController(std::string_view resource_path);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  bool HasParameter(std::string_view name) const;

  // The state playing (the source during a cross-fade); "" without a controller.
  std::string_view current_state_name() const;
  bool IsInState(std::string_view name) const { return current_state_name() == name; }
  // The destination of the running cross-fade, else "".
  std::string_view next_state_name() const;
  bool IsInTransition() const { return in_transition_; }
  // Of the current state: 0 at its start, 1 at its end, beyond for further loops.
  float normalized_time() const { return current_.normalized; }

  // Jumps to a state at once (no transition); entry events fire with the next step.
  void Play(std::string_view state_name, float normalized_time = 0);
  // Default state, parameter defaults, no triggers.
  void Rebind();

  // Stopped playback freezes the animator where it is (no time, no transitions).
  void StartPlayback() { playing_ = true; }
  void StopPlayback() { playing_ = false; }
  bool is_playing() const { return playing_; }

  void SetUnscaledTime(bool unscaled) { unscaled_time_ = unscaled; }
  bool unscaled_time() const { return unscaled_time_; }

  // Where alpha curves go; without one the object's is looked up
  // (ResolveAlphaTarget) when first needed.
  void SetAlphaTarget(AlphaTarget target);

  // One step of `delta_seconds`; the animation system calls it each frame for
  // every active and enabled animator.
  void Advance(float delta_seconds);

 private:
  struct Playing {
    int state = -1;
    float seconds = 0;
    float normalized = 0;
    bool entry_pending = false;  // events at 0 not fired yet
  };
  struct ParameterValue {
    bool b = false;  // bools and triggers
    int i = 0;
    float f = 0;
  };

  int ParameterIndex(std::string_view name, AnimatorParameterType type, bool warn) const;
  int ParameterIndex(int id, AnimatorParameterType type, bool warn) const;
  void Enter(Playing& playing, int state, float normalized);
  // Advances and fires events; false when the animator was reset, swapped,
  // disabled or destroyed by a handler.
  bool AdvanceState(Playing& playing, float delta_seconds, float* previous_normalized);
  bool FireEvents(const Playing& playing, float from, float to, bool include_from);
  bool StillCurrent(uint64_t generation) const;
  bool Conditions(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorTransition& t, float previous, float now) const;
  // Returns false when a handler changed the animator.
  bool EvaluateTransitions(float previous_normalized, uint64_t generation);
  void ApplyCurves();
  void FireEvent(const AnimationEvent& event);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<int> hashes_;
  std::vector<ParameterValue> values_;
  Playing current_;
  Playing next_;
  bool in_transition_ = false;
  float transition_elapsed_ = 0;
  float transition_duration_ = 0;
  bool playing_ = true;
  bool unscaled_time_ = false;
  bool registered_ = false;
  uint64_t generation_ = 0;
  AlphaTarget alpha_target_;
  bool alpha_explicit_ = false;
  bool alpha_resolved_ = false;
  std::set<std::string, std::less<>> warned_handlers_;
};

}  // namespace engine

#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/easing.h"

namespace engine {

enum class AnimatorParameterType { kTrigger, kBool, kInt, kFloat };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::kTrigger;
  bool default_bool = false;
  int default_int = 0;
  float default_float = 0;
};

enum class AnimatorConditionMode { kIf, kIfNot, kEquals, kNotEqual, kGreater, kLess };

struct AnimatorCondition {
  int parameter = 0;  // index into parameters
  AnimatorConditionMode mode = AnimatorConditionMode::kIf;
  float threshold = 0;  // int and float comparisons
};

// What a curve drives. Alpha goes to the animator's alpha target (a fading group,
// a sprite, ...); the rest go to the object's local transform.
enum class AnimatedProperty {
  kAlpha,
  kScale,  // x and y together
  kScaleX,
  kScaleY,
  kPositionX,
  kPositionY,
  kRotation,  // degrees about z
};

struct CurveKey {
  float time = 0;  // normalised state time, 0..1
  float value = 0;
};

// Piecewise curve over normalised time; each segment is eased by `ease`.
struct AnimationCurve {
  AnimatedProperty property = AnimatedProperty::kAlpha;
  std::vector<CurveKey> keys;  // sorted by time, at least one
  Ease ease = Ease::kLinear;

  float Evaluate(float normalized_time) const;
};

// Calls the handler registered under `handler` on the animator's object.
struct AnimationEvent {
  float time = 0;  // normalised, 0..1
  std::string handler;
  int argument = 0;
};

struct AnimatorState {
  std::string name;
  float length = 0;  // seconds; 0 plays as an instant pose
  bool loop = false;
  float speed = 1;
  std::vector<AnimationCurve> curves;
  std::vector<AnimationEvent> events;  // sorted by time
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index
  int to = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  std::optional<float> exit_time;             // normalised time of the source state
  float duration = 0;                         // cross-fade seconds
  bool can_transition_to_self = false;        // any-state transitions only
};

// An immutable state machine shared by every animator that plays it.
class AnimatorController {
 public:
  // nullptr and *error set on a malformed document.
  static std::shared_ptr<const AnimatorController> Parse(std::string_view json,
                                                         std::string* error = nullptr);
  static std::shared_ptr<const AnimatorController> LoadFile(const std::filesystem::path& path,
                                                            std::string* error = nullptr);

  const std::string& name() const { return name_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  int default_state() const { return default_state_; }

  int FindState(std::string_view name) const;      // -1 when absent
  int FindParameter(std::string_view name) const;  // -1 when absent

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  int default_state_ = 0;
};

// Controllers by resource path, read from <assets root>/animators/<path>.json and
// cached. "Animators/Buttons/Common/Button" and "Buttons/Common/Button" name the
// same file. The root defaults to $QUILLORA_ASSETS_DIR, else "assets".
class AnimatorControllers {
 public:
  static void SetAssetsRoot(std::filesystem::path root);
  static std::filesystem::path assets_root();
  // nullptr (error logged) when the file is missing or malformed.
  static std::shared_ptr<const AnimatorController> Load(std::string_view resource_path);
  static void ClearCache();
};

}  // namespace engine

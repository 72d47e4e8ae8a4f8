/*
 * Steps an animator through its controller's states and writes the sampled curves to the transform
 * and the alpha target. Advance drives a step: it moves the current state and, in a cross-fade,
 * the next one, then looks for a transition, then applies curves. Events run handlers in the
 * middle of a step, and a handler may call Play, Rebind or SetController. These raise generation_,
 * so the step compares it after a handler returns and stops on a change, while a local shared
 * pointer keeps the old controller alive. hashes_ and values_ follow the order of the controller's
 * parameters.
 */
#include "engine/anim/animator.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/anim/animation_system.h"
#include "engine/anim/message_handlers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// A looping state fires the events of at most this many passes in one frame.
constexpr int kMaxPassesPerStep = 16;

// Sizes the per-property arrays in ApplyCurves, so kRotation has to stay the highest enumerator;
// one placed after it would be indexed past the end.
constexpr int kPropertyCount = static_cast<int>(AnimatedProperty::kRotation) + 1;

const char* TypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::kTrigger:
      return "trigger";
    case AnimatorParameterType::kBool:
      return "bool";
    case AnimatorParameterType::kInt:
      return "int";
    case AnimatorParameterType::kFloat:
      return "float";
  }
  return "?";
}

// A length of 0 turns looping off even with the flag set, because there is no cycle to wrap or
// count.
bool Loops(const AnimatorState& state) { return state.loop && state.length > 0; }

}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller)
    : controller_(std::move(controller)) {
  if (controller_) {
    for (const AnimatorParameter& p : controller_->parameters()) {
      hashes_.push_back(StringToHash(p.name));
    }
  }
}

// The cast to uint8_t stops bytes from 0x80 up from sign-extending into the upper bits, which
// would change the hash. The 32 bits come back as int, so an id may be negative.
int Animator::StringToHash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

void Animator::Awake() {
  if (!registered_) {
    registered_ = true;
    AnimationSystem::Current().Register(this);
  }
}

void Animator::OnEnable() { Rebind(); }

// Replaces hashes_ before Rebind refills values_, so both match the new parameter list. A null
// controller leaves them empty with no state playing, and Advance then returns at once.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  hashes_.clear();
  if (controller_) {
    for (const AnimatorParameter& p : controller_->parameters()) {
      hashes_.push_back(StringToHash(p.name));
    }
  }
  Rebind();
}

bool Animator::SetController(std::string_view resource_path) {
  // Loads before touching a member, so a failed load leaves the running state and the parameters
  // as they were.
  auto controller = AnimatorControllers::Load(resource_path);
  if (!controller) return false;
  SetController(std::move(controller));
  return true;
}

void Animator::Rebind() {
  ++generation_;
  values_.clear();
  current_ = {};
  next_ = {};
  in_transition_ = false;
  transition_elapsed_ = 0;
  transition_duration_ = 0;
  // Drops a target found by lookup, so that the next alpha curve looks it up again; one given
  // through SetAlphaTarget is kept.
  if (!alpha_explicit_) alpha_resolved_ = false;
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters()) {
    ParameterValue v;
    v.b = p.default_bool;
    v.i = p.default_int;
    v.f = p.default_float;
    values_.push_back(v);
  }
  Enter(current_, controller_->default_state(), 0);
  // Has to follow Enter, which clears the flag. Events at 0 wait for the next Advance, so Rebind
  // itself runs no handlers.
  current_.entry_pending = true;
  ApplyCurves();
}

// Parameters and set triggers are kept, unlike in Rebind. An unknown state name logs a warning and
// leaves the playing state alone.
void Animator::Play(std::string_view state_name, float normalized_time) {
  if (!controller_) return;
  int state = controller_->FindState(state_name);
  if (state < 0) {
    LogWarning("Animator on \"" + name() + "\": no state \"" + std::string(state_name) + "\"");
    return;
  }
  ++generation_;
  in_transition_ = false;
  next_ = {};
  Enter(current_, state, normalized_time);
  // Starting part-way in skips the events at 0. Given 0.5 in a state with a length, the next step
  // fires events later than 0.5 but not one lying exactly on it.
  current_.entry_pending = normalized_time <= 0;
  ApplyCurves();
}

void Animator::SetAlphaTarget(AlphaTarget target) {
  alpha_target_ = std::move(target);
  // A target without a set function counts as none: both flags go false and the next alpha curve
  // looks one up.
  alpha_explicit_ = static_cast<bool>(alpha_target_.set);
  alpha_resolved_ = alpha_explicit_;
}

// --- Parameters ---

int Animator::ParameterIndex(std::string_view name, AnimatorParameterType type, bool warn) const {
  int index = controller_ ? controller_->FindParameter(name) : -1;
  if (index >= 0 && controller_->parameters()[static_cast<size_t>(index)].type == type) {
    return index;
  }
  if (warn) {
    LogWarning("Animator on \"" + this->name() + "\": no " + TypeName(type) + " parameter \"" +
               std::string(name) + "\"");
  }
  return -1;
}

// Walks past a matching hash of another type, so colliding names are still told apart when their
// types differ. With equal types the earlier parameter wins.
int Animator::ParameterIndex(int id, AnimatorParameterType type, bool warn) const {
  for (size_t i = 0; i < hashes_.size(); ++i) {
    if (hashes_[i] == id && controller_->parameters()[i].type == type) return static_cast<int>(i);
  }
  if (warn) {
    LogWarning("Animator on \"" + name() + "\": no " + TypeName(type) + " parameter with id " +
               std::to_string(id));
  }
  return -1;
}

// Writes one setter: Key picks the overload for a name or an id, and decltype takes the value type
// from the field that stores it. A failed lookup logs and changes no value.
#define QUILLORA_PARAM_SETTER(Key, Type, field, Enum)                        \
  void Animator::Set##Type(Key key, decltype(ParameterValue::field) value) { \
    int i = ParameterIndex(key, AnimatorParameterType::Enum, true);          \
    if (i >= 0) values_[static_cast<size_t>(i)].field = value;               \
  }

void Animator::SetTrigger(std::string_view name) {
  int i = ParameterIndex(name, AnimatorParameterType::kTrigger, true);
  if (i >= 0) values_[static_cast<size_t>(i)].b = true;
}
void Animator::SetTrigger(int id) {
  int i = ParameterIndex(id, AnimatorParameterType::kTrigger, true);
  if (i >= 0) values_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  int i = ParameterIndex(name, AnimatorParameterType::kTrigger, true);
  if (i >= 0) values_[static_cast<size_t>(i)].b = false;
}
void Animator::ResetTrigger(int id) {
  int i = ParameterIndex(id, AnimatorParameterType::kTrigger, true);
  if (i >= 0) values_[static_cast<size_t>(i)].b = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  int i = ParameterIndex(name, AnimatorParameterType::kTrigger, false);
  return i >= 0 && values_[static_cast<size_t>(i)].b;
}

QUILLORA_PARAM_SETTER(std::string_view, Bool, b, kBool)
QUILLORA_PARAM_SETTER(int, Bool, b, kBool)
QUILLORA_PARAM_SETTER(std::string_view, Integer, i, kInt)
QUILLORA_PARAM_SETTER(int, Integer, i, kInt)
QUILLORA_PARAM_SETTER(std::string_view, Float, f, kFloat)
QUILLORA_PARAM_SETTER(int, Float, f, kFloat)
#undef QUILLORA_PARAM_SETTER

bool Animator::GetBool(std::string_view name) const {
  int i = ParameterIndex(name, AnimatorParameterType::kBool, true);
  return i >= 0 && values_[static_cast<size_t>(i)].b;
}
bool Animator::GetBool(int id) const {
  int i = ParameterIndex(id, AnimatorParameterType::kBool, true);
  return i >= 0 && values_[static_cast<size_t>(i)].b;
}
int Animator::GetInteger(std::string_view name) const {
  int i = ParameterIndex(name, AnimatorParameterType::kInt, true);
  return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}
int Animator::GetInteger(int id) const {
  int i = ParameterIndex(id, AnimatorParameterType::kInt, true);
  return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}
float Animator::GetFloat(std::string_view name) const {
  int i = ParameterIndex(name, AnimatorParameterType::kFloat, true);
  return i >= 0 ? values_[static_cast<size_t>(i)].f : 0;
}
float Animator::GetFloat(int id) const {
  int i = ParameterIndex(id, AnimatorParameterType::kFloat, true);
  return i >= 0 ? values_[static_cast<size_t>(i)].f : 0;
}
bool Animator::HasParameter(std::string_view name) const {
  return controller_ && controller_->FindParameter(name) >= 0;
}

std::string_view Animator::current_state_name() const {
  if (!controller_ || current_.state < 0) return {};
  return controller_->states()[static_cast<size_t>(current_.state)].name;
}

std::string_view Animator::next_state_name() const {
  if (!controller_ || !in_transition_ || next_.state < 0) return {};
  return controller_->states()[static_cast<size_t>(next_.state)].name;
}

// --- Stepping ---

void Animator::Enter(Playing& playing, int state, float normalized) {
  const AnimatorState& s = controller_->states()[static_cast<size_t>(state)];
  playing.state = state;
  playing.entry_pending = false;
  // A start of 0.25 in a state of length 2 puts the clock at 0.5 seconds. Without a length the
  // state counts as finished from the start, so exit times up to 1 are met.
  if (s.length > 0) {
    playing.normalized = normalized > 0 ? normalized : 0;
    playing.seconds = playing.normalized * s.length;
  } else {
    playing.normalized = 1;
    playing.seconds = 0;
  }
}

// Play and Rebind change the number. OnEnable rebinds, so a handler that disables the object and
// enables it again is noticed too.
bool Animator::StillCurrent(uint64_t generation) const {
  return generation == generation_ && !is_destroyed() && is_active_and_enabled();
}

void Animator::FireEvent(const AnimationEvent& event) {
  if (SendMessage(game_object(), event.handler, event.argument)) return;
  // The insert succeeds once per handler name, so a missing handler in a looping state does not
  // log on every pass.
  if (warned_handlers_.insert(event.handler).second) {
    LogWarning("Animation event \"" + event.handler + "\" on \"" + name() + "\" has no handler");
  }
}

bool Animator::FireEvents(const Playing& playing, float from, float to, bool include_from) {
  const AnimatorState& s = controller_->states()[static_cast<size_t>(playing.state)];
  if (s.events.empty()) return true;
  // Events are fired from a copy: a handler may swap the controller.
  std::shared_ptr<const AnimatorController> keep = controller_;
  uint64_t generation = generation_;
  // Open at the start and closed at the end: an event lying on a frame boundary fires in the
  // earlier frame and not again in the next. include_from closes the start for a state just
  // entered.
  auto in_window = [&](float t) { return (include_from ? t >= from : t > from) && t <= to; };
  if (!Loops(s)) {
    for (const AnimationEvent& e : s.events) {
      if (!in_window(e.time)) continue;
      FireEvent(e);
      if (!StillCurrent(generation)) return false;
    }
    return true;
  }
  // Pass k puts an event at k + time. Going from 0.9 to 2.3, an event at 0.5 is tested at 0.5, 1.5
  // and 2.5 and fires once, at 1.5.
  int first = static_cast<int>(std::floor(from));
  int last = static_cast<int>(std::floor(to));
  // Drops the oldest passes: going from 0.2 to 40.5, passes 0 to 40 shrink to 25 to 40, which is
  // sixteen.
  if (last - first >= kMaxPassesPerStep) first = last - kMaxPassesPerStep + 1;
  for (int k = first; k <= last; ++k) {
    for (const AnimationEvent& e : s.events) {
      if (!in_window(static_cast<float>(k) + e.time)) continue;
      FireEvent(e);
      if (!StillCurrent(generation)) return false;
    }
  }
  return true;
}

bool Animator::AdvanceState(Playing& playing, float delta_seconds, float* previous_normalized) {
  const AnimatorState& s = controller_->states()[static_cast<size_t>(playing.state)];
  float previous = playing.normalized;
  bool include = playing.entry_pending;
  playing.entry_pending = false;
  if (s.length > 0) {
    // Seconds are the running total and the normalised time is derived from them. With length 2
    // and speed 1, a step of 0.5 from 1.0 gives 1.5 and so 0.75.
    playing.seconds += delta_seconds * s.speed;
    playing.normalized = playing.seconds / s.length;
  } else {
    playing.normalized = 1;
  }
  // Just entered: a crossing of 0 counts for exit times.
  *previous_normalized = include ? -1e-6f : previous;
  // Comes last so that handlers see the new time, and so that a Play called by one is not
  // overwritten here.
  return FireEvents(playing, previous, playing.normalized, include);
}

bool Animator::Conditions(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const ParameterValue& v = values_[static_cast<size_t>(c.parameter)];
    AnimatorParameterType type = controller_->parameters()[static_cast<size_t>(c.parameter)].type;
    // Ints are compared as floats because the threshold is a float. Bools and triggers leave this
    // number unread, as the parser gives them modes that test b.
    float number = type == AnimatorParameterType::kInt ? static_cast<float>(v.i) : v.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::kIf:
        ok = v.b;
        break;
      case AnimatorConditionMode::kIfNot:
        ok = !v.b;
        break;
      case AnimatorConditionMode::kEquals:
        ok = number == c.threshold;
        break;
      case AnimatorConditionMode::kNotEqual:
        ok = number != c.threshold;
        break;
      case AnimatorConditionMode::kGreater:
        ok = number > c.threshold;
        break;
      case AnimatorConditionMode::kLess:
        ok = number < c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Takes the normalised times before and after this step; the caller has checked that an exit time
// is set. For a loop with exit 0.75, going from 1.7 to 1.8 lifts the floor from 0 to 1 and counts,
// while 1.8 to 1.9 stays at 1 and does not.
bool Animator::ExitTimeReached(const AnimatorTransition& t, float previous, float now) const {
  float exit = *t.exit_time;
  const AnimatorState& s = controller_->states()[static_cast<size_t>(current_.state)];
  if (!Loops(s) || exit >= 1.0f) return now >= exit;
  // A looping state reaches a fractional exit time once every cycle.
  return std::floor(now - exit) > std::floor(previous - exit);
}

bool Animator::EvaluateTransitions(float previous_normalized, uint64_t generation) {
  const auto& transitions = controller_->transitions();
  for (int any = 1; any >= 0; --any) {
    for (const AnimatorTransition& t : transitions) {
      bool from_any = t.from == AnimatorTransition::kAnyState;
      if (from_any != (any == 1)) continue;
      if (!from_any && t.from != current_.state) continue;
      // Without this, an any-state transition whose bool stays true would restart its own target
      // on each step.
      if (from_any && t.to == current_.state && !t.can_transition_to_self) continue;
      if (t.exit_time && !ExitTimeReached(t, previous_normalized, current_.normalized)) continue;
      if (!Conditions(t)) continue;
      // Runs once the transition is certain to fire, so a trigger tested by a rejected one stays
      // set. It also precedes the events, so a trigger set by a handler survives for the next
      // step.
      for (const AnimatorCondition& c : t.conditions) {
        if (controller_->parameters()[static_cast<size_t>(c.parameter)].type ==
            AnimatorParameterType::kTrigger) {
          values_[static_cast<size_t>(c.parameter)].b = false;
        }
      }
      std::shared_ptr<const AnimatorController> keep = controller_;
      if (t.duration > 0) {
        Enter(next_, t.to, 0);
        in_transition_ = true;
        transition_elapsed_ = 0;
        transition_duration_ = t.duration;
        // Enter left entry_pending off, so AdvanceState does not repeat these events. A state
        // without a length enters at 1, and the window from 0 to 1 then takes in its whole event
        // list.
        FireEvents(next_, 0, next_.normalized, true);
      } else {
        Enter(current_, t.to, 0);
        FireEvents(current_, 0, current_.normalized, true);
      }
      return StillCurrent(generation);
    }
  }
  return true;
}

void Animator::Advance(float delta_seconds) {
  if (!controller_ || !playing_ || current_.state < 0) return;
  std::shared_ptr<const AnimatorController> keep = controller_;
  uint64_t generation = generation_;
  // Remembered because the fade may end below. previous would then belong to the old source and
  // not to the state now current, so the search for a transition waits for the next step.
  bool was_in_transition = in_transition_;
  float previous = 0;
  // Stops without applying curves: if a handler called Play or Rebind, those have applied the new
  // state's curves already.
  if (!AdvanceState(current_, delta_seconds, &previous)) return;
  if (in_transition_) {
    float ignored = 0;
    if (!AdvanceState(next_, delta_seconds, &ignored)) return;
    transition_elapsed_ += delta_seconds;
    if (transition_elapsed_ >= transition_duration_) {
      current_ = next_;
      next_ = {};
      in_transition_ = false;
    }
  }
  if (!was_in_transition && !EvaluateTransitions(previous, generation)) return;
  ApplyCurves();
}

void Animator::ApplyCurves() {
  if (!controller_ || current_.state < 0 || is_destroyed()) return;
  std::array<std::optional<float>, kPropertyCount> from{}, to{};
  auto sample = [this](const Playing& playing,
                       std::array<std::optional<float>, kPropertyCount>& out) {
    // A loop samples the fraction of its pass, so 2.25 reads the curve at 0.25; other states hold
    // their end pose past 1.
    const AnimatorState& s = controller_->states()[static_cast<size_t>(playing.state)];
    float t = Loops(s) ? playing.normalized - std::floor(playing.normalized)
                       : std::min(playing.normalized, 1.0f);
    for (const AnimationCurve& c : s.curves) out[static_cast<size_t>(c.property)] = c.Evaluate(t);
  };
  sample(current_, from);
  float weight = 0;
  if (in_transition_ && next_.state >= 0) {
    sample(next_, to);
    weight = transition_duration_ > 0 ? std::min(transition_elapsed_ / transition_duration_, 1.0f)
                                      : 1.0f;
  }
  Transform& tr = transform();
  // Read first and written back at most once, so components that no curve drives keep their
  // present value.
  Vector3 scale = tr.local_scale();
  Vector3 position = tr.local_position();
  bool scale_changed = false;
  bool position_changed = false;
  // Goes in enumerator order, so when a uniform scale and a single axis are both driven, the later
  // one decides that axis.
  for (int p = 0; p < kPropertyCount; ++p) {
    const auto& a = from[static_cast<size_t>(p)];
    const auto& b = to[static_cast<size_t>(p)];
    if (!a && !b) continue;
    // Blends where both states drive the property: from 0 to 1, with 0.1 of 0.4 seconds gone,
    // gives 0.25. A property driven by one state takes that value in full, whatever the weight.
    float v = a && b ? *a + (*b - *a) * weight : (a ? *a : *b);
    switch (static_cast<AnimatedProperty>(p)) {
      case AnimatedProperty::kAlpha:
        if (!alpha_resolved_) {
          alpha_target_ = ResolveAlphaTarget(game_object());
          alpha_resolved_ = true;
        }
        alpha_target_.Set(v);
        break;
      case AnimatedProperty::kScale:
        scale.x = v;
        scale.y = v;
        scale_changed = true;
        break;
      case AnimatedProperty::kScaleX:
        scale.x = v;
        scale_changed = true;
        break;
      case AnimatedProperty::kScaleY:
        scale.y = v;
        scale_changed = true;
        break;
      case AnimatedProperty::kPositionX:
        position.x = v;
        position_changed = true;
        break;
      case AnimatedProperty::kPositionY:
        position.y = v;
        position_changed = true;
        break;
      case AnimatedProperty::kRotation:
        tr.SetLocalRotation(v);
        break;
    }
  }
  if (scale_changed) tr.SetLocalScale(scale);
  if (position_changed) tr.SetLocalPosition(position);
}

}  // namespace engine

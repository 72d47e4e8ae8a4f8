/*
 * Turns animator controllers written as JSON into constant, shared data and samples their curves.
 * AnimatorControllers::Load reduces a resource path to a key, looks in a mutex-guarded cache and
 * on a miss goes through LoadFile to AnimatorController::Parse. The parsing helpers report a bad
 * value by throwing ParseError, which Parse catches and turns into a null result with a message.
 * Parameters and states are read before transitions, since a transition stores indexes into both
 * lists. Animator relies on those indexes, and on the sorted order of keys and events, without
 * checking them again.
 */
#include "engine/anim/animator_controller.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/core/log.h"

namespace engine {

// Needs keys sorted by time and holds the end values outside them. With keys (0, 0), (0.5, 10) and
// (1, 0), a time of 0.25 lies halfway through the first segment and gives 5 under a linear ease.
// The ease is applied to each segment separately, not to the whole curve.
float AnimationCurve::Evaluate(float normalized_time) const {
  if (keys.empty()) return 0;
  if (normalized_time <= keys.front().time) return keys.front().value;
  if (normalized_time >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const CurveKey& b = keys[i];
    if (normalized_time > b.time) continue;
    const CurveKey& a = keys[i - 1];
    float span = b.time - a.time;
    // Sorted keys put the time after a and no later than b, so the fraction is above 0 and reaches
    // 1 at b.
    float f = span > 0 ? (normalized_time - a.time) / span : 1.0f;
    // The engine:: prefix is needed, because a plain Evaluate would find this member function and
    // not the easing one.
    return a.value + (b.value - a.value) * engine::Evaluate(ease, f);
  }
  return keys.back().value;
}

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Parse refuses duplicate names, so the first match is the sole one. Parse itself uses the -1
// result to detect duplicates.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

namespace {

using Value = rapidjson::Value;

// Carries a message from the depths of the helpers up to Parse, which catches it, so callers of
// Parse see a null result and not this exception.
struct ParseError {
  std::string message;
};

[[noreturn]] void Fail(std::string message) { throw ParseError{std::move(message)}; }

// The value must already be known to be an object, as FindMember asserts otherwise. An explicit
// JSON null counts as present, so it fails the caller's type check and does not fall back to a
// default. The pointer is good while the document lives.
const Value* Member(const Value& object, const char* name) {
  auto it = object.FindMember(name);
  return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string RequireString(const Value& object, const char* name, const std::string& where) {
  const Value* v = Member(object, name);
  if (!v || !v->IsString() || v->GetStringLength() == 0) {
    Fail(where + ": \"" + name + "\" must be a non-empty string");
  }
  return std::string(v->GetString(), v->GetStringLength());
}

// The fallback stands in for a missing member alone; a member of the wrong type is an error.
float OptionalNumber(const Value& object, const char* name, float fallback,
                     const std::string& where) {
  const Value* v = Member(object, name);
  if (!v) return fallback;
  if (!v->IsNumber()) Fail(where + ": \"" + name + "\" must be a number");
  double d = v->GetDouble();
  if (!std::isfinite(d)) Fail(where + ": \"" + name + "\" must be finite");
  return static_cast<float>(d);
}

bool OptionalBool(const Value& object, const char* name, bool fallback, const std::string& where) {
  const Value* v = Member(object, name);
  if (!v) return fallback;
  if (!v->IsBool()) Fail(where + ": \"" + name + "\" must be true or false");
  return v->GetBool();
}

const Value* OptionalArray(const Value& object, const char* name, const std::string& where) {
  const Value* v = Member(object, name);
  if (!v) return nullptr;
  if (!v->IsArray()) Fail(where + ": \"" + name + "\" must be an array");
  return v;
}

AnimatorParameter ParseParameter(const Value& v, size_t index) {
  std::string where = "parameter " + std::to_string(index);
  if (!v.IsObject()) Fail(where + " must be an object");
  AnimatorParameter p;
  p.name = RequireString(v, "name", where);
  where = "parameter '" + p.name + "'";
  std::string type = RequireString(v, "type", where);
  const Value* def = Member(v, "default");
  if (type == "trigger") {
    p.type = AnimatorParameterType::kTrigger;
    if (def) Fail(where + ": a trigger has no default");
  } else if (type == "bool") {
    p.type = AnimatorParameterType::kBool;
    if (def && !def->IsBool()) Fail(where + ": default must be true or false");
    if (def) p.default_bool = def->GetBool();
  } else if (type == "int") {
    p.type = AnimatorParameterType::kInt;
    // IsInt looks at how the number was written, so 3 is accepted while 3.0 is refused. The float
    // branch takes either.
    if (def && !def->IsInt()) Fail(where + ": default must be a 32-bit integer");
    if (def) p.default_int = def->GetInt();
  } else if (type == "float") {
    p.type = AnimatorParameterType::kFloat;
    if (def && !def->IsNumber()) Fail(where + ": default must be a number");
    if (def) p.default_float = static_cast<float>(def->GetDouble());
  } else {
    Fail(where + ": unknown type '" + type + "'");
  }
  return p;
}

AnimatedProperty ParseProperty(const std::string& name, const std::string& where) {
  static const std::map<std::string, AnimatedProperty> kProperties = {
      {"alpha", AnimatedProperty::kAlpha},          {"scale", AnimatedProperty::kScale},
      {"scale_x", AnimatedProperty::kScaleX},       {"scale_y", AnimatedProperty::kScaleY},
      {"position_x", AnimatedProperty::kPositionX}, {"position_y", AnimatedProperty::kPositionY},
      {"rotation", AnimatedProperty::kRotation},
  };
  auto it = kProperties.find(name);
  if (it == kProperties.end()) Fail(where + ": unknown curve property '" + name + "'");
  return it->second;
}

float NormalisedTime(const Value& v, const std::string& where) {
  if (!v.IsNumber()) Fail(where + ": time must be a number");
  double t = v.GetDouble();
  // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
  // FireEvents depends on the range: it adds the pass number to an event's time, and 1.2 would
  // land in the following pass.
  if (!(t >= 0.0 && t <= 1.0)) Fail(where + ": time must lie in [0, 1]");
  return static_cast<float>(t);
}

AnimationCurve ParseCurve(const Value& v, const std::string& where) {
  if (!v.IsObject()) Fail(where + ": a curve must be an object");
  AnimationCurve curve;
  curve.property = ParseProperty(RequireString(v, "property", where), where);
  if (const Value* ease = Member(v, "ease")) {
    if (!ease->IsString()) Fail(where + ": \"ease\" must be a string");
    auto parsed = EaseFromName(ease->GetString());
    if (!parsed) Fail(where + ": unknown ease '" + ease->GetString() + "'");
    curve.ease = *parsed;
  }
  const Value* keys = OptionalArray(v, "keys", where);
  if (!keys || keys->Empty()) Fail(where + ": a curve needs at least one key");
  for (const Value& key : keys->GetArray()) {
    // The size test comes before key[1], which would otherwise read past the end of a short array.
    if (!key.IsArray() || key.Size() != 2 || !key[1].IsNumber()) {
      Fail(where + ": a key is [time, value]");
    }
    curve.keys.push_back({NormalisedTime(key[0], where), static_cast<float>(key[1].GetDouble())});
  }
  // Evaluate needs this order. Keys at the same time keep their file order and so form a step:
  // inside the curve, the segment before ends at the first of them and the one after starts from
  // the last.
  std::stable_sort(curve.keys.begin(), curve.keys.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  return curve;
}

AnimatorState ParseState(const Value& v, size_t index) {
  std::string where = "state " + std::to_string(index);
  if (!v.IsObject()) Fail(where + " must be an object");
  AnimatorState s;
  s.name = RequireString(v, "name", where);
  where = "state '" + s.name + "'";
  s.length = OptionalNumber(v, "length", 0, where);
  if (s.length < 0) Fail(where + ": length must not be negative");
  s.loop = OptionalBool(v, "loop", false, where);
  s.speed = OptionalNumber(v, "speed", 1, where);
  // A negative speed would run the clock backwards, and the event window, which goes from the old
  // time up to the new, would be empty. 0 is allowed and holds the state at its entry time.
  if (s.speed < 0) Fail(where + ": speed must not be negative");
  if (const Value* curves = OptionalArray(v, "curves", where)) {
    for (const Value& c : curves->GetArray()) s.curves.push_back(ParseCurve(c, where));
  }
  if (const Value* events = OptionalArray(v, "events", where)) {
    for (const Value& e : events->GetArray()) {
      if (!e.IsObject()) Fail(where + ": an event must be an object");
      AnimationEvent event;
      const Value* time = Member(e, "time");
      if (!time) Fail(where + ": an event needs a time");
      event.time = NormalisedTime(*time, where);
      event.handler = RequireString(e, "handler", where);
      if (const Value* arg = Member(e, "argument")) {
        if (!arg->IsInt()) Fail(where + ": an event argument must be a 32-bit integer");
        event.argument = arg->GetInt();
      }
      s.events.push_back(std::move(event));
    }
    // FireEvents walks the list as it stands, so this sort is what makes handlers run in time
    // order; events at the same time keep their file order.
    std::stable_sort(
        s.events.begin(), s.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return s;
}

AnimatorCondition ParseCondition(const Value& v, const std::vector<AnimatorParameter>& parameters,
                                 const std::string& where) {
  if (!v.IsObject()) Fail(where + ": a condition must be an object");
  std::string name = RequireString(v, "parameter", where);
  int index = -1;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name == name) index = static_cast<int>(i);
  }
  if (index < 0) Fail(where + ": unknown parameter '" + name + "'");
  AnimatorCondition c;
  c.parameter = index;
  // The default suits triggers and bools. An int or float condition has to name a mode, since
  // \"if\" does not fit it below.
  std::string mode = "if";
  if (Member(v, "mode")) mode = RequireString(v, "mode", where);
  static const std::map<std::string, AnimatorConditionMode> kModes = {
      {"if", AnimatorConditionMode::kIf},           {"if_not", AnimatorConditionMode::kIfNot},
      {"equals", AnimatorConditionMode::kEquals},   {"not_equal", AnimatorConditionMode::kNotEqual},
      {"greater", AnimatorConditionMode::kGreater}, {"less", AnimatorConditionMode::kLess},
  };
  auto it = kModes.find(mode);
  if (it == kModes.end()) Fail(where + ": unknown condition mode '" + mode + "'");
  c.mode = it->second;
  AnimatorParameterType type = parameters[static_cast<size_t>(index)].type;
  // Animator::Conditions reads the bool field for if and if_not and the number for the other
  // modes. Without this check, greater on a bool would compare a number that SetBool does not
  // touch.
  bool fits = false;
  switch (type) {
    case AnimatorParameterType::kTrigger:
      fits = c.mode == AnimatorConditionMode::kIf;
      break;
    case AnimatorParameterType::kBool:
      fits = c.mode == AnimatorConditionMode::kIf || c.mode == AnimatorConditionMode::kIfNot;
      break;
    case AnimatorParameterType::kInt:
      fits = c.mode != AnimatorConditionMode::kIf && c.mode != AnimatorConditionMode::kIfNot;
      break;
    case AnimatorParameterType::kFloat:
      fits = c.mode == AnimatorConditionMode::kGreater || c.mode == AnimatorConditionMode::kLess;
      break;
  }
  if (!fits) Fail(where + ": mode '" + mode + "' does not apply to parameter '" + name + "'");
  if (type == AnimatorParameterType::kInt || type == AnimatorParameterType::kFloat) {
    const Value* value = Member(v, "value");
    if (!value || !value->IsNumber()) Fail(where + ": condition on '" + name + "' needs a value");
    // Keeps a threshold such as 2.5 from an int parameter, which could not equal it.
    if (type == AnimatorParameterType::kInt && !value->IsInt()) {
      Fail(where + ": condition on '" + name + "' needs an integer value");
    }
    c.threshold = static_cast<float>(value->GetDouble());
  }
  return c;
}

int StateIndex(const std::vector<AnimatorState>& states, const std::string& name,
               const std::string& where) {
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  // Fail does not return, so the function needs no value after it.
  Fail(where + ": unknown state '" + name + "'");
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Parse(std::string_view json,
                                                                    std::string* error) {
  rapidjson::Document doc;
  doc.Parse<rapidjson::kParseIterativeFlag>(json.data(),
                                            json.size());  // depth costs heap, not stack
  if (doc.HasParseError()) {
    if (error) {
      *error = std::string("JSON error at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
               rapidjson::GetParseError_En(doc.GetParseError());
    }
    return nullptr;
  }
  // Covers the rules on content; syntax errors were reported above with their offset. A controller
  // that is half built when a helper throws is freed as the exception leaves this block.
  try {
    if (!doc.IsObject()) Fail("the document must be an object");
    auto controller = std::make_shared<AnimatorController>();
    if (const Value* name = Member(doc, "name")) {
      if (!name->IsString()) Fail("\"name\" must be a string");
      controller->name_ = name->GetString();
    }
    if (const Value* params = OptionalArray(doc, "parameters", "controller")) {
      for (rapidjson::SizeType i = 0; i < params->Size(); ++i) {
        AnimatorParameter p = ParseParameter((*params)[i], i);
        // Checked before the push, or the parameter would find itself. Unique names let conditions
        // and setters identify one parameter by name.
        if (controller->FindParameter(p.name) >= 0) Fail("duplicate parameter '" + p.name + "'");
        controller->parameters_.push_back(std::move(p));
      }
    }
    const Value* states = OptionalArray(doc, "states", "controller");
    // Animator::Rebind enters the default state without testing that there is one, so an empty
    // list has to be refused here.
    if (!states || states->Empty()) Fail("a controller needs at least one state");
    for (rapidjson::SizeType i = 0; i < states->Size(); ++i) {
      AnimatorState s = ParseState((*states)[i], i);
      if (controller->FindState(s.name) >= 0) Fail("duplicate state '" + s.name + "'");
      controller->states_.push_back(std::move(s));
    }
    // Resolved once the states are read, so the default may name a state at whatever position in
    // the list.
    if (Member(doc, "default_state")) {
      controller->default_state_ = StateIndex(
          controller->states_, RequireString(doc, "default_state", "controller"), "default_state");
    }
    if (const Value* transitions = OptionalArray(doc, "transitions", "controller")) {
      for (rapidjson::SizeType i = 0; i < transitions->Size(); ++i) {
        const Value& v = (*transitions)[i];
        std::string where = "transition " + std::to_string(i);
        if (!v.IsObject()) Fail(where + " must be an object");
        AnimatorTransition t;
        std::string from = RequireString(v, "from", where);
        t.from = from == "*" ? AnimatorTransition::kAnyState
                             : StateIndex(controller->states_, from, where);
        // All states are known by now, so a transition can lead to one listed earlier, later or to
        // its own source.
        t.to = StateIndex(controller->states_, RequireString(v, "to", where), where);
        if (const Value* conditions = OptionalArray(v, "conditions", where)) {
          for (const Value& c : conditions->GetArray()) {
            t.conditions.push_back(ParseCondition(c, controller->parameters_, where));
          }
        }
        // Presence is tested apart from the value, because an exit time of 0 is legal and differs
        // from having none.
        if (Member(v, "exit_time")) {
          float exit_time = OptionalNumber(v, "exit_time", 0, where);
          if (exit_time < 0) Fail(where + ": exit_time must not be negative");
          t.exit_time = exit_time;
        }
        t.duration = OptionalNumber(v, "duration", 0, where);
        if (t.duration < 0) Fail(where + ": duration must not be negative");
        t.can_transition_to_self = OptionalBool(v, "can_transition_to_self", false, where);
        // An empty condition list holds in Animator::Conditions, so without an exit time such a
        // transition would fire as soon as its source state was evaluated.
        if (t.conditions.empty() && !t.exit_time) {
          Fail(where + ": needs conditions or an exit_time");
        }
        if (t.from == AnimatorTransition::kAnyState && t.exit_time) {
          Fail(where + ": a transition from any state cannot wait for an exit time");
        }
        // File order is kept because EvaluateTransitions takes the first match within its group.
        controller->transitions_.push_back(std::move(t));
      }
    }
    return controller;
  } catch (const ParseError& e) {
    if (error) *error = e.message;
    return nullptr;
  }
}

std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(
    const std::filesystem::path& path, std::string* error) {
  // Binary mode passes the bytes through unchanged, so the offset in a JSON error matches the
  // position in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path.string();
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

namespace {

// The mutex guards both other members. An empty root means that none was set and DefaultRoot
// decides; loaded is keyed by the reduced name that Load computes, not by the path as given.
struct ControllerCache {
  std::mutex mutex;
  std::optional<std::filesystem::path> root;
  std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> loaded;
};

ControllerCache& Cache() {
  static ControllerCache cache;
  return cache;
}

std::filesystem::path DefaultRoot() {
  // An environment variable that is set but empty counts as unset.
  if (const char* env = std::getenv("QUILLORA_ASSETS_DIR"); env && *env) return env;
  return "assets";
}

}  // namespace

void AnimatorControllers::SetAssetsRoot(std::filesystem::path root) {
  ControllerCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.root = std::move(root);
  // The entries came from the old root and would otherwise answer for files under the new one.
  // Animators that hold a controller keep it through their own shared pointer.
  cache.loaded.clear();
}

std::filesystem::path AnimatorControllers::assets_root() {
  ControllerCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  return cache.root ? *cache.root : DefaultRoot();
}

std::shared_ptr<const AnimatorController> AnimatorControllers::Load(
    std::string_view resource_path) {
  std::string key(resource_path);
  // The prefix is matched without regard to case and the rest is kept as written, so
  // \"Animators/Door.json\" and \"Door\" share the key \"Door\". A path that is just the prefix is
  // left whole. The cast to unsigned char is needed because tolower is undefined for negative
  // values.
  constexpr std::string_view kPrefix = "animators/";
  if (key.size() > kPrefix.size()) {
    bool prefixed = true;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(key[i])) != kPrefix[i]) prefixed = false;
    }
    if (prefixed) key.erase(0, kPrefix.size());
  }
  if (key.size() > 5 && key.compare(key.size() - 5, 5, ".json") == 0) key.resize(key.size() - 5);

  // Fetched before the lock below, since assets_root takes the same mutex and std::mutex cannot be
  // locked twice by one thread.
  std::filesystem::path root = assets_root();
  ControllerCache& cache = Cache();
  {
    std::lock_guard lock(cache.mutex);
    auto it = cache.loaded.find(key);
    if (it != cache.loaded.end()) return it->second;
  }
  // The lock is released while the file is read and parsed, so a slow load does not hold up
  // lookups of other controllers.
  std::string error;
  auto controller = AnimatorController::LoadFile(root / "animators" / (key + ".json"), &error);
  // A failure is not cached, so a later call tries the file again and logs again.
  if (!controller) {
    LogError("Animator controller \"" + std::string(resource_path) + "\" not loaded: " + error);
    return nullptr;
  }
  std::lock_guard lock(cache.mutex);
  // If another thread stored the key in the meantime, emplace keeps that entry and this call still
  // returns the controller it loaded.
  cache.loaded.emplace(key, controller);
  return controller;
}

// Keeps the root, so the next Load of a name reads its file again from the same place.
void AnimatorControllers::ClearCache() {
  ControllerCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.loaded.clear();
}

}  // namespace engine

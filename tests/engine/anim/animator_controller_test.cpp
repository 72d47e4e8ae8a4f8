/*
 * Parses animator controller documents from JSON and checks the resulting parameters, states,
 * curves, events and transitions, then the loader that finds such documents by resource path.
 * Parse returns the controller, or null with the reason in the error string, so the tests read
 * that string whenever a document is refused. AnimatorControllers adds an assets root and a cache
 * on top; the root has to be set before a controller is loaded by path.
 */
#include "engine/anim/animator_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

// The scale keys and the events are listed latest first and the default state is the second one,
// so a parser that merely copies the order or assumes state 0 would be caught. State B leaves out
// everything but its name to exercise the defaults.
constexpr const char* kValid = R"({
  "name": "Sample",
  "parameters": [
    {"name": "Go", "type": "trigger"},
    {"name": "On", "type": "bool", "default": true},
    {"name": "Pose", "type": "int", "default": 3},
    {"name": "Speed", "type": "float", "default": 0.5}
  ],
  "default_state": "B",
  "states": [
    {"name": "A", "length": 0.5, "loop": true, "speed": 2,
     "curves": [{"property": "scale", "ease": "easeOutBack", "keys": [[1, 2], [0, 1]]}],
     "events": [{"time": 0.75, "handler": "Late"}, {"time": 0.25, "handler": "Early", "argument": 10}]},
    {"name": "B"}
  ],
  "transitions": [
    {"from": "*", "to": "A", "conditions": [{"parameter": "Go"}], "duration": 0.1},
    {"from": "A", "to": "B", "exit_time": 0.9,
     "conditions": [{"parameter": "On", "mode": "if_not"},
                    {"parameter": "Pose", "mode": "greater", "value": 2},
                    {"parameter": "Speed", "mode": "less", "value": 1.5}]}
  ]
})";

TEST(AnimatorControllerTest, ParsesEveryPart) {
  std::string error;
  auto c = AnimatorController::Parse(kValid, &error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name(), "Sample");
  ASSERT_EQ(c->parameters().size(), 4u);
  EXPECT_EQ(c->parameters()[1].type, AnimatorParameterType::kBool);
  EXPECT_TRUE(c->parameters()[1].default_bool);
  EXPECT_EQ(c->parameters()[2].default_int, 3);
  EXPECT_FLOAT_EQ(c->parameters()[3].default_float, 0.5f);
  // States are referred to by index once parsed: "B" is the second state, hence 1.
  EXPECT_EQ(c->default_state(), 1);

  const AnimatorState& a = c->states()[0];
  EXPECT_FLOAT_EQ(a.length, 0.5f);
  EXPECT_TRUE(a.loop);
  EXPECT_FLOAT_EQ(a.speed, 2);
  ASSERT_EQ(a.events.size(), 2u);
  // The document lists "Late" at 0.75 before "Early" at 0.25, so finding "Early" first proves the
  // sort.
  EXPECT_EQ(a.events[0].handler, "Early") << "events are kept in time order";
  EXPECT_EQ(a.events[0].argument, 10);
  ASSERT_EQ(a.curves.size(), 1u);
  EXPECT_EQ(a.curves[0].ease, Ease::kOutBack);
  // The document gives [1, 2] before [0, 1].
  EXPECT_FLOAT_EQ(a.curves[0].keys[0].time, 0) << "keys are kept in time order";

  const AnimatorState& b = c->states()[1];
  // With no length given a state has length 0, and it doesn't loop.
  EXPECT_EQ(b.length, 0);
  EXPECT_FALSE(b.loop);

  ASSERT_EQ(c->transitions().size(), 2u);
  const AnimatorTransition& any = c->transitions()[0];
  // A "from" of "*" becomes a marker value in place of a state index, so code that indexes states
  // by from has to check for it first.
  EXPECT_EQ(any.from, AnimatorTransition::kAnyState);
  EXPECT_FLOAT_EQ(any.duration, 0.1f);
  // An absent exit time stays distinct from an exit time of 0.
  EXPECT_FALSE(any.exit_time.has_value());
  const AnimatorTransition& exit = c->transitions()[1];
  EXPECT_EQ(exit.from, 0);
  EXPECT_EQ(exit.to, 1);
  ASSERT_TRUE(exit.exit_time.has_value());
  EXPECT_FLOAT_EQ(*exit.exit_time, 0.9f);
  ASSERT_EQ(exit.conditions.size(), 3u);
  EXPECT_EQ(exit.conditions[1].mode, AnimatorConditionMode::kGreater);
  // The threshold is read as a float even though Pose is an int parameter.
  EXPECT_FLOAT_EQ(exit.conditions[1].threshold, 2);
}

TEST(AnimatorControllerTest, CurvesInterpolateBetweenKeysAndHoldOutside) {
  AnimationCurve curve;
  // Time 0.4 lies halfway between the keys at 0.2 and 0.6, so the linear value is 0 + 0.5 * 4 = 2.
  // Times before the first key or after the last take that key's value.
  curve.keys = {{0.2f, 0}, {0.6f, 4}, {1, 0}};
  EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.4f), 2);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.8f), 2);
  EXPECT_FLOAT_EQ(curve.Evaluate(2), 0);
  // The ease bends the progress within a segment: halfway becomes 0.5 * 0.5 = 0.25, and 0.25 * 4 =
  // 1.
  curve.ease = Ease::kInQuad;
  EXPECT_FLOAT_EQ(curve.Evaluate(0.4f), 1);
}

TEST(AnimatorControllerTest, RejectsMalformedDocuments) {
  // A document to refuse, and a fragment its error message must contain.
  struct Case {
    const char* json;
    const char* error;
  };
  // The rows go from broken syntax through states and parameters to transitions. Several rules
  // depend on two parts of the document together: a trigger can't be compared with "equals", an
  // int comparison needs a value, and a transition from "*" may not have an exit time. A
  // transition with neither conditions nor an exit time is refused as well.
  const Case cases[] = {
      {"{", "JSON error"},
      {"[]", "must be an object"},
      {R"({"states": []})", "at least one state"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "duplicate state 'A'"},
      {R"({"states": [{"name": "A", "length": -1}]})", "length must not be negative"},
      {R"({"states": [{"name": "A"}], "default_state": "Z"})", "unknown state 'Z'"},
      {R"({"parameters": [{"name": "X", "type": "colour"}], "states": [{"name": "A"}]})",
       "unknown type 'colour'"},
      {R"({"parameters": [{"name": "X", "type": "int", "default": 1.5}], "states": [{"name": "A"}]})",
       "32-bit integer"},
      {R"({"states": [{"name": "A", "events": [{"time": 1.5, "handler": "H"}]}]})",
       "time must lie in [0, 1]"},
      {R"({"states": [{"name": "A", "curves": [{"property": "hue", "keys": [[0, 1]]}]}]})",
       "unknown curve property 'hue'"},
      {R"({"states": [{"name": "A", "curves": [{"property": "alpha", "keys": []}]}]})",
       "at least one key"},
      {R"({"states": [{"name": "A", "curves": [{"property": "alpha", "ease": "wobbly", "keys": [[0, 1]]}]}]})",
       "unknown ease 'wobbly'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exit_time": 1}]})",
       "unknown state 'B'"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
       "needs conditions or an exit_time"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Go"}]}]})",
       "unknown parameter 'Go'"},
      {R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Go", "mode": "equals", "value": 1}]}]})",
       "does not apply"},
      {R"({"parameters": [{"name": "Pose", "type": "int"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Pose", "mode": "equals"}]}]})",
       "needs a value"},
      {R"({"parameters": [{"name": "Go", "type": "trigger"}], "states": [{"name": "A"}],
           "transitions": [{"from": "*", "to": "A", "exit_time": 1, "conditions": [{"parameter": "Go"}]}]})",
       "cannot wait for an exit time"},
  };
  for (const Case& c : cases) {
    // A fresh string for each row, so text from an earlier failure can't satisfy the search below.
    std::string error;
    EXPECT_EQ(AnimatorController::Parse(c.json, &error), nullptr) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  gave: " << error;
  }
}

TEST(AnimatorControllerTest, DeepNestingIsRefusedWithoutOverflowingTheStack) {
  // Deep enough that a parser recursing once per bracket would risk exhausting the stack. Brackets
  // are balanced, so the depth is what the parser has to refuse, by returning null with an error.
  constexpr size_t kDepth = 300000;
  const std::string deep =
      R"({"name": "Deep", "states": )" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
  std::string error;
  EXPECT_EQ(AnimatorController::Parse(deep, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(AnimatorControllersTest, LoadsByResourcePathAndCaches) {
  // Load resolves names against this root, so it has to be set first. QUILLORA_SOURCE_DIR comes
  // from the build.
  AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets");
  auto a = AnimatorControllers::Load("Animators/Buttons/Common/Button");
  // The leading "Animators/" is optional; both spellings have to lead to the same cache entry,
  // which the pointer comparison below checks.
  auto b = AnimatorControllers::Load("Buttons/Common/Button");
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b) << "one cached controller per file";
  EXPECT_EQ(a->name(), "Button");
  // Capturing starts only after the successful loads, around the one lookup that must fail. That
  // failure gives null plus a logged error naming the path, not an exception.
  LogCapture log;
  EXPECT_EQ(AnimatorControllers::Load("Animators/Missing"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::kError, "Animators/Missing"));
}

TEST(AnimatorControllersTest, EveryShippedControllerParses) {
  std::filesystem::path dir = std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets" / "animators";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    ++files;
    std::string error;
    // LoadFile takes the file path itself, so this check needs no assets root.
    EXPECT_TRUE(AnimatorController::LoadFile(entry.path(), &error))
        << entry.path() << ": " << error;
  }
  // Without this the test would pass on a folder that holds no JSON files, having checked nothing.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace engine

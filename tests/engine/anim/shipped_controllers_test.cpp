/*
 * Loads animator controllers from the assets folder and plays a short script against each,
 * checking the state after every step and, at the end, the full list of handler calls. A recording
 * handler is registered for each event name the controller's states carry, before the Animator is
 * added. The steps share one Animator, so each starts from the state and clip time the previous
 * one left.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/message_handlers.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {
namespace {

using ::testing::ElementsAreArray;

// A power of two, so adding up frames brings no rounding error and a clip's end falls on a
// predictable frame.
constexpr float kFrame = 1.0f / 32.0f;

// One scripted change, then `frames` steps, then the state expected.
struct Step {
  // A null name leaves that parameter alone; with all three null the step only lets time pass.
  const char* trigger = nullptr;
  const char* bool_name = nullptr;
  bool bool_value = false;
  const char* int_name = nullptr;
  int int_value = 0;
  int frames = 1;
  const char* state = "";
};

struct ShippedCase {
  const char* path;
  std::vector<Step> steps;
  std::vector<std::string> calls;  // handler[:argument], in order
};

// GoogleTest finds this by argument-dependent lookup and prints the path for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const ShippedCase& c, std::ostream* out) { *out << c.path; }

Step Trigger(const char* name, int frames, const char* state) {
  Step s;
  s.trigger = name;
  s.frames = frames;
  s.state = state;
  return s;
}
Step Bool(const char* name, bool value, int frames, const char* state) {
  Step s;
  s.bool_name = name;
  s.bool_value = value;
  s.frames = frames;
  s.state = state;
  return s;
}
Step Wait(int frames, const char* state) {
  Step s;
  s.frames = frames;
  s.state = state;
  return s;
}

class ShippedControllersTest : public ::testing::TestWithParam<ShippedCase> {};

// The controllers the game's windows, widgets and avatar play, driven the way
// their components drive them.
TEST_P(ShippedControllersTest, PlaysItsScriptAndCallsItsHandlersInOrder) {
  const ShippedCase& c = GetParam();
  // The root has to be set before Load, which is given a path relative to it.
  AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets");
  Engine engine;
  auto controller = AnimatorControllers::Load(c.path);
  ASSERT_TRUE(controller) << c.path;
  GameObject* object = GameObject::Create("animated");
  std::vector<std::string> calls;
  for (const AnimatorState& state : controller->states()) {
    for (const AnimationEvent& event : state.events) {
      // Several events may name the same handler, as SwitchLegs does with 10 and 20. A second
      // registration would log every call twice.
      if (MessageHandlers::On(*object).Has(event.handler)) continue;
      std::string name = event.handler;
      MessageHandlers::On(*object).Register(name, [&calls, name](int argument) {
        // A zero argument is logged as the bare name, so an event without a number reads
        // "OnSlotMachineClosed" and one with 10 reads "SwitchLegs:10".
        calls.push_back(argument ? name + ":" + std::to_string(argument) : name);
      });
    }
  }
  Animator* animator = object->AddComponent<Animator>(controller);
  int index = 0;
  for (const Step& step : c.steps) {
    SCOPED_TRACE("step " + std::to_string(index++));
    // Parameters are set before the step's frames run, with the pose number ahead of its trigger,
    // so the first frame already sees Pose 3 together with NewPose.
    if (step.int_name) animator->SetInteger(step.int_name, step.int_value);
    if (step.bool_name) animator->SetBool(step.bool_name, step.bool_value);
    if (step.trigger) animator->SetTrigger(step.trigger);
    for (int i = 0; i < step.frames; ++i) engine.Tick(kFrame);
    EXPECT_EQ(animator->current_state_name(), step.state);
  }
  EXPECT_THAT(calls, ElementsAreArray(c.calls));
}

// In the avatar script the pose still holds after 1 + 47 = 48 frames and after 49, and is back to
// Idle 8 frames later.
Step PoseStep(int pose, const char* state) {
  Step s = Trigger("NewPose", 1, state);
  s.int_name = "Pose";
  s.int_value = pose;
  return s;
}

// Frame counts add up across steps. The first pull is still running after 1 + 15 frames and over
// after 17, so the second pull takes its 17 frames in one step.
INSTANTIATE_TEST_SUITE_P(
    Controllers, ShippedControllersTest,
    ::testing::Values(
        // 0.3 s clips take 10 frames; the pull is 16.
        ShippedCase{
            "Animators/SlotMachine",
            {Trigger("Opened", 12, "Shown"), Trigger("Pulled", 1, "Pulling"), Wait(15, "Pulling"),
             Wait(1, "Shown"), Trigger("Pulled", 17, "Shown"), Trigger("Closed", 12, "Hidden")},
            {"OnPulledAnimationEnd", "OnPulledAnimationEnd", "OnSlotMachineClosed"}},
        ShippedCase{
            "Animators/Elevator",
            {Trigger("Opened", 1, "Expanding"), Wait(11, "Expanded"),
             Trigger("Closed", 12, "Collapsed")},
            {"OnOpeningStarted", "OnOpeningFinished", "OnClosingStarted", "OnClosingFinished"}},
        ShippedCase{"Animators/LoadingAnimation",
                    {Wait(2, "Idle"), Bool("Activated", true, 1, "Spinning"), Wait(40, "Spinning"),
                     Bool("Activated", false, 1, "Idle")},
                    {}},
        ShippedCase{"Animators/CalendarDay",
                    {Wait(1, "Pending"), Bool("Did", true, 1, "Done"), Wait(20, "Done"),
                     Bool("Did", false, 1, "Pending")},
                    {}},
        ShippedCase{
            "Animators/Changed",
            {Trigger("Changed", 1, "Pulse"), Trigger("Changed", 5, "Pulse"), Wait(10, "Idle")},
            {}},
        ShippedCase{"Animators/Avatar",
                    {Wait(1, "Idle"), PoseStep(3, "Pose3"), Wait(47, "Pose3"), Wait(1, "Pose3"),
                     Wait(8, "Idle")},
                    {"SwitchLegs:10", "SwitchLegs:20", "SwitchLegsDummy:20", "SwitchLegs:10"}}),
    [](const ::testing::TestParamInfo<ShippedCase>& info) {
      std::string name = info.param.path;
      // GoogleTest allows no slash in a test name, so "Animators/Elevator" becomes "Elevator". A
      // path without a slash is kept whole, because npos + 1 wraps to 0.
      return name.substr(name.rfind('/') + 1);
    });

}  // namespace
}  // namespace engine

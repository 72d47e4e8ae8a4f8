/*
 * Drives an Animator frame by frame through Engine::Tick and checks which state it is in, which
 * events it fired and what its curves wrote to the transform. Most tests build an object with
 * Make, set parameters, run a counted number of frames and then look at the result. Event handlers
 * append to a shared list tagged with the frame number, so both order and timing can be compared.
 * The expected values rest on exact frame arithmetic, so a change to the frame length or to a
 * state's length shifts them.
 */
#include "engine/anim/animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/message_handlers.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A power of two, so sums of it are exact in floating point: 8 frames are exactly 0.25 s and land
// precisely on the end of a state of that length.
constexpr float kFrame = 1.0f / 32.0f;

// Reports a parse error as a test failure but still returns the null controller, so the caller
// goes on.
std::shared_ptr<const AnimatorController> Controller(const char* json) {
  std::string error;
  auto controller = AnimatorController::Parse(json, &error);
  EXPECT_TRUE(controller) << error;
  return controller;
}

// Holds the engine, the animated object and the event log for one test. object_ is null until Make
// has run, so tests that use it directly call Make first.
class AnimatorTest : public ::testing::Test {
 protected:
  // Registers a recording handler for each name before the animator is added. An entry reads name,
  // then ":argument" if the argument is not 0, then "@frame": "Mid:4@12" is Mid with argument 4 in
  // frame 12.
  Animator* Make(const char* json, std::initializer_list<const char*> handlers = {}) {
    object_ = GameObject::Create("animated");
    for (const char* name : handlers) {
      std::string n = name;
      // The name is captured by value because the loop's string is gone by the time the event
      // fires.
      MessageHandlers::On(*object_).Register(n, [this, n](int argument) {
        events_.push_back(n + (argument ? ":" + std::to_string(argument) : "") + "@" +
                          std::to_string(frame_));
      });
    }
    return object_->AddComponent<Animator>(Controller(json));
  }
  void Frames(int n, float delta = kFrame) {
    for (int i = 0; i < n; ++i) {
      // Counted before the tick, so events fired during the first tick are tagged with frame 1.
      ++frame_;
      engine_.Tick(delta);
    }
  }

  Engine engine_;
  GameObject* object_ = nullptr;
  std::vector<std::string> events_;
  int frame_ = 0;
};

// No default state is named, so the animator starts in the first one, Idle. Idle leaves only on Go
// and Moving only on Back.
constexpr const char* kTriggers = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"}],
  "states": [{"name": "Idle"}, {"name": "Moving", "length": 0.25, "loop": true}],
  "transitions": [
    {"from": "Idle", "to": "Moving", "conditions": [{"parameter": "Go"}]},
    {"from": "Moving", "to": "Idle", "conditions": [{"parameter": "Back"}]}
  ]
})";

TEST_F(AnimatorTest, TriggersLatchUntilATransitionConsumesThem) {
  Animator* a = Make(kTriggers);
  EXPECT_EQ(a->current_state_name(), "Idle");
  // Back stays set through frames in which no transition can use it.
  a->SetTrigger("Back");  // nothing leaves Idle on it
  Frames(3);
  EXPECT_EQ(a->current_state_name(), "Idle");
  EXPECT_TRUE(a->IsTriggerSet("Back"));

  a->SetTrigger("Go");
  Frames(1);
  // Back is already latched here, yet the state is still Moving: the second transition waits for
  // the next frame and isn't chained into this one.
  EXPECT_EQ(a->current_state_name(), "Moving");
  EXPECT_FALSE(a->IsTriggerSet("Go")) << "consumed by the transition";
  Frames(1);
  EXPECT_EQ(a->current_state_name(), "Idle") << "the latched trigger fires when it can";
  EXPECT_FALSE(a->IsTriggerSet("Back"));

  a->SetTrigger("Go");
  // A trigger reset before the next frame leaves no trace.
  a->ResetTrigger("Go");
  Frames(2);
  EXPECT_EQ(a->current_state_name(), "Idle");

  // The setters take a name or its hash; both reach the same parameter.
  a->SetTrigger(Animator::StringToHash("Go"));
  Frames(1);
  EXPECT_EQ(a->current_state_name(), "Moving");
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnAndChangeNothing) {
  Animator* a = Make(kTriggers);
  LogCapture log;
  a->SetTrigger("Opened");
  a->SetBool("Go", true);
  a->SetInteger(Animator::StringToHash("Pose"), 3);
  // One warning for each call: an unknown name, a bool written to a trigger, and an unknown hash.
  // The bool must not set the trigger either, or the next frame would leave Idle.
  EXPECT_EQ(log.Count(LogLevel::kWarning), 3u);
  Frames(1);
  EXPECT_EQ(a->current_state_name(), "Idle");
}

// The order of the transitions out of Idle matters. A Pose of 3 satisfies both "equals 3" and
// "not_equal 0", and 7 and -1 also satisfy "not_equal 0", so the narrower conditions come first
// and Other is left for values such as 2.
constexpr const char* kConditions = R"({
  "parameters": [{"name": "IsReceived", "type": "bool"}, {"name": "Pose", "type": "int"},
                 {"name": "Speed", "type": "float", "default": 1}],
  "states": [{"name": "Idle"}, {"name": "Received"}, {"name": "Pose3"}, {"name": "Big"},
             {"name": "Small"}, {"name": "Other"}, {"name": "Fast"}],
  "transitions": [
    {"from": "Idle", "to": "Received", "conditions": [{"parameter": "IsReceived"}]},
    {"from": "Received", "to": "Idle", "conditions": [{"parameter": "IsReceived", "mode": "if_not"}]},
    {"from": "Idle", "to": "Pose3", "conditions": [{"parameter": "Pose", "mode": "equals", "value": 3}]},
    {"from": "Idle", "to": "Big", "conditions": [{"parameter": "Pose", "mode": "greater", "value": 5}]},
    {"from": "Idle", "to": "Small", "conditions": [{"parameter": "Pose", "mode": "less", "value": 0}]},
    {"from": "Idle", "to": "Other", "conditions": [{"parameter": "Pose", "mode": "not_equal", "value": 0}]},
    {"from": "Idle", "to": "Fast", "conditions": [{"parameter": "Speed", "mode": "greater", "value": 2.5}]}
  ]
})";

TEST_F(AnimatorTest, BoolIntAndFloatConditionsPickTheFirstMatchingTransition) {
  Animator* a = Make(kConditions);
  struct Case {
    bool received;
    int pose;
    float speed;
    const char* state;
  };
  // The last row meets the conditions of Received, Pose3, Other and Fast at once; Received is
  // listed first and wins.
  const Case cases[] = {
      {false, 0, 1, "Idle"}, {true, 0, 1, "Received"}, {false, 3, 1, "Pose3"},
      {false, 7, 1, "Big"},  {false, -1, 1, "Small"},  {false, 2, 1, "Other"},
      {false, 0, 3, "Fast"}, {true, 3, 3, "Received"},
  };
  for (const Case& c : cases) {
    // Puts the animator back in Idle; otherwise a row would start from the state the row before it
    // ended in.
    a->Rebind();
    a->SetBool("IsReceived", c.received);
    a->SetInteger("Pose", c.pose);
    a->SetFloat("Speed", c.speed);
    Frames(1);
    EXPECT_EQ(a->current_state_name(), c.state)
        << "received " << c.received << " pose " << c.pose << " speed " << c.speed;
  }
  // Received goes back once the bool clears.
  a->SetBool("IsReceived", false);
  a->SetInteger("Pose", 0);
  // Exactly one frame: Speed is still 3 from the last row, so a further frame would take the
  // transition from Idle to Fast.
  Frames(1);
  EXPECT_EQ(a->current_state_name(), "Idle");
  EXPECT_FALSE(a->GetBool("IsReceived"));
  EXPECT_EQ(a->GetInteger(Animator::StringToHash("Pose")), 0);
}

// Normalised time is time divided by state length, so one frame advances these 0.25 s states by
// 0.125. In a looping state it keeps counting beyond 1, and the exit time comes round once per
// pass.
TEST_F(AnimatorTest, ExitTimeTransitionsWaitForTheirNormalisedTime) {
  Animator* a = Make(R"({
    "parameters": [{"name": "Leave", "type": "bool"}],
    "states": [{"name": "Once", "length": 0.25}, {"name": "Cycle", "length": 0.25, "loop": true},
               {"name": "Out"}],
    "transitions": [
      {"from": "Once", "to": "Cycle", "exit_time": 1},
      {"from": "Cycle", "to": "Out", "exit_time": 0.5, "conditions": [{"parameter": "Leave"}]}
    ]
  })");
  // 7 frames give 0.875, just short of the exit time of 1.
  Frames(7);
  EXPECT_EQ(a->current_state_name(), "Once");
  Frames(1);  // 8 frames of 1/32 s: the end of the 0.25 s state
  EXPECT_EQ(a->current_state_name(), "Cycle");
  Frames(5);  // Cycle at 0.625: past its exit time for this pass
  // The condition becomes true after 0.5 has gone by. The transition isn't taken late; it waits
  // until the time crosses 0.5 of a pass again, at 1.5.
  a->SetBool("Leave", true);
  Frames(6);  // 1.375
  EXPECT_EQ(a->current_state_name(), "Cycle");
  Frames(1);  // 1.5: the next pass's exit time
  EXPECT_EQ(a->current_state_name(), "Out");
}

// One looping pass takes 8 frames. Events sit at both ends of the pass, so the end of one pass and
// the start of the next fall on the same frame.
constexpr const char* kEvents = R"({
  "states": [
    {"name": "Loop", "length": 0.25, "loop": true,
     "events": [{"time": 0, "handler": "Start"}, {"time": 0.5, "handler": "Mid", "argument": 4},
                {"time": 1, "handler": "End"}]}
  ]
})";

TEST_F(AnimatorTest, EventsFireOncePerPassAtTheirTimes) {
  Make(kEvents, {"Start", "Mid", "End"});
  Frames(16);
  // Mid at 0.5 falls on frames 4 and 12. On frames 8 and 16 the pass wraps, and End of the old
  // pass has to come before Start of the new one.
  EXPECT_THAT(events_, ElementsAre("Start@1", "Mid:4@4", "End@8", "Start@8", "Mid:4@12", "End@16",
                                   "Start@16"));
}

TEST_F(AnimatorTest, AThrowingEventHandlerIsLoggedAndTheAnimatorGoesOn) {
  LogCapture log;
  Make(kEvents, {"Start"});
  // The first of two handlers for the same message throws. The second still has to run, as do the
  // later events, and the failure is logged with the handler's name and the exception text.
  MessageHandlers::On(*object_).Register("Mid", [](int) { throw std::runtime_error("boom"); });
  MessageHandlers::On(*object_).Register("Mid", [this](int) { events_.push_back("Mid"); });
  MessageHandlers::On(*object_).Register("End", [this](int) { events_.push_back("End"); });
  Frames(16);
  EXPECT_THAT(events_, ElementsAre("Start@1", "Mid", "End", "Start@8", "Mid", "End", "Start@16"));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "Message handler \"Mid\" failed: boom"));
  // The exception must not leave the engine believing it is still inside a frame.
  EXPECT_FALSE(engine_.in_frame());
}

TEST_F(AnimatorTest, EventsSkippedOverByALongFrameStillFireOnce) {
  Make(kEvents, {"Start", "Mid", "End"});
  // 0.3 s of a 0.25 s loop is 1.2 passes, so this step crosses 0, 0.5 and 1 and then enters the
  // second pass, which fires Start again.
  Frames(1, 0.3f);  // 0 .. 1.2 in one step
  EXPECT_THAT(events_, ElementsAre("Start@1", "Mid:4@1", "End@1", "Start@1"));
  events_.clear();
  // 0.1 s adds 0.4, from 1.2 to 1.6. Only the 0.5 mark of the second pass lies in between, so
  // nothing from the first step is repeated.
  Frames(1, 0.1f);  // 1.2 .. 1.6
  EXPECT_THAT(events_, ElementsAre("Mid:4@2"));
}

TEST_F(AnimatorTest, EventsOfAStateThatEndedDoNotRepeat) {
  Make(R"({"states": [{"name": "Once", "length": 0.125,
            "events": [{"time": 0.5, "handler": "Mid"}, {"time": 1, "handler": "End"}]}]})",
       {"Mid", "End"});
  // The state lasts 4 frames and doesn't loop. The other 8 frames hold it at its end, where End
  // must not fire again.
  Frames(12);
  EXPECT_THAT(events_, ElementsAre("Mid@2", "End@4"));
}

TEST_F(AnimatorTest, CrossFadeReportsTheSourceStateAndBlendsCurves) {
  Animator* a = Make(R"({
    "parameters": [{"name": "NewPose", "type": "trigger"}],
    "states": [
      {"name": "Idle", "length": 1, "loop": true, "curves": [{"property": "scale", "keys": [[0, 1]]}]},
      {"name": "Pose", "length": 0.25, "curves": [{"property": "scale", "keys": [[0, 2]]},
                                                 {"property": "rotation", "keys": [[0, 0], [1, 90]]}]}
    ],
    "transitions": [
      {"from": "Idle", "to": "Pose", "conditions": [{"parameter": "NewPose"}]},
      {"from": "Pose", "to": "Idle", "exit_time": 1, "duration": 0.125}
    ]
  })");
  a->SetTrigger("NewPose");
  // The first frame only takes the transition and leaves Pose at time 0; the other four bring it
  // to 4/8, where the rotation curve is halfway to 90, that is 45.
  Frames(5);  // the Pose state at 4/8
  EXPECT_EQ(a->current_state_name(), "Pose");
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_FLOAT_EQ(object_->transform().local_scale().x, 2);
  EXPECT_FLOAT_EQ(object_->transform().local_rotation(), 45);

  Frames(4);  // Pose ends: the cross-fade to Idle begins
  EXPECT_TRUE(a->IsInTransition());
  // During a fade the current state is still the one being left; the target shows only as the next
  // state until the fade is over.
  EXPECT_EQ(a->current_state_name(), "Pose");
  EXPECT_EQ(a->next_state_name(), "Idle");
  Frames(2);  // half-way through the 0.125 s fade
  EXPECT_TRUE(a->IsInTransition());
  // The fade lasts 4 frames, so after 2 the weights are equal: Pose gives scale 2, Idle gives 1,
  // and the blend is 1.5.
  EXPECT_FLOAT_EQ(object_->transform().local_scale().x, 1.5f);
  EXPECT_FLOAT_EQ(object_->transform().local_scale().z, 1) << "z scale is left alone";
  Frames(2);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_TRUE(a->IsInState("Idle"));
  EXPECT_FLOAT_EQ(object_->transform().local_scale().x, 1);
}

TEST_F(AnimatorTest, ActivationResetsStateParametersAndTriggers) {
  Animator* a = Make(R"({
    "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"},
                   {"name": "Flag", "type": "bool", "default": true}],
    "states": [{"name": "Idle"}, {"name": "Moving"}],
    "transitions": [{"from": "Idle", "to": "Moving", "conditions": [{"parameter": "Go"}]}]
  })");
  a->SetTrigger("Go");
  // No transition uses Back, so it stays latched and only the reset can clear it.
  a->SetTrigger("Back");
  a->SetBool("Flag", false);
  Frames(1);
  ASSERT_EQ(a->current_state_name(), "Moving");
  object_->SetActive(false);
  Frames(1);
  object_->SetActive(true);
  // Checked before another frame runs: the reset happens on activation itself, not in the next
  // tick.
  EXPECT_EQ(a->current_state_name(), "Idle");
  EXPECT_TRUE(a->GetBool("Flag"));
  EXPECT_FALSE(a->IsTriggerSet("Back"));
}

TEST_F(AnimatorTest, StoppedOrDisabledAnimatorsStandStill) {
  Animator* a = Make(kEvents, {"Start", "Mid", "End"});
  Frames(2);
  // Stopping playback keeps the position and starting it resumes from there. Disabling and
  // enabling the component goes back to the start instead.
  float at = a->normalized_time();
  a->StopPlayback();
  Frames(4);
  EXPECT_FLOAT_EQ(a->normalized_time(), at);
  a->StartPlayback();
  Frames(1);
  EXPECT_GT(a->normalized_time(), at);

  a->SetEnabled(false);
  // Drops what was recorded while playing, so an empty list means nothing fired while disabled.
  events_.clear();
  Frames(8);
  EXPECT_TRUE(events_.empty());
  a->SetEnabled(true);  // enabling resets to the start
  EXPECT_FLOAT_EQ(a->normalized_time(), 0);
}

TEST_F(AnimatorTest, ControllerSwapRestartsFromTheNewDefault) {
  Animator* a = Make(kTriggers);
  a->SetTrigger("Go");
  Frames(1);
  a->SetController(Controller(R"({
    "parameters": [{"name": "Pulled", "type": "trigger"}],
    "default_state": "Ready",
    "states": [{"name": "Spin"}, {"name": "Ready"}],
    "transitions": [{"from": "Ready", "to": "Spin", "conditions": [{"parameter": "Pulled"}]}]
  })"));
  // The default state is found by name in the new controller, here its second state, and the old
  // parameters are gone with the old controller.
  EXPECT_EQ(a->current_state_name(), "Ready");
  EXPECT_FALSE(a->HasParameter("Go"));
  a->SetTrigger("Pulled");
  Frames(1);
  EXPECT_EQ(a->current_state_name(), "Spin");

  AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets");
  // The overload that takes a path reports whether the controller was found.
  EXPECT_TRUE(a->SetController("Animators/Buttons/Common/ButtonDraggable"));
  EXPECT_EQ(a->controller()->name(), "ButtonDraggable");
  LogCapture log;
  EXPECT_FALSE(a->SetController("Animators/Buttons/Common/NoSuchButton"));
  EXPECT_EQ(a->controller()->name(), "ButtonDraggable") << "a failed swap keeps the controller";
}

TEST_F(AnimatorTest, HandlersMayDeactivateOrSwapMidStep) {
  // Both events lie at the same time, so the animator has both due in one step when the first
  // handler switches the object off. It has to check that it is still active between events.
  Animator* a = Make(R"({"states": [{"name": "Closing", "length": 0.125,
      "events": [{"time": 1, "handler": "Off"}, {"time": 1, "handler": "Never"}]}]})");
  MessageHandlers::On(*object_).Register("Off", [this](int) { object_->SetActive(false); });
  bool never = false;
  MessageHandlers::On(*object_).Register("Never", [&](int) { never = true; });
  // Runs past the end on frame 4, so a late call of the second handler would show up too.
  Frames(6);
  EXPECT_FALSE(object_->active_self());
  EXPECT_FALSE(never) << "nothing more runs once the animator is off";
  EXPECT_EQ(a->current_state_name(), "Closing");
}

}  // namespace
}  // namespace engine

// The tutorial's steps over a boot scene with the run-long object and the fake transport: what
// each step records, shows and asks of other screens, the step objects' own behaviour, and how a
// step steps aside while its screen is gone.
#include "game/shell/tutorial/tutorial.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "game/model/stats.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/shell/tutorial_link.h"
#include "game/shell/ui/layout.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::shell {
namespace {

using testing::FakeSceneControls;

// Boots a "Persistent" scene with the game manager and the tutorial over a fake transport, then
// lets a test drive the steps by ShowStep, DoClickOnStep or a tap on a step's button. What comes
// out is collected in plain lists: the screen actions in calls, the link's events in changes and
// renders, and the scene requests in scene_controls. The actions are process-wide, so the
// constructor fills them and the destructor empties them. Tests that depend on a step object's own
// behaviour or on a tap load "Home" first, because a step steps aside while its screen is gone.
class TutorialWorld : public net::testing::NetWorld {
 public:
  TutorialWorld() : graphics(engine_, testing::ReferenceScreen()), player(engine_, &graphics) {
    transport->Route("/app/log", engine::FakeHttpAnswer::Ok());
    transport->Route("/tutorial", engine::FakeHttpAnswer::Ok("{}"));
    // This body runs when LoadBoot loads the scene, so manager and tutorial are null until then
    // and the registration has to come first.
    engine_.scenes().Register("Persistent", [this](engine::Scene&) {
      engine::GameObject* object = engine::GameObject::Create("GameManager");
      manager = object->AddComponent<GameManager>();
      // With the fake controls in place, a scene asked for by a step lands in a list the tests can
      // compare.
      manager->SetSceneControlsManager(&scene_controls);
      tutorial = AddTutorial();
      ui::EnsureEventSystem();
    });
    engine_.scenes().Register("Home", [](engine::Scene&) {});
    engine_.scenes().Register("Collection", [](engine::Scene&) {});
    engine_.scenes().LoadBoot("Persistent");
    TutorialActions& actions = TutorialActions::Get();
    // Empties the shared actions first, so one that is not set below stays unset and does not
    // carry over.
    actions = {};
    actions.set_edit_mode = [this](bool on) { calls.push_back(on ? "edit on" : "edit off"); };
    actions.on_stockroom_click = [this] { calls.push_back("stockroom"); };
    actions.on_back_click = [this] { calls.push_back("back"); };
    actions.on_furniture_click = [this] { calls.push_back("furniture"); };
    actions.show_first_collection_order = [this] { calls.push_back("show order"); };
    actions.tap_third_multiplier = [this] { calls.push_back("third multiplier"); };
    actions.make_instant_order = [this] { calls.push_back("instant order"); };
    // Subscribed after the boot scene is loaded, so the lists start with what happens from here
    // on.
    change_ = TutorialLink::Change().SubscribeScoped([this](int32_t s) { changes.push_back(s); });
    render_ = TutorialLink::Render().SubscribeScoped([this](int32_t s) { renders.push_back(s); });
    Tick();
  }
  // The actions capture this world, so they must not outlive it.
  ~TutorialWorld() { TutorialActions::Get() = {}; }

  // The load is asynchronous; the three ticks give it frames to finish before the caller looks at
  // the result.
  void LoadScene(const char* name) {
    engine_.scenes().LoadSceneAsync(name);
    Tick(3);
  }
  // Names the step objects whose own active flag is set, whatever their parents' state. Entries of
  // AllSteps may still be null and are skipped.
  std::set<std::string> Shown() const {
    std::set<std::string> shown;
    for (auto* step : tutorial->AllSteps()) {
      if (*step && (*step)->active_self()) shown.insert((*step)->name());
    }
    return shown;
  }

  // Declared before player, which holds a pointer to it and so is destroyed first.
  engine::Graphics graphics;
  tests::ScriptedPlayer player;
  FakeSceneControls scene_controls;
  GameManager* manager = nullptr;
  Tutorial* tutorial = nullptr;
  std::vector<std::string> calls;
  std::vector<int32_t> changes;
  std::vector<int32_t> renders;

 private:
  // Declared after the lists their callbacks write to, so the subscriptions are destroyed before
  // the lists are.
  engine::ScopedSubscription change_;
  engine::ScopedSubscription render_;
};

// Each row gets a world of its own, so nothing shown or recorded by one step reaches the next. An
// empty field is a check too: that step must show, call or load nothing.
TEST(TutorialTest, EachStepRecordsItselfShowsTheNextObjectAndActsOnItsScreen) {
  struct Case {
    int32_t step;
    std::set<std::string> shown;
    std::vector<std::string> calls;
    std::vector<std::string> scenes;
  };
  // The object shown next is not always the next number: clicking step 2 records 2, hides Step1
  // and shows Step4. Steps 3, 24 and 40 lead to no object or action, yet they are recorded and
  // still hide what is shown.
  const Case cases[] = {
      {2, {"Step4"}, {}, {}},
      {4, {"Step6"}, {}, {}},
      {6, {"Step7"}, {}, {}},
      {7, {"Step9"}, {}, {}},
      {9, {"Step10"}, {}, {}},
      {10, {}, {}, {}},
      {13, {"Step14"}, {}, {}},
      {14, {"Step15"}, {}, {}},
      {16, {}, {}, {"Collection"}},
      {17, {"Step18"}, {"show order"}, {}},
      {18, {"Step19"}, {}, {}},
      {19, {"Step20"}, {"third multiplier"}, {}},
      {20, {}, {"instant order"}, {}},
      {21, {}, {}, {"Home"}},
      {22, {"Step23"}, {"edit on"}, {}},
      {23, {"Step25"}, {"stockroom"}, {}},
      {25, {"Step26"}, {}, {}},
      {26, {"Step27"}, {"back"}, {}},
      {27, {"Step29"}, {"furniture"}, {}},
      {29, {"Step31"}, {}, {}},
      {31, {"Step32"}, {}, {}},
      {3, {}, {}, {}},
      {24, {}, {}, {}},
      {40, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    TutorialWorld world;
    world.tutorial->ShowStep("Step1");  // hidden by every step but 15
    world.tutorial->DoClickOnStep(c.step);
    EXPECT_EQ(net::Auth::TutorialStep(), c.step);
    // The whole list is compared, so a change raised twice for one click fails as well.
    EXPECT_EQ(world.changes, std::vector<int32_t>{c.step});
    EXPECT_EQ(world.Shown(), c.shown);
    EXPECT_EQ(world.calls, c.calls);
    EXPECT_EQ(world.scene_controls.LoadedScenes(), c.scenes);
  }
}

// Step15 has to stay up after its click, since the tutorial moves on to 16 only after the coins
// are collected.
TEST(TutorialTest, StepFifteenRecordsButLeavesTheShownObjects) {
  TutorialWorld world;
  world.tutorial->ShowStep("Step15");
  world.tutorial->DoClickOnStep(15);
  EXPECT_EQ(net::Auth::TutorialStep(), 15);
  EXPECT_EQ(world.Shown(), std::set<std::string>{"Step15"});
}

TEST(TutorialTest, StepTwentyTwoTellsTheServerTheTutorialIsOver) {
  TutorialWorld world;
  world.tutorial->DoClickOnStep(22);
  // The request goes out through the transport, so a few frames pass before the sent list is read.
  world.Tick(3);
  bool sent = false;
  for (const auto& request : world.transport->sent()) {
    if (request.url.find("/tutorial") != std::string::npos) sent = true;
  }
  EXPECT_TRUE(sent);
}

// No tick lies between the click and the checks: the token is dropped and the log-in scene asked
// for within the click itself.
TEST(TutorialTest, StepThirtyTwoLogsOut) {
  TutorialWorld world;
  world.tutorial->DoClickOnStep(32);
  EXPECT_EQ(net::Auth::AccessToken(), "");
  EXPECT_EQ(world.scene_controls.LoadedScenes(), std::vector<std::string>{"Login"});
}

// Hiding does not forget that a step was shown: the second ShowStep of Step13 is silent, while
// Step18 still raises its first event, which leaves 13 and 18.
TEST(TutorialTest, RenderIsRaisedOnlyTheFirstTimeAStepObjectShows) {
  TutorialWorld world;
  world.tutorial->ShowStep("Step13");
  world.tutorial->HideAllSteps();
  world.tutorial->ShowStep("Step13");
  world.tutorial->ShowStep("Step18");
  EXPECT_EQ(world.renders, (std::vector<int32_t>{13, 18}));
}

// Showing a step again must not add a second listener to its button; with two, the single tap
// would record 13 twice.
TEST(TutorialTest, AButtonAdvancesOncePerTapAfterItsStepWasShownTwice) {
  TutorialWorld world;
  world.LoadScene("Home");
  world.tutorial->ShowStep("Step13");
  world.tutorial->HideAllSteps();
  world.tutorial->ShowStep("Step13");
  world.Tick();
  ASSERT_TRUE(world.player.Tap("TutorialCanvas/Step13/Hint/Button"));
  EXPECT_EQ(world.changes, std::vector<int32_t>{13});
  EXPECT_EQ(world.Shown(), std::set<std::string>{"Step14"});
  world.player.Screenshot("tutorial_step14");
}

TEST(TutorialTest, StepFourteenMovesOnAfterThreeSecondsEachTimeItShows) {
  TutorialWorld world;
  world.LoadScene("Home");
  // The second round proves that the wait starts from zero at each showing and does not run only
  // once.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    world.tutorial->ShowStep("Step14");
    world.player.Step(80);  // 2.5 s
    EXPECT_EQ(world.Shown(), std::set<std::string>{"Step14"});
    // A step of the player is 1/32 s, so three seconds are reached at step 96, within the 80 taken
    // and the 30 allowed here.
    ASSERT_TRUE(
        world.player.StepUntil([&] { return world.Shown().contains("Step15"); }, 30, "Step15"));
    // Clears Step15, so that the next round finds Step14 alone.
    world.tutorial->HideAllSteps();
  }
  EXPECT_EQ(world.changes, (std::vector<int32_t>{14, 14}));
}

// No button is tapped: being shown is enough for Step31 to advance. The "edit off" comes from the
// object and not from the click, since the table above has step 31 calling nothing.
TEST(TutorialTest, StepThirtyOneEndsEditModeAndShowsTheLastStep) {
  TutorialWorld world;
  world.LoadScene("Home");
  world.tutorial->ShowStep("Step31");  // it hides itself while it is being shown
  world.Tick(2);
  EXPECT_EQ(world.calls, std::vector<std::string>{"edit off"});
  EXPECT_EQ(net::Auth::TutorialStep(), 31);
  EXPECT_EQ(world.Shown(), std::set<std::string>{"Step32"});
  world.player.Screenshot("tutorial_step32");
}

// Leaving the screen differs from HideAllSteps: the step is remembered while "Collection" is up
// and returns with "Home" without another ShowStep.
TEST(TutorialTest, AStepStepsAsideWhileItsScreenIsGoneAndComesBackWithIt) {
  TutorialWorld world;
  world.LoadScene("Home");
  world.tutorial->ShowStep("Step22");
  world.Tick();
  EXPECT_EQ(world.Shown(), std::set<std::string>{"Step22"});
  world.LoadScene("Collection");
  EXPECT_EQ(world.Shown(), std::set<std::string>{}) << "no veil over another screen";
  world.LoadScene("Home");
  EXPECT_EQ(world.Shown(), std::set<std::string>{"Step22"});
  // A player who has finished it sees none of it.
  world.manager->User()->Stats->TutorialStep = 1;
  world.Tick();
  EXPECT_EQ(world.Shown(), std::set<std::string>{});
}

}  // namespace
}  // namespace game::shell

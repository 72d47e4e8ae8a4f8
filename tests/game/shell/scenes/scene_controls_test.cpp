// Scene changes through the boot scene's scene-change component, against the fake transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/ui/layout.h"
#include "tests/game/net/requests/requests_test_support.h"
#include "tests/support/scripted_player.h"

namespace game::shell {
namespace {

using engine::FakeHttpAnswer;
using net::Auth;

// The "user" part of a batch answer. Its user_id matches the id set in SceneChangeWorld, and 5
// coins is the value a test reads back to see that the answer was applied.
constexpr char kUserAnswer[] = R"({"Info":{"user_id":42},"Stats":{"Coins":5}})";

// A boot scene with the run-long object and the scene-change component, and plain game scenes
// that record when they are built.
class SceneChangeWorld : public net::testing::NetWorld {
 public:
  // Graphics comes before the player because the player takes its address. The members are
  // declared in the same order, and the base class has already made the engine and the fake
  // transport.
  SceneChangeWorld() : graphics(engine_, GraphicsOptions()), player(engine_, &graphics) {
    engine::Screen::Set(1280, 720, 100);
    // Log uploads get a plain success here and are skipped in SentRequests, so they do not disturb
    // tests that route or count data requests.
    transport->Route("/app/log", FakeHttpAnswer::Ok());
    // This builder runs when the boot scene loads, at the end of the constructor. Until then
    // manager and controls are null.
    engine_.scenes().Register("Persistent", [this](engine::Scene&) {
      manager = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
      ui::EnsureEventSystem();
      engine::GameObject* object = engine::GameObject::Create("SceneControlsManager");
      controls = object->AddComponent<SceneControlsManager>();
      // Short, so that a fade is over in four steps of 0.03125 s.
      controls->FadeDuration = 0.1f;
      controls->StartingSceneName = "Login";
      engine::Canvas* overlay = ui::ScreenCanvas("Overlay", 900);
      controls->LoadingAnimationCanvasGroup =
          overlay->game_object().AddComponent<engine::CanvasGroup>();
      // Both cover groups start out letting input through; otherwise they could stop taps meant
      // for the button of the scene below.
      controls->LoadingAnimationCanvasGroup->SetBlocksRaycasts(false);
      engine::Canvas* fader = ui::ScreenCanvas("Fader", 1000);
      controls->FaderCanvasGroup = fader->game_object().AddComponent<engine::CanvasGroup>();
      controls->FaderCanvasGroup->SetBlocksRaycasts(false);
      ui::FullPanel(&fader->transform(), "Cover", engine::Color::Black());
    });
    for (const char* name : {"Login", "Home", "WheelOfFashion", "MysteryBox", "MallStore",
                             "Collection", "NeighborStore", "FashionShow", "LookBook"}) {
      // The name is captured by value. It points to a string literal, so it stays valid when the
      // scene is built long after this loop has ended.
      engine_.scenes().Register(name, [this, name](engine::Scene&) {
        // Written while the scene is being built, so the list shows which scenes were made and in
        // what order, including one that is no longer loaded.
        built.push_back(name);
        engine::Canvas* canvas = ui::ScreenCanvas(std::string(name) + "Canvas", 0);
        // A button a player taps to leave for the look book.
        engine::Button* go =
            ui::CaptionedButton(&canvas->transform(), "Go", "Go", ui::PrimaryButton(),
                                ui::Anchor::kCenter, {0, 0}, {200, 80});
        // Goes through the same FadeAndLoadScene that tests call directly, which lets them compare
        // a player's tap with a call from code. The button's path is the scene's name plus
        // "Canvas/Go".
        go->on_click().AddListener([this] { controls->FadeAndLoadScene("LookBook", {}); });
      });
    }
    // Set before the boot scene loads, so its components start with these values. The id 42 also
    // shows up in the request paths, as in "/api/v1/user/42".
    Auth::SetUserId(42);
    Auth::SetStoreFloor(1);
    engine_.scenes().LoadBoot("Persistent");
  }

  static engine::GraphicsOptions GraphicsOptions() {
    engine::GraphicsOptions options;
    options.screen_width = 1280;
    options.screen_height = 720;
    return options;
  }

  // Empty when no scene is active. Between unloading the old scene and loading the new one it
  // gives "Persistent", which a later test waits for.
  std::string Active() {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene ? scene->name() : "";
  }
  int GameScenesLoaded() {
    int count = 0;
    // Adds 1 for each loaded scene other than the boot scene, so 1 is the normal count after a
    // change.
    for (engine::Scene* scene : engine_.scenes().loaded_scenes()) count += !scene->is_boot();
    return count;
  }
  ::testing::AssertionResult SettleOn(const std::string& scene) {
    // The name alone is not enough, because a target becomes active while it is still covered.
    // Waiting for the change and the fade as well means that the closing event has been raised.
    // Gives up after 120 steps.
    return player.StepUntil(
        [&] { return Active() == scene && !controls->IsChanging() && !controls->IsFading(); }, 120,
        "the change to " + scene + " to end");
  }
  // The request a change sent: the batch's sub-request ids, or the address's path.
  std::vector<std::string> SentRequests() const {
    // Built anew from the transport's full record on each call, so it covers the time since the
    // world was made and not just the last change.
    std::vector<std::string> sent;
    for (const engine::RecordedHttpRequest& request : transport->sent()) {
      if (request.url.find("/app/log") != std::string::npos) continue;
      std::vector<net::BatchRequest> batch = net::testing::SentBatch(request);
      if (batch.empty()) {
        // Keeps the part from "/api/" up to the query, so host and query parameters do not matter
        // to the comparison. The address must contain "/api/", because substr throws when find
        // returns npos.
        std::string path = request.url.substr(0, request.url.find('?'));
        sent.push_back(path.substr(path.find("/api/")));
      } else {
        std::string ids;
        for (const std::string& id : net::testing::RequestIds(batch)) {
          // Joins the ids in the order they were sent, giving for example "batch
          // user+store+relations".
          ids += (ids.empty() ? "" : "+") + id;
        }
        sent.push_back("batch " + ids);
      }
    }
    return sent;
  }

  engine::Graphics graphics;
  tests::ScriptedPlayer player;
  // Set by the boot scene's builder and owned by its objects, as is controls below.
  GameManager* manager = nullptr;
  SceneControlsManager* controls = nullptr;
  std::vector<std::string> built;
};

TEST(SceneControlsTest, TheStartingSceneLoadsCoveredAndUncoversWithoutEvents) {
  SceneChangeWorld world;
  int at_the_end = 0;
  world.player.Step();  // components start
  world.controls->AtTheEnd.Subscribe([&] { ++at_the_end; });
  EXPECT_FLOAT_EQ(world.controls->FaderCanvasGroup->alpha(), 1);
  ASSERT_TRUE(world.player.StepUntil([&] { return world.Active() == "Login"; }, 10, "Login"));
  // One step of 0.03125 s would take a linear 0.1 s fade down to about 0.69, so the limit of 0.5
  // leaves room for one step of uncovering before the check.
  EXPECT_GT(world.controls->FaderCanvasGroup->alpha(), 0.5f) << "still covered when it is active";
  world.player.Step(4);  // 0.125 s > the 0.1 s fade
  EXPECT_FLOAT_EQ(world.controls->FaderCanvasGroup->alpha(), 0);
  // The first load differs from a later change: it uncovers the scene but raises no closing event,
  // and it sends no data request either.
  EXPECT_EQ(at_the_end, 0);
  EXPECT_TRUE(world.SentRequests().empty());
}

TEST(SceneControlsTest, AChangeRunsItsStepsAndEventsInOrder) {
  SceneChangeWorld world;
  ASSERT_TRUE(world.SettleOn("Login"));
  world.transport->Route(
      "/api/v1?",
      FakeHttpAnswer::Ok(net::testing::Encoded({{"user", kUserAnswer},
                                                {"store", "{}"},
                                                {"relations", net::testing::kRelationsJson}}),
                         2));
  // Handlers of the scene component and of the engine's scene list append to one vector, so the
  // comparison also checks their order relative to each other.
  std::vector<std::string> steps;
  // Read inside the handlers, so each entry holds the cover's state at the moment of its event.
  auto alpha = [&] { return world.controls->FaderCanvasGroup->alpha(); };
  world.controls->BeforeSceneUnload.Subscribe(
      [&] { steps.push_back(alpha() == 1 ? "before unload (covered)" : "before unload (shown)"); });
  world.engine_.scenes().scene_unloaded.Subscribe(
      [&](engine::Scene& scene) { steps.push_back("unloaded " + scene.name()); });
  // Counts the requests at load time. "after 1 request" therefore means that the data request had
  // gone out before the target was loaded.
  world.engine_.scenes().scene_loaded.Subscribe([&](engine::Scene& scene) {
    steps.push_back("loaded " + scene.name() + " after " +
                    std::to_string(world.SentRequests().size()) + " request");
  });
  world.controls->AfterSceneLoad.Subscribe([&] {
    steps.push_back("after load, active " + world.Active() + (alpha() == 1 ? " (covered)" : ""));
  });
  world.controls->AtTheEnd.Subscribe(
      [&] { steps.push_back(alpha() == 0 ? "at the end (shown)" : "at the end (covered)"); });

  world.controls->FadeAndLoadScene("Home", {});
  ASSERT_TRUE(world.SettleOn("Home"));
  // The cover must be complete before the old scene goes and stay complete until the new one is
  // active. The closing event comes only once the cover has gone.
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "before unload (covered)", "unloaded Login", "loaded Home after 1 request",
                       "after load, active Home (covered)", "at the end (shown)"}));
  EXPECT_EQ(world.manager->User()->Stats->Coins, 5) << "the data request wrote the player";
}

TEST(SceneControlsTest, EachTargetSendsItsOwnDataRequest) {
  struct Case {
    const char* scene;
    SceneParameters parameters;
    std::vector<std::string> sent;
  };
  // The parameter "skipUserRequest" drops Home's whole batch and not only its user part.
  // "LookBook" and "Login" need no data and expect an empty list. The ids are compared with their
  // capitals, as in "User+FashionShow".
  const Case cases[] = {
      {"Home", {"skipUserRequest"}, {}},
      {"Home", {}, {"batch user+store+relations"}},
      {"WheelOfFashion", {}, {"/api/v1/user/42"}},
      {"MysteryBox", {}, {"/api/v1/user/42"}},
      {"MallStore", {}, {"batch user+store+relations+slotMachine"}},
      {"Collection", {}, {"/api/v1/user/42"}},
      {"NeighborStore", {}, {"batch user+neighbor+store+relations"}},
      {"FashionShow", {}, {"batch User+FashionShow"}},
      {"LookBook", {}, {}},
      {"Login", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + (c.parameters.empty() ? "" : " skipUserRequest"));
    // A new world for each case starts with an empty record. The starting scene sends no data
    // request, so whatever is found belongs to the change.
    SceneChangeWorld world;
    ASSERT_TRUE(world.SettleOn("Login"));
    // A request is recorded even when its answer fails, and a failed connection does not stop the
    // change, so no case needs an answer body of its own.
    world.transport->SetFallback(FakeHttpAnswer::ConnectionError());
    world.controls->FadeAndLoadScene(c.scene, c.parameters);
    ASSERT_TRUE(world.SettleOn(c.scene));
    EXPECT_EQ(world.SentRequests(), c.sent);
  }
}

TEST(SceneControlsTest, HomeResetsAFloorThePlayerDoesNotHave) {
  struct Case {
    int64_t floor_before;
    int64_t floor_after;
  };
  // With two floors, floor 3 does not exist and falls back to 1, while floor 2 is the highest
  // valid one and is kept.
  for (Case c : {Case{3, 1}, Case{2, 2}}) {
    SceneChangeWorld world;
    ASSERT_TRUE(world.SettleOn("Login"));
    world.manager->User()->Floors = 2;
    Auth::SetStoreId(7);
    Auth::SetStoreFloor(c.floor_before);
    // With no answer to apply, the two floors set above stay as they are during the change.
    world.transport->SetFallback(FakeHttpAnswer::ConnectionError());
    world.controls->FadeAndLoadScene("Home", {});
    ASSERT_TRUE(world.SettleOn("Home"));
    EXPECT_EQ(Auth::StoreFloor(), c.floor_after) << "from floor " << c.floor_before;
    // The store id 7 is replaced by the player's own id in both cases, whether or not the floor is
    // reset.
    EXPECT_EQ(Auth::StoreId(), 42);
  }
}

TEST(SceneControlsTest, ATransportFailureStillLoadsTheTarget) {
  SceneChangeWorld world;
  ASSERT_TRUE(world.SettleOn("Login"));
  world.transport->SetFallback(FakeHttpAnswer::ConnectionError());
  world.controls->FadeAndLoadScene("Collection", {});
  ASSERT_TRUE(world.SettleOn("Collection"));
  // The old scene was unloaded and the target is the only game scene, so the failure left nothing
  // behind.
  EXPECT_EQ(world.GameScenesLoaded(), 1);
}

TEST(SceneControlsTest, AnErrorCodeInTheDataRequestEndsOnLoginWithOneGameScene) {
  SceneChangeWorld world;
  ASSERT_TRUE(world.SettleOn("Login"));
  // The HTTP answer itself succeeds and the error code is in its body, which sets this case apart
  // from the connection failure above.
  world.transport->Route("/api/v1?", FakeHttpAnswer::Ok(net::testing::kBody1006));
  int at_the_end = 0;
  world.controls->AtTheEnd.Subscribe([&] { ++at_the_end; });
  // Forgets the starting scene's build. Login is also the scene being left, so only a fresh entry
  // in this list proves that it was built again.
  world.built.clear();
  world.controls->FadeAndLoadScene("Home", {});
  ASSERT_TRUE(world.SettleOn("Login"));
  EXPECT_EQ(world.built, std::vector<std::string>{"Login"}) << "the log-out's change remains";
  EXPECT_EQ(world.GameScenesLoaded(), 1);
  EXPECT_EQ(Auth::UserId(), 0);
  // Home was asked for and the log-out asked for Login, yet the closing event is raised once, for
  // the change that remained.
  EXPECT_EQ(at_the_end, 1);
  EXPECT_FLOAT_EQ(world.controls->FaderCanvasGroup->alpha(), 0);
}

TEST(SceneControlsTest, AChangeAskedDuringAFadeWaitsAndTheLastOneWins) {
  SceneChangeWorld world;
  // Asked while the starting scene still fades in: kept, not lost.
  ASSERT_TRUE(world.player.StepUntil([&] { return world.controls->IsFading(); }, 10, "fade-in"));
  world.controls->FadeAndLoadScene("Home", {"skipUserRequest"});
  // Replaces the waiting change to Home, so Home is missing from the list of built scenes below.
  world.controls->FadeAndLoadScene("LookBook", {});
  ASSERT_TRUE(world.SettleOn("LookBook"));
  EXPECT_EQ(world.built, (std::vector<std::string>{"Login", "LookBook"}));

  // Asked during an overlay fade: started once the overlay has stopped fading.
  world.controls->PlayLoadingAnimation("");
  // Lets the overlay start to show, so that the stop and the change that follow arrive during a
  // fade.
  world.player.Step();
  world.controls->StopLoadingAnimation();
  world.controls->FadeAndLoadScene("Home", {"skipUserRequest"});
  // The target is held here until the overlay's fade ends, and SettleOn then sees the change
  // through.
  EXPECT_EQ(world.controls->PendingScene(), "Home");
  ASSERT_TRUE(world.SettleOn("Home"));
}

TEST(SceneControlsTest, APlayersSecondTapDuringAFadeIsIgnored) {
  SceneChangeWorld world;
  ASSERT_TRUE(world.SettleOn("Login"));
  world.controls->PlayLoadingAnimation("");
  // Lets input pass through the overlay. The tap has to reach the button, so that what ignores it
  // is the fade and not a blocked raycast.
  world.controls->BlockRaycasts(false);
  ASSERT_TRUE(world.player.StepUntil([&] { return !world.controls->IsFading(); }, 10,
                                     "the overlay to show"));
  world.controls->StopLoadingAnimation();
  world.player.Step();  // 0.03 s into the 0.1 s hide
  ASSERT_TRUE(world.controls->IsFading());
  ASSERT_TRUE(world.player.Tap("LoginCanvas/Go"));
  // Ten steps are about 0.31 s, longer than the rest of the fade, so a change that had been kept
  // would have started by now.
  world.player.Step(10);
  EXPECT_EQ(world.Active(), "Login") << "the tap during the fade changed scene";
  // A call from code during a fade waits its turn, as the test before this one shows. The same
  // call made from a player's tap is dropped and leaves nothing pending.
  EXPECT_FALSE(world.controls->PendingScene().has_value());

  // Once the fade has ended the same tap changes scene.
  ASSERT_TRUE(world.player.Tap("LoginCanvas/Go"));
  ASSERT_TRUE(world.SettleOn("LookBook"));
}

TEST(SceneControlsTest, PlayThenStopEndsHiddenWithEmptyTextAndInputLetThrough) {
  SceneChangeWorld world;
  ASSERT_TRUE(world.SettleOn("Login"));
  world.controls->PlayLoadingAnimation("");
  // Stopped before a single step has run, so the hide overtakes a show that has barely begun. The
  // six steps below, 0.1875 s, outlast the 0.1 s fade.
  world.controls->StopLoadingAnimation();
  world.player.Step(6);
  EXPECT_FLOAT_EQ(world.controls->LoadingAnimationCanvasGroup->alpha(), 0);
  EXPECT_FALSE(world.controls->LoadingAnimationCanvasGroup->blocks_raycasts());
  EXPECT_FALSE(world.controls->IsFading());
  // The tap reaches the button beneath the overlay, which shows that input really passes and not
  // just that the flag is off.
  EXPECT_TRUE(world.player.Tap("LoginCanvas/Go"));
}

TEST(SceneControlsTest, ALatePictureCompletionDoesNotUncoverAChangeUnderWay) {
  SceneChangeWorld world;
  ASSERT_TRUE(world.SettleOn("Login"));
  world.transport->Route(
      "/api/v1?",
      FakeHttpAnswer::Ok(net::testing::Encoded({{"user", kUserAnswer},
                                                {"store", "{}"},
                                                {"relations", net::testing::kRelationsJson}}),
                         4));
  std::vector<std::string> ends;
  // Stores the active scene at each closing event, so an event raised too early would appear under
  // another name.
  world.controls->AtTheEnd.Subscribe([&] { ends.push_back(world.Active()); });
  world.controls->FadeAndLoadScene("Home", {});
  // Between the fades, while the data request waits: a download of the old scene ends.
  ASSERT_TRUE(world.player.StepUntil([&] { return world.Active() == "Persistent"; }, 20,
                                     "the old scene to go"));
  // Asking to lift the cover during a change must do nothing: it stays at 1 and no closing event
  // is raised.
  world.controls->HideFadingImageIfNecessary();
  world.player.Step();
  EXPECT_FLOAT_EQ(world.controls->FaderCanvasGroup->alpha(), 1);
  EXPECT_TRUE(ends.empty());
  ASSERT_TRUE(world.SettleOn("Home"));
  EXPECT_EQ(ends, std::vector<std::string>{"Home"});

  // The new scene's own downloads ending after the fade-in raise it again.
  world.controls->HideFadingImageIfNecessary();
  // No step runs between the call and this check, so the event is raised within the call. The next
  // call adds nothing, since one such repeat is allowed per change.
  EXPECT_EQ(ends, (std::vector<std::string>{"Home", "Home"}));
  world.controls->HideFadingImageIfNecessary();
  EXPECT_EQ(ends.size(), 2u) << "only once per change";
}

}  // namespace
}  // namespace game::shell

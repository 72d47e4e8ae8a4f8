// The tutorial played by a new player against the stand-in server in this process, through the
// step objects' buttons: from "Home" through the closet to the saved outfit and on to the coins;
// and the stored step across a log-out and a log-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/closet/closet_controller.h"
#include "game/model/stats.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"

namespace game::shell {
namespace {

std::vector<int32_t> Sorted(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// A new player, who has the tutorial ahead.
class TutorialScreenTest : public tests::ClientScreenTest {
 protected:
  TutorialScreenTest() : ClientScreenTest(StandInOptions(/*tutorial=*/true)) {}

  // Taps the button of a shown step object.
  ::testing::AssertionResult TapStep(const std::string& step) {
    std::string button = "TutorialCanvas/" + step + "/Hint/Button";
    auto shown = player_.StepUntilShown(button, 300);
    if (!shown) return shown;
    player_.Step(2);
    return player_.Tap(button);
  }
  std::vector<int32_t> ServerAvatar() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) {
      const model::User* user = world.FindUser(id);
      return std::vector<int32_t>(user->Avatar->Items->begin(), user->Avatar->Items->end());
    });
  }
};

TEST_F(TutorialScreenTest, ANewPlayerDressesSavesAndReachesTheCoins) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  ASSERT_TRUE(GameManager::Instance()->User()->Stats->Tutorial())
      << GameManager::Instance()->User()->Stats->TutorialStep << " "
      << GameManager::Instance()->User()->Stats->MobileTutorialStep;
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step1", 300));
  player_.Screenshot("tutorial_01_welcome");
  ASSERT_TRUE(TapStep("Step1"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 300));
  ASSERT_TRUE(TapStep("Step2"));
  player_.Screenshot("tutorial_02_character");
  for (const char* step : {"Step4", "Step6", "Step7", "Step9"}) {
    ASSERT_TRUE(TapStep(step)) << step;
  }
  player_.Screenshot("tutorial_10_save");
  ASSERT_TRUE(TapStep("Step10"));
  // The save closes the closet and moves on.
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step13", 600));
  EXPECT_FALSE(closet::ClosetController::Instance()->is_open());
  EXPECT_EQ(net::Auth::TutorialStep(), 10);
  // The outfit the closet saved is the server's.
  const auto& items = *GameManager::Instance()->User()->Avatar->Items;
  std::vector<int32_t> record(items.begin(), items.end());
  EXPECT_TRUE(player_.StepUntil([&] { return Sorted(ServerAvatar()) == Sorted(record); }, 300,
                                "the saved outfit on the server"));
  player_.Screenshot("tutorial_13_coins");
  ASSERT_TRUE(TapStep("Step13"));
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step14", 30));
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step15", 140)) << "after three seconds";
  EXPECT_EQ(net::Auth::TutorialStep(), 14);
}

// The step's button at 15 collects the store's coins through the bubble on the register, which
// hears of the step through the tutorial's events; the collection moves the tutorial to 16.
TEST_F(TutorialScreenTest, CollectingTheCoinsAtStep15MovesTheTutorialOn) {
  net::Auth::SetTutorialStep(13);  // Home resumes 12 to 14 with Step13
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  const int64_t id = net::Auth::UserId();
  const int64_t coins = server_.WithWorld([id](server::World& world) {
    model::Stats& stats = *world.FindUser(id)->Stats;
    stats.CoinBalance = 300;  // earned while the player was away
    return stats.Coins;
  });
  ASSERT_TRUE(TapStep("Step13"));
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step15", 200));
  player_.Screenshot("tutorial_15_collect");
  ASSERT_TRUE(TapStep("Step15"));
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step16", 3000)) << "after the collection";
  player_.Screenshot("tutorial_16_collections");
  EXPECT_EQ(net::Auth::TutorialStep(), 16);
  EXPECT_FALSE(player_.IsShown("TutorialCanvas/Step15"));
  EXPECT_EQ(GameManager::Instance()->User()->Stats->Coins, coins + 300);
  EXPECT_EQ(server_.WithWorld([id](server::World& world) {
    const model::Stats& stats = *world.FindUser(id)->Stats;
    return std::pair{stats.Coins, stats.CoinBalance};
  }),
            std::pair(coins + 300, int64_t{0}));
}

// Home resumes 15 to 19 with Step16; the collection scene, once its scene change has ended,
// shows Step17, and the steps order the first collection's goods with instant delivery.
TEST_F(TutorialScreenTest, FromSixteenACollectionIsOrderedThroughTheSteps) {
  net::Auth::SetTutorialStep(16);
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  const int64_t id = net::Auth::UserId();
  server_.WithWorld([id](server::World& world) {
    world.FindUser(id)->Stats->Coins += 10000;  // the coins collected at 15
    return 0;
  });
  ASSERT_TRUE(TapStep("Step16"));
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step17", 3000)) << "the collection scene";
  EXPECT_EQ(engine_.scenes().active_scene()->name(), "Collection");
  ASSERT_TRUE(TapStep("Step17"));
  ASSERT_TRUE(player_.StepUntilShown("CollectionCanvas/Order", 60)) << "the order panel";
  player_.Screenshot("tutorial_18_order");
  for (const char* step : {"Step18", "Step19", "Step20"}) ASSERT_TRUE(TapStep(step)) << step;
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step21", 3000)) << "the order placed";
  player_.Screenshot("tutorial_21_ordered");
  EXPECT_EQ(net::Auth::TutorialStep(), 20);
  // Delivered at once: the stockroom holds more than the new player's starting stock.
  EXPECT_TRUE(server_.WithWorld([id](server::World& world) {
    for (const auto& [item, count] : *world.FindUser(id)->Stockroom->Inventory) {
      if (count > 5) return true;
    }
    return false;
  }));
}

TEST_F(TutorialScreenTest, TheStepIsKeptAcrossALogOutAndHomeResumesFromIt) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  ASSERT_TRUE(TapStep("Step1"));
  ASSERT_TRUE(player_.StepUntilShown("ClosetCanvas/ActionButton", 300));
  ASSERT_TRUE(TapStep("Step2"));
  ASSERT_TRUE(TapStep("Step4"));
  EXPECT_EQ(net::Auth::TutorialStep(), 4);
  GameManager::Instance()->LogOut();
  EXPECT_EQ(net::Auth::TutorialStep(), 4) << "kept on the device";
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        engine::Scene* scene = engine_.scenes().active_scene();
        return scene && scene->name() == "Login";
      },
      600, "Login"));
  player_.Step(2);
  EXPECT_FALSE(player_.IsShown("TutorialCanvas/Step6")) << "nothing of it over the log-in";
  const int64_t player =
      server_.WithWorld([](server::World& world) { return int64_t(world.state().users.size()); });
  player_.Screenshot("tutorial_logged_out");
  ASSERT_TRUE(player_.StepUntilShown("LoginCanvas/LoginModePanel/ButtonPlayAsGuest", 600));
  player_.Step(40);  // the fade uncovers the choices
  ASSERT_TRUE(player_.Tap("LoginCanvas/LoginModePanel/ButtonPlayAsGuest"));
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home again"));
  EXPECT_EQ(
      server_.WithWorld([](server::World& world) { return int64_t(world.state().users.size()); }),
      player)
      << "the same guest";
  // Home resumes steps 1 to 11 with the first step object.
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step1", 300));
  EXPECT_EQ(net::Auth::TutorialStep(), 4);
}

}  // namespace
}  // namespace game::shell

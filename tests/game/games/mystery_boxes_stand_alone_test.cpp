// The mystery boxes started on their own, as `quillora --scene MysteryBox` starts them: no boot
// scene objects and no log-in. The scene makes its own player with 500 credits, reads the content
// server's fixed catalogue from the stand-in in this process and plays the fixed boxes, through
// the scripted player.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "game/client/client_scenes.h"
#include "game/games/mystery_boxes/mystery_boxes_main.h"
#include "game/games/mystery_boxes/mystery_boxes_rules.h"
#include "game/games/mystery_boxes/mystery_boxes_stage.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"
#include "tests/support/stand_in_client.h"

namespace game::mystery_boxes {
namespace {

// The client's fixture without its boot scene: only the stand-in, the transport and the screen.
class MysteryBoxesStandAloneTest : public tests::ClientScreenTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(tests::StartStandInForClient(server_, config_));
    client_ = std::make_unique<engine::HttpClient>(engine_,
                                                   std::make_shared<engine::CurlHttpTransport>());
    engine::Screen::Set(1280, 720, 100);
    net::UrlManager::ResetInstance();
    // What the app does for `--scene MysteryBox`: an empty boot scene, then the scene alone.
    engine_.scenes().Register("Persistent", [](engine::Scene&) {});
    engine_.scenes().LoadBoot("Persistent");
    ASSERT_TRUE(client::RegisterStandAloneScene(engine_.scenes(), "MysteryBox"));
    ASSERT_EQ(shell::GameManager::Instance(), nullptr);
  }

  MysteryBoxesMain* Main() const {
    engine::GameObject* root = player_.Find("MysteryBoxCanvas/MysteryBox");
    return root ? root->GetComponent<MysteryBoxesMain>() : nullptr;
  }
  ::testing::AssertionResult CreditsShown(int32_t credits) {
    std::string text = shell::NumberFormatting::ToDecimal(credits, " ");
    return player_.StepUntil(
        [&] { return player_.TextAt("MysteryBoxCanvas/ResourceCounters/Credit/Value") == text; },
        300, "the credits on the screen");
  }
};

TEST_F(MysteryBoxesStandAloneTest, PlaysAGuessWithItsOwnPlayerAndCatalogue) {
  engine_.scenes().LoadSceneAsync("MysteryBox");
  ASSERT_TRUE(player_.StepUntil([&] { return Main() != nullptr; }, 200, "the scene"));
  MysteryBoxesMain* main = Main();
  EXPECT_TRUE(main->stand_alone());
  auto* manager = shell::GameManager::Instance();
  ASSERT_NE(manager, nullptr) << "its own run-long object";
  EXPECT_EQ(manager->User()->Stats->Credit, 500);
  ASSERT_NE(player_.Find("InfoWindowCanvas"), nullptr) << "its own message window";

  // The fixed catalogue from the stand-in, then the fixed boxes after the test provider's 2 s.
  ASSERT_TRUE(player_.StepUntil([&] { return main->games_started() == 1; }, 600, "a game"));
  auto piece =
      manager->CatalogueController()->GetItem(MysteryBoxesDataProviderMock::CollectionPieces[0]);
  ASSERT_NE(piece, nullptr) << "the test pieces are in the fixed catalogue";
  EXPECT_EQ(piece->Type, model::Item::ItemType::PlayerGoods);
  MysteryBoxesController* stage = main->boxesController;
  ASSERT_TRUE(player_.StepUntil([&] { return stage->shuffling(); }, 600, "the shuffle"));
  ASSERT_EQ(stage->boxes().size(), 6u);
  ASSERT_TRUE(
      player_.StepUntil([&] { return !stage->shuffling(); }, 600, "the end of the shuffle"));
  player_.Step(2);
  ASSERT_TRUE(CreditsShown(500));
  player_.Screenshot("mystery_boxes_stand_alone_ready");

  ASSERT_TRUE(player_.Tap("MysteryBoxCanvas/Boxes/Box/Back"));
  EXPECT_EQ(manager->User()->Stats->Credit, 496) << "taken at the tap";
  ASSERT_TRUE(player_.StepUntil([&] { return main->last_reward() != nullptr; }, 600,
                                "the provider's prize"));
  ASSERT_TRUE(player_.StepUntil([&] { return main->reveals() == 1; }, 600, "the reveal"));
  player_.Step(12);
  player_.Screenshot("mystery_boxes_stand_alone_revealed");

  // The prize is one of the fixed boxes, named by the fixed catalogue.
  const model::MysteryBox& prize = *main->last_reward();
  std::shared_ptr<model::Item> item;
  if (prize.RewardType() == model::MBRewardType::StockroomItem ||
      prize.RewardType() == model::MBRewardType::CollectionItem) {
    auto list = prize.RewardType() == model::MBRewardType::StockroomItem
                    ? prize.ValueStockItem()
                    : prize.ValueCollectionItem();
    ASSERT_TRUE(list && list->size() == 1u) << prize.Value;
    item = manager->CatalogueController()->GetItem(list->front());
    ASSERT_NE(item, nullptr) << prize.Value;
  }
  std::optional<std::string> message = PrizeMessage(prize, item.get());
  ASSERT_TRUE(message.has_value()) << prize.Type;
  EXPECT_EQ(player_.TextAt("InfoWindowCanvas/SystemMessage/Text"), *message);
  // The provider's own counters: the 4 credits of the guess, nothing more.
  EXPECT_EQ(manager->User()->Stats->Credit, 496);
  EXPECT_TRUE(CreditsShown(496));
  // No game server was asked for boxes.
  EXPECT_TRUE(
      server_.WithWorld([](server::World& world) { return world.state().mystery_rounds.empty(); }));
}

TEST_F(MysteryBoxesStandAloneTest, ACatalogueThatDoesNotComeIsReportedAndNoGameStarts) {
  server_.Stop();
  engine::LogCapture log;
  engine_.scenes().LoadSceneAsync("MysteryBox");
  ASSERT_TRUE(player_.StepUntil([&] { return Main() != nullptr; }, 200, "the scene"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return log.Contains(engine::LogLevel::kError,
                            "the mystery boxes' catalogue did not load from " +
                                std::string(MysteryBoxesMain::DebugCataloguePath));
      },
      900, "the failure reported"));
  player_.Step(100);
  EXPECT_EQ(Main()->games_started(), 0);
  EXPECT_FALSE(player_.IsShown("MysteryBoxCanvas/Boxes/Box"));
  player_.Screenshot("mystery_boxes_stand_alone_no_catalogue");
}

}  // namespace
}  // namespace game::mystery_boxes

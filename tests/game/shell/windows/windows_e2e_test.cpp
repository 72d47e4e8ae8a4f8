// One purchase from end to end against the stand-in server in this process: a guest reaches
// "Home", opens an item's preview from a cell of a test strip, closes it and buys the item with a
// buy button; the counters and the closet change on the server and in the run-long object.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/json_game.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/shell_scenes.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/buy_buttons.h"
#include "game/shell/windows/item_preview_popup.h"
#include "game/shell/windows/popups_window_manager.h"
#include "platform/social/social_network_sdk.h"
#include "server/lib/server.h"
#include "server/lib/world.h"
#include "tests/game/shell/windows/windows_test_support.h"
#include "tests/support/net_world.h"
#include "tests/support/scripted_player.h"
#include "tests/support/stand_in_client.h"

namespace game::shell {
namespace {

// Drives the real shell scenes over a curl transport against a server in the same process, until a
// guest has bought one item. The fixture owns the server, the stores and the client configuration,
// while the test body owns the engine and all that runs on it. Balances are read before the
// purchase, and afterwards the client's user, the server's world and the text on Home are held
// against each other. Run-long state has to be reset before the scenes are registered and the boot
// scene loaded, and the manager is used only after Home is showing.
class WindowsEndToEndTest : public ::testing::Test {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.seed = 9;
    options.fast_password_hashing = true;
    std::filesystem::path content = std::filesystem::path(QUILLORA_BINARY_DIR) / "content";
    // A build without generated content has no index.json; content_dir then keeps its default and
    // the server still starts.
    if (std::filesystem::exists(content / "index.json")) options.content_dir = content;
    return options;
  }
  WindowsEndToEndTest() : server_(Options()) {}

  // A fatal failure inside the helper only returns from the helper. The macro passes it on to
  // SetUp, and the test body is then skipped instead of running without a server.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(tests::StartStandInForClient(server_, config_)); }
  void TearDown() override { server_.Stop(); }

  // Members are destroyed in reverse order, so the client configuration goes first, then the
  // stores, and the server last.
  server::Server server_;
  net::testing::AuthStores stores_;
  std::unique_ptr<net::ScopedClientConfig> config_;
};

TEST_F(WindowsEndToEndTest, PreviewAnItemFromHomeAndBuyItWithABuyButton) {
  // The engine is declared first so that it is destroyed last, after the graphics, client and
  // player built on it. For the same reason sdk_scope, which points at sdk, comes after it.
  engine::Engine engine;
  engine::Graphics graphics(engine, testing::ScreenOptions());
  engine::HttpClient client(engine, std::make_shared<engine::CurlHttpTransport>());
  platform::LocalSocialNetworkConfig sdk_config;
  sdk_config.initialized = true;
  platform::LocalSocialNetworkSdk sdk(sdk_config);
  platform::ScopedSocialNetworkSdk sdk_scope(&sdk);
  // The sleep gives real time to the sockets: answers arrive by the wall clock, and without it the
  // step limits below could run out before the server has replied.
  tests::ScriptedPlayer player(
      engine, &graphics,
      {1.0f / 32.0f, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }});
  engine::Screen::Set(1280, 720, 100);
  sdk.SetAppId(net::Settings::Config().default_app_id);
  // Both resets clear state that an earlier test in the same process may have left, and must come
  // before the boot scene reads it.
  LoginController::ResetRunState();
  net::UrlManager::ResetInstance();
  ShellSceneOptions options;
  options.catalogue_cache_folder =
      model::CatalogueController::DefaultCacheFolder(stores_.folder.path());
  RegisterShellScenes(engine.scenes(), options);
  engine.scenes().LoadBoot("Persistent");
  // The scene can be active before its counters are shown, and there may be no active scene at all
  // during boot, so the pointer is tested first.
  ASSERT_TRUE(player.StepUntil(
      [&] {
        engine::Scene* scene = engine.scenes().active_scene();
        return scene && scene->name() == "Home" && player.IsShown("HomeCanvas/Counters/Player");
      },
      3000, "Home"));
  player.Step(8);

  GameManager& manager = *GameManager::Instance();
  const int64_t player_id = net::Auth::UserId();
  const int64_t coins_before = manager.User()->Stats->Coins;
  const auto& closet = *manager.User()->Wardrobe->Closet.get();
  // A piece of clothing the guest can pay for and does not own, with a list picture.
  std::shared_ptr<model::Item> item;
  for (const auto& [id, candidate] : *manager.CatalogueController()->GetAllItems()) {
    // Only items priced purely in coins qualify, so that the coin balance alone tells whether the
    // payment was right.
    if (!candidate || candidate->CostInCoins <= 0 || candidate->CostInCredits != 0) continue;
    // The shown price depends on the player's level and can exceed CostInCoins, so affordability
    // is judged by it.
    if (PriceShownFor(*candidate, manager.User()->Stats->Level()).dollars > coins_before) continue;
    // An item already owned would make the closet checks at the end pass without a purchase.
    if (std::find(closet.begin(), closet.end(), id) != closet.end()) continue;
    bool pictured = false;
    for (const auto& asset : *candidate->Assets())
      pictured |= asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST;
    // The server must know the item as clothing too. An unknown id or another kind gives -1, which
    // the price test below rejects.
    int32_t price = server_.WithWorld([id = id](server::World& world) {
      const server::ItemInfo* info = world.FindItem(id);
      return info && info->kind == server::ItemInfo::Kind::kClothing ? info->coins : -1;
    });
    if (pictured && price > 0) {
      item = candidate;
      break;
    }
  }
  ASSERT_NE(item, nullptr) << "no clothing item the guest can buy";
  int64_t mall = server_.WithWorld([](server::World& world) {
    return world.state().malls.empty() ? int64_t{0} : world.state().malls.front();
  });

  // A strip on Home: the item's cell opens its preview, the buy button buys it from a mall.
  engine::Transform* home = &engine::GameObject::Find("HomeCanvas")->transform();
  engine::Button* cell =
      ui::CaptionedButton(home, "ItemCell", item->Name.value_or("Item"), ui::SecondaryButton(),
                          ui::Anchor::kBottomLeft, {24, 24}, {300, 64});
  // The pop-up manager hands back a routine, which the cell runs. The captured shared pointer
  // keeps the item alive as long as the listener.
  cell->on_click().AddListener([cell, item] {
    cell->StartRoutine(
        PopupsWindowManager::Instance()->OpenItemPreviewPopup(item, ItemPreviewPopupMode::None));
  });
  engine::Button* buy_object = ui::CaptionedButton(home, "Buy", "Buy", ui::PrimaryButton(),
                                                   ui::Anchor::kBottomLeft, {340, 24}, {200, 64});
  auto* buy = buy_object->game_object().AddComponent<BuyItemButton>();
  buy->InitWithStore(item, std::to_string(mall), 1);
  int completed = 0;
  // Only an event carrying this item's id counts; one for another item adds 0.
  buy->PurchaseCompleted.Subscribe(
      [&](GenericBuyItemButton*, int32_t id) { completed += id == item->Id; });

  ASSERT_TRUE(player.Tap("HomeCanvas/ItemCell"));
  // Waiting for the "Shown" state, not just for visibility, lets the opening animation finish
  // before the title is read and the close button tapped.
  ASSERT_TRUE(player.StepUntil(
      [&] {
        return PopupsWindowManager::Instance()->itemPreviewQuilloraPopupWindow->animator->IsInState(
            "Shown");
      },
      100, "the item preview"));
  EXPECT_EQ(player.TextAt("PopupsCanvas/ItemPreviewPopup/Frame/Title"), item->Name.value_or(""));
  player.Step(30);  // the picture's bundle
  player.Screenshot("item_preview_from_home");
  ASSERT_TRUE(player.Tap("PopupsCanvas/ItemPreviewPopup/Frame/CloseButton"));
  ASSERT_TRUE(player.StepUntil([&] { return !player.IsShown("PopupsCanvas/ItemPreviewPopup"); },
                               100, "the preview closed"));

  ASSERT_TRUE(player.Tap("HomeCanvas/Buy"));
  ASSERT_TRUE(player.StepUntil([&] { return completed == 1; }, 600, "the purchase"));
  player.Step(12);
  EXPECT_EQ(player.TextAt("InfoWindowCanvas/SystemMessage/Text"),
            "This item has been delivered to your closet");
  player.Screenshot("bought_on_home");

  // The closet is fetched anew, because the purchase may have replaced the objects behind the
  // earlier reference.
  const auto& closet_after = *manager.User()->Wardrobe->Closet.get();
  EXPECT_NE(std::find(closet_after.begin(), closet_after.end(), item->Id), closet_after.end());
  // The server takes the price the preview showed: the coins with the mark-up.
  const int64_t shown = PriceShownFor(*item, manager.User()->Stats->Level()).dollars;
  // For example, 1000 coins before and a shown price of 120 must leave 880.
  EXPECT_EQ(manager.User()->Stats->Coins, coins_before - shown);
  // Coins and ownership are read in one call, so both describe the same state of the world, and
  // they are returned by value.
  auto [server_coins, server_owns] = server_.WithWorld([&](server::World& world) {
    model::User* user = world.FindUser(player_id);
    const auto& held = *user->Wardrobe->Closet;
    return std::pair{user->Stats->Coins,
                     std::find(held.begin(), held.end(), item->Id) != held.end()};
  });
  EXPECT_EQ(server_coins, manager.User()->Stats->Coins);
  EXPECT_TRUE(server_owns);
  EXPECT_NE(player.TextAt("HomeCanvas/Counters/Coins").find(std::to_string(server_coins)),
            std::string::npos)
      << "the home counters show the new coins";
  // The next test must not inherit a manager set up for this server, which TearDown stops.
  net::UrlManager::ResetInstance();
}

}  // namespace
}  // namespace game::shell

// The shop, the club and a rewarded ad played through the screens against the stand-in server in
// this process: a guest reaches "Home", buys credits with real money from the store stand-in and
// spins with credits, joins a club package and sees it current, and watches an ad.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/anim/animator_controller.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/shell_scenes.h"
#include "game/shop/rewarded_ads.h"
#include "game/shop/store_popup.h"
#include "game/shop/vip_club_popup.h"
#include "platform/ads/mobile_ads.h"
#include "platform/purchases/purchase_store.h"
#include "platform/social/social_network_sdk.h"
#include "server/lib/server.h"
#include "tests/support/net_world.h"
#include "tests/support/scripted_player.h"
#include "tests/support/stand_in_client.h"

namespace game::shop {
namespace {

constexpr char kReceiptKey[] = "shop-loopback-key";
constexpr char kShop[] = "StoreCanvas/Shop/StorePopup/Frame/Content/";
constexpr char kClub[] = "VipClubCanvas/VipClubPopup/Frame/";

class ShopEndToEndTest : public ::testing::Test {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.seed = 13;
    options.fast_password_hashing = true;
    options.receipt_key = kReceiptKey;
    std::filesystem::path content = std::filesystem::path(QUILLORA_BINARY_DIR) / "content";
    if (std::filesystem::exists(content / "index.json")) options.content_dir = content;
    return options;
  }
  static platform::LocalPurchaseStoreConfig StoreConfig() {
    platform::LocalPurchaseStoreConfig config;
    config.platform = "android";
    config.receipt_key = kReceiptKey;
    return config;
  }
  static platform::LocalMobileAdsConfig AdsConfig() {
    platform::LocalMobileAdsConfig config;
    config.rewards[AdmobRewardedButton::Spins] = {"Spin", 1};
    return config;
  }
  ShopEndToEndTest()
      : server_(Options()),
        store_(StoreConfig()),
        store_scope_(&store_),
        ads_(AdsConfig()),
        ads_scope_(&ads_) {}

  void SetUp() override { ASSERT_NO_FATAL_FAILURE(tests::StartStandInForClient(server_, config_)); }
  void TearDown() override { server_.Stop(); }

  int32_t WorldCredit(int64_t id) {
    return server_.WithWorld(
        [&](server::World& world) { return world.FindUser(id)->Stats->Credit; });
  }
  int32_t WorldSpins(int64_t id) {
    return server_.WithWorld(
        [&](server::World& world) { return world.FindUser(id)->Stats->Spins; });
  }

  server::Server server_;
  net::testing::AuthStores stores_;
  std::unique_ptr<net::ScopedClientConfig> config_;
  platform::LocalPurchaseStore store_;
  platform::ScopedPurchaseStore store_scope_;
  platform::LocalMobileAds ads_;
  platform::ScopedMobileAds ads_scope_;
};

TEST_F(ShopEndToEndTest, CreditsSpinsClubAndAnAdThroughTheScreens) {
  engine::Engine engine;
  engine::GraphicsOptions graphics_options;
  graphics_options.screen_width = 1280;
  graphics_options.screen_height = 720;
  engine::Graphics graphics(engine, graphics_options);
  engine::HttpClient client(engine, std::make_shared<engine::CurlHttpTransport>());
  platform::LocalSocialNetworkConfig sdk_config;
  sdk_config.initialized = true;
  platform::LocalSocialNetworkSdk sdk(sdk_config);
  platform::ScopedSocialNetworkSdk sdk_scope(&sdk);
  tests::ScriptedPlayer player(
      engine, &graphics,
      {1.0f / 32.0f, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }});
  engine::Screen::Set(1280, 720, 100);
  // The generated pack and counter pictures.
  std::filesystem::path pictures =
      std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client";
  if (std::filesystem::exists(pictures)) engine::Resources::Mount(pictures);
  sdk.SetAppId(net::Settings::Config().default_app_id);
  shell::LoginController::ResetRunState();
  net::UrlManager::ResetInstance();
  shell::ShellSceneOptions options;
  options.catalogue_cache_folder =
      model::CatalogueController::DefaultCacheFolder(stores_.folder.path());
  shell::RegisterShellScenes(engine.scenes(), options);
  engine.scenes().LoadBoot("Persistent");
  ASSERT_TRUE(player.StepUntil(
      [&] {
        engine::Scene* scene = engine.scenes().active_scene();
        return scene && scene->name() == "Home" && player.IsShown("HomeCanvas/Counters/Player");
      },
      3000, "Home"));
  player.Step(8);
  shell::GameManager& manager = *shell::GameManager::Instance();
  const model::Stats& stats = *manager.User()->Stats;
  const int64_t me = net::Auth::UserId();
  ASSERT_NE(manager.GameStoreProducts(), nullptr) << "the product list is made at start";

  // The shop from Home, on credits; every tab shows its packs.
  ASSERT_TRUE(player.Tap("HomeCanvas/ShopButton"));
  ASSERT_TRUE(player.StepUntilShown(std::string(kShop) + "List/Content/Cell 0 to 0", 120));
  player.Step(16);
  EXPECT_EQ(player.TextAt(std::string(kShop) + "List/Content/Cell 0 to 0/Container/Title"),
            "Fistful of Credits");
  player.Screenshot("shop_credits");
  const char* tabs[] = {"TabCoins", "TabSpins", "TabTokens", "TabEnergy"};
  const char* first[] = {"Fistful of Mall Dollars", "Clutch of Spins", "Clutch of Tokens", "Tart"};
  const char* shots[] = {"shop_coins", "shop_spins", "shop_tokens", "shop_energy"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(player.Tap(std::string(kShop) + tabs[i]));
    player.Step(4);
    EXPECT_EQ(player.TextAt(std::string(kShop) + "List/Content/Cell 0 to 0/Container/Title"),
              first[i]);
    player.Screenshot(shots[i]);
  }

  // The Sack's four bonus items: an item without a list picture keeps its slot hidden, and a
  // fifth picture has no slot.
  std::vector<int32_t> pictured;
  for (const auto& [id, item] : *manager.CatalogueController()->GetAllItems()) {
    if (!item || pictured.size() == 4) continue;
    for (const auto& asset : *item->Assets()) {
      if (asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
        pictured.push_back(id);
        break;
      }
    }
  }
  ASSERT_EQ(pictured.size(), 4u);
  auto& four = *manager.User()->Pdd.get()->FourPdd.get();
  four.assign({999999937, pictured[0], pictured[1], pictured[2], pictured[3]});
  ASSERT_TRUE(player.Tap(std::string(kShop) + "TabCredits"));
  player.Step(4);
  StorePopup::Instance()->scroller->ScrollToIndex(6);
  const std::string sack = std::string(kShop) + "List/Content/Cell 6 to 6/Container/";
  ASSERT_TRUE(player.StepUntilShown(sack + "Pdd4", 600));
  EXPECT_FALSE(player.IsShown(sack + "Pdd1"));
  EXPECT_TRUE(player.IsShown(sack + "Pdd2") && player.IsShown(sack + "Pdd3"));
  player.Screenshot("shop_credits_sack");
  StorePopup::Instance()->scroller->ScrollToIndex(0);
  player.Step(4);

  // A credits pack for real money: store stand-in, blocking report, counters read again.
  const int32_t credit_before = stats.Credit;
  ASSERT_TRUE(player.Tap(std::string(kShop) + "List/Content/Cell 0 to 0"));
  ASSERT_TRUE(player.StepUntil([&] { return stats.Credit == credit_before + 20; }, 600,
                               "the 20 credits in the held player"));
  EXPECT_EQ(WorldCredit(me), credit_before + 20);
  ASSERT_EQ(store_.purchases().size(), 1u);
  EXPECT_EQ(store_.purchases()[0].payload, "uid=" + std::to_string(me));
  EXPECT_TRUE(store_.pending().empty()) << "the accepted purchase is closed in the store";

  // Spins for credits through the game server.
  ASSERT_TRUE(player.Tap(std::string(kShop) + "TabSpins"));
  player.Step(4);
  const int32_t spins_before = stats.Spins;
  const int32_t credit_now = stats.Credit;
  ASSERT_TRUE(player.Tap(std::string(kShop) + "List/Content/Cell 0 to 0"));
  ASSERT_TRUE(player.StepUntil([&] { return stats.Spins == spins_before + 3; }, 600, "3 spins"));
  EXPECT_EQ(stats.Credit, credit_now - 2);
  EXPECT_EQ(WorldSpins(me), spins_before + 3);
  player.Step(8);
  ASSERT_TRUE(player.Tap("StoreCanvas/Shop/StorePopup/Frame/CloseButton"));
  ASSERT_TRUE(player.StepUntil([&] { return !player.IsShown("StoreCanvas/Shop/StorePopup"); }, 120,
                               "the shop closed"));

  // The club from its button: no subscription, five join buttons.
  ASSERT_TRUE(player.Tap("HomeCanvas/VipClubButton"));
  ASSERT_TRUE(player.StepUntil(
      [&] {
        return player.IsShown(std::string(kClub) + "goldActions/JoinButton") &&
               !player.IsShown(std::string(kClub) + "UiBlocker");
      },
      300, "the club loaded"));
  EXPECT_FALSE(player.IsShown(std::string(kClub) + "CancelButton"));
  player.Step(100);  // the last message fades first
  player.Screenshot("club_without_subscription");
  ASSERT_TRUE(player.Tap(std::string(kClub) + "goldActions/JoinButton"));
  ASSERT_TRUE(player.StepUntil(
      [&] {
        return player.IsShown(std::string(kClub) + "goldActions/Owned") &&
               !player.IsShown(std::string(kClub) + "UiBlocker");
      },
      600, "gold owned"));
  EXPECT_TRUE(player.IsShown(std::string(kClub) + "diamondActions/ChangeButton"));
  EXPECT_TRUE(player.IsShown(std::string(kClub) + "CancelButton"));
  EXPECT_EQ(player.TextAt(std::string(kClub) + "RenewsCaption").rfind("Renews in ", 0), 0u)
      << player.TextAt(std::string(kClub) + "RenewsCaption");
  EXPECT_TRUE(manager.User()->IsVip);
  player.Step(100);
  player.Screenshot("club_with_subscription");
  // A change of tier through its button: diamond takes gold's place in the store and the club.
  ASSERT_TRUE(player.Tap(std::string(kClub) + "diamondActions/ChangeButton"));
  ASSERT_TRUE(player.StepUntil(
      [&] {
        return player.IsShown(std::string(kClub) + "diamondActions/Owned") &&
               !player.IsShown(std::string(kClub) + "UiBlocker");
      },
      600, "diamond owned"));
  EXPECT_FALSE(player.IsShown(std::string(kClub) + "goldActions/Owned"));
  EXPECT_TRUE(player.IsShown(std::string(kClub) + "goldActions/ChangeButton"));
  EXPECT_TRUE(manager.User()->IsVip);
  player.Step(100);
  player.Screenshot("club_after_tier_change");
  bool vip_raised = false;
  manager.UsersVipStatusChanged.Subscribe([&](bool vip) { vip_raised = vip; });
  ASSERT_TRUE(player.Tap(std::string(kClub) + "CloseButton"));
  player.Step(2);
  EXPECT_TRUE(vip_raised);
  EXPECT_FALSE(player.IsShown("VipClubCanvas/VipClubPopup"));

  // A rewarded ad: the server grants the spin and its counter is the one shown.
  const int32_t spins_world = WorldSpins(me);
  ASSERT_TRUE(player.StepUntil(
      [&] {
        auto* button = engine::GameObject::Find("RewardedAdButton");
        auto* ad = button ? button->GetComponent<AdmobRewardedButton>() : nullptr;
        return ad && ad->HasAd();
      },
      120, "an ad loaded"));
  ASSERT_TRUE(player.Tap("HomeCanvas/RewardedAdButton"));
  ASSERT_TRUE(player.StepUntil([&] { return WorldSpins(me) == spins_world + 1; }, 600,
                               "the server's spin"));
  ASSERT_TRUE(player.StepUntil([&] { return stats.Spins == spins_world + 1; }, 300,
                               "the server's count shown"));

  // The picture registry is run-wide: release it as a scene change does.
  engine::RoutineHandle release = engine.StartRoutine(shell::AssetBundleManager::UnloadAll());
  EXPECT_TRUE(player.StepUntil([&] { return !release.is_running(); }, 300, "the release"));
}

}  // namespace
}  // namespace game::shop

// The shop, the club and a rewarded ad played through the screens against the stand-in server in
// this process: a guest reaches "Home", buys credits with real money from the store stand-in and
// spins with credits, joins a club package and sees it current, and watches an ad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/stats.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shop/rewarded_ads.h"
#include "game/shop/store_popup.h"
#include "platform/ads/mobile_ads.h"
#include "platform/purchases/purchase_store.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"

namespace game::shop {
namespace {

constexpr char kReceiptKey[] = "shop-loopback-key";
constexpr char kShop[] = "StoreCanvas/Shop/StorePopup/Frame/Content/";
constexpr char kClub[] = "VipClubCanvas/VipClubPopup/Frame/";

class ShopEndToEndTest : public tests::ClientScreenTest {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options = StandInOptions();
    options.seed = 13;
    options.receipt_key = kReceiptKey;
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
      : ClientScreenTest(Options()),
        store_(StoreConfig()),
        store_scope_(&store_),
        ads_(AdsConfig()),
        ads_scope_(&ads_) {}

  int32_t WorldCredit(int64_t id) {
    return server_.WithWorld(
        [&](server::World& world) { return world.FindUser(id)->Stats->Credit; });
  }
  int32_t WorldSpins(int64_t id) {
    return server_.WithWorld(
        [&](server::World& world) { return world.FindUser(id)->Stats->Spins; });
  }

  platform::LocalPurchaseStore store_;
  platform::ScopedPurchaseStore store_scope_;
  platform::LocalMobileAds ads_;
  platform::ScopedMobileAds ads_scope_;
};

TEST_F(ShopEndToEndTest, CreditsSpinsClubAndAnAdThroughTheScreens) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  player_.Step(8);
  shell::GameManager& manager = *shell::GameManager::Instance();
  const model::Stats& stats = *manager.User()->Stats;
  const int64_t me = net::Auth::UserId();
  ASSERT_NE(manager.GameStoreProducts(), nullptr) << "the product list is made at start";

  // The shop from Home, on credits; every tab shows its packs.
  ASSERT_TRUE(player_.Tap("HomeCanvas/ShopButtons/ShopButton"));
  ASSERT_TRUE(player_.StepUntilShown(std::string(kShop) + "List/Content/Cell 0 to 0", 120));
  player_.Step(16);
  EXPECT_EQ(player_.TextAt(std::string(kShop) + "List/Content/Cell 0 to 0/Container/Title"),
            "Fistful of Credits");
  player_.Screenshot("shop_credits");
  const char* tabs[] = {"TabCoins", "TabSpins", "TabTokens", "TabEnergy"};
  const char* first[] = {"Fistful of Mall Dollars", "Clutch of Spins", "Clutch of Tokens", "Tart"};
  const char* shots[] = {"shop_coins", "shop_spins", "shop_tokens", "shop_energy"};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(player_.Tap(std::string(kShop) + tabs[i]));
    player_.Step(4);
    EXPECT_EQ(player_.TextAt(std::string(kShop) + "List/Content/Cell 0 to 0/Container/Title"),
              first[i]);
    player_.Screenshot(shots[i]);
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
  ASSERT_TRUE(player_.Tap(std::string(kShop) + "TabCredits"));
  player_.Step(4);
  StorePopup::Instance()->scroller->ScrollToIndex(6);
  const std::string sack = std::string(kShop) + "List/Content/Cell 6 to 6/Container/";
  // Each slot shows when its own picture has arrived, in whatever order the transfers end.
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return player_.IsShown(sack + "Pdd2") && player_.IsShown(sack + "Pdd3") &&
               player_.IsShown(sack + "Pdd4");
      },
      600, "the Sack's three pictured bonus items"));
  EXPECT_FALSE(player_.IsShown(sack + "Pdd1"));
  player_.Screenshot("shop_credits_sack");
  StorePopup::Instance()->scroller->ScrollToIndex(0);
  player_.Step(4);

  // A credits pack for real money: store stand-in, blocking report, counters read again.
  const int32_t credit_before = stats.Credit;
  ASSERT_TRUE(player_.Tap(std::string(kShop) + "List/Content/Cell 0 to 0"));
  ASSERT_TRUE(player_.StepUntil([&] { return stats.Credit == credit_before + 20; }, 600,
                                "the 20 credits in the held player"));
  EXPECT_EQ(WorldCredit(me), credit_before + 20);
  ASSERT_EQ(store_.purchases().size(), 1u);
  EXPECT_EQ(store_.purchases()[0].payload, "uid=" + std::to_string(me));
  EXPECT_TRUE(store_.pending().empty()) << "the accepted purchase is closed in the store";

  // Spins for credits through the game server.
  ASSERT_TRUE(player_.Tap(std::string(kShop) + "TabSpins"));
  player_.Step(4);
  const int32_t spins_before = stats.Spins;
  const int32_t credit_now = stats.Credit;
  ASSERT_TRUE(player_.Tap(std::string(kShop) + "List/Content/Cell 0 to 0"));
  ASSERT_TRUE(player_.StepUntil([&] { return stats.Spins == spins_before + 3; }, 600, "3 spins"));
  EXPECT_EQ(stats.Credit, credit_now - 2);
  EXPECT_EQ(WorldSpins(me), spins_before + 3);
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("StoreCanvas/Shop/StorePopup/Frame/CloseButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("StoreCanvas/Shop/StorePopup"); },
                                120, "the shop closed"));

  // The club from its button: no subscription, five join buttons.
  ASSERT_TRUE(player_.Tap("HomeCanvas/ShopButtons/VipClubButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return player_.IsShown(std::string(kClub) + "goldActions/JoinButton") &&
               !player_.IsShown(std::string(kClub) + "UiBlocker");
      },
      300, "the club loaded"));
  EXPECT_FALSE(player_.IsShown(std::string(kClub) + "CancelButton"));
  player_.Step(100);  // the last message fades first
  player_.Screenshot("club_without_subscription");
  ASSERT_TRUE(player_.Tap(std::string(kClub) + "goldActions/JoinButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return player_.IsShown(std::string(kClub) + "goldActions/Owned") &&
               !player_.IsShown(std::string(kClub) + "UiBlocker");
      },
      600, "gold owned"));
  EXPECT_TRUE(player_.IsShown(std::string(kClub) + "diamondActions/ChangeButton"));
  EXPECT_TRUE(player_.IsShown(std::string(kClub) + "CancelButton"));
  EXPECT_EQ(player_.TextAt(std::string(kClub) + "RenewsCaption").rfind("Renews in ", 0), 0u)
      << player_.TextAt(std::string(kClub) + "RenewsCaption");
  EXPECT_TRUE(manager.User()->IsVip);
  player_.Step(100);
  player_.Screenshot("club_with_subscription");
  // A change of tier through its button: diamond takes gold's place in the store and the club.
  ASSERT_TRUE(player_.Tap(std::string(kClub) + "diamondActions/ChangeButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return player_.IsShown(std::string(kClub) + "diamondActions/Owned") &&
               !player_.IsShown(std::string(kClub) + "UiBlocker");
      },
      600, "diamond owned"));
  EXPECT_FALSE(player_.IsShown(std::string(kClub) + "goldActions/Owned"));
  EXPECT_TRUE(player_.IsShown(std::string(kClub) + "goldActions/ChangeButton"));
  EXPECT_TRUE(manager.User()->IsVip);
  player_.Step(100);
  player_.Screenshot("club_after_tier_change");
  bool vip_raised = false;
  manager.UsersVipStatusChanged.Subscribe([&](bool vip) { vip_raised = vip; });
  ASSERT_TRUE(player_.Tap(std::string(kClub) + "CloseButton"));
  player_.Step(2);
  EXPECT_TRUE(vip_raised);
  EXPECT_FALSE(player_.IsShown("VipClubCanvas/VipClubPopup"));

  // A rewarded ad: the server grants the spin and its counter is the one shown.
  const int32_t spins_world = WorldSpins(me);
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        auto* button = engine::GameObject::Find("RewardedAdButton");
        auto* ad = button ? button->GetComponent<AdmobRewardedButton>() : nullptr;
        return ad && ad->HasAd();
      },
      120, "an ad loaded"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/ShopButtons/RewardedAdButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return WorldSpins(me) == spins_world + 1; }, 600,
                                "the server's spin"));
  ASSERT_TRUE(player_.StepUntil([&] { return stats.Spins == spins_world + 1; }, 300,
                                "the server's count shown"));
}

}  // namespace
}  // namespace game::shop

// The shop through the whole client on the two other platforms, against the stand-in server in
// this process: on iOS a credits pack is bought from the App Store stand-in; on the web a pack
// and a rewarded video go to the host page, and nothing is bought in the game.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "game/model/stats.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "platform/ads/mobile_ads.h"
#include "platform/purchases/purchase_store.h"
#include "platform/web_page/host_page.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"

namespace game::shop {
namespace {

constexpr char kReceiptKey[] = "shop-platform-key";
constexpr char kShop[] = "StoreCanvas/Shop/StorePopup/Frame/Content/";
constexpr char kFirstPack[] = "StoreCanvas/Shop/StorePopup/Frame/Content/List/Content/Cell 0 to 0";

server::ServerOptions WithReceipts() {
  server::ServerOptions options = tests::ClientScreenTest::StandInOptions();
  options.receipt_key = kReceiptKey;
  return options;
}

platform::LocalPurchaseStoreConfig StoreFor(const char* platform) {
  platform::LocalPurchaseStoreConfig config;
  config.platform = platform;
  config.receipt_key = kReceiptKey;
  return config;
}

class ShopOnPlatformTest : public tests::ClientScreenTest,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  ShopOnPlatformTest()
      : ClientScreenTest(WithReceipts()), store_(StoreFor(GetParam())), store_scope_(&store_) {
    platform_ = GetParam();
  }

  int32_t WorldCredit() {
    const int64_t id = net::Auth::UserId();
    return server_.WithWorld(
        [&](server::World& world) { return world.FindUser(id)->Stats->Credit; });
  }
  ::testing::AssertionResult OpenShop() {
    if (platform_ == "webgl") {
      // The web build waits for its page to hand over who plays.
      player_.Step(30);
      const int64_t id = 4100000000077;
      const std::string token = "page-token-77";
      server_.WithWorld([&](server::World& world) {
        world.CreatePlayer(id, "Page Player", 1798000000);
        world.AddToken(id, token);
        return 0;
      });
      platform::HostPageDriver page;
      if (!page.Send("GameManager", "SetAdsAvailable", "true") ||
          !page.Send("GameManager", "SetUserId", std::to_string(id)) ||
          !page.Send("GameManager", "SetAccessToken", token)) {
        return ::testing::AssertionFailure() << "the page could not hand over the player";
      }
    }
    auto home = player_.StepUntil([&] { return OnHome(); }, 3000, "Home");
    if (!home) return home;
    player_.Step(8);
    auto tapped = player_.Tap("HomeCanvas/ShopButtons/ShopButton");
    if (!tapped) return tapped;
    auto shown = player_.StepUntilShown(kFirstPack, 120);
    player_.Step(16);
    return shown;
  }

  platform::LocalPurchaseStore store_;
  platform::ScopedPurchaseStore store_scope_;
};

TEST_P(ShopOnPlatformTest, TheShopOpensFromHomeAndACreditsPackGoesWhereThePlatformSells) {
  ASSERT_TRUE(OpenShop());
  const std::string platform = GetParam();
  EXPECT_EQ(player_.TextAt(std::string(kFirstPack) + "/Container/Title"), "Fistful of Credits");
  player_.Screenshot("shop_credits_" + platform);
  const model::Stats& stats = *shell::GameManager::Instance()->User()->Stats;
  const int32_t before = stats.Credit;
  if (platform == "ios") {
    ASSERT_TRUE(player_.Tap(kFirstPack));
    ASSERT_TRUE(player_.StepUntil([&] { return stats.Credit > before; }, 600, "the credits"));
    EXPECT_EQ(WorldCredit(), stats.Credit) << "the counter shown is the server's";
    ASSERT_EQ(store_.purchases().size(), 1u);
    EXPECT_TRUE(store_.pending().empty());
    return;
  }
  // The web build sells through its page: nothing is bought here and no counter moves.
  engine::LogCapture log;
  ASSERT_TRUE(player_.Tap(kFirstPack));
  player_.Step(30);
  EXPECT_TRUE(log.Contains("calling WebglBuyProduct method in javascript, product: "));
  EXPECT_TRUE(store_.purchases().empty());
  EXPECT_EQ(stats.Credit, before);
  EXPECT_EQ(WorldCredit(), before);
  ASSERT_TRUE(player_.Tap("StoreCanvas/Shop/StorePopup/Frame/CloseButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("StoreCanvas/Shop/StorePopup"); },
                                120, "the shop closed"));
  // Its rewarded video is the page's too.
  platform::HostPage::ClearCallsOut();
  ASSERT_TRUE(player_.Tap("HomeCanvas/ShopButtons/RewardedAdButton"));
  player_.Step(4);
  bool asked = false;
  for (const auto& call : platform::HostPage::calls_out()) {
    if (call.argument.find("slot104201") != std::string::npos) asked = true;
  }
  EXPECT_TRUE(asked) << "the spins video asked of the page";
}

INSTANTIATE_TEST_SUITE_P(Platforms, ShopOnPlatformTest, ::testing::Values("ios", "webgl"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace game::shop

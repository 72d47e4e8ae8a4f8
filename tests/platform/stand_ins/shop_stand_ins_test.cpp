// The purchase and ads stand-ins answer only from Update, play what a test scripts, and keep what
// the real services keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/mobile_ads.h"
#include "platform/purchases/purchase_store.h"

namespace platform {
namespace {

// Records what the store reports and replies to a delivery with whatever `answer` holds at that
// moment, so a test can change the reply between updates. The controller and extensions stay null
// until the store has initialised, which shows when that happened.
class Listener : public StoreListener {
 public:
  void OnInitialized(StoreController* c, ExtensionProvider* e) override {
    controller = c;
    extensions = e;
  }
  void OnInitializeFailed(InitializationFailureReason, std::optional<std::string>) override {}
  PurchaseProcessingResult ProcessPurchase(const StoreProduct& product) override {
    delivered.push_back(product);
    return answer;
  }
  void OnPurchaseFailed(const StoreProduct&, PurchaseFailureReason reason) override {
    failures.push_back(reason);
  }
  StoreController* controller = nullptr;
  ExtensionProvider* extensions = nullptr;
  PurchaseProcessingResult answer = PurchaseProcessingResult::Complete;
  std::vector<StoreProduct> delivered;
  std::vector<PurchaseFailureReason> failures;
};

TEST(LocalPurchaseStoreTest, AnswersLaterPlaysItsScriptAndRestoresOnlyTheTier) {
  LocalPurchaseStoreConfig config;
  config.platform = "ios";
  config.receipt_key = "k";
  LocalPurchaseStore store(config);
  Listener listener;
  store.Initialize(&listener,
                   {{"pack", ProductType::Consumable}, {"tier", ProductType::Subscription}});
  EXPECT_EQ(listener.controller, nullptr) << "nothing inside the call";
  store.Update();
  ASSERT_NE(listener.controller, nullptr);
  // The platform setting decides which extension exists: with "ios" the Apple one is there and the
  // Google Play one is null.
  EXPECT_EQ(listener.extensions->GooglePlayStore(), nullptr);
  ASSERT_NE(listener.extensions->Apple(), nullptr);
  EXPECT_EQ(store.FindProduct("other"), nullptr);

  // The script covers only the next purchase of this product. Of the three purchases below, the
  // first pack fails, the second pack and the tier succeed, and so one failure and two deliveries
  // are expected.
  store.ScriptNext("pack", PurchaseOutcome::Failure(PurchaseFailureReason::UserCancelled));
  store.InitiatePurchase(*store.FindProduct("pack"), "uid=1");
  store.InitiatePurchase(*store.FindProduct("pack"), "uid=1");
  store.InitiatePurchase(*store.FindProduct("tier"), "uid=1");
  EXPECT_TRUE(listener.delivered.empty());
  store.Update();
  EXPECT_EQ(listener.failures,
            std::vector<PurchaseFailureReason>{PurchaseFailureReason::UserCancelled});
  ASSERT_EQ(listener.delivered.size(), 2u);
  // The receipt is tied to the transaction id and the product, so it can be recomputed here with
  // the configured key.
  EXPECT_EQ(listener.delivered[0].receipt,
            SignReceipt("k", listener.delivered[0].transaction_id, "pack"));
  EXPECT_NE(listener.delivered[0].transaction_id, listener.delivered[1].transaction_id);

  bool restored = false;
  store.RestoreTransactions([&](bool ok, std::string) { restored = ok; });
  // Restoring also answers from Update: it delivers the tier again as the third delivery and
  // reports success.
  store.Update();
  EXPECT_TRUE(restored);
  ASSERT_EQ(listener.delivered.size(), 3u);
  EXPECT_EQ(listener.delivered[2].id, "tier") << "a consumed pack does not come back";
}

TEST(LocalPurchaseStoreTest, APendingPurchaseComesBackWhenTheStoreStartsAgain) {
  LocalPurchaseStore store;
  Listener listener;
  // Pending tells the store that the purchase is not finished, so it stays in the pending list
  // after delivery.
  listener.answer = PurchaseProcessingResult::Pending;
  store.Initialize(&listener, {{"pack", ProductType::Consumable}});
  store.Update();
  store.InitiatePurchase(*store.FindProduct("pack"), "");
  store.Update();
  ASSERT_EQ(store.pending().size(), 1u);
  listener.answer = PurchaseProcessingResult::Complete;
  // Starting the same store again, now with Complete as the reply, delivers the kept purchase and
  // clears it from the list. The unchanged transaction id is what lets a receiver recognise the
  // repeat.
  store.Initialize(&listener, {{"pack", ProductType::Consumable}});
  store.Update();
  EXPECT_TRUE(store.pending().empty());
  ASSERT_EQ(listener.delivered.size(), 2u);
  EXPECT_EQ(listener.delivered[1].transaction_id, listener.delivered[0].transaction_id);
}

TEST(LocalMobileAdsTest, AnAdPlaysOneEventAFrameAndNothingOnceDestroyed) {
  LocalMobileAds ads;
  // Scripts a reward followed by a close, which Update plays one at a time.
  ads.ScriptNext("unit", AdScript{{}, true, {AdEarned{{"Spin", 2.9}}, AdClosed{}}});
  std::shared_ptr<RewardedAd> ad;
  ads.LoadRewardedAd(
      "unit", [&](std::shared_ptr<RewardedAd> loaded, std::optional<AdError>) { ad = loaded; });
  std::optional<AdError> none_error;
  ads.LoadRewardedAd(
      "none", [&](std::shared_ptr<RewardedAd>, std::optional<AdError> e) { none_error = e; });
  ads.Update();
  ASSERT_NE(ad, nullptr);
  ASSERT_TRUE(none_error.has_value()) << "the unit of an unknown reward never fills";
  std::vector<std::string> seen;
  ad->OnAdFullScreenContentClosed = [&] { seen.push_back("closed"); };
  ad->Show(
      [&](AdReward reward) { seen.push_back(reward.type + " " + std::to_string(reward.amount)); });
  EXPECT_FALSE(ad->CanShowAd()) << "an ad shows once";
  ads.Update();
  // std::to_string writes six decimals, so 2.9 becomes 2.900000. The close has not been played
  // yet.
  EXPECT_EQ(seen, std::vector<std::string>{"Spin 2.900000"});
  // Drops the scripted close still waiting, so the next update adds nothing to `seen`.
  ad->Destroy();
  ads.Update();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(ads.destroyed(), 1);
}

}  // namespace
}  // namespace platform

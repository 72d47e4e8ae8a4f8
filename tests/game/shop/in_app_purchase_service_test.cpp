// The purchase service over the store stand-in: start-up, purchases and their verdicts, tier
// changes and restores. The server report is scripted here; the loopback tests send it for real.
#include "game/shop/in_app_purchase_service.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/shop/shop_seams_install.h"
#include "platform/purchases/purchase_store.h"
#include "tests/game/shop/shop_test_support.h"

namespace game::shop {
namespace {

using platform::PurchaseFailureReason;
using platform::PurchaseOutcome;
using testing::PurchaseWorld;

// Runs the purchase service against a local store with scripted outcomes and checks what reaches
// the store, the server report and the player. A purchase goes from BuyProduct to the store, comes
// back on a later tick and is reported to the server. An accepting verdict clears it from the
// store's pending list; a refusal leaves it there, to be delivered again. PurchaseWorld ties
// store, service, verdicts and counters together, and buying works only after its Initialize has
// succeeded.
TEST(InAppPurchaseServiceTest, StartsInProductionAndRegistersConsumablesThenSubscriptions) {
  InstallShopSeams();
  PurchaseWorld world;
  ASSERT_TRUE(world.Initialize());
  EXPECT_EQ(world.store.environment(), "production");
  const auto& registered = world.store.registered();
  // These are the Android totals, 38 consumables followed by 5 subscriptions. Index 37 is
  // therefore the last consumable and index 38 the first subscription.
  ASSERT_EQ(registered.size(), 38u + 5u);
  EXPECT_EQ(registered.front().id, "com.brindlecove.quillora.20credit");
  EXPECT_EQ(registered.front().type, platform::ProductType::Consumable);
  EXPECT_EQ(registered[37].id, "quillora.bundle.velvet");
  EXPECT_EQ(registered[38].id, "quillora.subscription.silver");
  EXPECT_EQ(registered.back().type, platform::ProductType::Subscription);
}

TEST(InAppPurchaseServiceTest, AFailedStartLeavesTheStoreUninitialisedAndBuyingSilent) {
  // Start-up can fail in two places, in the services or in the store itself, and both must leave
  // the service in the same state.
  for (bool services_fail : {true, false}) {
    platform::LocalPurchaseStoreConfig config = PurchaseWorld::Config("android");
    if (services_fail) {
      config.services_error = "services down";
    } else {
      config.initialization_failure = platform::InitializationFailureReason::AppNotKnown;
      config.initialization_message = "no such app";
    }
    // The capture begins before the world is built so that it also sees the messages of start-up.
    engine::LogCapture log;
    PurchaseWorld world(config);
    EXPECT_FALSE(world.Initialize());
    EXPECT_TRUE(log.Contains(services_fail ? "services down" : "AppNotKnown no such app"));
    // Start-up has logged its failure by now; clearing the log lets the count below cover the
    // purchase attempt alone.
    log.Clear();
    world.service->BuyProduct("com.brindlecove.quillora.20credit");
    world.Tick(3);
    EXPECT_TRUE(world.store.purchases().empty());
    EXPECT_EQ(log.entries().size(), 0u) << "buying before the store is up logs nothing";
  }
}

TEST(InAppPurchaseServiceTest, BuyingNamesThePlayerAndRefusesUnknownOrUnavailableProducts) {
  platform::LocalPurchaseStoreConfig config = PurchaseWorld::Config("android");
  // One product is unknown to the store and the other known but not for sale. The service treats
  // both alike, with the same look-up message.
  config.unknown_products = {"quillora.bundle.silk"};
  config.unavailable_products = {"quillora.bundle.ruby"};
  PurchaseWorld world(config);
  ASSERT_TRUE(world.Initialize());
  engine::LogCapture log;
  world.service->BuyProduct("quillora.bundle.silk");
  world.service->BuyProduct("quillora.bundle.ruby");
  EXPECT_TRUE(log.Contains("Product look-up failure for: quillora.bundle.silk"));
  EXPECT_TRUE(log.Contains("Product look-up failure for: quillora.bundle.ruby"));
  world.service->BuyProduct("com.brindlecove.quillora.600credit");
  // Three purchases were asked for but one arrived, so the two refused ones never reached the
  // store. The payload carries the id of the signed-in player.
  ASSERT_EQ(world.store.purchases().size(), 1u);
  EXPECT_EQ(world.store.purchases()[0].payload, "uid=42");
}

TEST(InAppPurchaseServiceTest, OnTheWebBuildNothingIsRegisteredOrBought) {
  net::ClientConfig web = net::testing::TestConfig();
  web.platform = "webgl";
  PurchaseWorld world;
  // The web configuration is applied after the world is built, so that it is the one in force when
  // Initialize runs.
  net::ScopedClientConfig scoped(web);
  engine::LogCapture log;
  EXPECT_FALSE(world.Initialize());
  EXPECT_TRUE(world.store.registered().empty());
  world.service->BuyProduct("com.brindlecove.quillora.20credit");
  EXPECT_TRUE(log.Contains("BuyProduct method isn't available for Webgl games"));
  // Starting from true shows that the callback really ran, since only a call can turn it false. No
  // tick follows, so the answer has to come at once.
  bool answer = true;
  world.service->RestoreAppleTransactions([&](bool ok) { answer = ok; });
  EXPECT_FALSE(answer);
}

// What each delivered purchase comes to: the verdict to the store, the report, the refresh.
struct DeliveryCase {
  const char* name;
  PurchaseOutcome outcome;
  // One entry is used for each report, in order, so the list is as long as the expected number of
  // reports.
  std::vector<bool> verdicts;  // of the server, report by report
  // When set, the store delivers whatever is still pending a second time.
  bool redeliver;
  size_t reports;
  int refreshes;
  int purchased;
  // A purchase still pending is one the store has not been told to finish, which is how a refused
  // payment gets another chance.
  size_t pending_after;
  int failed;
};

class InAppPurchaseDeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(InAppPurchaseDeliveryTest, AnswersTheStoreByTheServersVerdict) {
  const DeliveryCase& c = GetParam();
  PurchaseWorld world;
  ASSERT_TRUE(world.Initialize());
  // The verdicts must be in place before the purchase is made, because the report goes out during
  // the ticks that follow.
  world.verdicts.assign(c.verdicts.begin(), c.verdicts.end());
  const std::string product = "com.brindlecove.quillora.110credit";
  world.store.ScriptNext(product, c.outcome);
  world.service->BuyProduct(product);
  world.Tick(2);
  if (c.redeliver) {
    world.store.RedeliverPending();
    world.Tick(1);
  }
  EXPECT_EQ(world.reports.size(), c.reports);
  EXPECT_EQ(world.refreshes, c.refreshes);
  EXPECT_EQ(world.purchased, c.purchased);
  EXPECT_EQ(world.store.pending().size(), c.pending_after);
  EXPECT_EQ(world.failed, c.failed);
  // Deferred and cancelled purchases produce no report, so there is nothing to index in those
  // cases.
  if (!world.reports.empty()) {
    EXPECT_EQ(world.reports[0].product, product);
    // The receipt is computed again from the transaction and the product, which shows that the
    // service passes on the store's receipt unchanged.
    EXPECT_EQ(world.reports[0].receipt,
              platform::SignReceipt("test-key", world.reports[0].transaction, product));
    // A redelivery reports the same transaction.
    EXPECT_EQ(world.reports.back().transaction, world.reports[0].transaction);
  }
}

// In RefusedThenAccepted the first report gets false, so the purchase stays pending with no
// refresh. The redelivery gets true, which makes 2 reports, 1 refresh, 1 purchase and nothing
// pending. Deferred is redelivered too, yet stays at 0 reports with 1 pending, because unpaid
// purchases are not reported. Cancelled counts only as a failure.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, InAppPurchaseDeliveryTest,
    ::testing::Values(
        DeliveryCase{"Accepted", PurchaseOutcome::Success(), {true}, false, 1, 1, 1, 0, 0},
        DeliveryCase{"Refused", PurchaseOutcome::Success(), {false}, false, 1, 0, 0, 1, 0},
        DeliveryCase{
            "RefusedThenAccepted", PurchaseOutcome::Success(), {false, true}, true, 2, 1, 1, 0, 0},
        DeliveryCase{"Deferred", PurchaseOutcome::Deferred(), {}, true, 0, 0, 0, 1, 0},
        DeliveryCase{"Cancelled",
                     PurchaseOutcome::Failure(PurchaseFailureReason::UserCancelled),
                     {},
                     false,
                     0,
                     0,
                     0,
                     0,
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InAppPurchaseServiceTest, ADeferredPurchaseIsReportedOnceItsPaymentIsMade) {
  PurchaseWorld world;
  ASSERT_TRUE(world.Initialize());
  engine::LogCapture log;
  world.store.ScriptNext("quillora.sale.20credit", PurchaseOutcome::Deferred());
  world.service->BuyProduct("quillora.sale.20credit");
  world.Tick(2);
  ASSERT_EQ(world.store.pending().size(), 1u);
  // The id is copied because the pending list loses this entry once the purchase is completed.
  std::string transaction = world.store.pending()[0];
  EXPECT_TRUE(log.Contains("purchase is deferred for transaction id: " + transaction));
  // Payment arrives here, and only then does the purchase take the normal path. No verdict is
  // scripted, yet the pending list empties, so the world's answer without a script is acceptance.
  world.store.CompleteDeferred(transaction);
  world.Tick(2);
  ASSERT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(world.reports[0].transaction, transaction);
  EXPECT_TRUE(world.store.pending().empty());
}

TEST(InAppPurchaseServiceTest, AFailedPurchaseLogsItsReason) {
  PurchaseWorld world;
  ASSERT_TRUE(world.Initialize());
  engine::LogCapture log;
  world.store.ScriptNext("quillora.sale.20credit",
                         PurchaseOutcome::Failure(PurchaseFailureReason::PaymentDeclined));
  world.service->BuyProduct("quillora.sale.20credit");
  world.Tick(2);
  EXPECT_TRUE(log.Contains("Purchase failed. Reason: PaymentDeclined"));
}

// Going from 9.99 to 49.99 uses mode 2. An equal price, 9.99 to 9.99, falls on the same side as a
// cheaper tier, and both use mode 3.
TEST(InAppPurchaseServiceTest, TierChangesProrateOnlyWhenTheNewTierCostsMore) {
  struct Case {
    double old_price, new_price;
    int mode;
  };
  for (const Case& c : {Case{9.99, 49.99, 2}, Case{9.99, 9.99, 3}, Case{49.99, 9.99, 3}}) {
    platform::LocalPurchaseStoreConfig config = PurchaseWorld::Config("android");
    // The prices are set in the store's configuration before start-up, since the service compares
    // what the store reports for the two tiers.
    config.prices = {{"quillora.subscription.gold", c.old_price},
                     {"quillora.subscription.diamond", c.new_price}};
    PurchaseWorld world(config);
    ASSERT_TRUE(world.Initialize());
    world.service->UpdateSubscription("quillora.subscription.gold",
                                      "quillora.subscription.diamond");
    world.Tick(3);
    ASSERT_EQ(world.store.changes().size(), 1u);
    EXPECT_EQ(world.store.changes()[0].old_id, "quillora.subscription.gold");
    EXPECT_EQ(world.store.changes()[0].new_id, "quillora.subscription.diamond");
    EXPECT_EQ(world.store.changes()[0].proration_mode, c.mode)
        << c.old_price << " to " << c.new_price;
    // A tier change comes back as a delivery like any purchase, so it passes through the server
    // report as well.
    ASSERT_EQ(world.reports.size(), 1u) << "the new tier is delivered and reported";
    EXPECT_EQ(world.reports[0].product, "quillora.subscription.diamond");
  }
}

TEST(InAppPurchaseServiceTest, RestoringAnswersFalseWithoutAppleExtensionsAndRedeliversOnApple) {
  PurchaseWorld android;
  ASSERT_TRUE(android.Initialize());
  // Collecting answers in a list also shows that each request is answered exactly once; a single
  // flag would hide a second call.
  std::vector<bool> answers;
  android.service->RestoreAppleTransactions([&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{false}) << "at once";

  PurchaseWorld apple(PurchaseWorld::Config("ios"));
  ASSERT_TRUE(apple.Initialize());
  // Something has to be owned first, or a successful restore would have nothing to deliver.
  apple.service->BuyProduct("quillora.subscription.gold");
  apple.Tick(2);
  ASSERT_EQ(apple.reports.size(), 1u);
  answers.clear();
  apple.service->RestoreAppleTransactions([&](bool ok) { answers.push_back(ok); });
  apple.Tick(2);
  EXPECT_EQ(answers, std::vector<bool>{true});
  ASSERT_EQ(apple.reports.size(), 2u) << "the owned tier comes back through ProcessPurchase";
  // The restored tier keeps its original transaction id, so the server can tell it from a new
  // purchase.
  EXPECT_EQ(apple.reports[1].transaction, apple.reports[0].transaction);

  // The store's configuration is changed while it is running, so the same service sees a success
  // and then a failure without starting again.
  apple.store.config().restore_succeeds = false;
  apple.store.config().restore_message = "no network";
  engine::LogCapture log;
  answers.clear();
  apple.service->RestoreAppleTransactions([&](bool ok) { answers.push_back(ok); });
  apple.Tick(2);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "Restoration failed, reason: no network"));
}

}  // namespace
}  // namespace game::shop

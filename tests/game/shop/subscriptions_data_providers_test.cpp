// The three subscription providers: what each operation asks of the store, the server or the page.
#include "game/shop/subscriptions_data_providers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/time/clocks.h"
#include "tests/game/shop/shop_test_support.h"

namespace game::shop {
namespace {

using testing::PurchaseWorld;

// Makes a record with only its Google part set. The package ends the subscription id, so "gold"
// gives "quillora.subscription.gold", the value that the change test later expects back as the
// store's old id.
std::shared_ptr<model::Subscriptions> GoogleRecord(const std::string& package) {
  auto record = std::make_shared<model::Subscriptions>();
  record->google = std::make_shared<model::GoogleSubscription>();
  record->google->orderId = "GPA.1";
  record->google->subscriptionId = "quillora.subscription." + package;
  return record;
}

TEST(SubscriptionsDataProviderAndroidTest, JoiningBuysTheTierFromTheStore) {
  PurchaseWorld world;
  ASSERT_TRUE(world.Initialize());
  SubscriptionsDataProviderAndroid provider;
  engine::RoutineHandle handle = world.Start(provider.CreateSubscription("gold"));
  // TickUntilDone gives back the number of frames it ran. The expected 1 pins that the routine
  // hands the purchase to the store and ends, rather than staying alive for the store's answer.
  EXPECT_EQ(world.TickUntilDone(handle), 1) << "ends on the next frame";
  ASSERT_EQ(world.store.purchases().size(), 1u);
  EXPECT_EQ(world.store.purchases()[0].product_id, "quillora.subscription.gold");
}

TEST(SubscriptionsDataProviderAndroidTest, ChangingUsesTheKeptPlayStoreRecordOrBuys) {
  // Each pass builds its own world, so a purchase or change noted in the first pass cannot be
  // counted in the second.
  for (bool has_record : {true, false}) {
    PurchaseWorld world;
    ASSERT_TRUE(world.Initialize());
    // The route has to stand before the read starts. "{}" is a successful answer that names no
    // subscription, which differs from the failed read tested below.
    world.transport->Route(
        "/subscriptions",
        engine::FakeHttpAnswer::Ok(has_record ? model::ToJson(*GoogleRecord("gold")) : "{}"));
    SubscriptionsDataProviderAndroid provider;
    std::shared_ptr<model::Subscriptions> read;
    // The read must come before the change. ChangeSubscription is given only the order id and the
    // new package, so the old product id checked below can come only from the record the provider
    // kept here.
    world.TickUntilDone(world.Start(provider.GetActualSubscriptions(
        [&](std::shared_ptr<model::Subscriptions> record) { read = record; })));
    // A record object is handed over in both passes, also for "{}"; only its content tells whether
    // there is a Play Store subscription.
    ASSERT_NE(read, nullptr);
    world.TickUntilDone(world.Start(provider.ChangeSubscription("GPA.1", "diamond")));
    // The store's lists are looked at three frames after the routine has ended, not straight away.
    world.Tick(3);
    if (has_record) {
      ASSERT_EQ(world.store.changes().size(), 1u);
      EXPECT_EQ(world.store.changes()[0].old_id, "quillora.subscription.gold");
      EXPECT_EQ(world.store.changes()[0].new_id, "quillora.subscription.diamond");
    } else {
      // Without a kept record there is no old product to change from, so "diamond" has to arrive
      // as an ordinary purchase and the list of changes has to stay empty.
      EXPECT_TRUE(world.store.changes().empty());
      ASSERT_EQ(world.store.purchases().size(), 1u);
      EXPECT_EQ(world.store.purchases()[0].product_id, "quillora.subscription.diamond");
    }
  }
}

TEST(SubscriptionsDataProviderAndroidTest, AFailedReadHandsOverAnEmptyRecordOnce) {
  PurchaseWorld world;
  world.transport->Route("/subscriptions", engine::FakeHttpAnswer::Status(500, "{}"));
  SubscriptionsDataProviderAndroid provider;
  // The pointer alone would show only the last call, so a counter is needed to notice a callback
  // that runs twice, for instance once for the error and once at the end.
  int calls = 0;
  std::shared_ptr<model::Subscriptions> read;
  world.TickUntilDone(world.Start(
      provider.GetActualSubscriptions([&](std::shared_ptr<model::Subscriptions> record) {
        ++calls;
        read = record;
      })));
  EXPECT_EQ(calls, 1);
  // On failure the record is empty but not null, so a receiver can ask it what it has without
  // handling a missing object first.
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->HasGoogle() || read->HasApple() || read->HasFacebook());
}

TEST(SubscriptionsDataProviderAndroidTest, ModifyAndReactivateCallBackAfterOneFrame) {
  PurchaseWorld world;
  SubscriptionsDataProviderAndroid provider;
  for (bool modify : {true, false}) {
    int done = 0;
    // The callback holds a reference to the counter of this pass, so the routine has to finish
    // before the pass ends and the counter goes away.
    auto on_done = [&] { ++done; };
    engine::RoutineHandle handle =
        world.Start(modify ? provider.ModifySubscription("x", on_done)
                           : provider.ReactivateSubscription("x", on_done));
    // Starting the routine must not call back yet; the callback belongs to the single frame
    // counted on the next line.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(world.TickUntilDone(handle), 1);
    EXPECT_EQ(done, 1);
  }
  // Checked after the loop, so it covers both the modify and the reactivate pass.
  EXPECT_TRUE(world.transport->sent().empty()) << "nothing goes to the server";
}

TEST(WebglSubscriptionsDataProviderTest, PaymentRequestsGoToThePageAndEndInARead) {
  PurchaseWorld world;
  net::ClientConfig web = net::testing::TestConfig();
  web.platform = "webgl";
  // The web platform is in force for as long as this object lives, here to the end of the test.
  net::ScopedClientConfig scoped(web);
  // The page's product addresses are built on this root: the root, then the path of the
  // subscription script, then the package as its "type" value.
  world.manager->Game()->webRoot = "https://apps.test/quillora";
  WebglSubscriptionsDataProvider provider;
  // The requests to the page are observed through the log, so the capture has to exist before the
  // first of them is started.
  engine::LogCapture log;
  world.TickUntilDone(world.Start(provider.CreateSubscription("pearl")));
  EXPECT_TRUE(log.Contains(
      R"({"method":"pay","action":"create_subscription","product":"https://apps.test/quillora/facebook/subscriptions/subscription_og.php?type=pearl"})"));
  world.TickUntilDone(world.Start(provider.ChangeSubscription("7", "gold")));
  EXPECT_TRUE(log.Contains(
      R"({"method":"pay","action":"change_subscription","subscription_id":"7","product":"https://apps.test/quillora/facebook/subscriptions/subscription_og.php?type=gold"})"));
  world.TickUntilDone(world.Start(provider.CancelSubscription("7")));
  EXPECT_TRUE(
      log.Contains(R"({"method":"pay","action":"cancel_subscription","subscription_id":"7"})"));
  // Create, change and cancel each add one to the count, which makes 3. The two calls that follow
  // report through their own callbacks instead and must leave it at 3.
  EXPECT_EQ(world.purchased, 3) << "each answer of the page leads to a read";
  int done = 0;
  world.TickUntilDone(world.Start(provider.ReactivateSubscription("7", [&] { ++done; })));
  world.TickUntilDone(world.Start(provider.ModifySubscription("7", [&] { ++done; })));
  EXPECT_TRUE(
      log.Contains(R"({"method":"pay","action":"reactivate_subscription","subscription_id":"7"})"));
  EXPECT_TRUE(
      log.Contains(R"({"method":"pay","action":"modify_subscription","subscription_id":"7"})"));
  EXPECT_EQ(done, 2);
  EXPECT_EQ(world.purchased, 3);
}

// Keeps the platform setting and a hand-set clock for the mock provider. The provider is given the
// clock's address, so the clock is a member here and outlives the providers made inside the tests.
class SubscriptionsDataProviderMockTest : public ::testing::Test {
 protected:
  void UsePlatform(const char* platform) {
    net::ClientConfig config = net::testing::TestConfig();
    config.platform = platform;
    // Assigning alone would build the new scope first and destroy the old one afterwards, and the
    // old one's restore would then overwrite the platform just set.
    scoped_.reset();  // the old scope restores what it found first
    scoped_ = std::make_unique<net::ScopedClientConfig>(config);
  }
  std::shared_ptr<model::Subscriptions> Read(SubscriptionsDataProviderMock& provider) {
    std::shared_ptr<model::Subscriptions> read;
    // The callback writes to a local variable by reference, so the routine is run to its end
    // before Read returns.
    engine::RoutineHandle handle = world_.Start(provider.GetActualSubscriptions(
        [&](std::shared_ptr<model::Subscriptions> record) { read = record; }));
    // Sixty frames for 2 seconds means 30 frames a second. A mock that answered at once would end
    // far below that and fail.
    EXPECT_GE(world_.TickUntilDone(handle, 200), 60) << "answers after 2 seconds";
    return read;
  }

  PurchaseWorld world_;
  std::unique_ptr<net::ScopedClientConfig> scoped_;
  engine::ManualWallClock clock_;
};

TEST_F(SubscriptionsDataProviderMockTest, ItsTestSubscriptionIsCurrentAtAnyDate) {
  for (int year_offset : {0, 7}) {
    // Counts 365-day years from the Unix epoch: 55 of them in the first pass and 62 in the second.
    // A test subscription with fixed dates could not be current at both.
    clock_.SetUnixSeconds(int64_t{86400} * 365 * (55 + year_offset));
    for (const char* platform : {"android", "webgl"}) {
      UsePlatform(platform);
      // Made anew after the clock and the platform are set, so that both already hold when it is
      // built.
      SubscriptionsDataProviderMock provider(&clock_);
      std::shared_ptr<model::Subscriptions> read = Read(provider);
      ASSERT_NE(read, nullptr);
      // The two records have different types, so one side is cast to the shared interface to give
      // the conditional a common type. If neither record is there, the result is null and the
      // assertion below stops the test.
      const model::ISubscription* record =
          read->HasGoogle() ? static_cast<const model::ISubscription*>(read->google.get())
                            : read->facebook.get();
      ASSERT_NE(record, nullptr) << platform;
      EXPECT_TRUE(record->IsCurrentlyActive(clock_)) << platform;
      EXPECT_EQ(record->GetPackageName(), "gold");
      EXPECT_TRUE(record->GetNextBillTimeText(clock_).starts_with("Renews in ")) << platform;
    }
  }
}

TEST_F(SubscriptionsDataProviderMockTest, OnIosCreateAddsAWebRecordAndCancellingTwiceChangesOnce) {
  UsePlatform("ios");
  SubscriptionsDataProviderMock ios(&clock_);
  // On this platform the mock starts with neither a web nor a Google record, so the web record
  // found after the create can only come from that call.
  EXPECT_FALSE(ios.record()->HasFacebook() || ios.record()->HasGoogle());
  world_.TickUntilDone(world_.Start(ios.CreateSubscription("pearl")), 200);
  ASSERT_TRUE(ios.record()->HasFacebook());
  EXPECT_EQ(ios.record()->facebook->GetPackageName(), "pearl");
  EXPECT_EQ(world_.purchased, 1);

  UsePlatform("webgl");
  SubscriptionsDataProviderMock web(&clock_);
  world_.TickUntilDone(world_.Start(web.CancelSubscription("x")), 200);
  EXPECT_EQ(web.record()->facebook->pendingCancel, "true");
  // A marker for the second cancel: if it wrote the record again, this text would be replaced.
  web.record()->facebook->canceledReason = "kept";
  world_.TickUntilDone(world_.Start(web.CancelSubscription("x")), 200);
  EXPECT_EQ(web.record()->facebook->canceledReason, "kept") << "the second cancel changed it";
  // No real callback is given, so the routine has to finish without one. It also has to replace
  // the marker, which shows that reactivating, unlike a repeated cancel, does write the record.
  world_.TickUntilDone(world_.Start(web.ReactivateSubscription("x", {})), 200);
  EXPECT_EQ(web.record()->facebook->pendingCancel, "false");
  EXPECT_EQ(web.record()->facebook->canceledReason, "none");
}

}  // namespace
}  // namespace game::shop

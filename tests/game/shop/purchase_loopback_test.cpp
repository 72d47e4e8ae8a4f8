// The purchase service's report against the stand-in server in this process: a report that does
// not get through leaves the purchase open for the store to deliver again, and the server grants a
// transaction once.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/shop/in_app_purchase_service.h"
#include "platform/purchases/purchase_store.h"
#include "tests/game/e2e/e2e_world.h"

namespace game::shop {
namespace {

class PurchaseLoopbackTest : public e2e::EndToEndTest {
 protected:
  void StartService(const std::string& key) {
    platform::LocalPurchaseStoreConfig config;
    config.receipt_key = key;
    store_ = std::make_unique<platform::LocalPurchaseStore>(config);
    // The component is handed no store, so this scope has to be in place before the service is
    // created.
    scope_ = std::make_unique<platform::ScopedPurchaseStore>(store_.get());
    service_ =
        engine::GameObject::Create("InAppPurchaseService")->AddComponent<InAppPurchaseService>();
    ASSERT_TRUE(TickUntil([&] { return service_->IsPurchasingInitialized(); }));
  }
  void TearDown() override {
    // The scope is dropped while the store it points to is still alive, and before the base class
    // takes its world down.
    scope_.reset();
    e2e::EndToEndTest::TearDown();
  }

  std::unique_ptr<platform::LocalPurchaseStore> store_;
  std::unique_ptr<platform::ScopedPurchaseStore> scope_;
  InAppPurchaseService* service_ = nullptr;
};

TEST_F(PurchaseLoopbackTest, AReportThatFailsIsDeliveredAgainAndGrantedOnce) {
  StartAsGuest();
  StartService(e2e::kReceiptKey);
  const int32_t before = WorldCounters(me_.user_id).credit;
  server::Fault drop;
  drop.kind = server::Fault::Kind::kDropConnection;
  server_.InjectFault("UserPurchase", drop);
  service_->BuyProduct("com.brindlecove.quillora.50credit");
  ASSERT_TRUE(TickUntil([&] { return store_->deliveries() == 1; }));
  EXPECT_EQ(store_->pending().size(), 1u) << "kept open while the server was unreachable";
  EXPECT_EQ(WorldCounters(me_.user_id).credit, before);

  server_.ClearFaults();
  store_->RedeliverPending();
  // Exactly 50 is expected on top of the starting credit, so a start of 10 must end at 60.
  // ExpectCountersAgree then holds the server to the same figure, which a second grant would
  // break.
  ASSERT_TRUE(TickUntil([&] { return ClientCounters().credit == before + 50; }));
  EXPECT_TRUE(store_->pending().empty());
  ExpectCountersAgree("the accepted report");
}

TEST_F(PurchaseLoopbackTest, AReceiptTheServerCannotVerifyIsNeitherGrantedNorClosed) {
  StartAsGuest();
  StartService("another-key");
  const int32_t before = WorldCounters(me_.user_id).credit;
  int purchased = 0;
  service_->ProductPurchased.Subscribe([&] { ++purchased; });
  service_->BuyProduct("com.brindlecove.quillora.20credit");
  ASSERT_TRUE(TickUntil([&] { return store_->deliveries() == 1; }));
  EXPECT_EQ(store_->pending().size(), 1u);
  EXPECT_EQ(purchased, 0);
  EXPECT_EQ(WorldCounters(me_.user_id).credit, before);
}

}  // namespace
}  // namespace game::shop

/*
 * Exercises the controls a test has over a running server: injected faults, the maintenance and
 * forced-update switches, and a clock that can be set and advanced. The tests set a control
 * through server_, send requests as the guest player, and check the status, the in-band code or
 * the stored user. Switches are turned off again before normal answers are expected.
 */
#include <chrono>

#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using ControlTest = ServerTest;

TEST_F(ControlTest, InjectedFaultsHitTheirRouteOnly) {
  std::string progress = Path("/api/v1/user/{id}/progress");
  std::string coins = Path("/api/v1/user/{id}/coinbalance");

  // The last field is the number of requests to hit, so the first post gets the 500 and the second
  // is answered normally.
  server_->InjectFault("UserProgress", {Fault::Kind::kStatus, 500, 0, "", {}, 1});
  EXPECT_EQ(Post(progress)->status, 500);
  EXPECT_EQ(Post(progress)->status, 200);  // hit once only
  EXPECT_EQ(Post(coins)->status, 200);

  server_->InjectFault("UserProgress", {Fault::Kind::kInBandCode, 0, 1003, "", {}, 1});
  EXPECT_EQ(InBandCode(Post(progress)), 1003);

  server_->InjectFault("UserProgress", {Fault::Kind::kBody, 0, 0, "not json", {}, 1});
  auto body = Post(progress);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->status, 200);
  EXPECT_EQ(body->body, "not json");

  server_->InjectFault("UserProgress", {Fault::Kind::kDropConnection, 0, 0, "", {}, 1});
  auto dropped = Post(progress);
  // A dropped connection may surface as no result or as a broken one; just a complete 200 with a
  // body counts as failure.
  EXPECT_FALSE(dropped && dropped->status == 200 && !dropped->body.empty());

  server_->InjectFault("UserProgress",
                       {Fault::Kind::kDelay, 0, 0, "", std::chrono::milliseconds(1), 1});
  EXPECT_EQ(Post(progress)->status, 200);

  // The "*" fault also catches coinbalance, which the earlier faults left alone. ClearFaults ends
  // it.
  server_->InjectFault("*", {Fault::Kind::kStatus, 503, 0, "", {}, -1});
  EXPECT_EQ(Post(coins)->status, 503);
  server_->ClearFaults();
  EXPECT_EQ(Post(coins)->status, 200);
}

TEST_F(ControlTest, MaintenanceAndForcedUpdateAnswerInBandButKeepTheRemoteLog) {
  server_->SetMaintenance(true);
  EXPECT_EQ(InBandCode(Get(Path("/api/v1/user/{id}"))), 2002);
  EXPECT_EQ(InBandCode(Post("/api/v1/mobile/user/register?buildVersion=1")), 2002);
  EXPECT_EQ(Post("/api/v1/app/log?buildVersion=1", {{"message", "m"}})->status, 200);
  // Maintenance goes off before the update switch goes on, so the two codes, 2002 and 2001, are
  // seen separately.
  server_->SetMaintenance(false);
  server_->SetForceUpdate(true);
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/progress"))), 2001);
  server_->SetForceUpdate(false);
  EXPECT_EQ(Get(Path("/api/v1/user/{id}"))->status, 200);
}

TEST_F(ControlTest, DeliveriesArriveWhenTheClockSaysSo) {
  auto start = std::chrono::system_clock::from_time_t(1800000000);
  server_->SetClock(start);
  server_->WithWorld([&](World& world) {
    auto delivery = std::make_shared<game::model::Delivery>();
    delivery->ItemId = 2005;
    delivery->Quantity = 4;
    delivery->DeliveryTime = 1800000000 + 3600;
    world.FindUser(guest_.user_id)->Stockroom->Deliveries->push_back(delivery);
  });
  std::string path = Path("/api/v1/user/{id}/deliveries");
  ASSERT_EQ(Post(path)->status, 200);
  EXPECT_EQ(ReadUser()->Stockroom->Deliveries->size(), 1u);  // not due yet
  // This moves the clock to the delivery time itself, 1800003600, without any waiting. The next
  // post should move all 4 units into the inventory.
  server_->AdvanceClock(std::chrono::hours(1));
  ASSERT_EQ(Post(path)->status, 200);
  auto user = ReadUser();
  EXPECT_TRUE(user->Stockroom->Deliveries->empty());
  EXPECT_EQ(*user->Stockroom->Inventory->get(2005), 4);
}

}  // namespace
}  // namespace server::testing

// Side-game operations: wheel, slot machine, mystery boxes, collections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// Flattens the boxes into one comparable line. A found box gets a "!" after its type, so one found
// coins box reads "boxes=1 coins!" and two not found read "boxes=2 coins credits". The list and
// its boxes are followed without a null check, so this suits only answers that were decoded.
std::string BoxesText(const std::shared_ptr<Net::MysteryBoxes>& boxes) {
  std::string text = "boxes=" + std::to_string(boxes->size());
  for (const auto& box : *boxes) text += " " + box->Type + (box->Found ? "!" : "");
  return text;
}

// Every row stops after the expected text, so the defaults apply: one success callback, no setup
// and no effect on the records.
std::vector<WireRow> WireRows() {
  return {
      {"RequestSpinWheel",
       [](Net& net, Probe& probe) {
         return net.RequestSpinWheel(
             [&probe](std::shared_ptr<model::WheelOfFashion::Reward> reward,
                      std::shared_ptr<model::Stats> stats) {
               ++probe.success;
               probe.got =
                   reward->Type + "/" + std::to_string(reward->Choice) + " " + CountersText(stats);
             },
             probe.Error());
       },
       "POST", Api("/user/42/spinwheel?") + kQuery, kOneEmptyField,
       R"({"ChangeItems":{"Coins":50,"Spins":2},"Reward":{"Type":"MallDollars","Choice":3}})",
       "MallDollars/3 coins=50 spins=2"},
      {"RequestPullSlotMachine goes to the shown store",
       [](Net& net, Probe& probe) {
         // No store is passed in; the 77 in the expected address is the id that OpsWorld's
         // constructor puts into Auth. The answer's ChangeItems leaves Spins out, which reads as
         // "spins=0".
         return net.RequestPullSlotMachine(
             [&probe](std::shared_ptr<model::SlotMachine::Reward> reward,
                      std::shared_ptr<model::Stats> stats) {
               ++probe.success;
               probe.got = "tokens=" + std::to_string(reward->TokensRewarded) +
                           " items=" + std::to_string(reward->ItemsRewarded->size()) + " " +
                           CountersText(stats);
             },
             probe.Error());
       },
       "POST", Api("/user/42/store/77/pullslots?") + kQuery, kOneEmptyField,
       R"({"TokensRewarded":5,"ItemsRewarded":[7,8],"ChangeItems":{"Coins":1}})",
       "tokens=5 items=2 coins=1 spins=0"},
      {"RequestMysteryBox",
       [](Net&, Probe& probe) {
         // A static call, so the Net handed in by the runner goes unused. It takes no error
         // callback either, which leaves the failure rows of this operation only log-outs, posts
         // and log lines to look at.
         return Net::RequestMysteryBox([&probe](std::shared_ptr<model::UserAvatar> avatar,
                                                std::shared_ptr<Net::MysteryBoxes> boxes) {
           ++probe.success;
           probe.got = "items=" + std::to_string(avatar->Items->size()) + " " + BoxesText(boxes);
         });
       },
       "GET", Api("/user/42/mysterybox?") + kQuery, std::nullopt,
       R"({"Avatar":{"Items":[1,2,3]},"Boxes":[{"Type":"coins","Value":"5"},{"Type":"credits"}]})",
       "items=3 boxes=2 coins credits"},
      {"RequestGuessMysteryBox sends no choice",
       [](Net&, Probe& probe) {
         return Net::RequestGuessMysteryBox(
             [&probe](std::shared_ptr<Net::MysteryBoxes> boxes,
                      std::shared_ptr<model::Stats> stats) {
               ++probe.success;
               probe.got = BoxesText(boxes) + " " + CountersText(stats);
             },
             probe.Error());
       },
       "POST", Api("/user/42/mysterybox?") + kQuery, kOneEmptyField,
       R"({"Boxes":[{"Type":"coins","Found":true}],"ChangeItems":{"Coins":25}})",
       "boxes=1 coins! coins=25 spins=0"},
      {"RequestPurchaseCollection posts to the caller's address",
       [](Net& net, Probe& probe) {
         // The first argument is the whole address, query included, and the row expects it to go
         // out unchanged.
         return net.RequestPurchaseCollection(
             Api("/user/42/collection/31?") + kQuery,
             [&probe](std::shared_ptr<model::Stats> stats) {
               ++probe.success;
               probe.got = CountersText(stats);
             },
             probe.Error());
       },
       "POST", Api("/user/42/collection/31?") + kQuery, kOneEmptyField,
       R"({"ChangeItems":{"Coins":9}})", "coins=9 spins=0"},
      {"RequestOrderCollection",
       [](Net& net, Probe& probe) {
         // The plain arguments become the form fields in this order: collectionId 31, items
         // 12,15,40, quantity 3, instantly 1. The answer says "success":false, yet the success
         // callback is expected, so that flag does not choose the callback.
         return net.RequestOrderCollection(
             "31", "12,15,40", 3, 1,
             [&probe](std::shared_ptr<JsonCatalogueOrderResponse> order) {
               ++probe.success;
               probe.got = "credit=" + std::to_string(order->credit) +
                           " deliveries=" + std::to_string(order->addedDeliveries->size());
             },
             probe.Error());
       },
       "POST", Api("/user/42/stockroom?") + kQuery,
       QueryFields{
           {"collectionId", "31"}, {"items", "12,15,40"}, {"quantity", "3"}, {"instantly", "1"}},
       R"({"success":false,"credit":4,"coins":1,"experience":2,)"
       R"("addedDeliveries":[{"itemId":12,"quantity":3,"deliveryTime":99}],"addedStoreGoods":[]})",
       "credit=4 deliveries=1"},
  };
}

// The fixture is empty because CheckWire builds a new OpsWorld for each row. Auth is static, but
// that constructor sets its floor and store id again, so a row does not inherit them from the one
// before.
class SideGamesWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(SideGamesWireTest, SendsItsRequestAndHandsOnTheAnswer) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, SideGamesWireTest, ::testing::ValuesIn(WireRows()));

// The closing "*" makes TextMatches compare only what stands before it, so the tail of the report
// may vary.
const std::string kJsonReport = "ERROR IN JSON! Cannot deserialize user. *";

// After the answer come the expected counts of success callbacks, error callbacks and log-outs,
// then the remote posts in order. An answer of "<html>" gives two posts: the JSON report under an
// empty method name, then the operation's own message.
std::vector<FailRow> FailRows() {
  auto guess = [](Net&, Probe& probe) {
    return Net::RequestGuessMysteryBox([&probe](auto, auto) { ++probe.success; }, probe.Error());
  };
  // With no error callback to count, the rows using this differ in their log-outs: 1 for an error
  // code or an unreadable answer, 0 for a lost connection.
  auto read = [](Net&, Probe& probe) {
    return Net::RequestMysteryBox([&probe](auto, auto) { ++probe.success; });
  };
  return {
      // reported: the message alone
      {"an order the strict reader cannot read",
       [](Net& net, Probe& probe) {
         // The answer's credit is a string where a number is wanted. An expected text of "*" alone
         // matches any message, so the row fixes the method name and the single post but not the
         // wording.
         return net.RequestOrderCollection(
             "31", "1", 1, 0, [&probe](auto) { ++probe.success; }, probe.Error());
       },
       FakeHttpAnswer::Ok(R"({"credit":"x"})"),
       0,
       1,
       0,
       {{"RequestOrderCollection", "*"}}},
      {"a wheel answer without a connection",
       [](Net& net, Probe& probe) {
         return net.RequestSpinWheel([&probe](auto, auto) { ++probe.success; }, probe.Error());
       },
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {{"RequestSpinWheel", kConnect}}},
      // reported: the message, ", ", the origin, and a local error line
      {"a guess answer that is not JSON",
       guess,
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"", kJsonReport},
        {"RequestGuessMysteryBox",
         "The answer has no MysteryBoxResponse,    at Net.RequestGuessMysteryBox (decoding the "
         "answer)"}},
       {"The answer has no MysteryBoxResponse"}},
      // logging out
      {"a mystery-box read with an error code logs out",
       read,
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"x","Code":1006}})"),
       0,
       0,
       1,
       {{"RequestMysteryBox", R"({"Error":{"Message":"x","Code":1006}})"}}},
      {"an unreadable mystery-box read logs out",
       read,
       FakeHttpAnswer::Ok("<html>"),
       0,
       0,
       1,
       {{"", kJsonReport},
        {"RequestMysteryBox",
         "The answer has no MysteryBoxResponse   at Net.RequestMysteryBox (decoding the answer)"}},
       {"The answer has no MysteryBoxResponse"}},
      {"a mystery-box read without a connection is only posted",
       read,
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       0,
       0,
       {{"RequestMysteryBox", kConnect}}},
  };
}

class SideGamesFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(SideGamesFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, SideGamesFailureTest, ::testing::ValuesIn(FailRows()));

// Creating the routine must not read the store id yet. It is 77 at creation and becomes 501 before
// the first tick, and 501 has to show up in the address; an early read would send the pull to
// store 77.
TEST(SideGamesTest, SlotMachinePullReadsTheStoreWhenTheRoutineFirstRuns) {
  OpsWorld ops;
  ops.world.transport->Enqueue(FakeHttpAnswer::Ok(R"({"TokensRewarded":1})"));
  // Both callbacks are null, so the run must also get through a successful answer with nobody to
  // call.
  engine::Routine routine = ops.net.RequestPullSlotMachine(nullptr, nullptr);
  Auth::SetStoreId(501);
  ASSERT_TRUE(ops.Run(std::move(routine)));
  ASSERT_EQ(ops.Operations().size(), 1u);
  EXPECT_EQ(ops.Operations()[0].url, Api("/user/42/store/501/pullslots?") + kQuery);
}

}  // namespace
}  // namespace game::net::ops_testing

// Store floor operations: what each sends, what its callback gets back, and its failures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/model/catalogue/catalogue.h"
#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// The store's own objects are only carried; any distinct addresses stand for them.
alignas(8) char shelf_tag;
// A bare char may sit at any address; the alignment keeps the pointers cast from these tags
// suitable for types that need up to 8 bytes.
alignas(8) char store_item_tag;
alignas(8) char entity_tag;
// These pointers may be passed along and compared, but each leads to a single char and not to a
// real object. Reading a member through one would be undefined behaviour, so the operations tested
// with them must not look inside.
store::StoreShelf* const kShelf = reinterpret_cast<store::StoreShelf*>(&shelf_tag);
store::StoreItem* const kStoreItem = reinterpret_cast<store::StoreItem*>(&store_item_tag);
store::IStockroomEntity* const kEntity = reinterpret_cast<store::IStockroomEntity*>(&entity_tag);

std::shared_ptr<model::Item> MakeItem(int32_t id) {
  auto item = std::make_shared<model::Item>();
  item->Id = id;
  return item;
}

std::shared_ptr<model::Position> MakePosition(int32_t x, int32_t y) {
  auto position = std::make_shared<model::Position>();
  position->GridX = x;
  position->GridY = y;
  return position;
}

// Floor 3 is the value OpsWorld's constructor gives to Auth. The operations that expect this
// address are not passed a floor, so a change there has to be matched here.
const std::string kFloor = Api("/user/42/floor/3?") + kQuery;
// Unlike kFloor, this one is handed to the two shelf operations by the caller, and the rows expect
// it to go out unchanged.
const std::string kShelfUrl = Api("/user/42/floor/3/shelf/8?") + kQuery;

// The caller's fields go out first and the operation appends its own at the end: add, move, sell
// or remove under "action", but add or delete under "method" for the two shelf operations. The
// fields are compared in order, so appending before the caller's fields would fail the rows.
std::vector<WireRow> WireRows() {
  auto item = MakeItem(5);
  auto position = MakePosition(1, 2);
  // Compares the shared pointers, not what they hold, and both must match. A fresh copy of item 5
  // at the same position would read "other".
  auto same = [item, position](const std::shared_ptr<model::Item>& i,
                               const std::shared_ptr<model::Position>& p) {
    return std::string(i == item && p == position ? "same" : "other");
  };
  return {
      {"RequestAddFurniture",
       [=](Net& net, Probe& probe) {
         // The 9 in the expected text comes from the answer, since the caller has no identifier to
         // pass for a new piece. This is the only floor row here whose callback gets its
         // identifier from the server.
         return net.RequestAddFurniture(
             Form({{"itemId", "5"}, {"gridX", "1"}, {"gridY", "2"}}), item, position,
             [&probe, same](auto i, auto p, int32_t identifier) {
               ++probe.success;
               probe.got = same(i, p) + " id=" + std::to_string(identifier);
             },
             probe.Error());
       },
       "POST", kFloor,
       QueryFields{{"itemId", "5"}, {"gridX", "1"}, {"gridY", "2"}, {"action", "add"}},
       R"({"identifier":9})", "same id=9"},
      {"RequestMoveFurniture",
       [=](Net& net, Probe& probe) {
         // The identifier is given twice: as a form field for the server, and as the plain
         // argument 4 that returns to the callback. The empty answer shows that nothing has to be
         // decoded for a move to succeed.
         return net.RequestMoveFurniture(
             Form({{"itemId", "5"}, {"gridX", "1"}, {"gridY", "2"}, {"identifier", "4"}}), item,
             position, 4, kEntity,
             [&probe, same](auto i, auto p, int32_t identifier, store::IStockroomEntity* e) {
               ++probe.success;
               probe.got = same(i, p) + " id=" + std::to_string(identifier) +
                           (e == kEntity ? " entity" : " other entity");
             },
             probe.Error());
       },
       "POST", kFloor,
       QueryFields{{"itemId", "5"},
                   {"gridX", "1"},
                   {"gridY", "2"},
                   {"identifier", "4"},
                   {"action", "move"}},
       "", "same id=4 entity"},
      {"RequestSellFurniture",
       [=](Net& net, Probe& probe) {
         // The item and identifier are the caller's own, while the counters come from the answer:
         // ChangeItems with Coins 120 and Spins 2 ends as "coins=120 spins=2".
         return net.RequestSellFurniture(
             Form({{"itemId", "5"}, {"identifier", "4"}}), item, 4,
             [&probe, item](auto i, int32_t identifier, std::shared_ptr<model::Stats> stats) {
               ++probe.success;
               probe.got = std::string(i == item ? "same" : "other") +
                           " id=" + std::to_string(identifier) + " " + CountersText(stats);
             },
             probe.Error());
       },
       "POST", kFloor, QueryFields{{"itemId", "5"}, {"identifier", "4"}, {"action", "sell"}},
       R"({"ChangeItems":{"Coins":120,"Spins":2},"SoldItems":[]})", "same id=4 coins=120 spins=2"},
      {"RequestRemoveFurniture",
       [=](Net& net, Probe& probe) {
         // The answer is not JSON and success is still expected, because a removal takes nothing
         // from the body.
         return net.RequestRemoveFurniture(
             Form({{"itemId", "5"}, {"identifier", "4"}}), item, 4,
             [&probe, item](auto i, int32_t identifier) {
               ++probe.success;
               probe.got =
                   std::string(i == item ? "same" : "other") + " id=" + std::to_string(identifier);
             },
             probe.Error());
       },
       "POST", kFloor, QueryFields{{"itemId", "5"}, {"identifier", "4"}, {"action", "remove"}},
       "not read", "same id=4"},
      {"RequestMoveGood",
       [=](Net& net, Probe& probe) {
         // The slot is passed apart from the form: newIndex 2 goes to the server, while the last
         // argument 2 comes back to the callback together with the good and the shelf.
         return net.RequestMoveGood(
             Form({{"itemId", "5"},
                   {"identifier", "4"},
                   {"index", "1"},
                   {"newIdentifier", "8"},
                   {"newIndex", "2"}}),
             kStoreItem, kShelf, 2,
             [&probe](store::StoreItem* good, store::StoreShelf* shelf, int32_t slot) {
               ++probe.success;
               probe.got = std::string(good == kStoreItem && shelf == kShelf ? "same" : "other") +
                           " slot=" + std::to_string(slot);
             },
             probe.Error());
       },
       "POST", kFloor,
       QueryFields{{"itemId", "5"},
                   {"identifier", "4"},
                   {"index", "1"},
                   {"newIdentifier", "8"},
                   {"newIndex", "2"},
                   {"action", "move"}},
       "", "same slot=2"},
      {"RequestAddGoodOnFurniture",
       [=](Net& net, Probe& probe) {
         return net.RequestAddGoodOnFurniture(
             kShelfUrl, Form({{"itemId", "5"}, {"shelfIndex", "2"}}), item, kShelf, 2,
             [&probe, item](auto i, store::StoreShelf* shelf, int32_t slot) {
               ++probe.success;
               probe.got = std::string(i == item && shelf == kShelf ? "same" : "other") +
                           " slot=" + std::to_string(slot);
             },
             probe.Error());
       },
       "POST", kShelfUrl, QueryFields{{"itemId", "5"}, {"shelfIndex", "2"}, {"method", "add"}}, "",
       "same slot=2"},
      {"RequestDeleteGoodFromFurniture",
       [=](Net& net, Probe& probe) {
         return net.RequestDeleteGoodFromFurniture(
             kShelfUrl, Form({{"itemId", "5"}, {"shelfIndex", "1"}}), kStoreItem,
             [&probe](store::StoreItem* good) {
               ++probe.success;
               probe.got = good == kStoreItem ? "same" : "other";
             },
             probe.Error());
       },
       "POST", kShelfUrl, QueryFields{{"itemId", "5"}, {"shelfIndex", "1"}, {"method", "delete"}},
       "", "same"},
      {"RequestRestockGoodOnFurniture",
       [](Net& net, Probe& probe) {
         // The arguments are floor 3, item 12 and quantity 5. The first two go into the path and
         // only the quantity goes into the form.
         return net.RequestRestockGoodOnFurniture(3, 12, 5, probe.Done(), probe.Error());
       },
       "POST", Api("/user/42/floor/3/item/12/restock?") + kQuery, QueryFields{{"quantity", "5"}},
       "", ""},
      {"RequestReceiveDeliveries", [](Net& net, Probe&) { return net.RequestReceiveDeliveries(); },
       "POST", Api("/user/42/deliveries?") + kQuery, kOneEmptyField, "", "", nullptr, 0},
  };
}

class StoreFloorWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(StoreFloorWireTest, SendsItsRequestAndHandsBackTheCallersObjects) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, StoreFloorWireTest, ::testing::ValuesIn(WireRows()));

const std::string kJsonReport = "ERROR IN JSON! Cannot deserialize user. *";

std::vector<FailRow> FailRows() {
  auto item = MakeItem(5);
  auto position = MakePosition(1, 2);
  // In these rows an error code posts the answer's body word for word and a lost connection posts
  // its message, both under the operation's name. The restock and the deliveries expect no post at
  // all.
  return {
      // reported, with the origin right after the message and a local error line
      {"an empty answer to a placement has no identifier",
       [=](Net& net, Probe& probe) {
         // An empty body is enough for a move but not for a placement, whose callback needs the
         // identifier from the answer. So the error callback runs, and two posts are expected: the
         // JSON report, then the operation's own message.
         return net.RequestAddFurniture(
             Form({{"itemId", "5"}}), item, position,
             [&probe](auto, auto, int32_t) { ++probe.success; }, probe.Error());
       },
       FakeHttpAnswer::Ok(""),
       0,
       1,
       0,
       {{"", kJsonReport},
        {"RequestAddFurniture",
         "The answer has no IdentifierResponse   at Net.RequestAddFurniture (decoding the "
         "answer)"}},
       {"The answer has no IdentifierResponse   at Net.RequestAddFurniture"}},
      {"a lost connection while moving a good is posted",
       [](Net& net, Probe& probe) {
         return net.RequestMoveGood(
             Form({{"itemId", "5"}}), kStoreItem, kShelf, 2,
             [&probe](auto, auto, int32_t) { ++probe.success; }, probe.Error());
       },
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {{"RequestMoveGood", kConnect}}},
      {"an error code on a sale reaches the error callback",
       [=](Net& net, Probe& probe) {
         // The status is 202 here and in the next row, so the code inside the body decides the
         // outcome: 1003 runs the error callback, 2002 logs out.
         return net.RequestSellFurniture(
             Form({{"itemId", "5"}}), item, 4, [&probe](auto, int32_t, auto) { ++probe.success; },
             probe.Error());
       },
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"no","Code":1003}})"),
       0,
       1,
       0,
       {{"RequestSellFurniture", R"({"Error":{"Message":"no","Code":1003}})"}}},
      {"maintenance on a removal logs out instead",
       [=](Net& net, Probe& probe) {
         // The log-out takes the place of the error callback, so both counts stay 0 and the caller
         // hears nothing through either callback.
         return net.RequestRemoveFurniture(
             Form({{"itemId", "5"}}), item, 4, [&probe](auto, int32_t) { ++probe.success; },
             probe.Error());
       },
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"down","Code":2002}})"),
       0,
       0,
       1,
       {{"RequestRemoveFurniture", R"({"Error":{"Message":"down","Code":2002}})"}}},
      // reported, but a lost restock is only the caller's to hear
      {"a lost connection during a restock posts nothing",
       [](Net& net, Probe& probe) {
         // The empty list of posts is a real check: CheckFailure ticks three more times before it
         // reads the remote log, so a post sent without waiting would still be noticed.
         return net.RequestRestockGoodOnFurniture(3, 12, 5, probe.Done(), probe.Error());
       },
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {}},
      // unexamined
      {"deliveries end quietly whatever the server answers",
       [](Net& net, Probe&) { return net.RequestReceiveDeliveries(); },
       FakeHttpAnswer::Status(500, R"({"Error":{"Message":"down","Code":2002}})"),
       0,
       0,
       0,
       {}},
  };
}

class StoreFloorFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(StoreFloorFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, StoreFloorFailureTest, ::testing::ValuesIn(FailRows()));

// Receiving deliveries takes no callbacks and its failure row expects silence, so this local line
// is the one trace of the call that the tests look for, apart from the request itself.
TEST(StoreFloorTest, DeliveriesWriteTheirCallLine) {
  OpsWorld ops;
  // The capture is in place before the routine is created, so the line is caught whether it is
  // written at the call or once the routine runs.
  engine::LogCapture log;
  ops.world.transport->Enqueue(FakeHttpAnswer::Ok());
  ASSERT_TRUE(ops.Run(ops.net.RequestReceiveDeliveries()));
  EXPECT_TRUE(log.Contains("RequestReceiveDeliveries Net method call"));
}

}  // namespace
}  // namespace game::net::ops_testing

// Gift and neighbour operations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// Joins the returned ids with commas and counts the call. An empty data list leaves the text empty
// but still counts as a success, which the row that sends to nobody depends on.
std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> IdsText(Probe& probe) {
  return [&probe](std::shared_ptr<model::JsonStringDataListResponse> ids) {
    ++probe.success;
    for (const std::string& id : *ids->data) probe.got += (probe.got.empty() ? "" : ",") + id;
  };
}

using Action = engine::Routine (Net::*)(std::string, std::function<void()>, ErrorCallback);

// The accept, ignore, decline and delete calls share one signature, so a member pointer lets a
// single helper start any of them. The address is captured by value and stays valid after this
// function returns.
Start ActionOn(Action action, std::string url) {
  return [action, url](Net& net, Probe& probe) {
    // The parentheses are required because a call binds more tightly than the member pointer
    // operator.
    return (net.*action)(url, probe.Done(), probe.Error());
  };
}

// These addresses serve as both the argument and the expected URL, so the rows prove that the
// given address is used unchanged. Accepting one gift or all of them differs only in the address,
// as both send the same action.
const std::string kOneGift = Api("/user/42/gifts/9?") + kQuery;
const std::string kAllGifts = Api("/user/42/gifts?") + kQuery;
const std::string kRelation = Api("/user/42/relations/5?") + kQuery;

// The actions carry their meaning in the form, not in the verb: even deleting a neighbour is a
// POST with action=delete.
std::vector<WireRow> WireRows() {
  return {
      {"RequestSendFreeGift keeps the item in the path",
       [](Net& net, Probe& probe) {
         // Three friends are asked for but the answer lists two, and the callback must show "5,6".
         // The result comes from the server's answer and not from the request.
         return net.RequestSendFreeGift("640", {"5", "6", "7"}, IdsText(probe), probe.Error());
       },
       "POST", Api("/user/42/gift/640?") + kQuery,
       QueryFields{{"giftType", "FR"}, {"invitees", "5,6,7"}},
       R"({"success":true,"data":["5","6"]})", "5,6"},
      {"RequestSendFreeGift to nobody",
       [](Net& net, Probe& probe) {
         // An empty list of friends still sends the request, with both fields present and invitees
         // empty.
         return net.RequestSendFreeGift("640", {}, IdsText(probe), probe.Error());
       },
       "POST", Api("/user/42/gift/640?") + kQuery,
       QueryFields{{"giftType", "FR"}, {"invitees", ""}}, R"({"success":true,"data":[]})", ""},
      {"GetFriendsReceivedFreeGiftInvitees",
       [](Net&, Probe& probe) {
         return Net::GetFriendsReceivedFreeGiftInvitees("640", IdsText(probe), probe.Error());
       },
       "GET", Api("/user/42/gift/640/friends?") + kQuery, std::nullopt,
       R"({"success":true,"data":["8"]})", "8"},
      {"RequestAcceptGift one", ActionOn(&Net::RequestAcceptGift, kOneGift), "POST", kOneGift,
       QueryFields{{"action", "accept"}}, "whatever", ""},
      {"RequestAcceptGift all", ActionOn(&Net::RequestAcceptGift, kAllGifts), "POST", kAllGifts,
       QueryFields{{"action", "accept"}}, "", ""},
      {"RequestIgnoreGift", ActionOn(&Net::RequestIgnoreGift, kOneGift), "POST", kOneGift,
       QueryFields{{"action", "ignore"}}, "", ""},
      {"RequestAcceptNeighbor", ActionOn(&Net::RequestAcceptNeighbor, kRelation), "POST", kRelation,
       QueryFields{{"action", "accept"}}, "", ""},
      {"RequestDeclineNeighbor", ActionOn(&Net::RequestDeclineNeighbor, kRelation), "POST",
       kRelation, QueryFields{{"action", "decline"}}, "", ""},
      {"RequestDeleteNeighbor", ActionOn(&Net::RequestDeleteNeighbor, kRelation), "POST", kRelation,
       QueryFields{{"action", "delete"}}, "", ""},
  };
}

class GiftsWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(GiftsWireTest, SendsItsRequestAndCallsBack) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, GiftsWireTest, ::testing::ValuesIn(WireRows()));

// With this code RequestSendFreeGift logs out once and leaves the error callback uncalled. The
// body also has to appear unchanged in the report.
const std::string k2002 = R"({"Error":{"Message":"down","Code":2002}})";

// Sending a gift is tried with a refusal and with an unreadable body, which take different roads:
// a logout for the first, the error callback for the second. Both are reported.
std::vector<FailRow> FailRows() {
  // Shared by the two gift rows, so only the answer changes between them.
  auto send = [](Net& net, Probe& probe) {
    return net.RequestSendFreeGift("640", {"5"}, IdsText(probe), probe.Error());
  };
  return {
      // reported
      {"maintenance while sending a gift logs out without the error callback",
       send,
       FakeHttpAnswer::Status(202, k2002),
       0,
       0,
       1,
       {{"RequestSendFreeGift", k2002}}},
      {"a gift answer the strict reader cannot read",
       send,
       FakeHttpAnswer::Ok(R"({"data":"5"})"),
       0,
       1,
       0,
       {{"RequestSendFreeGift", "*"}}},
      {"a neighbour accepted without a connection",
       ActionOn(&Net::RequestAcceptNeighbor, kRelation),
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {{"RequestAcceptNeighbor", kConnect}}},
      // caller-handled
      {"gift friends without a connection",
       [](Net&, Probe& probe) {
         // A lost connection reaches the error callback and nothing is posted. The same loss while
         // accepting a neighbour calls back and is also reported.
         return Net::GetFriendsReceivedFreeGiftInvitees("640", IdsText(probe), probe.Error());
       },
       FakeHttpAnswer::ConnectionError(kConnect), 0, 1, 0},
  };
}

class GiftsFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(GiftsFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, GiftsFailureTest, ::testing::ValuesIn(FailRows()));

}  // namespace
}  // namespace game::net::ops_testing

// Look-book operations: addresses with their own version path, and the save's first entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/model/json.h"
#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// The version is part of the expected address because this group uses two: the avatar is read
// under v1, the other look-book calls go to v2.
const std::string kV1 = std::string(kHost) + "/api/v1";
const std::string kV2 = std::string(kHost) + "/api/v2";

// Called once for the request and once for the expected form. The two avatars have the same items
// and so serialise alike.
std::shared_ptr<model::UserAvatar> Look() {
  auto avatar = std::make_shared<model::UserAvatar>();
  *avatar->Items = {4, 5};
  return avatar;
}

// The user id is passed as text here, whereas RequestUsersAvatar takes a number. The list is
// dereferenced unchecked: an answer of "{}" has to arrive as an empty list and give "looks=0".
Start Entries() {
  return [](Net& net, Probe& probe) {
    return net.RequestLookBookEntriesForUser(
        "5",
        [&probe](std::shared_ptr<Net::LookBookEntries> looks) {
          ++probe.success;
          probe.got = "looks=" + std::to_string(looks->size());
        },
        probe.Error());
  };
}

// Only the number of items is recorded. An answer without an avatar must still produce one with an
// empty list, which gives "items=0" and not an error.
Start Avatar() {
  return [](Net& net, Probe& probe) {
    return net.RequestUsersAvatar(
        5,
        [&probe](std::shared_ptr<model::UserAvatar> avatar) {
          ++probe.success;
          probe.got = "items=" + std::to_string(avatar->Items->size());
        },
        probe.Error());
  };
}

// The 9 is the friend whose look book is written to, so it takes the place of the player's 42 in
// the path. The server answers with a list but the callback gets one entry: from ids 3 and 4 it
// receives 3.
Start Save() {
  return [](Net& net, Probe& probe) {
    return net.RequestSaveLookBook(
        9, Look(),
        [&probe](std::shared_ptr<model::JsonLookBook> look) {
          ++probe.success;
          probe.got = "look=" + std::to_string(look->lookBookId);
        },
        probe.Error());
  };
}

// Records how many ids came back, so three ids give "dressed=3".
Start Recipients() {
  return [](Net& net, Probe& probe) {
    return net.GetFriendsReceivedLooksToday(
        [&probe](std::shared_ptr<model::JsonStringDataListResponse> ids) {
          ++probe.success;
          probe.got = "dressed=" + std::to_string(ids->data->size());
        },
        probe.Error());
  };
}

// Missing data is tested as a success for the two reading calls, which answer "{}" with empty
// results. The save has no such row, because it needs an entry to hand on.
std::vector<WireRow> WireRows() {
  return {
      {"RequestLookBookEntriesForUser", Entries(), "GET", kV2 + "/user/5/lookbook?" + kQuery,
       std::nullopt, R"({"data":[{"lookBookId":3},{"lookBookId":4}]})", "looks=2"},
      {"RequestLookBookEntriesForUser of an empty object", Entries(), "GET",
       kV2 + "/user/5/lookbook?" + kQuery, std::nullopt, "{}", "looks=0"},
      {"RequestUsersAvatar drops everything but the avatar", Avatar(), "GET",
       kV1 + "/user/5/avatar?" + kQuery, std::nullopt,
       R"({"Info":{"Name":"x"},"Stats":{"Coins":4},"Avatar":{"Items":[4,5,6]}})", "items=3"},
      {"RequestUsersAvatar without an avatar", Avatar(), "GET", kV1 + "/user/5/avatar?" + kQuery,
       std::nullopt, "{}", "items=0"},
      {"RequestSaveLookBook names the friend and keeps the first entry", Save(), "POST",
       kV2 + "/user/9/lookbook?" + kQuery, QueryFields{{"avatar", model::ToJson(*Look())}},
       R"({"data":[{"lookBookId":3},{"lookBookId":4}]})", "look=3"},
      {"DeleteLookBookEntry",
       [](Net& net, Probe& probe) {
         // Both ids are in the path, the player's 42 first and the entry's 3 last, and no form is
         // sent.
         return net.DeleteLookBookEntry(3, probe.Done(), probe.Error());
       },
       "DELETE", kV2 + "/user/42/lookbook/3?" + kQuery, std::nullopt, "", ""},
      {"GetFriendsReceivedLooksToday", Recipients(), "GET",
       kV2 + "/user/42/lookbookrecipients?" + kQuery, std::nullopt,
       R"({"success":true,"data":["5","6","7"]})", "dressed=3"},
  };
}

class LookBookWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(LookBookWireTest, SendsItsRequestAndHandsOnTheAnswer) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, LookBookWireTest, ::testing::ValuesIn(WireRows()));

// The empty data list can be read but has no first entry, so the save fails through the error
// callback with nothing posted. A body that is not JSON also calls back once, but leaves two
// reports, the reader's and then the operation's. Error statuses and lost connections go to the
// caller without a report.
std::vector<FailRow> FailRows() {
  // caller-handled throughout
  return {
      {"a save answered with no entry is the caller's failure, not a report", Save(),
       FakeHttpAnswer::Ok(R"({"data":[]})"), 0, 1, 0},
      {"a save answer that is not JSON",
       Save(),
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"", "ERROR IN JSON! Cannot deserialize user. *"},
        {"RequestSaveLookBook", "m: The answer has no JsonLookBookData, s: *"}},
       {"m: The answer has no JsonLookBookData"}},
      {"entries answered with an error status", Entries(),
       FakeHttpAnswer::Status(202, R"({"Error":{"Code":2002}})"), 0, 1, 0},
      {"recipients the strict reader cannot read",
       Recipients(),
       FakeHttpAnswer::Ok(R"({"data":{}})"),
       0,
       1,
       0,
       {{"GetFriendsReceivedLooksToday", "m: *"}},
       {"m: "}},
      {"an avatar without a connection", Avatar(), FakeHttpAnswer::ConnectionError(kConnect), 0, 1,
       0},
  };
}

// Kept apart from LookBookWireTest because its rows are of another type.
class LookBookFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(LookBookFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, LookBookFailureTest, ::testing::ValuesIn(FailRows()));

}  // namespace
}  // namespace game::net::ops_testing

// Fashion-show operations: the lobby kept by the run's owner, one show, votes, joins, prizes and
// invitations; a success never hands over an absent record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/model/json.h"
#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;
using ShowPtr = std::shared_ptr<model::DictionaryFashionShow>;

// Builds a success callback that writes the id and name, and adds " with error" if the record
// carries one. An Error inside a 200 answer thus still counts as a success. The show is
// dereferenced unchecked, so a null record would crash the test, not just fail it.
std::function<void(ShowPtr)> ShowText(Probe& probe) {
  return [&probe](ShowPtr show) {
    ++probe.success;
    probe.got = std::to_string(show->Id) + " " + show->Name + (show->Error ? " with error" : "");
  };
}

// Joins the ids with commas. A comma is added only when the text already holds something, so "5"
// and "6" give "5,6". This relies on the probe starting with empty text.
std::function<void(std::shared_ptr<model::JsonStringDataListResponse>)> IdsText(Probe& probe) {
  return [&probe](std::shared_ptr<model::JsonStringDataListResponse> ids) {
    ++probe.success;
    for (const std::string& id : *ids->data) probe.got += (probe.got.empty() ? "" : ",") + id;
  };
}

// The join sends one avatar made here and the wire row serialises another. They are equal in
// content, so both produce the same JSON for the comparison.
std::shared_ptr<model::UserAvatar> Look() {
  auto avatar = std::make_shared<model::UserAvatar>();
  *avatar->Items = {1, 2};
  return avatar;
}

// RequestFashionShows takes no error callback. Its failure rows can therefore expect only reports
// or a logout, never an error count.
Start Lobby() {
  return [](Net& net, Probe& probe) {
    return net.RequestFashionShows([&probe](std::shared_ptr<model::AllFashionShows> shows) {
      ++probe.success;
      probe.got = "popular=" + std::to_string(shows->Popular->size());
    });
  };
}

// The show id 12 matches the address in the wire rows. The failure rows reuse this start, so they
// differ only in the answer.
Start Show() {
  return [](Net& net, Probe& probe) {
    return net.RequestFashionShow(12, ShowText(probe), probe.Error());
  };
}

// The avatar is created when the start runs, not when the row is built, so each run sends a fresh
// one.
Start Join() {
  return [](Net& net, Probe& probe) {
    return net.RequestFashionShowJoin(Look(), ShowText(probe), probe.Error());
  };
}

// 12 is the show and 34 the entry, in the order they appear in the path. The callback receives a
// plain number, so an answer without a rank can only show up as 0.
Start Prize() {
  return [](Net& net, Probe& probe) {
    return net.RequestFashionShowClaimPrize(
        12, 34,
        [&probe](int32_t rank) {
          ++probe.success;
          probe.got = "rank=" + std::to_string(rank);
        },
        probe.Error());
  };
}

// Votes and prize claims are POSTs that expect nullopt, so they carry no form, whereas a join
// sends the avatar as JSON in a single field. The lobby row is the only one that also inspects the
// records kept by the run's owner.
std::vector<WireRow> WireRows() {
  return {
      {"RequestFashionShows replaces the lobby", Lobby(), "GET",
       Api("/fashionshows?") + kQuery + "&format=json", std::nullopt,
       R"({"Popular":[{"Id":1}],"Latest":[],"Neighbor":[],"User":[]})", "popular=1",
       [](const OpsRecords& records) {
         // The pointer is asserted before the next line dereferences it.
         ASSERT_TRUE(records.all_fashion_shows);
         EXPECT_EQ(records.all_fashion_shows->Popular->size(), 1u);
         // Counting the writes proves that the lobby was stored exactly once, which the content
         // alone could not show.
         EXPECT_EQ(records.lobby_writes, 1);
       }},
      {"RequestFashionShow", Show(), "GET", Api("/fashionshow/12?") + kQuery, std::nullopt,
       R"({"Id":12,"Name":"Gala"})", "12 Gala"},
      {"RequestFashionShow passes an error record on", Show(), "GET",
       Api("/fashionshow/12?") + kQuery, std::nullopt,
       R"({"Id":12,"Name":"Gala","Error":{"Code":1006}})", "12 Gala with error"},
      {"RequestFashionShowVote sends no body",
       [](Net& net, Probe& probe) {
         // The ids 12 and 34 have to land in the path as show and entry. Swapping them would still
         // compile, but would change the address the row expects.
         return net.RequestFashionShowVote(
             12, 34,
             [&probe](std::shared_ptr<JsonFashionShowVoteResponse> vote) {
               ++probe.success;
               probe.got = "energy=" + std::to_string(vote->energy) +
                           " xp=" + std::to_string(vote->experience);
             },
             probe.Error());
       },
       "POST", Api("/fashionshow/12/entry/34/vote?") + kQuery, std::nullopt,
       R"({"success":true,"energy":5,"experience":3})", "energy=5 xp=3"},
      {"RequestFashionShowJoin", Join(), "POST", Api("/fashionshow?") + kQuery,
       QueryFields{{"avatar", model::ToJson(*Look())}}, R"({"Id":15,"Name":"Spring"})",
       "15 Spring"},
      {"RequestFashionShowClaimPrize reads the rank in any case", Prize(), "POST",
       Api("/fashionshow/12/entry/34/claimprize?") + kQuery, std::nullopt, R"({"rank":2})",
       "rank=2"},
      {"RequestFashionShowClaimPrize without a rank", Prize(), "POST",
       Api("/fashionshow/12/entry/34/claimprize?") + kQuery, std::nullopt, R"({})", "rank=0"},
      {"GetFriendsReceivedFashionShowInvitees",
       [](Net&, Probe& probe) {
         return Net::GetFriendsReceivedFashionShowInvitees(12, IdsText(probe), probe.Error());
       },
       "GET", Api("/fashionshow/12/invites?") + kQuery, std::nullopt,
       R"({"success":true,"data":["5","6"]})", "5,6"},
      {"AddFriendsReceivedFashionShowInvitees",
       [](Net&, Probe& probe) {
         // No error callback can be given here, only Done. The two ids are sent as one
         // comma-joined field.
         return Net::AddFriendsReceivedFashionShowInvitees(12, {"5", "6"}, probe.Done());
       },
       "POST", Api("/fashionshow/12/invites?") + kQuery, QueryFields{{"invitees", "5,6"}}, "", ""},
      {"AddFriendsReceivedFashionShowInvitees with nobody",
       [](Net&, Probe& probe) {
         // An empty list does not skip the request: it is still sent, with an invitees field whose
         // value is empty.
         return Net::AddFriendsReceivedFashionShowInvitees(12, {}, probe.Done());
       },
       "POST", Api("/fashionshow/12/invites?") + kQuery, QueryFields{{"invitees", ""}}, "", ""},
  };
}

class FashionShowsWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(FashionShowsWireTest, SendsItsRequestAndHandsOnTheAnswer) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, FashionShowsWireTest, ::testing::ValuesIn(WireRows()));

// Expected first, with an empty operation name, wherever a body is not JSON. The report of the
// operation itself follows it.
const std::string kJsonReport = "ERROR IN JSON! Cannot deserialize user. *";
// The same refusal is given to the lobby, the show and the vote. The first two log out, the vote
// calls its error callback, so the operation and not the code makes the difference.
const std::string k1006 = R"({"Error":{"Message":"x","Code":1006}})";

// Passed with the lobby's failure rows. Looking at the number of writes also catches a lobby
// replaced by an empty or equal one.
void LobbyUntouched(const OpsRecords& records) { EXPECT_EQ(records.lobby_writes, 0); }

// The show rows trace one operation through its outcomes. A 200 that is not JSON gives an error
// callback, a 202 with a code gives a logout and no callback, a 202 that is not JSON gives an
// error callback again, and a lost connection gives neither but is still reported.
std::vector<FailRow> FailRows() {
  return {
      // logging out, but an unreadable lobby is only posted and changes nothing
      {"a lobby answer that is not JSON",
       Lobby(),
       FakeHttpAnswer::Ok("<html>"),
       0,
       0,
       0,
       {{"", kJsonReport},
        {"RequestFashionShows",
         "The answer has no AllFashionShows   at Net.RequestFashionShows (decoding the answer)"}},
       {},
       true,
       {},
       LobbyUntouched},
      {"a lobby error code logs out",
       Lobby(),
       FakeHttpAnswer::Status(202, k1006),
       0,
       0,
       1,
       {{"RequestFashionShows", k1006}},
       {},
       true,
       {},
       LobbyUntouched},
      // logging out, with the error callback for what cannot be read
      {"a show answer that is not JSON",
       Show(),
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"", kJsonReport}, {"RequestFashionShow", "The answer has no DictionaryFashionShow"}}},
      {"a show error code logs out whatever the code",
       Show(),
       FakeHttpAnswer::Status(202, k1006),
       0,
       0,
       1,
       {{"RequestFashionShow", k1006}}},
      {"a show error body that is not JSON",
       Show(),
       FakeHttpAnswer::Status(202, "<html>"),
       0,
       1,
       0,
       {{"", kJsonReport}, {"RequestFashionShow", "The error answer could not be read as JSON"}},
       {"The error answer could not be read as JSON"}},
      {"a show without a connection tells nobody",
       Show(),
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       0,
       0,
       {{"RequestFashionShow", kConnect}}},
      // reported
      {"a join answer that is not JSON",
       Join(),
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"", kJsonReport}, {"RequestFashionShowJoin", "The answer has no DictionaryFashionShow"}}},
      {"a vote refused with a code",
       [](Net& net, Probe& probe) {
         // The callback takes its argument as auto because the response is never read: any call at
         // all would break the expected count of 0.
         return net.RequestFashionShowVote(
             12, 34, [&probe](auto) { ++probe.success; }, probe.Error());
       },
       FakeHttpAnswer::Status(202, k1006),
       0,
       1,
       0,
       {{"RequestFashionShowVote", k1006}}},
      {"a prize answer that is not JSON",
       Prize(),
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"", kJsonReport},
        {"RequestFashionShowClaimPrize", "The answer has no FashionShowClaimPrize"}}},
      // caller-handled
      {"invitees the strict reader cannot read",
       [](Net&, Probe& probe) {
         // The data member is a number and not a list, so the text parses but cannot be read as
         // ids.
         return Net::GetFriendsReceivedFashionShowInvitees(12, IdsText(probe), probe.Error());
       },
       FakeHttpAnswer::Ok(R"({"data":5})"),
       0,
       1,
       0,
       {{"GetFriendsReceivedFashionShowInvitees", "m: *"}},
       {"m: "}},
      // unexamined
      {"adding invitees without a connection still calls back",
       [](Net&, Probe& probe) {
         // Done runs once although nothing was delivered. A caller can take it only as the end of
         // the attempt, not as proof that the friends were added.
         return Net::AddFriendsReceivedFashionShowInvitees(12, {"5"}, probe.Done());
       },
       FakeHttpAnswer::ConnectionError(kConnect), 1, 0, 0},
  };
}

class FashionShowsFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(FashionShowsFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, FashionShowsFailureTest, ::testing::ValuesIn(FailRows()));

// Covers the log line, which the rows above do not compare.
TEST(FashionShowsTest, UrlLinesNameTheTemplateOnly) {
  OpsWorld ops;
  engine::LogCapture log;
  Probe probe;
  // The answer is queued before the run so that the claim has something to complete with.
  ops.world.transport->Enqueue(FakeHttpAnswer::Ok(R"({"rank":1})"));
  // Prize() returns a start, and calling that with the net and the probe yields the routine that
  // Run drives. The assertion stops the test if it does not finish.
  ASSERT_TRUE(ops.Run(Prize()(ops.net, probe)));
  // The expected line is built from the UrlManager constant, not from the address with 12 and 34
  // filled in.
  EXPECT_TRUE(log.Contains("url: " + std::string(UrlManager::PostFashionShowClaimPrize)));
}

}  // namespace
}  // namespace game::net::ops_testing

// Clearance and subscription operations: the help link's checks, the club flag, and the local
// lines that name a failed address without its token.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// Checks the clearance and subscription operations through two tables. A Start function wraps one
// Net call and lets its callbacks write counts and a short text into a Probe; a Setup prepares the
// player's records before the run, and an Effect checks them afterwards. WireRows pairs each
// operation with the request it must send and a usable answer for CheckWire, while FailRows pairs
// it with a refusal or a bad answer for CheckFailure.
const std::string kV1 = std::string(kHost) + "/api/v1";
const std::string kV2 = std::string(kHost) + "/api/v2";

// The callback holds the probe by reference, so the probe has to outlive the routine. It also goes
// through clearanceItems unchecked, so a success row must supply that list.
Start Clearance() {
  return [](Net&, Probe& probe) {
    return Net::GetUserClearance(
        [&probe](std::shared_ptr<JsonUserClearanceResponse> clearance) {
          ++probe.success;
          probe.got = "items=" + std::to_string(clearance->clearanceItems->size());
        },
        probe.Error());
  };
}

// The strings are copied into the returned function, because the row is built well before the
// request starts and these parameters are gone by then.
Start Help(std::string type, std::string recipient, std::string item) {
  return [=](Net&, Probe& probe) {
    return Net::PostClearanceHelp(
        type, recipient, item,
        [&probe](std::shared_ptr<JsonClearanceHelpResponse> help) {
          ++probe.success;
          // Both numbers go into the text, so that a refusal delivered through the success
          // callback can be told from accepted help.
          probe.got = "helper=" + std::to_string(help->helperNumber) +
                      " code=" + std::to_string(help->errorMessageCode);
        },
        probe.Error());
  };
}

Start Subscriptions() {
  return [](Net& net, Probe& probe) {
    return net.RequestUsersSubscriptions(
        [&probe](std::shared_ptr<model::Subscriptions> subscriptions) {
          ++probe.success;
          probe.got = subscriptions->isVip ? "vip" : "not vip";
        },
        probe.Error());
  };
}

Start Cancel() {
  return [](Net& net, Probe& probe) {
    return net.RequestCancelGoogleSubscription(probe.Done(), probe.Error());
  };
}

// The success rows that expect a change start from the opposite value, so the final flag can only
// come from the answer.
Setup ClubMember(bool vip) {
  return [vip](OpsWorld& ops) { ops.records.user->IsVip = vip; };
}

Effect ClubFlagIs(bool vip) {
  return [vip](const OpsRecords& records) { EXPECT_EQ(records.user->IsVip, vip); };
}

// Help rows carry the friend's id 5 in the path, not the player's own 42. A refusal with success
// false still reaches the success callback: without a helperNumber it reads as "helper=0 code=80".
// Help answers are read in either letter case, as the Success and success rows show, but
// subscriptions are not: "IsVip":true is ignored, so a club member ends up as "not vip" with the
// flag cleared.
std::vector<WireRow> WireRows() {
  return {
      {"GetUserClearance", Clearance(), "GET", kV2 + "/user/42/clearance?" + kQuery, std::nullopt,
       R"({"success":true,"clearanceItems":[{"itemId":5,"helperIds":["7"],"clearanceType":1}]})",
       "items=1"},
      {"PostClearanceHelp names the friend and sends no body", Help("weekly", "5", "640"), "POST",
       kV2 + "/user/5/clearance/weekly/item/640?" + kQuery, std::nullopt,
       R"({"Success":true,"HelperNumber":2,"ErrorMessageCode":-1})", "helper=2 code=-1"},
      {"PostClearanceHelp hands a refusal to the caller", Help("daily", "5", "640"), "POST",
       kV2 + "/user/5/clearance/daily/item/640?" + kQuery, std::nullopt,
       R"({"success":false,"errorMessageCode":80})", "helper=0 code=80"},
      {"RequestUsersSubscriptions sets the club flag", Subscriptions(), "GET",
       kV2 + "/user/42/subscriptions?" + kQuery, std::nullopt, R"({"isVip":true})", "vip",
       ClubFlagIs(true), 1, ClubMember(false)},
      {"RequestUsersSubscriptions clears the club flag", Subscriptions(), "GET",
       kV2 + "/user/42/subscriptions?" + kQuery, std::nullopt, R"({"isVip":false})", "not vip",
       ClubFlagIs(false), 1, ClubMember(true)},
      {"RequestUsersSubscriptions reads exact names only", Subscriptions(), "GET",
       kV2 + "/user/42/subscriptions?" + kQuery, std::nullopt, R"({"IsVip":true})", "not vip",
       ClubFlagIs(false), 1, ClubMember(true)},
      {"RequestCancelGoogleSubscription sends no body", Cancel(), "POST",
       kV1 + "/user/42/cancelgooglesubscription?" + kQuery, std::nullopt, "", ""},
  };
}

// Adds nothing to the fixture; the separate class gives this table a suite name of its own, apart
// from the failure table.
class ClearanceWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(ClearanceWireTest, SendsItsRequestAndHandsOnTheAnswer) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, ClearanceWireTest, ::testing::ValuesIn(WireRows()));

// The parameter name stays and only the token's value is emptied, which is how a failed address
// must appear in the local lines.
const std::string kRedactedQuery = "api_token=&buildVersion=1.2";

// Friend and item ids become part of the path, so anything but digits is refused: "640?x=1" would
// start the query early, and slashes in the friend id would name another path. The subscription
// rows start with the flag true, because a flag that began false could not show a wrong clearing.
// Their 202 answer carries "{}", which would read as not vip if the status were not checked first.
// Even 204 counts as a failure for the cancel operation.
std::vector<FailRow> FailRows() {
  return {
      // refused before sending
      {"a help link of an unknown type",
       Help("monthly", "5", "640"),
       FakeHttpAnswer::Ok("{}"),
       0,
       1,
       0,
       {},
       {"PostClearanceHelp refused"},
       false},
      {"a help link whose friend id is not decimal",
       Help("daily", "5/../../admin", "640"),
       FakeHttpAnswer::Ok("{}"),
       0,
       1,
       0,
       {},
       {"PostClearanceHelp refused"},
       false},
      {"a help link whose item id is not decimal",
       Help("daily", "5", "640?x=1"),
       FakeHttpAnswer::Ok("{}"),
       0,
       1,
       0,
       {},
       {"PostClearanceHelp refused"},
       false},
      // caller-handled
      {"a help answer that is not JSON never reaches the success callback",
       Help("daily", "5", "640"),
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"", "ERROR IN JSON! Cannot deserialize user. *"},
        {"PostClearanceHelp", "m: The answer has no JsonClearanceHelpResponse, s: *"}},
       {"m: The answer has no JsonClearanceHelpResponse"}},
      {"a clearance read without a connection",
       Clearance(),
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {},
       {},
       true,
       {"error loading: " + kV2 + "/user/42/clearance?" + kRedactedQuery}},
      {"a clearance answer that is not JSON",
       Clearance(),
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"GetUserClearance", "m: *"}},
       {"m: "}},
      {"a subscription read with an error status leaves the flag",
       Subscriptions(),
       FakeHttpAnswer::Status(202, "{}"),
       0,
       1,
       0,
       {},
       {},
       true,
       {"response code isn't 200 for: " + kV2 + "/user/42/subscriptions?" + kRedactedQuery},
       ClubFlagIs(true),
       ClubMember(true)},
      {"a subscription answer that is not JSON leaves the flag",
       Subscriptions(),
       FakeHttpAnswer::Ok("<html>"),
       0,
       1,
       0,
       {{"RequestUsersSubscriptions", "m: *"}},
       {"m: "},
       true,
       {},
       ClubFlagIs(true),
       ClubMember(true)},
      {"a cancel answered with 204",
       Cancel(),
       FakeHttpAnswer::Status(204),
       0,
       1,
       0,
       {},
       {},
       true,
       {"response code isn't 200 for: " + kV1 + "/user/42/cancelgooglesubscription?" +
        kRedactedQuery}},
  };
}

class ClearanceFailureTest : public ::testing::TestWithParam<FailRow> {};
// Each row runs as a test of its own, so one failing row does not keep the others from running.
TEST_P(ClearanceFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, ClearanceFailureTest, ::testing::ValuesIn(FailRows()));

}  // namespace
}  // namespace game::net::ops_testing

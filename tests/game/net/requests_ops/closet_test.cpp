// Closet operations and the avatar save forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/net/requests_ops/ops_test_support.h"

namespace game::net::ops_testing {
namespace {

using engine::FakeHttpAnswer;

// Each row pairs a call on Net with the verb, address, form fields and answer used by CheckWire,
// and ends with the text expected in the probe. The last two strings are empty here because these
// calls report back through Done, which hands no data on. Gtest runs every row as a separate test
// of ClosetWireTest.
std::vector<WireRow> WireRows() {
  return {
      {"RequestUserSaveAvatar",
       [](Net& net, Probe& probe) {
         // The form is handed over ready-made and the expected fields repeat both pairs, so a
         // field that is dropped, renamed or added on the way fails the row.
         return net.RequestUserSaveAvatar(Form({{"makeupAsset", "110"}, {"makeupVersion", "2"}}),
                                          probe.Done(), probe.Error());
       },
       "POST", Api("/user/42/avatar?") + kQuery,
       QueryFields{{"makeupAsset", "110"}, {"makeupVersion", "2"}}, "", ""},
      {"RequestBuyHairVersion",
       [](Net& net, Probe& probe) {
         return net.RequestBuyHairVersion(Form({{"itemId", "640"}, {"version", "3"}}), probe.Done(),
                                          probe.Error());
       },
       "POST", Api("/user/42/hair?") + kQuery, QueryFields{{"itemId", "640"}, {"version", "3"}}, "",
       ""},
      {"RequestBuyMakeup",
       [](Net& net, Probe& probe) {
         return net.RequestBuyMakeup(Form({{"assetId", "101"}, {"version", "4"}}), probe.Done(),
                                     probe.Error());
       },
       "POST", Api("/user/42/makeup?") + kQuery, QueryFields{{"assetId", "101"}, {"version", "4"}},
       "", ""},
      {"DeleteStockroomGood",
       [](Net& net, Probe& probe) {
         // The id 88 has to appear as the last path segment. The nullopt in this row stands for a
         // request without a form, unlike the POST rows, which list their fields.
         return net.DeleteStockroomGood(88, probe.Done(), probe.Error());
       },
       "DELETE", Api("/user/42/stockroom/88?") + kQuery, std::nullopt, "", ""},
  };
}

// A parameterized fixture has one parameter type, so the wire rows and the failure rows each need
// a class of their own.
class ClosetWireTest : public ::testing::TestWithParam<WireRow> {};
TEST_P(ClosetWireTest, SendsItsRequestAndCallsBack) { CheckWire(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Operations, ClosetWireTest, ::testing::ValuesIn(WireRows()));

// The three numbers after an answer are the expected counts of success callbacks, error callbacks
// and logouts, followed by the reports as pairs of operation and text. The refused price gives 0,
// 1, 0 and one report, while the forced update gives 0, 0, 1, so a logout replaces the error
// callback.
std::vector<FailRow> FailRows() {
  // Both donation rows share this call, so the answer is the only thing that differs between them.
  // Neither expects a report.
  auto donate = [](Net& net, Probe& probe) {
    return net.DeleteStockroomGood(88, probe.Done(), probe.Error());
  };
  return {
      // reported
      {"a hair purchase refused for its price",
       [](Net& net, Probe& probe) {
         // A 202 lies in the success range, but its Error object makes the purchase fail. The
         // report has to carry the answer's body word for word.
         return net.RequestBuyHairVersion(Form({{"itemId", "1"}}), probe.Done(), probe.Error());
       },
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"credits","Code":1003}})"),
       0,
       1,
       0,
       {{"RequestBuyHairVersion", R"({"Error":{"Message":"credits","Code":1003}})"}}},
      {"a forced update on an avatar save logs out",
       [](Net& net, Probe& probe) {
         return net.RequestUserSaveAvatar(Form({{"items", ""}}), probe.Done(), probe.Error());
       },
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"update","Code":2001}})"),
       0,
       0,
       1,
       {{"RequestUserSaveAvatar", R"({"Error":{"Message":"update","Code":2001}})"}}},
      // caller-handled: nothing posted but an undecodable answer, and this one reads none
      {"a donation answered with an error status",
       donate,
       FakeHttpAnswer::Status(202, R"({"Error":{"Message":"x","Code":2002}})"),
       0,
       1,
       0,
       {}},
      {"a donation without a connection",
       donate,
       FakeHttpAnswer::ConnectionError(kConnect),
       0,
       1,
       0,
       {}},
  };
}

class ClosetFailureTest : public ::testing::TestWithParam<FailRow> {};
TEST_P(ClosetFailureTest, TakesItsFailureRoad) { CheckFailure(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Failures, ClosetFailureTest, ::testing::ValuesIn(FailRows()));

// The list 7, 3, 7, 9 becomes "7,3,9": the first occurrence stays in place and the repeat is
// dropped. The arguments 2 and 5 differ so that a swap of the eyeball and hair versions would
// show. The puppy and kitty fields are sent empty, not left out.
TEST(AvatarFormTest, OutfitSendsEachWornItemOnceWithTheFixedPieceIds) {
  model::UserAvatar avatar;
  *avatar.Items = {7, 3, 7, 9};
  EXPECT_EQ(Net::AvatarOutfitForm(avatar, 2, 5).fields(), (QueryFields{{"items", "7,3,9"},
                                                                       {"puppyItems", ""},
                                                                       {"kittyItems", ""},
                                                                       {"eyeballAsset", "103"},
                                                                       {"eyeballVersion", "2"},
                                                                       {"hairAsset", "104"},
                                                                       {"hairVersion", "5"}}));
}

TEST(AvatarFormTest, MakeupNamesEyeshadowByItsCategoryAndEverythingElseAsMouth) {
  struct Case {
    int32_t category;
    const char* asset;
  };
  // Category 1607 alone gives asset 110. The 0 is there to show that a category other than the two
  // named ones also falls through to 101.
  for (const Case& c : {Case{1607, "110"}, Case{1606, "101"}, Case{0, "101"}}) {
    // The category is appended to a failure message because the loop has no other trace of which
    // case it is in. EXPECT lets the remaining cases run after a mismatch.
    EXPECT_EQ(Net::AvatarMakeupForm(c.category, 4).fields(),
              (QueryFields{{"makeupAsset", c.asset}, {"makeupVersion", "4"}}))
        << c.category;
  }
}

}  // namespace
}  // namespace game::net::ops_testing

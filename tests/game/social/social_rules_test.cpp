// The list arithmetic, orderings and id checks the social panels and selectors share.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/social/common/social_common.h"
#include "game/social/gifts/gifts_controller.h"
#include "game/social/malls/malls_controller.h"
#include "game/social/neighbors/neighbors_controller.h"
#include "game/social/selectors/multi_friend_selector.h"
#include "platform/social/social_network_sdk.h"
#include "tests/support/net_world.h"

namespace game::social {
namespace {

// Checks the helpers behind the social panels with small hand-made lists, without opening a scene.
// Most cases are tables or short lists whose results can be worked out by hand: rows of cells,
// relations filtered and sorted by name, the row to scroll to, ids parsed from text, and name
// searches. Two further tests cover the friend records that the multiple selector's data providers
// return. The last test sends one app request through a local SDK and then through the web path,
// with the client configuration deciding between them.
TEST(SocialRulesTest, RowsOfCellsLeaveTheLastRowPartlyEmpty) {
  // The row count rounds up: 19 cells at three a row fill six rows and start a seventh. Zero cells
  // per row must give 0 rows rather than a division by zero.
  struct Case {
    size_t count;
    int per_row;
    int rows;
  } cases[] = {{0, 3, 0},  {1, 3, 1},   {3, 3, 1}, {7, 3, 3},  // 7 neighbours: 3, 3 and 1
               {5, 3, 2},  {5, 2, 3},                          // five regular malls, five VIP malls
               {19, 3, 7}, {10, 1, 10}, {4, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(RowCount(c.count, c.per_row), c.rows) << c.count << " by " << c.per_row;
  }
}

// Fills just the three fields that the filtering, ordering and scrolling tests look at.
std::shared_ptr<model::JsonFriend> Relation(std::string id, std::string name, std::string type) {
  auto relation = std::make_shared<model::JsonFriend>();
  relation->id = std::move(id);
  relation->name = std::move(name);
  relation->type = std::move(type);
  return relation;
}

TEST(SocialRulesTest, RelationsOfATabAreOrderedByNameKeepingEqualNamesInOrder) {
  std::vector<std::shared_ptr<model::JsonFriend>> all{
      Relation("1", "Zoe", "Neighbor"), Relation("2", "Ava", "Neighbor"),
      Relation("3", "Mia", "Friend"), Relation("4", "Ava", "Neighbor"),
      Relation("5", "Bea", "Request")};
  // The type filter drops ids 3 and 5, leaving Zoe 1, Ava 2 and Ava 4. By name the two Avas come
  // first, and 2 stays ahead of 4 because it was ahead in the input.
  Relations visit = RelationsOfType(all, "Neighbor");
  std::vector<std::string> ids;
  for (const auto& r : visit) ids.push_back(r->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "4", "1"}));
  EXPECT_EQ(RelationsOfType(all, "Request").size(), 1u);
  EXPECT_TRUE(RelationsOfType(all, "Add").empty());
}

TEST(SocialRulesTest, TheViewedStoreDecidesTheRowToJumpTo) {
  Relations shown;
  // The ids run from 100 to 108, so id 107 sits at index 7 and 7 / 3 gives row 2. An id that is
  // not in the list gives row 0, the same answer as a match in the top row.
  for (int i = 0; i < 9; ++i) shown.push_back(Relation(std::to_string(100 + i), "N", "Neighbor"));
  EXPECT_EQ(ScrollRowFor(shown, 107, 3), 2);  // the 8th neighbour
  EXPECT_EQ(ScrollRowFor(shown, 101, 3), 0);  // the 2nd stays at the top
  EXPECT_EQ(ScrollRowFor(shown, 999, 3), 0);  // none
  // The duplicate lands at index 9, row 3; stopping at the first match would still give row 2.
  shown.push_back(Relation("107", "Again", "Neighbor"));
  EXPECT_EQ(ScrollRowFor(shown, 107, 3), 3) << "the last match counts";
  Malls malls;
  for (int i = 0; i < 5; ++i) {
    auto mall = std::make_shared<model::Mall>();
    // Mall ids are strings while the viewed id is a number. 1000004 is at index 3, row 1 of three
    // columns; 1000003 is at index 2, row 1 of two columns.
    mall->Id = std::to_string(1000001 + i);
    malls.push_back(mall);
  }
  EXPECT_EQ(MallScrollRowFor(malls, 1000004, 3), 1);  // the 4th regular mall
  EXPECT_EQ(MallScrollRowFor(malls, 1000003, 2), 1);  // the 3rd VIP mall
}

TEST(SocialRulesTest, FreeGiftsAreSortedFromACopy) {
  std::vector<int32_t> configured{2003, 1010, 2001};
  // Sorting in place would pass this check and fail the next one, which compares the input with
  // its first order.
  EXPECT_EQ(SortedSendGifts(configured), (std::vector<int32_t>{1010, 2001, 2003}));
  EXPECT_EQ(configured, (std::vector<int32_t>{2003, 1010, 2001}));
}

TEST(SocialRulesTest, IdsForAddressesAreDecimalNumbersOnly) {
  // "0" is a valid id, so failure has to be an empty optional and not zero. The last text has
  // twenty digits and exceeds the largest int64_t, 9223372036854775807, so it must be refused
  // rather than wrapped or cut short.
  struct Case {
    const char* text;
    std::optional<int64_t> id;
  } cases[] = {{"100000000001", 100000000001LL},
               {"0", 0},
               {"", std::nullopt},
               {"12a", std::nullopt},
               {"-5", std::nullopt},
               {"../gifts", std::nullopt},
               {"1/relations/2", std::nullopt},
               {" 7", std::nullopt},
               {"99999999999999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseAddressId(c.text, "test"), c.id) << c.text;
}

TEST(SocialRulesTest, SearchMatchesAnyCaseAnywhere) {
  EXPECT_TRUE(NameMatches("Cleo Park", LowerCase("PARK")));
  // The term runs across the space, so the name is searched as one string and not word by word.
  EXPECT_TRUE(NameMatches("Cleo Park", "eo p"));
  EXPECT_FALSE(NameMatches("Cleo Park", "mia"));
  EXPECT_EQ(LowerCase("Ab C"), "ab c");
}

TEST(SocialRulesTest, GraphFriendsBecomeRecordsWithoutTheExcluded) {
  model::FbUserFriendsData friends;
  for (int64_t id : {11, 12, 13}) {
    auto user = std::make_shared<model::FbUser>();
    user->id = id;
    user->name = "Friend " + std::to_string(id);
    // Friend 13 gets no picture record at all, so building its record must cope with a null
    // picture.
    if (id != 13) {
      user->picture = std::make_shared<model::FbUserPictureData>();
      user->picture->data = std::make_shared<model::FbUserPicture>();
      user->picture->data->url = "http://pictures/" + std::to_string(id);
    }
    friends.data->push_back(user);
  }
  // Has to exist before the call below, or the line about the skipped friend would not be
  // captured.
  engine::LogCapture log;
  // With 12 excluded, 11 and 13 move to indexes 0 and 1, which makes the second record the one
  // without a picture.
  auto records = MultiFriendSelectorDataProviderGraphApi::PrepareResult(friends, {"12"});
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0]->Id, "11");
  EXPECT_EQ((*records)[0]->PictureURL, std::optional<std::string>("http://pictures/11"));
  EXPECT_FALSE((*records)[1]->PictureURL.has_value()) << "no picture record, no address";
  EXPECT_FALSE((*records)[0]->Selected);
  EXPECT_TRUE(log.Contains("skip uid: 12"));
}

TEST(SocialRulesTest, TheMockFriendsAreOneListOfNineteenForTheRun) {
  const auto& first = MultiFriendSelectorDataProviderMock::MockData();
  EXPECT_EQ(first->size(), 19u);
  // Equal pointers mean that callers share one list, so a selection made through one is visible to
  // the others.
  EXPECT_EQ(first.get(), MultiFriendSelectorDataProviderMock::MockData().get());
}

}  // namespace
}  // namespace game::social

namespace game::social {
namespace {

// The app request goes to the SDK on a phone and to the host page on the web build; only the
// recipients the network confirmed come back.
TEST(SocialAppRequestTest, ConfirmedRecipientsComeBackFromEitherRoad) {
  // Declared before the scope that installs it, so the scope ends first and never points at a
  // destroyed SDK.
  platform::LocalSocialNetworkSdk sdk;
  platform::ScopedSocialNetworkSdk scope(&sdk);
  AppRequest request;
  request.message = "hi";
  request.to = {"1", "2", "3"};
  request.native_max_recipients = 0;
  request.web_filter = "app_users";
  request.data = "{}";
  std::vector<std::optional<std::vector<std::string>>> answers;
  auto keep = [&](std::optional<std::vector<std::string>> to) { answers.push_back(to); };
  // The three entries are used up in order, one per request: a partial success, a cancel and no
  // result.
  sdk.config().app_request_script = {
      platform::SocialAppRequestResult{.request_id = "r", .to = {"1", "3"}},
      platform::SocialAppRequestResult{.cancelled = true}, std::nullopt};
  for (int i = 0; i < 3; ++i) SendAppRequest(request, keep);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0], (std::vector<std::string>{"1", "3"})) << "a subset stays a subset";
  EXPECT_FALSE(answers[1].has_value()) << "cancelled";
  EXPECT_FALSE(answers[2].has_value()) << "no result at all";
  // A limit of 0 reaches the SDK as a value that is present, not as an empty optional.
  EXPECT_EQ(sdk.app_requests()[0].max_recipients, std::optional<int32_t>(0));

  // From here to the end of the test the client counts as a web build, while the scripted SDK
  // stays installed to show that it is not called.
  net::ClientConfig web = net::testing::TestConfig();
  web.platform = "webgl";
  net::ScopedClientConfig on_web(web);
  engine::LogCapture log;
  // Makes index 0 below the web answer instead of the first SDK one.
  answers.clear();
  SendAppRequest(request, keep);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(sdk.app_requests().size(), 3u) << "the web build does not use the SDK";
  EXPECT_TRUE(log.Contains("\"filter\":\"app_users\""));
}

}  // namespace
}  // namespace game::social

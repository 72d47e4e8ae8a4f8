/*
 * Covers two player features through the HTTP interface. In the first test other players help the
 * guest towards a clearance item: refusals come back as codes in a 200 answer, and once enough
 * helpers have called, the item is in the guest's closet. In the second a signed purchase switches
 * the VIP state on and a cancel request switches it off.
 */
#include "game/model/subscriptions.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using ClearanceTest = ServerTest;

TEST_F(ClearanceTest, FriendsHelpOnceEachUntilTheItemIsReceived) {
  auto list = Get(Path("/api/v2/user/{id}/clearance"));
  ASSERT_TRUE(list && list->status == 200);
  auto answer = Json(list->body);
  // The view is a temporary kept alive by the reference, and it points into `answer`, which must
  // stay in scope.
  const auto& daily = answer["clearanceItems"][0];
  int item = daily["itemId"].GetInt();
  int needed = daily["friendsNeeded"].GetInt();
  ASSERT_EQ(daily["clearanceType"].GetInt(), 0);
  // The address names the guest, who receives the help; the helper is whoever's credentials Path
  // is given later.
  std::string help = "/api/v2/user/" + std::to_string(guest_.user_id) + "/clearance/daily/item/" +
                     std::to_string(item);

  struct Case {
    std::string path;
    // The player who sends the request, not the one being helped.
    const Server::Credentials* who;
    int code;
  };
  auto helper = server_->CreateGuest();
  const Case refusals[] = {
      {help, &guest_, 20},  // no help for oneself
      {"/api/v2/user/" + std::to_string(guest_.user_id) + "/clearance/hourly/item/1", &helper, 10},
      {"/api/v2/user/" + std::to_string(guest_.user_id) + "/clearance/daily/item/1", &helper, 30},
  };
  for (const Case& c : refusals) {
    auto result = client_->Post(Path(c.path, *c.who).c_str(), "", "");
    ASSERT_TRUE(result && result->status == 200) << c.path;
    EXPECT_EQ(Json(result->body)["errorMessageCode"].GetInt(), c.code) << c.path;
  }
  for (int i = 0; i < needed; ++i) {
    // The first friend is the helper refused twice above, so a helperNumber of 1 also shows that
    // refused calls were not counted.
    auto friend_player = i == 0 ? helper : server_->CreateGuest();
    auto result = client_->Post(Path(help, friend_player).c_str(), "", "");
    ASSERT_TRUE(result && result->status == 200);
    EXPECT_EQ(Json(result->body)["helperNumber"].GetInt(), i + 1);
    if (i == 0) {
      // A repeat by the same player is refused, and the next friend must still be number 2, so it
      // adds nothing to the count.
      auto again = client_->Post(Path(help, friend_player).c_str(), "", "");
      EXPECT_EQ(Json(again->body)["errorMessageCode"].GetInt(), 80);
    }
  }
  auto user = ReadUser();
  const auto& closet = *user->Wardrobe->Closet;
  // The item arrives with the last needed help; the guest sends no request to collect it.
  EXPECT_NE(std::find(closet.begin(), closet.end(), item), closet.end());
}

TEST_F(ClearanceTest, SubscriptionStateFollowsPurchasesAndCancels) {
  std::string product = "com.brindlecove.quillora.vip.monthly";
  // The receipt is signed over the same transaction id and product that the request names.
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/iap/" + product + "/android"),
                 {{"transactionId", "sub-1"},
                  {"receipt", Server::SignReceipt(kReceiptKey, "sub-1", product)}})
                ->status,
            200);
  // Reads the state afresh on each call. EXPECT is used because a fatal ASSERT returns without a
  // value, which a lambda with a result cannot do.
  auto read = [&] {
    auto result = Get(Path("/api/v2/user/{id}/subscriptions"));
    EXPECT_TRUE(result && result->status == 200);
    return game::model::FromJsonStrict<game::model::Subscriptions>(result->body);
  };
  EXPECT_TRUE(read()->isVip);
  ASSERT_EQ(
      client_->Post(Path("/api/v1/user/{id}/cancelgooglesubscription").c_str(), "", "")->status,
      200);
  EXPECT_FALSE(read()->isVip);
}

}  // namespace
}  // namespace server::testing

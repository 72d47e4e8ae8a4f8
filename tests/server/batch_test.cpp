/*
 * Exercises the batch endpoint, where one POST carries a JSON list of sub-requests and the answer
 * is an object keyed by their request ids. With the encoded flag each member is a string that
 * holds JSON text and has to be parsed a second time; without it the members are plain JSON
 * values. A sub-request that fails leaves the outer status at 200 and carries an Error record in
 * its own member. Only a malformed list or a wrong token fails the whole call.
 */
#include <algorithm>

#include "game/model/catalogue/sale_price.h"
#include "game/model/fashion_show.h"
#include "game/model/json_social.h"
#include "game/model/stats.h"
#include "game/model/store.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

// Builds and posts batches for the tests below, and works out from the server's own world which
// item to buy and what it should cost.
class BatchTest : public ServerTest {
 protected:
  // The parts are joined without JSON escaping, so none of them may contain a quote or a
  // backslash.
  std::string Sub(const char* method, const std::string& url, const char* id) {
    return std::string("{\"method\":\"") + method + "\",\"relative_url\":\"" + url +
           "\",\"request_id\":\"" + id + "\"}";
  }
  // A null `who` means the fixture's guest. The token goes on the outer address alone, so the
  // sub-requests act for whoever posted the batch.
  httplib::Result Batch(const std::vector<std::string>& subs, bool encoded,
                        const Server::Credentials* who = nullptr) {
    std::string list = "[";
    // The comma goes before every entry but the first, and an empty list gives "[]".
    for (size_t i = 0; i < subs.size(); ++i) list += (i ? "," : "") + subs[i];
    list += "]";
    httplib::Params form = {{"batch", list}};
    // For a plain batch the field is left out rather than sent as false.
    if (encoded) form.emplace("encoded", "true");
    const Server::Credentials& player = who ? *who : guest_;
    return Post("/api/v1?api_token=" + player.token + "&buildVersion=1", form);
  }
  std::string Id() const { return std::to_string(guest_.user_id); }

  // An item of the given kind that a new player does not own, and its price in coins.
  std::pair<int32_t, int32_t> ItemOfKind(ItemInfo::Kind kind, bool for_coins = true) {
    return server_->WithWorld([&](World& world) {
      std::pair<int32_t, int32_t> found(0, 0);
      // There is no early exit, so the last match in the map's order wins. The pair stays (0, 0)
      // when nothing matches, which a caller can detect by the zero id.
      for (const auto& [id, item] : world.state().items) {
        // With for_coins false this picks items whose coin price is zero or less.
        if (item.kind == kind && (item.coins > 0) == for_coins) found = {item.id, item.coins};
      }
      return found;
    });
  }
  // What a sale of `item` takes from the player: coins with the mark-up, as the shopper shows.
  int64_t SaleCoins(int32_t item) {
    // The price depends on the player's level, which is derived from experience and not stored
    // with the item.
    int64_t experience = ReadUser()->Stats->Experience;
    return server_->WithWorld([&](World& world) {
      // Used without a null check, so the item must exist in the world.
      const ItemInfo* info = world.FindItem(item);
      // Keeps the level between 1 and kMaxLevel before it enters the price formula.
      int32_t level = std::clamp(game::model::Stats::LevelForExperience(experience), 1,
                                 game::model::Stats::kMaxLevel);
      // The larger of the two credit prices is passed on, so an item that has just one of them set
      // is still priced by it.
      game::model::SalePrice price = game::model::SalePriceOf(
          info->coins, std::max(info->credits, info->sale_credits), info->required_level, level);
      // -1 marks an item sold for credits, so a caller that asserts a positive price fails at once
      // instead of comparing coins.
      return price.in_credits ? int64_t{-1} : price.dollars;
    });
  }
  // A missing Error and a null one both count as success. HasMember has to come first, because
  // looking up an absent member would itself fail the test.
  static bool NoError(const JsonView& record) {
    return !record.HasMember("Error") || record["Error"].IsNull();
  }
};

TEST_F(BatchTest, EncodedStartUpBatchAnswersEveryMemberAsJsonText) {
  std::string v = "buildVersion=1";
  auto result = Batch(
      {Sub("GET", "api/v2/app/android?forceFBAds=false&navSelect=true&" + v, "game"),
       Sub("GET", "api/v1/user/" + Id() + "?fields=stockroom,closet,login,sales&" + v, "user"),
       Sub("GET", "api/v1/user/" + Id() + "/store/" + Id() + "/floor/1?" + v, "store"),
       Sub("GET", "api/v1/fashionshow?" + v, "fashionShow"),
       Sub("GET", "api/v1/user/" + Id() + "/relations?" + v, "relations")},
      true);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200);
  auto answer = Json(result->body);
  for (const char* member : {"game", "user", "store", "fashionShow", "relations"}) {
    ASSERT_TRUE(answer.HasMember(member)) << member;
    // In an encoded batch even an object must arrive as a string; the parsing further down relies
    // on it.
    ASSERT_TRUE(answer[member].IsString()) << member;
  }
  auto game = game::model::FromJsonStrict<game::model::JsonGame>(answer["game"].GetString());
  EXPECT_FALSE(game->v2CatalogPath.empty());
  auto user = game::model::FromJson<game::model::User>(answer["user"].GetString());
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Info->user_id, guest_.user_id);
  EXPECT_FALSE(user->Error);
  auto store = game::model::FromJson<game::model::Store>(answer["store"].GetString());
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->Error);
  EXPECT_EQ(store->Customization->Counter, 3101);
  // A new player has entered no show: the part is an error record, so the client keeps none.
  auto show =
      game::model::FromJson<game::model::DictionaryFashionShow>(answer["fashionShow"].GetString());
  ASSERT_TRUE(show);
  EXPECT_TRUE(show->Error);
  auto relations =
      game::model::FromJsonStrict<game::model::JsonFriendData>(answer["relations"].GetString());
  EXPECT_FALSE(relations->data->empty());  // seeded neighbours to visit
}

TEST_F(BatchTest, PlainBuyBatchPaysAndReturnsTheFreshCloset) {
  auto [item, price] = ItemOfKind(ItemInfo::Kind::kClothing);
  ASSERT_NE(item, 0);
  // Taken before the purchase, as the base for both balance checks.
  int64_t coins = ReadUser()->Stats->Coins;
  // Replaces the list price from ItemOfKind with what the player really pays at their level.
  price = static_cast<int32_t>(SaleCoins(item));
  ASSERT_GT(price, 0) << "a clothing item sold for coins";
  // The purchase stands before the user read, so the closet and coins in the same answer must
  // already include it. The lambda is called twice to send the identical batch again.
  auto buy = [&] {
    return Batch({Sub("POST",
                      "api/v1/user/" + Id() + "/store/" + Id() + "/item/" + std::to_string(item) +
                          "?buildVersion=1",
                      "BuyItem"),
                  Sub("GET", "api/v1/user/" + Id() + "?fields=closet&buildVersion=1", "User")},
                 false);
  };
  auto result = buy();
  ASSERT_TRUE(result && result->status == 200);
  auto answer = Json(result->body);
  ASSERT_TRUE(answer["BuyItem"].IsObject());
  EXPECT_TRUE(NoError(answer["BuyItem"]));
  // Read the member as its own text.
  auto user = game::model::FromJson<game::model::User>(answer["User"].Text());
  ASSERT_TRUE(user);
  const auto& closet = *user->Wardrobe->Closet;
  EXPECT_NE(std::find(closet.begin(), closet.end(), item), closet.end());
  EXPECT_EQ(user->Stats->Coins, coins - price);

  // The same item again is a duplicate, in-band inside the batch.
  auto again = buy();
  ASSERT_TRUE(again && again->status == 200);
  // The refusal has its own code, and the balance below shows that the second attempt took
  // nothing.
  EXPECT_EQ(Json(again->body)["BuyItem"]["Error"]["Code"].GetInt(), 1101);
  EXPECT_EQ(ReadUser()->Stats->Coins, coins - price);
}

TEST_F(BatchTest, BuyWithoutEnoughCoinsIsRefusedInBand) {
  auto [item, price] = ItemOfKind(ItemInfo::Kind::kClothing);
  // Empties the purse directly in the world, so any positive price is out of reach.
  server_->WithWorld([&](World& world) { world.FindUser(guest_.user_id)->Stats->Coins = 0; });
  auto result = Batch({Sub("POST",
                           "api/v1/user/" + Id() + "/store/1/item/" + std::to_string(item) +
                               "?buildVersion=1&floor=1",
                           "BuyItem"),
                       Sub("GET", "api/v1/user/" + Id() + "?fields=closet&buildVersion=1", "User")},
                      false);
  ASSERT_TRUE(result && result->status == 200);
  auto answer = Json(result->body);
  EXPECT_EQ(answer["BuyItem"]["Error"]["Code"].GetInt(), 1003);
  // The refused purchase does not stop the batch: the read after it still answers normally.
  EXPECT_TRUE(NoError(answer["User"]));
}

TEST_F(BatchTest, InjectedFaultsReachSubRequests) {
  auto [item, price] = ItemOfKind(ItemInfo::Kind::kClothing);
  // Faults are registered under "StoreBuyItem" and "User", while the request ids below are
  // "BuyItem" and "user", so they are not matched by request id.
  server_->InjectFault("StoreBuyItem", {Fault::Kind::kInBandCode, 0, 1003, "", {}, 1});
  server_->InjectFault("User", {Fault::Kind::kBody, 0, 0, "{\"Name\": 1}", {}, 1});
  auto result = Batch({Sub("POST",
                           "api/v1/user/" + Id() + "/store/" + Id() + "/item/" +
                               std::to_string(item) + "?buildVersion=1",
                           "BuyItem"),
                       Sub("GET", "api/v1/user/" + Id() + "?fields=closet&buildVersion=1", "user")},
                      true);
  ASSERT_TRUE(result && result->status == 200);
  auto answer = Json(result->body);
  // Parsed twice: the outer answer first, then the text inside the member.
  EXPECT_EQ(Json(answer["BuyItem"].GetString())["Error"]["Code"].GetInt(), 1003);
  // The injected body must come through unchanged, even though its Name is a number.
  EXPECT_EQ(std::string(answer["user"].GetString()), "{\"Name\": 1}");
  EXPECT_EQ(ReadUser()->Stats->Coins, 5000);  // nothing was bought
}

TEST_F(BatchTest, SubRequestsActOnlyForTheBatchToken) {
  auto other = server_->CreateGuest();
  std::string v = "buildVersion=1";
  // The id belongs to the other player while the token is the guest's. The second entry names a
  // route that does not exist.
  auto result = Batch({Sub("GET", "api/v1/user/" + std::to_string(other.user_id) + "?" + v, "user"),
                       Sub("GET", "api/v1/nowhere?" + v, "store")},
                      true);
  ASSERT_TRUE(result && result->status == 200);
  auto answer = Json(result->body);
  // Every member is still JSON text, carrying an error record.
  for (const char* member : {"user", "store"}) {
    auto record = Json(answer[member].GetString());
    ASSERT_TRUE(record.HasMember("Error")) << member;
  }
  // The refusal keeps its HTTP-like code, but inside the record, since the batch as a whole was
  // answered with 200.
  EXPECT_EQ(Json(answer["user"].GetString())["Error"]["Code"].GetInt(), 401);
}

TEST_F(BatchTest, MalformedBatchesAreBadRequests) {
  // The rows are no text, an object instead of a list, an empty list, an entry that is not an
  // object, an entry with only a method, and text that is not JSON.
  for (const char* batch : {"", "{}", "[]", "[1]", "[{\"method\":\"GET\"}]", "not json"}) {
    auto result = Post("/api/v1?api_token=" + guest_.token, {{"batch", batch}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400) << batch;
  }
  // The same "[]" gives 400 with a good token, so 401 here shows that the token is judged before
  // the list.
  EXPECT_EQ(Post("/api/v1?api_token=wrong", {{"batch", "[]"}})->status, 401);
}

}  // namespace
}  // namespace server::testing

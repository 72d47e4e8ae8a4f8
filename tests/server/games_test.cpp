/*
 * Plays the wheel, slot machine, mystery box, collections and closet as a guest player through the
 * server's routes and compares the answers with the player's saved state. A test first brings the
 * counters or the catalogue into a known state through WithWorld, then posts to a route and reads
 * the user back to see what was charged and granted. Later steps in a test lean on earlier ones,
 * such as an unlocked collection or the credits left, so their order matters. The last fixture
 * clears the tool token setting to show that the tool routes then refuse.
 */
#include <algorithm>
#include <set>
#include <string>

#include "game/net/answers.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

using OrderRecord = game::net::JsonCatalogueOrderResponse;

class GamesTest : public ServerTest {
 protected:
  // Overwrites the four counters instead of adding to them, so a test can work out the exact
  // balance after a charge. Other counters, such as the free unlocks, keep their values.
  void Set(int32_t spins, int32_t tokens, int64_t coins, int32_t credits) {
    server_->WithWorld([&](World& world) {
      auto& stats = *world.FindUser(guest_.user_id)->Stats;
      stats.Spins = spins;
      stats.Tokens = tokens;
      stats.Coins = coins;
      stats.Credit = credits;
    });
  }
};

TEST_F(GamesTest, WheelAndSlotMachineCostTheirCurrency) {
  // One spin and five tokens pay for one turn of the wheel and one pull of the slot machine.
  Set(1, 5, 0, 0);
  auto spun = Post(Path("/api/v1/user/{id}/spinwheel"));
  ASSERT_TRUE(spun && spun->status == 200);
  auto answer = Json(spun->body);
  ASSERT_TRUE(answer["Reward"].IsObject());
  EXPECT_TRUE(answer["Reward"]["Type"].IsString());
  EXPECT_TRUE(answer["ChangeItems"].IsObject());
  // A FreeSpin sector hands back a spin, which would pay for the second try. Only after another
  // prize is the refusal 1004 due.
  if (std::string(answer["Reward"]["Type"].GetString()) != "FreeSpin") {
    EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/spinwheel"))), 1004);
  }

  auto pulled = Post(Path("/api/v1/user/{id}/store/1/pullslots"));
  ASSERT_TRUE(pulled && pulled->status == 200);
  auto reward = Json(pulled->body);
  EXPECT_TRUE(reward["RewardType"].IsInt());
  EXPECT_TRUE(reward["ItemsRewarded"].IsArray());
  // The pull takes the five tokens, so what is left equals the win: 5 - 5 + won.
  EXPECT_EQ(reward["ChangeItems"]["Tokens"].GetInt(), reward["TokensRewarded"].GetInt());
  // Clears tokens the pull may have won; they could pay for the next pull and hide the refusal
  // 1005.
  Set(0, 0, 0, 0);
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/store/1/pullslots"))), 1005);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/store/{id}/pullslots"))->status, 404);  // not a mall
}

TEST_F(GamesTest, TheWheelStopsOnASectorOfItsConfigurationAndGrantsIt) {
  auto game = Get("/api/v2/app/android?forceFBAds=false&navSelect=true&buildVersion=1");
  ASSERT_TRUE(game && game->status == 200);
  auto config = game::model::FromJsonStrict<game::model::JsonGame>(game->body);
  ASSERT_TRUE(config && config->wheel);
  const auto& cells = *config->wheel->data;
  ASSERT_EQ(cells.size(), 20u);
  // Sixty spins last for the sixty rounds of the loop even if no FreeSpin turns up, since a round
  // costs one.
  Set(60, 0, 0, 0);
  std::set<std::string> seen;
  for (int spin = 0; spin < 60; ++spin) {
    auto before = ReadUser(guest_);
    auto spun = Post(Path("/api/v1/user/{id}/spinwheel"));
    ASSERT_TRUE(spun && spun->status == 200);
    auto answer = Json(spun->body);
    int choice = answer["Reward"]["Choice"].GetInt();
    ASSERT_GE(choice, 1) << "sectors count from 1";
    ASSERT_LE(choice, 20);
    // Choice 1 is cells[0] and choice 20 is cells[19]; the two asserts above keep the index in
    // range.
    const auto& cell = *cells[static_cast<size_t>(choice - 1)];
    std::string type = answer["Reward"]["Type"].GetString();
    EXPECT_EQ(type, cell.Reward);
    seen.insert(type);
    auto after = ReadUser(guest_);
    // The configuration holds the value as text. Amounts and item ids need the number, while the
    // collection check below uses the text itself as the key.
    int32_t value = std::stoi(cell.Value);
    if (type == "PremiumGift" || type == "MysteryGift" || type == "Stockroom" ||
        type == "Collection") {
      EXPECT_EQ(answer["Reward"]["Item"].GetInt(), value);
    }
    if (type == "PremiumGift" || type == "MysteryGift") {
      // Exactly one, not at least one: a gift that is drawn again must not leave a second copy.
      const auto& closet = *after->Wardrobe->Closet;
      EXPECT_EQ(std::count(closet.begin(), closet.end(), value), 1) << "once in the closet";
    }
    if (type == "Stockroom") {
      // A null result means the good was not in stock and counts as 0, so none becomes 1 and 4
      // becomes 5.
      const int32_t* had = before->Stockroom->Inventory->get(value);
      EXPECT_EQ(*after->Stockroom->Inventory->get(value), (had ? *had : 0) + 1);
    }
    if (type == "Collection") {
      EXPECT_TRUE(after->Collections->contains(cell.Value));
    }
    if (type == "MallDollars") {
      EXPECT_EQ(after->Stats->Coins, before->Stats->Coins + value);
    }
    if (type == "MallCredits") {
      EXPECT_EQ(after->Stats->Credit, before->Stats->Credit + value);
    }
    // A spin costs one whatever it wins. From 10 spins, a FreeSpin of value 2 leaves 10 - 1 + 2 =
    // 11, and another prize leaves 9.
    int32_t free = type == "FreeSpin" ? value : 0;
    EXPECT_EQ(after->Stats->Spins, before->Stats->Spins - 1 + free);
  }
  EXPECT_GE(seen.size(), 6u) << "the draw reaches most kinds of sector";
}

TEST_F(GamesTest, MysteryBoxGuessCostsFourCreditsAndTheServerPicksEachPrize) {
  // Three credits are one short of a guess: looking at the boxes must still work, while the guess
  // is refused with 1002.
  Set(0, 0, 0, 3);
  auto first = Get(Path("/api/v1/user/{id}/mysterybox"));
  auto second = Get(Path("/api/v1/user/{id}/mysterybox"));
  ASSERT_TRUE(first && second && first->status == 200);
  EXPECT_EQ(first->body, second->body) << "the round is kept until it is played";
  ASSERT_EQ(Json(first->body)["Boxes"].Size(), 6u);
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/mysterybox"))), 1002);
  // Six guesses cost 6 * 4 = 24 at most, so the credits outlast the round.
  Set(0, 0, 0, 100);
  bool round_over = false;
  int guesses = 0;
  while (!round_over && guesses < 6) {
    int32_t credits = ReadUser()->Stats->Credit;
    int64_t coins = ReadUser()->Stats->Coins;
    auto guessed = Post(Path("/api/v1/user/{id}/mysterybox"));
    ASSERT_TRUE(guessed && guessed->status == 200);
    ++guesses;
    auto answer = Json(guessed->body);
    ASSERT_EQ(answer["Boxes"].Size(), 1u) << "the prize alone";
    const auto& prize = answer["Boxes"][0];
    std::string type = prize["Type"].GetString();
    std::string value = prize["Value"].GetString();
    auto user = ReadUser();
    // Credits won land on the counter that paid for the guess, so both go into one sum: from 100,
    // a prize of 10 credits leaves 100 - 4 + 10 = 106.
    int32_t won_credits = type == "MallCredits" ? std::stoi(value) : 0;
    int64_t won_coins = type == "MallDollars" ? std::stoi(value) : 0;
    EXPECT_EQ(user->Stats->Credit, credits - 4 + won_credits) << type;
    EXPECT_EQ(user->Stats->Coins, coins + won_coins) << type;
    EXPECT_EQ(answer["ChangeItems"]["Credit"].GetInt(), user->Stats->Credit);
    if (type == "CollectionItem") {
      // The first character stands before the item number and is cut off ahead of stoi, which
      // throws on text without digits.
      ASSERT_GE(value.size(), 3u);
      int32_t piece = std::stoi(value.substr(1));
      const auto& closet = *user->Wardrobe->Closet;
      EXPECT_NE(std::find(closet.begin(), closet.end(), piece), closet.end());
      round_over = true;
    }
  }
  if (round_over) {
    EXPECT_EQ(Post(Path("/api/v1/user/{id}/mysterybox"))->status, 400)
        << "a collection piece ends it";
  }
  // Asking for the boxes deals the new round. A post does not do so by itself, as the 400 above
  // shows.
  auto next = Get(Path("/api/v1/user/{id}/mysterybox"));
  ASSERT_TRUE(next && next->status == 200);
  EXPECT_EQ(Json(next->body)["Boxes"].Size(), 6u) << "a new round";
}

TEST_F(GamesTest, CollectionsUnlockByTheirRulesAndOrderOnlyTheirGoods) {
  // The built-in collections: 1 regular (2001-2004), 2 premium (2005-2008), 3 VIP (2009-2012).
  Set(0, 0, 100000, 10);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/collection/77"))->status, 404);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/stockroom"),
                 {{"collectionId", "1"}, {"items", "2001"}, {"quantity", "1"}, {"instantly", "1"}})
                ->status,
            400)
      << "locked";
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/collection/1"))->status, 200);  // the free regular unlock
  EXPECT_TRUE(ReadUser()->Collections->contains("1"));
  EXPECT_EQ(ReadUser()->Stats->RegularUnlocks, 0);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/collection/1"))->status, 400);
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/collection/2"))->status, 200);  // the free premium one
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/collection/3"))->status, 400);  // subscribers only
  // Collection 3 has two conditions. With the subscription granted and the credits at 0, the
  // refusal changes from 400 to 1002, which shows that the credits are checked too.
  server_->WithWorld([&](World& world) { world.FindUser(guest_.user_id)->IsVip = true; });
  Set(0, 0, 100000, 0);
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/collection/3"))), 1002);
  // Ten credits again, so that a charge for the instant order below would show as a lower balance.
  Set(0, 0, 100000, 10);

  auto instant =
      Post(Path("/api/v1/user/{id}/stockroom"),
           {{"collectionId", "1"}, {"items", "2001,2002"}, {"quantity", "5"}, {"instantly", "1"}});
  ASSERT_TRUE(instant && instant->status == 200);
  auto order = game::model::FromJsonStrict<OrderRecord>(instant->body);
  ASSERT_EQ(order->addedStoreGoods->size(), 2u);
  EXPECT_EQ(*ReadUser()->Stockroom->Inventory->get(2001), 5 + 5);
  EXPECT_EQ(ReadUser()->Stats->Credit, 10) << "instant is free for a subscriber";
  server_->WithWorld([&](World& world) { world.FindUser(guest_.user_id)->IsVip = false; });

  // A fixed clock, set before the order, makes the delivery time exact: 1800000000 + 3600 =
  // 1800003600, one hour for a single piece.
  server_->SetClock(std::chrono::system_clock::from_time_t(1800000000));
  auto timed =
      Post(Path("/api/v1/user/{id}/stockroom"),
           {{"collectionId", "1"}, {"items", "2003"}, {"quantity", "1"}, {"instantly", "0"}});
  ASSERT_TRUE(timed && timed->status == 200);
  order = game::model::FromJsonStrict<OrderRecord>(timed->body);
  ASSERT_EQ(order->addedDeliveries->size(), 1u);
  EXPECT_EQ((*order->addedDeliveries)[0]->deliveryTime, 1800000000 + 3600);
  // Three delivery slots: a fourth pending delivery is refused.
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/stockroom"), {{"collectionId", "1"},
                                                                  {"items", "2001,2002,2004"},
                                                                  {"quantity", "1"},
                                                                  {"instantly", "0"}})),
            1103);
  // Collection 2, which holds 2005, is unlocked by now, so the refusal comes from ordering the
  // piece under collection 1 and not from a lock.
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/stockroom"),
                 {{"collectionId", "1"}, {"items", "2005"}, {"quantity", "1"}, {"instantly", "1"}})
                ->status,
            400)
      << "not a piece of that collection";
  EXPECT_EQ(
      Post(Path("/api/v1/user/{id}/stockroom"),
           {{"collectionId", "1"}, {"items", "2004,2004"}, {"quantity", "1"}, {"instantly", "1"}})
          ->status,
      400)
      << "a piece twice";
}

// Who may wear what: the player's own items, hair of a bought colour and the character parts
// everyone may wear; nothing else, not even next to an owned item.
TEST_F(GamesTest, AnOutfitHoldsOnlyOwnedItemsBoughtHairAndFreeParts) {
  constexpr int32_t kFreeSkin = 9001, kLockedSkin = 9002, kFreeHair = 9003, kPricedHair = 9004;
  constexpr int32_t kColouredHair = 9005, kDress = 9006;
  int32_t owned = 0;
  server_->WithWorld([&](World& world) {
    auto add = [&](int32_t id, int32_t category, bool free_part) {
      ItemInfo item;
      item.id = id;
      item.category = category;
      item.free_part = free_part;
      world.state().items[id] = item;
    };
    // The two skins share a category and differ only in free_part, so the flag alone decides
    // between the accepted and the refused case.
    add(kFreeSkin, 605, true);
    add(kLockedSkin, 605, false);
    add(kFreeHair, 601, true);
    add(kPricedHair, 601, false);
    add(kColouredHair, 601, false);
    add(kDress, 506, false);
    model::User& user = *world.FindUser(guest_.user_id);
    // The guest must start with at least one item in the closet. Colour 3 is then recorded as
    // bought for kColouredHair, under its number as text; the hair itself is not put in the
    // closet.
    owned = (*user.Wardrobe->Closet)[0];
    (*user.Wardrobe->Makeup->ItemMakeup)[std::to_string(kColouredHair)] =
        std::make_shared<model::List<int32_t>>(std::vector<int32_t>{3});
  });
  struct Case {
    const char* what;
    std::vector<int32_t> items;
    bool accepted;
  };
  const Case cases[] = {
      {"an owned item", {owned}, true},
      {"a free skin the player does not own", {owned, kFreeSkin}, true},
      {"a free hair", {kFreeHair}, true},
      {"a hair of a bought colour", {kColouredHair}, true},
      {"a withdrawn skin", {owned, kLockedSkin}, false},
      {"a hair with only priced colours", {kPricedHair}, false},
      {"a dress the player does not own", {kFreeSkin, kDress}, false},
      {"an item the catalogue lacks", {kFreeSkin, 987654}, false},
  };
  // The cases share one player and build on each other: the fourth saves {9005}, and that outfit
  // must still be worn after each of the four refusals that follow.
  for (const Case& c : cases) {
    std::string items;
    for (int32_t id : c.items) items += (items.empty() ? "" : ",") + std::to_string(id);
    auto read = ReadUser()->Avatar->Items;
    // Copied into a plain vector, so that it keeps the state before the post and can be compared
    // with the items of the case.
    std::vector<int32_t> before(read->begin(), read->end());
    auto saved = Post(Path("/api/v1/user/{id}/avatar"), {{"items", items},
                                                         {"puppyItems", ""},
                                                         {"kittyItems", ""},
                                                         {"eyeballAsset", "103"},
                                                         {"eyeballVersion", "1"},
                                                         {"hairAsset", "104"},
                                                         {"hairVersion", "1"}});
    ASSERT_TRUE(saved) << c.what;
    EXPECT_EQ(saved->status, c.accepted ? 200 : 400) << c.what;
    read = ReadUser()->Avatar->Items;
    std::vector<int32_t> worn(read->begin(), read->end());
    EXPECT_EQ(worn, c.accepted ? c.items : before)
        << c.what << ": a refused outfit leaves the saved one";
  }
  auto closet = ReadUser()->Wardrobe->Closet;
  EXPECT_EQ(std::count(closet->begin(), closet->end(), kFreeSkin), 0)
      << "wearing a free part does not make it owned";
}

TEST_F(GamesTest, ClosetSavesBuysAndDonations) {
  auto user = ReadUser();
  std::string owned = std::to_string((*user->Wardrobe->Closet)[0]);
  // An item named twice is accepted but saved once, as the size check below shows.
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/avatar"), {{"items", owned + "," + owned},
                                                    {"puppyItems", ""},
                                                    {"kittyItems", ""},
                                                    {"eyeballAsset", "103"},
                                                    {"eyeballVersion", "1"},
                                                    {"hairAsset", "104"},
                                                    {"hairVersion", "1"}})
                ->status,
            200);
  EXPECT_EQ(ReadUser()->Avatar->Items->size(), 1u);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/avatar"), {{"items", "1039"}})->status, 400);  // not owned
  // Makeup can be saved alone, without the items field.
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/avatar"), {{"makeupAsset", "110"}, {"makeupVersion", "2"}})
                ->status,
            200);
  EXPECT_TRUE(ReadUser()->Avatar->Makeup->contains("110"));

  // The hair and the makeup take 5 and 3, leaving 20 - 5 - 3 = 12. The repeated hair in between
  // must be refused without a charge, or the sum would not hold.
  Set(0, 0, 10000, 20);
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/hair"), {{"itemId", "1001"}, {"version", "2"}})->status,
            200);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/hair"), {{"itemId", "1001"}, {"version", "2"}})->status,
            400);
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/makeup"), {{"assetId", "101"}, {"version", "4"}})->status,
            200);
  auto wardrobe = ReadUser()->Wardrobe;
  EXPECT_EQ(*wardrobe->Makeup->ItemMakeup->get("1001")->get(), std::vector<int32_t>{2});
  EXPECT_TRUE((*wardrobe->Makeup->Makeup->get("101"))->contains("4"));
  EXPECT_EQ(ReadUser()->Stats->Credit, 20 - 5 - 3);
  // Version 5 has not been bought yet, so the refusal below is about the credits and not about a
  // repeated purchase.
  Set(0, 0, 0, 0);
  EXPECT_EQ(
      InBandCode(Post(Path("/api/v1/user/{id}/makeup"), {{"assetId", "101"}, {"version", "5"}})),
      1002);

  // Any good in stock will do. Deleting takes one piece off its count, not the whole stock.
  int32_t good = ReadUser()->Stockroom->Inventory->begin()->first;
  int32_t count = ReadUser()->Stockroom->Inventory->begin()->second;
  auto deleted =
      client_->Delete(Path("/api/v1/user/{id}/stockroom/" + std::to_string(good)).c_str());
  ASSERT_TRUE(deleted && deleted->status == 200);
  EXPECT_EQ(*ReadUser()->Stockroom->Inventory->get(good), count - 1);
  EXPECT_EQ(client_->Delete(Path("/api/v1/user/{id}/stockroom/999999").c_str())->status, 400);
}

TEST_F(GamesTest, ToolRoutesNeedTheToolToken) {
  auto item = Get(std::string("/api/v2/item/1001?accessToken=") + kToolToken);
  ASSERT_TRUE(item && item->status == 200);
  auto record = game::model::FromJsonStrict<game::model::JsonItem>(item->body);
  ASSERT_FALSE(record->assets->empty());
  std::string asset = std::to_string((*record->assets)[0]->item_asset_id);
  ASSERT_EQ(Post(std::string("/api/v2/item/1001/assets/") + asset + "?accessToken=" + kToolToken,
                 {{"x_pos", "1.5"}, {"y_pos", "-2"}})
                ->status,
            200);
  record = game::model::FromJsonStrict<game::model::JsonItem>(
      Get(std::string("/api/v2/item/1001?accessToken=") + kToolToken)->body);
  EXPECT_FLOAT_EQ((*record->assets)[0]->x_pos, 1.5f);
  // No token, a wrong one and a player's login token get the same 404: being logged in as a player
  // does not open the tool routes.
  for (const std::string& token : {std::string(), std::string("WRONG1"), guest_.token}) {
    EXPECT_EQ(Get("/api/v2/item/1001?accessToken=" + token)->status, 404) << token;
  }
}

class ToolOffTest : public ServerTest {
 protected:
  ServerOptions Options() override {
    ServerOptions options = ServerTest::Options();
    options.tool_token.clear();
    return options;
  }
};

TEST_F(ToolOffTest, WithoutAToolTokenSettingTheToolRoutesRefuse) {
  // An empty token meets an empty setting here, which a bare comparison would take for a match.
  // Both the read and the update must refuse all the same.
  EXPECT_EQ(Get("/api/v2/item/1001?accessToken=")->status, 404);
  EXPECT_EQ(
      Post("/api/v2/item/1001/assets/10011?accessToken=", {{"x_pos", "1"}, {"y_pos", "1"}})->status,
      404);
}

}  // namespace
}  // namespace server::testing

/*
 * Checks what a player pays and receives for credit packages, floors, daily gifts and rewarded
 * ads. The tests write known balances straight into the guest's stats where the amounts matter,
 * post to a route, and compare the answer and the stored user with expected figures. Steps within
 * a test build on one another, so their order matters: floor 3 can follow only once floor 2 is
 * bought, and a second claim is refused because the first went through.
 */
#include "game/model/store.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

class EconomyTest : public ServerTest {
 protected:
  // Leaving out experience resets it to 0, which also drops the player's level. Counters such as
  // spins and energy keep their values.
  void SetStats(int32_t credits, int64_t coins, int32_t experience = 0) {
    server_->WithWorld([&](World& world) {
      auto& stats = *world.FindUser(guest_.user_id)->Stats;
      stats.Credit = credits;
      stats.Coins = coins;
      stats.Experience = experience;
    });
  }
};

TEST_F(EconomyTest, CreditPackagesFollowThePackageTable) {
  struct Case {
    const char* route;
    const char* field;
    int amount;
    int32_t credits_before;
    int status;
    // The in-band code expected in the answer; 0 means that the row checks none.
    int code;
    int32_t credits_after;
  };
  // The credits show the prices: 20 spins cost 10, 150 tokens cost 20 and 50 energy costs 1. With
  // 5 credits the spins are out of reach, and 51 tokens match no package, which is a plain 400
  // rather than an in-band code.
  const Case cases[] = {
      {"spins", "spins", 20, 50, 200, 0, 40},       {"tokens", "tokens", 150, 50, 200, 0, 30},
      {"energy", "energy", 50, 50, 200, 0, 49},     {"spins", "spins", 20, 5, 202, 1002, 5},
      {"energy", "energy", 100, 50, 202, 1104, 50},  // over the energy limit
      {"tokens", "tokens", 51, 50, 400, 0, 50},
  };
  for (const Case& c : cases) {
    SetStats(c.credits_before, 0);
    auto result = Post(Path(std::string("/api/v1/user/{id}/") + c.route),
                       {{c.field, std::to_string(c.amount)}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status) << c.route << " " << c.amount;
    if (c.code) {
      EXPECT_EQ(InBandCode(result), c.code);
    }
    EXPECT_EQ(ReadUser()->Stats->Credit, c.credits_after) << c.route << " " << c.amount;
    // Energy goes back to 100 after each row so that purchases do not add up: from there 50 more
    // is accepted, while 100 more is refused.
    server_->WithWorld([](World& world) {
      for (auto& [id, user] : world.state().users) user->Stats->Energy = 100;
    });
  }
}

TEST_F(EconomyTest, FloorsAreBoughtFromTheFloorTable) {
  // Floor 2: level 20 or more pays 0 coins, below that 5 credits.
  SetStats(4, 0);
  // The request names no floor; the next one up is bought. With 4 credits the player is one short,
  // and the refusal must leave the floor count as it was.
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/floorunlock"))), 1002);
  SetStats(5, 0);
  auto bought = Post(Path("/api/v1/user/{id}/floorunlock"));
  ASSERT_TRUE(bought && bought->status == 200);
  auto answer = Json(bought->body);
  EXPECT_EQ(answer["Floors"].GetInt(), 2);
  // This is the balance left after paying, 5 - 5 = 0, not the price.
  EXPECT_EQ(answer["ChangeItems"]["Credit"].GetInt(), 0);
  EXPECT_EQ(answer["SoldItems"].Size(), 0u);
  // Floor 3 at level 35 costs 20000 coins.
  int32_t experience = game::model::Stats::ExperienceToLevelTable()[34];
  // Table entry 34 is the experience for level 35, as the index runs one behind the level. With
  // 19999 coins the player is one short, giving 1003 for coins where 1002 stood for credits.
  SetStats(0, 19999, experience);
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/floorunlock"))), 1003);
  SetStats(0, 20000, experience);
  ASSERT_EQ(Post(Path("/api/v1/user/{id}/floorunlock"))->status, 200);
  EXPECT_EQ(ReadUser()->Floors, 3);
  EXPECT_EQ(ReadUser()->Stats->Coins, 0);
  EXPECT_EQ(Get(Path("/api/v1/user/{id}/store/{id}/floor/3"))->status, 200);
}

TEST_F(EconomyTest, FiveDayGiftsDailySpinsAndRewardedAds) {
  auto claimed = Post(Path("/api/v1/user/{id}/claimfivedayrewards"), {{"day", "1"}});
  ASSERT_TRUE(claimed && claimed->status == 200);
  EXPECT_EQ(Json(claimed->body)["ChangeItems"]["Coins"].GetInt64(), 5500);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/claimfivedayrewards"), {{"day", "1"}})->status, 400);
  // A new player's streak is 3 days: days past it are refused.
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/claimfivedayrewards"), {{"days", "4,5"}})->status, 400);

  ASSERT_EQ(Post(Path("/api/v1/user/{id}/dailyspins"))->status, 200);
  // The clock is not moved between the two calls, so the second falls within the same day and must
  // add no spins.
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/dailyspins"))->status, 400);
  EXPECT_EQ(ReadUser()->Stats->Spins, 6);

  std::string id = std::to_string(guest_.user_id);
  std::string ads = "/api/v1/app/admobads?buildVersion=1&api_token=" + guest_.token;
  // The "&" is part of the puid value, which joins the player's id to a suffix ending in the
  // reward kind; pc repeats that kind.
  ASSERT_EQ(Post(ads, {{"puid", id + "&guest-tokens"}, {"pc", "tokens"}})->status, 200);
  EXPECT_EQ(ReadUser()->Stats->Tokens, 15);
  // Another player's id, or no token, is refused.
  EXPECT_EQ(Post(ads, {{"puid", "100000000001&fb-tokens"}, {"pc", "tokens"}})->status, 401);
  EXPECT_EQ(Post("/api/v1/app/admobads?buildVersion=1",
                 {{"puid", id + "&guest-tokens"}, {"pc", "tokens"}})
                ->status,
            401);
  auto pending = Get("/api/v1/tool/pendingmalls");
  ASSERT_TRUE(pending && pending->status == 200);
  EXPECT_TRUE(Json(pending->body)["webgl"].IsArray());
}

TEST_F(EconomyTest, RewardedAdAnswersTheCountersAfterTheGrant) {
  struct Case {
    // Fills both the puid suffix and pc. The three numbers after it are the amounts that the ad
    // should add.
    const char* kind;
    int32_t spins;
    int32_t tokens;
    int32_t energy;
  };
  const Case cases[] = {{"spins", 1, 0, 0}, {"tokens", 0, 5, 0}, {"energy", 0, 0, 10}};
  const std::string id = std::to_string(guest_.user_id);
  const std::string ads = "/api/v1/app/admobads?buildVersion=1&api_token=" + guest_.token;
  for (const Case& c : cases) {
    // Distinct values, so an answer of defaults or of the wrong counter shows.
    SetStats(321, 98765, 4321);
    // Sets the counters that SetStats does not touch. Doing so for every row stops one row's
    // reward from leaking into the next.
    server_->WithWorld([&](World& world) {
      auto& stats = *world.FindUser(guest_.user_id)->Stats;
      stats.CoinBalance = 77;
      stats.Spins = 11;
      stats.Tokens = 22;
      stats.Energy = 33;
    });
    auto result = Post(ads, {{"puid", id + "&guest-" + c.kind}, {"pc", c.kind}});
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << c.kind;
    auto answer = Json(result->body);
    // The shape is asserted first, because the reads further down take an object with numeric
    // members for granted.
    ASSERT_TRUE(answer.IsObject() && answer.HasMember("ChangeItems")) << result->body;
    const auto& items = answer["ChangeItems"];
    ASSERT_TRUE(items.IsObject()) << result->body;
    for (const char* name :
         {"Credit", "Coins", "CoinBalance", "Spins", "Tokens", "Energy", "Experience"}) {
      ASSERT_TRUE(items.HasMember(name) && items[name].IsNumber()) << name << " " << result->body;
    }
    server_->WithWorld([&](World& world) {
      const auto& after = *world.FindUser(guest_.user_id)->Stats;
      // The stored counters are held against fixed sums, such as 11 + 1 = 12 spins, and the answer
      // against the stored counters. A reward that was not saved fails the first check, and an
      // answer built before the grant fails the second.
      EXPECT_EQ(after.Spins, 11 + c.spins) << c.kind;
      EXPECT_EQ(after.Tokens, 22 + c.tokens) << c.kind;
      EXPECT_EQ(after.Energy, 33 + c.energy) << c.kind;
      EXPECT_EQ(items["Credit"].GetInt(), after.Credit) << c.kind;
      EXPECT_EQ(items["Coins"].GetInt64(), after.Coins) << c.kind;
      EXPECT_EQ(items["CoinBalance"].GetInt64(), after.CoinBalance) << c.kind;
      EXPECT_EQ(items["Spins"].GetInt(), after.Spins) << c.kind;
      EXPECT_EQ(items["Tokens"].GetInt(), after.Tokens) << c.kind;
      EXPECT_EQ(items["Energy"].GetInt(), after.Energy) << c.kind;
      EXPECT_EQ(items["Experience"].GetInt(), after.Experience) << c.kind;
    });
  }
  // A refused report grants nothing and answers no counters.
  auto refused = Post(ads, {{"puid", id + "&guest-gems"}, {"pc", "gems"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_FALSE(Json(refused->body).HasMember("ChangeItems"));
  auto stats = ReadUser()->Stats;  // as the energy case left them
  EXPECT_EQ(stats->Spins, 11);
  EXPECT_EQ(stats->Tokens, 22);
  // The energy row comes last in the table, so 33 + 10 remains, with spins and tokens at their
  // reset values. Reordering the rows would change these three numbers.
  EXPECT_EQ(stats->Energy, 43);
}

}  // namespace
}  // namespace server::testing

#include "game/model/store.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

class EconomyTest : public ServerTest {
 protected:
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
    int code;
    int32_t credits_after;
  };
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
    server_->WithWorld([](World& world) {
      for (auto& [id, user] : world.state().users) user->Stats->Energy = 100;
    });
  }
}

TEST_F(EconomyTest, FloorsAreBoughtFromTheFloorTable) {
  // Floor 2: level 20 or more pays 0 coins, below that 5 credits.
  SetStats(4, 0);
  EXPECT_EQ(InBandCode(Post(Path("/api/v1/user/{id}/floorunlock"))), 1002);
  SetStats(5, 0);
  auto bought = Post(Path("/api/v1/user/{id}/floorunlock"));
  ASSERT_TRUE(bought && bought->status == 200);
  auto answer = Json(bought->body);
  EXPECT_EQ(answer["Floors"].GetInt(), 2);
  EXPECT_EQ(answer["ChangeItems"]["Credit"].GetInt(), 0);
  EXPECT_EQ(answer["SoldItems"].Size(), 0u);
  // Floor 3 at level 35 costs 20000 coins.
  int32_t experience = game::model::Stats::ExperienceToLevelTable()[34];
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
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/claimfivedayrewards"), {{"days", "2,3"}})->status, 400);

  ASSERT_EQ(Post(Path("/api/v1/user/{id}/dailyspins"))->status, 200);
  EXPECT_EQ(Post(Path("/api/v1/user/{id}/dailyspins"))->status, 400);
  EXPECT_EQ(ReadUser()->Stats->Spins, 6);

  std::string id = std::to_string(guest_.user_id);
  std::string ads = "/api/v1/app/admobads?buildVersion=1&api_token=" + guest_.token;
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

}  // namespace
}  // namespace server::testing

/*
 * Tests the counters in Stats, the operations that change them and report the difference, and the
 * level worked out from experience. Families wraps the same operations of eight counters, so one
 * table of cases runs over all of them. Listeners on Change collect the reports as pairs of type
 * and difference. Writing a member directly or decoding it from JSON raises no report and doesn't
 * recompute a cached level; several tests use this to set up states that the operations would
 * refuse.
 */
#include "game/model/stats.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "game/model/json.h"

namespace game::model {
namespace {

using Report = std::pair<GameResourceType, int64_t>;

// Gives each test one Stats whose reports are collected in order. The listener is subscribed
// before the test body runs, so every operation on stats_ is recorded.
class StatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stats_.Change.Subscribe([this](GameResourceType type, int64_t difference) {
      // Listeners see the stored value.
      reports_.emplace_back(type, difference);
    });
  }
  Stats stats_;
  std::vector<Report> reports_;
};

// One family of operations on one counter.
struct Family {
  const char* name;
  GameResourceType type;
  // Counters are read as int64_t, so that 32-bit and 64-bit ones can share a table. Several
  // setters narrow the value again, which means shared cases must fit into 32 bits.
  std::function<int64_t(const Stats&)> counter;
  std::function<void(Stats&, int64_t)> set;
  std::function<void(Stats&, int32_t)> increase;
  std::function<void(Stats&, int32_t)> decrease;
};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<Family>& Families() {
  static const std::vector<Family> kFamilies = {
      {"credits", GameResourceType::Credit, [](const Stats& s) { return s.Credit; },
       [](Stats& s, int64_t v) { s.SetCredits(static_cast<int32_t>(v)); },
       [](Stats& s, int32_t a) { s.IncreaseCredits(a); },
       [](Stats& s, int32_t a) { s.DecreaseCredits(a); }},
      {"coins", GameResourceType::Coins, [](const Stats& s) { return s.Coins; },
       [](Stats& s, int64_t v) { s.SetCoins(v); }, [](Stats& s, int32_t a) { s.IncreaseCoins(a); },
       [](Stats& s, int32_t a) { s.DecreaseCoins(a); }},
      {"coin balance", GameResourceType::CoinBalance, [](const Stats& s) { return s.CoinBalance; },
       [](Stats& s, int64_t v) { s.SetCoinBalance(v); },
       [](Stats& s, int32_t a) { s.IncreaseCoinBalance(a); },
       [](Stats& s, int32_t a) { s.DecreaseCoinBalance(a); }},
      {"spins", GameResourceType::Spins, [](const Stats& s) { return s.Spins; },
       [](Stats& s, int64_t v) { s.SetSpins(static_cast<int32_t>(v)); },
       [](Stats& s, int32_t a) { s.IncreaseSpins(a); },
       [](Stats& s, int32_t a) { s.DecreaseSpins(a); }},
      {"tokens", GameResourceType::Tokens, [](const Stats& s) { return s.Tokens; },
       [](Stats& s, int64_t v) { s.SetTokens(static_cast<int32_t>(v)); },
       [](Stats& s, int32_t a) { s.IncreaseTokens(a); },
       [](Stats& s, int32_t a) { s.DecreaseTokens(a); }},
      {"experience", GameResourceType::Experience, [](const Stats& s) { return s.Experience; },
       [](Stats& s, int64_t v) { s.SetExperience(static_cast<int32_t>(v)); },
       [](Stats& s, int32_t a) { s.IncreaseExperience(a); },
       [](Stats& s, int32_t a) { s.DecreaseExperience(a); }},
      {"energy", GameResourceType::Energy, [](const Stats& s) { return s.Energy; },
       [](Stats& s, int64_t v) { s.SetEnergy(static_cast<int32_t>(v)); },
       [](Stats& s, int32_t a) { s.IncreaseEnergy(a); },
       [](Stats& s, int32_t a) { s.DecreaseEnergy(a); }},
      {"five-day tier", GameResourceType::FiveDayRewardsTier,
       [](const Stats& s) { return s.FiveDayRewardsTier; },
       [](Stats& s, int64_t v) { s.SetFiveDayRewardsTier(static_cast<int32_t>(v)); },
       [](Stats& s, int32_t a) { s.IncreaseFiveDayRewardsTier(a); },
       [](Stats& s, int32_t a) { s.DecreaseFiveDayRewardsTier(a); }},
  };
  return kFamilies;
}

enum class Op { kSet, kIncrease, kDecrease };

struct OpCase {
  Op op;
  int64_t start;
  int64_t argument;
  int64_t expected;
  std::optional<int64_t> reported;  // nullopt: nothing reported
};

TEST_F(StatsTest, EveryFamilySetsIncreasesAndDecreases) {
  // Setting refuses negative values but reports a difference of 0 when the value stays the same.
  // Increasing and decreasing ignore amounts of 0 and below without a report. A decrease is all or
  // nothing: 5 from 4 leaves 4, while 5 from 5 reaches 0.
  const OpCase cases[] = {
      {Op::kSet, 5, -1, 5, std::nullopt},
      {Op::kSet, 5, 0, 0, -5},
      {Op::kSet, 5, 5, 5, 0},
      {Op::kSet, 2, 9, 9, 7},
      {Op::kIncrease, 2, 0, 2, std::nullopt},
      {Op::kIncrease, 2, -3, 2, std::nullopt},
      {Op::kIncrease, 2, 3, 5, 3},
      {Op::kDecrease, 4, 5, 4, std::nullopt},
      {Op::kDecrease, 5, 5, 0, -5},
      {Op::kDecrease, 25, 10, 15, -10},
      {Op::kDecrease, 5, 0, 5, std::nullopt},
      {Op::kDecrease, 5, -2, 5, std::nullopt},
  };
  for (const Family& family : Families()) {
    for (const OpCase& c : cases) {
      SCOPED_TRACE(testing::Message() << family.name << " op " << static_cast<int>(c.op)
                                      << " start " << c.start << " arg " << c.argument);
      Stats stats;
      // The start value is set before subscribing; otherwise its report would be counted with that
      // of the operation under test.
      family.set(stats, c.start);
      std::vector<Report> reports;
      // No case expects -1, so the check below fails if the listener didn't run.
      int64_t seen_in_listener = -1;
      stats.Change.Subscribe([&](GameResourceType type, int64_t difference) {
        reports.emplace_back(type, difference);
        // Reading the counter inside the listener shows that the new value is stored before the
        // report goes out.
        seen_in_listener = family.counter(stats);
      });
      switch (c.op) {
        case Op::kSet:
          family.set(stats, c.argument);
          break;
        case Op::kIncrease:
          family.increase(stats, static_cast<int32_t>(c.argument));
          break;
        case Op::kDecrease:
          family.decrease(stats, static_cast<int32_t>(c.argument));
          break;
      }
      EXPECT_EQ(family.counter(stats), c.expected);
      if (c.reported) {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], Report(family.type, *c.reported));
        EXPECT_EQ(seen_in_listener, c.expected);
      } else {
        EXPECT_TRUE(reports.empty());
      }
    }
  }
}

TEST_F(StatsTest, IncreasesSaturateInsteadOfWrapping) {
  constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
  stats_.Credit = kMax32 - 1;
  // There is room for 1 more, so the report says 1, the amount really added and not the amount
  // asked for.
  stats_.IncreaseCredits(kMax32);
  EXPECT_EQ(stats_.Credit, kMax32);
  // At the limit nothing can be added, but the call still reports, with a difference of 0.
  stats_.IncreaseCredits(5);
  EXPECT_EQ(stats_.Credit, kMax32);
  EXPECT_EQ(reports_,
            (std::vector<Report>{{GameResourceType::Credit, 1}, {GameResourceType::Credit, 0}}));
  reports_.clear();

  stats_.Coins = 1;
  stats_.IncreaseCoins(kMax32);  // widened: no 32-bit wrap
  EXPECT_EQ(stats_.Coins, int64_t{kMax32} + 1);
  // Written directly, so it leaves no report. Of the 10 then added, 2 fit.
  stats_.Coins = std::numeric_limits<int64_t>::max() - 2;
  stats_.IncreaseCoins(10);
  EXPECT_EQ(stats_.Coins, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(reports_,
            (std::vector<Report>{{GameResourceType::Coins, kMax32}, {GameResourceType::Coins, 2}}));
}

TEST_F(StatsTest, SixtyFourBitDifferences) {
  stats_.SetCoins(10);
  // The difference from 10 is 2^31 + 12345, too large for 32 bits, so a narrowed report would show
  // here.
  const int64_t big = 10 + (int64_t{1} << 31) + 12345;
  stats_.SetCoins(big);
  EXPECT_EQ(stats_.Coins, big);
  EXPECT_EQ(reports_.back(), Report(GameResourceType::Coins, big - 10));
  // A decoded negative counter still yields the true 64-bit difference.
  stats_.CoinBalance = std::numeric_limits<int64_t>::min();
  // From the lowest 64-bit value up to 5 is 2^63 + 5, more than the type can hold, so the reported
  // difference stops at its maximum.
  stats_.SetCoinBalance(5);
  EXPECT_EQ(reports_.back(),
            Report(GameResourceType::CoinBalance, std::numeric_limits<int64_t>::max()));
  // A decoded negative counter is never decreased further.
  stats_.Spins = -3;
  stats_.DecreaseSpins(1);
  EXPECT_EQ(stats_.Spins, -3);
}

TEST_F(StatsTest, DirectCountersRaiseNothing) {
  stats_.DeliverySlots = 4;
  stats_.RegularUnlocks = 1;
  stats_.Experience = 100;
  EXPECT_TRUE(reports_.empty());
}

TEST(StatsTable, ThresholdsMatchTheKnownRows) {
  auto table = Stats::ExperienceToLevelTable();
  // Row i holds the experience at which level i + 1 begins: row 0 is 0 for level 1, and row 1 is 8
  // for level 2.
  ASSERT_EQ(table.size(), 510u);
  const int32_t first[] = {0,   8,    30,   65,   120,  200,  320,  450,  600,  750,
                           900, 1125, 1350, 1575, 1800, 2150, 2500, 2850, 3200, 3700};
  for (size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(table[i], first[i]) << i;
  const int32_t last[] = {265744100, 265820600, 265897100, 265973600, 266050100,
                          266126600, 266203100, 266279600, 266356100, 266432600};
  for (size_t i = 0; i < std::size(last); ++i) EXPECT_EQ(table[500 + i], last[i]) << i;
  EXPECT_EQ(table[49], 64000);
  EXPECT_EQ(table[99], 823200);
  EXPECT_EQ(table[199], 11272600);
  EXPECT_EQ(table[499], 265667600);
  // The rows must rise strictly, or one experience value would start two levels at once.
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1], table[i]) << i;
  // The same address means that the rows are shared and not copied for each call.
  EXPECT_EQ(Stats().ExperienceToLevelTable().data(), table.data());
}

TEST(StatsLevel, LevelAtTheBoundaries) {
  // The level is the number of rows that are not above the experience. With 749 that is nine, and
  // 750 reaches the tenth row. Negative experience still gives level 1, and values beyond the last
  // row stay at 510.
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 1},
      {7, 1},
      {8, 2},
      {29, 2},
      {30, 3},
      {64, 3},
      {749, 9},
      {750, 10},
      {266432599, 509},
      {266432600, 510},
      {std::numeric_limits<int32_t>::max(), 510},
      {-5, 1},
  };
  for (const auto& [experience, level] : cases) {
    // A new object for each row, because the level is cached when first read and a direct write
    // wouldn't refresh it.
    Stats stats;
    stats.Experience = experience;
    EXPECT_EQ(stats.Level(), level) << experience;
  }
}

TEST(StatsLevel, CacheFollowsExperienceOperationsOnly) {
  Stats stats;
  EXPECT_EQ(stats.Level(), 1);
  stats.Experience = 30;  // a direct write keeps the cached level
  EXPECT_EQ(stats.Level(), 1);
  stats.SetExperience(30);
  EXPECT_EQ(stats.Level(), 3);
  // 30 + 35 is 65, exactly the start of level 4.
  stats.IncreaseExperience(35);
  EXPECT_EQ(stats.Level(), 4);
  // 65 - 60 is 5, below the 8 that level 2 needs.
  stats.DecreaseExperience(60);
  EXPECT_EQ(stats.Level(), 1);
  // Replaces the cached level and leaves the experience at 5.
  stats.SetLevel(12);
  EXPECT_EQ(stats.Level(), 12);
  stats.DecreaseExperience(1000);  // ignored: cache kept
  EXPECT_EQ(stats.Level(), 12);
  // The experience becomes 6, and the level worked out from it replaces the 12 that was set.
  stats.IncreaseExperience(1);
  EXPECT_EQ(stats.Level(), 1);
}

// Levels outside 1 to 510 are moved to the nearer end instead of being refused.
TEST(StatsLevel, WrittenLevelStaysWithinTheTable) {
  Stats stats;
  stats.SetLevel(0);
  EXPECT_EQ(stats.Level(), 1);
  stats.SetLevel(9999);
  EXPECT_EQ(stats.Level(), 510);
}

TEST(StatsTutorial, BothStepsZero) {
  const std::tuple<int32_t, int32_t, bool> cases[] = {
      {0, 0, true}, {1, 0, false}, {0, 1, false}, {3, 4, false}};
  for (const auto& [web, mobile, tutorial] : cases) {
    Stats stats;
    stats.TutorialStep = web;
    stats.MobileTutorialStep = mobile;
    EXPECT_EQ(stats.Tutorial(), tutorial) << web << " " << mobile;
  }
  Stats stats;
  // Writes 1 into MobileTutorialStep. Tutorial needs both steps at 0, so it then answers false:
  // the getter doesn't return what the setter was given.
  stats.SetTutorial(true);
  EXPECT_EQ(stats.MobileTutorialStep, 1);
  EXPECT_FALSE(stats.Tutorial());
  stats.SetTutorial(false);
  EXPECT_EQ(stats.MobileTutorialStep, 0);
}

TEST(StatsDecoding, WritesMembersDirectlyWithoutReports) {
  // Members are applied in the order of the text. "tutorial" writes to the same step as
  // "mobileTutorialStep", so the later key decides: here 3 is overwritten with 0, and in the
  // reversed text below 1 is overwritten with 3.
  auto stats = FromJson<Stats>(
      R"({"credit": -4, "Coins": 6000000000, "experience": 8, "level": 12,
          "mobileTutorialStep": 3, "tutorial": false})");
  ASSERT_TRUE(stats);
  // Decoding bypasses the setter, which would have refused a negative value.
  EXPECT_EQ(stats->Credit, -4);
  EXPECT_EQ(stats->Coins, 6000000000);
  EXPECT_EQ(stats->Level(), 12);            // until experience changes through an operation
  EXPECT_EQ(stats->MobileTutorialStep, 0);  // "tutorial" came later
  // 8 + 1 is 9, which lies in level 2, so the decoded level 12 is dropped.
  stats->IncreaseExperience(1);
  EXPECT_EQ(stats->Level(), 2);

  auto other_order = FromJson<Stats>(R"({"tutorial": true, "mobileTutorialStep": 3})");
  ASSERT_TRUE(other_order);
  EXPECT_EQ(other_order->MobileTutorialStep, 3);
  auto flag = FromJson<Stats>(R"({"tutorial": true})");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->MobileTutorialStep, 1);
  EXPECT_FALSE(flag->Tutorial());
}

}  // namespace
}  // namespace game::model

// The collections screen's orders, badges and order sums, as tables.
#include "game/games/collections/collections_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/model/stats.h"

namespace game::collections {
namespace {

using Type = model::Collection::CollectionType;

// Checks the rules behind the collections screen as plain functions, with no engine, manager or
// screen. Make builds a collection from an id, a level and an unlocked flag; the tests pass such
// collections, stats or bare numbers to the rules and compare the results, where order and exact
// text count as well as content. Edge rows cover an unknown filter, empty lists, exact halves and
// the point where minutes become hours.
std::shared_ptr<model::Collection> Make(int32_t id, int32_t level, bool unlocked = false) {
  auto c = std::make_shared<model::Collection>();
  c->Id = id;
  c->RequiredLevel = level;
  c->ForceUnlock = unlocked;
  return c;
}

// Keeps the list's order, so one comparison checks both what a filter kept and how it sorted.
std::vector<int32_t> Ids(const CollectionList& list) {
  std::vector<int32_t> ids;
  for (const auto& c : list) ids.push_back(c->Id);
  return ids;
}

TEST(CollectionsFilter, FiveTapsFromLowestEndOnHighestAndNameTheFilter) {
  CollectionFilter filter = CollectionFilter::Lowest;
  std::vector<std::string> names;
  for (int tap = 0; tap < 5; ++tap) {
    filter = GetNextFilter(filter);
    names.push_back(FilterName(filter));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Highest", "Locked", "Unlocked", "Lowest", "Highest"}));
}

TEST(CollectionsFilter, OrdersByLevelThenIdAndKeepsWhatTheFilterAsks) {
  CollectionList all = {Make(5, 3, true), Make(2, 3), Make(9, 1), Make(4, 7, true),
                        Make(1, 3, true)};
  struct Case {
    CollectionFilter filter;
    std::vector<int32_t> ids;
  };
  // Level decides first, then id: the three of level 3 come as 1, 2, 5 going up and 5, 2, 1 going
  // down. Locked and Unlocked use the rising order, and a value outside the enum keeps nothing.
  const Case cases[] = {
      {CollectionFilter::Lowest, {9, 1, 2, 5, 4}}, {CollectionFilter::Highest, {4, 5, 2, 1, 9}},
      {CollectionFilter::Locked, {9, 2}},          {CollectionFilter::Unlocked, {1, 5, 4}},
      {static_cast<CollectionFilter>(9), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ids(FilterCollections(all, c.filter)), c.ids) << FilterName(c.filter);
  }
  CollectionList unlocked = {Make(1, 1, true), Make(2, 2, true)};
  EXPECT_TRUE(FilterCollections(unlocked, CollectionFilter::Locked).empty());
}

// For a regular collection a free unlock hides the prices when the level is met; with none left
// the coin price shows; a level too high brings the level and the credit price in place of coins.
TEST(CollectionsBadge, ShowsFreeUnlocksLevelOrThePriceOfTheTab) {
  model::Stats stats;  // level 1
  stats.RegularUnlocks = 2;
  auto regular = Make(1, 1);
  regular->Type = Type::Regular;
  regular->CostInCoins = 2500000;
  regular->CostInCredits = 15;
  LockBadge badge = BadgeFor(*regular, CollectionSceneCategory::Regular, stats);
  EXPECT_TRUE(badge.shown && badge.free_unlock);
  EXPECT_EQ(badge.free_unlock_text, "2 Remaining");
  EXPECT_FALSE(badge.price_in_coins || badge.price_in_credits || badge.required_level);

  stats.RegularUnlocks = 0;
  badge = BadgeFor(*regular, CollectionSceneCategory::Regular, stats);
  EXPECT_TRUE(badge.price_in_coins);
  // 2500000 is cut to whole millions, not rounded up to 3M.
  EXPECT_EQ(badge.price_in_coins_text, "2M");
  EXPECT_FALSE(badge.price_in_credits || badge.required_level || badge.free_unlock);

  regular->RequiredLevel = 7;
  badge = BadgeFor(*regular, CollectionSceneCategory::Regular, stats);
  EXPECT_TRUE(badge.required_level && badge.price_in_credits);
  EXPECT_EQ(badge.required_level_text, "Level 7");
  EXPECT_EQ(badge.price_in_credits_text, "15");
  EXPECT_FALSE(badge.price_in_coins);

  auto premium = Make(2, 1);
  premium->Type = Type::Premium;
  premium->CostInCredits = 1500;
  badge = BadgeFor(*premium, CollectionSceneCategory::Premium, stats);
  EXPECT_TRUE(badge.price_in_credits);
  EXPECT_EQ(badge.price_in_credits_text, "1500") << "a plain number, no grouping";
  premium->CostInCredits = 0;
  EXPECT_FALSE(BadgeFor(*premium, CollectionSceneCategory::Premium, stats).price_in_credits)
      << "a zero price line stays hidden";
  premium->ForceUnlock = true;
  EXPECT_FALSE(BadgeFor(*premium, CollectionSceneCategory::Premium, stats).shown);
}

TEST(CollectionsShare, BonusGiftMarksPremiumAndVipInWireOrder) {
  auto c = Make(12, 1);
  const std::pair<Type, int> cases[] = {{Type::Regular, 0}, {Type::Premium, 1}, {Type::Vip, 1}};
  for (auto [type, premium] : cases) {
    c->Type = type;
    // The whole string is compared, so the order of fields matters, and the referrer must stay a
    // quoted string while the collection's id is a bare number.
    EXPECT_EQ(BonusCollectionGiftJson(*c, 1234567890123),
              "{\"isPremium\":" + std::to_string(premium) +
                  ",\"qlrefcat\":\"collectionunlockgift\",\"collectionId\":12,\"referrer\":"
                  "\"1234567890123\"}");
  }
}

TEST(CollectionOrderSums, PricesEarningsAndRoundingToEven) {
  // (100 + 250) x 0.9 x 3 = 945. In the earnings a markup of 0 counts as 1.2, which gives 120 x 3
  // + 375 x 3 = 1485.
  EXPECT_EQ(TotalPrice({100, 250}, 0.9f, 3), 945);
  EXPECT_EQ(TotalEarn({{100, 0.0f}, {250, 1.5f}}, 3), 1485);
  EXPECT_EQ(TotalEarn({{100, 0.5f}}, 1), 120) << "a markup below 1 counts as 1.2";
  struct Case {
    float value;
    int32_t rounded;
  };
  const Case halves[] = {{2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {0.5f, 0}, {1.5f, 2}, {2.4999f, 2}};
  for (const Case& c : halves) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
  EXPECT_EQ(TotalPrice({5}, 0.5f, 1), 2) << "2.5 coins";
  EXPECT_EQ(TotalPrice({7}, 0.5f, 1), 4) << "3.5 coins";
  EXPECT_EQ(TotalPrice({}, 0.9f, 5), 0);
}

TEST(CollectionOrderSums, SavingAndTimeLabels) {
  // 0.8f lies slightly above 0.8, so cutting (1 - 0.8f) x 100 to a whole number could give 19
  // where 20 is expected. A discount factor of 1 or more saves nothing and gives no label.
  const std::pair<float, const char*> savings[] = {
      {0.9f, "10%"}, {0.75f, "25%"}, {1.0f, ""}, {1.2f, ""}, {0.8f, "20%"}};
  for (auto [discount, label] : savings) EXPECT_EQ(SavingLabel(discount), label) << discount;
  // Minutes are cut to whole ones, then hours: 5459 s is 90 minutes and stays "90m", 5460 s is 91
  // and becomes "1h". 9000 s, two and a half hours, shows "2h".
  const std::pair<int32_t, const char*> times[] = {{60, "1m"},   {5400, "90m"}, {5459, "90m"},
                                                   {5460, "1h"}, {9000, "2h"},  {3599, "59m"}};
  for (auto [seconds, label] : times) EXPECT_EQ(DeliveryTimeLabel(seconds), label) << seconds;
}

TEST(CollectionOrderSums, OptionsByQuantityWithDefaults) {
  model::JsonGame game;
  auto option = std::make_shared<model::JsonDeliveryTime>();
  option->quantity = 2;
  option->time = 7200;
  option->discount = 0.75f;
  game.deliveryTimes->push_back(option);
  EXPECT_FLOAT_EQ(GetDiscountByMultiplier(game, 2), 0.75f);
  EXPECT_EQ(GetTimeByMultiplier(game, 2), 7200);
  // Quantities match exactly: 3 does not borrow the option for 2 but falls back to a factor of 1
  // and 60 seconds.
  EXPECT_FLOAT_EQ(GetDiscountByMultiplier(game, 3), 1.0f) << "no option: no saving";
  EXPECT_EQ(GetTimeByMultiplier(game, 3), 60);
}

}  // namespace
}  // namespace game::collections

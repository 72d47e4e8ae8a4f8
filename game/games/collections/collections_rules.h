// What the collections screen and its order panel decide without drawing anything: the tab and
// filter orders, the lock badge, and the order sums. The sums run in single precision and this
// module is built without contraction, so every platform shows the same coins.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/model/catalogue/catalogue.h"
#include "game/model/enums.h"
#include "game/model/json_game.h"

namespace game::model {
struct Stats;
}

namespace game::collections {

using model::CollectionFilter;
using model::CollectionSceneCategory;
using CollectionList = std::vector<std::shared_ptr<model::Collection>>;

// The collection kind a tab lists.
model::Collection::CollectionType TypeOfTab(CollectionSceneCategory tab);
// Lowest, Highest, Locked, Unlocked, then Lowest again.
CollectionFilter GetNextFilter(CollectionFilter active);
std::string FilterName(CollectionFilter filter);
// The tab's list in the filter's order (empty for an unknown filter).
CollectionList FilterCollections(const CollectionList& collections, CollectionFilter filter);
// The free unlocks of the tab's kind.
int32_t GetFreeUnlocks(CollectionSceneCategory tab, const model::Stats& stats);
bool HasFreeUnlock(const model::Collection& collection, const model::Stats& stats);

// What a locked row's badge shows.
struct LockBadge {
  bool shown = false;
  bool free_unlock = false;
  std::string free_unlock_text;  // "2 Remaining"
  bool required_level = false;
  std::string required_level_text;  // "Level 7"
  bool price_in_credits = false;
  std::string price_in_credits_text;
  bool price_in_coins = false;
  std::string price_in_coins_text;
};
LockBadge BadgeFor(const model::Collection& collection, CollectionSceneCategory tab,
                   const model::Stats& stats);

// The app-request data of a shared bonus gift, members in wire order.
std::string BonusCollectionGiftJson(const model::Collection& collection, int64_t referrer);

// ---- The order panel's sums.

float GetDiscountByMultiplier(const model::JsonGame& game, int32_t quantity);
int32_t GetTimeByMultiplier(const model::JsonGame& game, int32_t quantity);
// Round half to even of the single-precision value taken as a double.
int32_t RoundHalfEven(float value);
// Coins the order costs: round((base x discount) x quantity).
int32_t TotalPrice(const std::vector<int32_t>& coin_prices, float discount, int32_t quantity);
struct EarnLine {
  int32_t cost_in_coins = 0;
  float markup = 0;
};
// The markup applies as 1.2 when its whole part is 0.
int32_t TotalEarn(const std::vector<EarnLine>& lines, int32_t quantity);
// "10%" for 0.9; empty when the option saves nothing.
std::string SavingLabel(float discount);
// "90m" below 5460 s, else whole hours and "h".
std::string DeliveryTimeLabel(int32_t seconds);

}  // namespace game::collections

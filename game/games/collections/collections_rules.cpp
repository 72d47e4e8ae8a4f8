/*
 * Decides which collections a filter keeps and in what order, what a locked collection's badge
 * says, and what an order costs, earns and saves. The functions keep no state between calls, so
 * they can be run again whenever the stats or the filter change. For an order, the chosen quantity
 * picks a discount and a time from the game's delivery options; discount and quantity then go into
 * the price, which stays in float until one rounding at the end.
 */
#include "game/games/collections/collections_rules.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/io/json/json.h"
#include "game/model/stats.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/platform/webgl_records.h"

namespace game::collections {

using Type = model::Collection::CollectionType;

Type TypeOfTab(CollectionSceneCategory tab) {
  switch (tab) {
    case CollectionSceneCategory::Vip:
      return Type::Vip;
    case CollectionSceneCategory::Premium:
      return Type::Premium;
    case CollectionSceneCategory::Regular:
      return Type::Regular;
  }
  // Reached only by a value outside the enum.
  return static_cast<Type>(0);
}

CollectionFilter GetNextFilter(CollectionFilter active) {
  switch (active) {
    case CollectionFilter::Lowest:
      return CollectionFilter::Highest;
    case CollectionFilter::Highest:
      return CollectionFilter::Locked;
    case CollectionFilter::Locked:
      return CollectionFilter::Unlocked;
    case CollectionFilter::Unlocked:
      return CollectionFilter::Lowest;
  }
  return CollectionFilter::Lowest;
}

std::string FilterName(CollectionFilter filter) {
  switch (filter) {
    case CollectionFilter::Lowest:
      return "Lowest";
    case CollectionFilter::Highest:
      return "Highest";
    case CollectionFilter::Locked:
      return "Locked";
    case CollectionFilter::Unlocked:
      return "Unlocked";
  }
  return std::to_string(static_cast<int>(filter));
}

CollectionList FilterCollections(const CollectionList& collections, CollectionFilter filter) {
  auto ascending = [](const auto& a, const auto& b) {
    return a->RequiredLevel != b->RequiredLevel ? a->RequiredLevel < b->RequiredLevel
                                                : a->Id < b->Id;
  };
  CollectionList out;
  switch (filter) {
    case CollectionFilter::Lowest:
    case CollectionFilter::Highest:
      out = collections;
      break;
    case CollectionFilter::Locked:
    case CollectionFilter::Unlocked:
      for (const auto& c : collections) {
        // One test serves both filters: the right side is true for Unlocked and false for Locked.
        if (c && c->ForceUnlock == (filter == CollectionFilter::Unlocked)) out.push_back(c);
      }
      break;
    default:
      return {};
  }
  // Must come before the sort, whose comparison dereferences both pointers; Lowest and Highest
  // copy the list with its nulls.
  std::erase(out, nullptr);
  std::stable_sort(out.begin(), out.end(), ascending);
  // Reversing flips ties too. With (level, Id) pairs (1, 3), (1, 5), (4, 2), Highest gives Ids 2,
  // 5, 3.
  if (filter == CollectionFilter::Highest) std::reverse(out.begin(), out.end());
  return out;
}

int32_t GetFreeUnlocks(CollectionSceneCategory tab, const model::Stats& stats) {
  switch (tab) {
    case CollectionSceneCategory::Vip:
      return stats.SpecialUnlocks;
    case CollectionSceneCategory::Premium:
      return stats.PremiumUnlocks;
    case CollectionSceneCategory::Regular:
      return stats.RegularUnlocks;
  }
  return 0;
}

bool HasFreeUnlock(const model::Collection& collection, const model::Stats& stats) {
  switch (collection.Type) {
    case Type::Regular:
      return stats.RegularUnlocks > 0;
    case Type::Premium:
      return stats.PremiumUnlocks > 0;
    case Type::Vip:
      return stats.SpecialUnlocks > 0;
  }
  return false;
}

LockBadge BadgeFor(const model::Collection& collection, CollectionSceneCategory tab,
                   const model::Stats& stats) {
  LockBadge badge;
  if (collection.ForceUnlock) return badge;
  badge.shown = true;
  int32_t free = GetFreeUnlocks(tab, stats);
  if (free > 0) {
    badge.free_unlock = true;
    badge.free_unlock_text = std::to_string(free) + " Remaining";
    return badge;
  }
  // Below the required level the credit price shows beside the level, even on the Regular tab. At
  // level 5, a collection needing 7 shows "Level 7" and credits; at level 7 the Regular tab shows
  // coins instead.
  bool credits = true;
  if (stats.Level() < collection.RequiredLevel) {
    badge.required_level = true;
    badge.required_level_text = "Level " + std::to_string(collection.RequiredLevel);
  } else if (tab == CollectionSceneCategory::Regular) {
    credits = false;
    // A zero cost hides the price, though its text is still filled in.
    badge.price_in_coins = collection.CostInCoins != 0;
    badge.price_in_coins_text = shell::NumberFormatting::ToPriceFormat(collection.CostInCoins);
  }
  if (credits) {
    badge.price_in_credits = collection.CostInCredits != 0;
    badge.price_in_credits_text = std::to_string(collection.CostInCredits);
  }
  return badge;
}

std::string BonusCollectionGiftJson(const model::Collection& collection, int64_t referrer) {
  shell::BonusCollectionGiftData data;
  data.isPremium = collection.Type == Type::Premium || collection.Type == Type::Vip ? 1 : 0;
  data.collectionId = collection.Id;
  // Sent as a string, so a JSON reader that holds numbers as doubles cannot lose digits of a large
  // id.
  data.referrer = std::to_string(referrer);
  return engine::json::Write(data);
}

// ---- Order sums. Everything below stays in float on purpose.

float GetDiscountByMultiplier(const model::JsonGame& game, int32_t quantity) {
  // deliveryTimes must be set. Null options are skipped, the first match wins, and no match means
  // 1.0, the full price.
  for (const auto& option : *game.deliveryTimes) {
    if (option && option->quantity == quantity) return option->discount;
  }
  return 1.0f;
}

int32_t GetTimeByMultiplier(const model::JsonGame& game, int32_t quantity) {
  for (const auto& option : *game.deliveryTimes) {
    if (option && option->quantity == quantity) return option->time;
  }
  return 60;
}

int32_t RoundHalfEven(float value) {
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(value)));
}

int32_t TotalPrice(const std::vector<int32_t>& coin_prices, float discount, int32_t quantity) {
  float base = 0;
  for (int32_t price : coin_prices) base += static_cast<float>(price);
  // Prices 100 and 250 at 0.9 for quantity 3 go 350, 315, 945.
  float discounted = base * discount;
  float total = discounted * static_cast<float>(quantity);
  return RoundHalfEven(total);
}

int32_t TotalEarn(const std::vector<EarnLine>& lines, int32_t quantity) {
  float earn = 0;
  for (const EarnLine& line : lines) {
    // A markup of 0.5 truncates to 0 and is replaced by the default; 1.5 is kept.
    float markup = std::trunc(line.markup) == 0 ? model::JsonGame::Markup : line.markup;
    float line_earn = markup * static_cast<float>(line.cost_in_coins);
    earn += line_earn;
  }
  float total = earn * static_cast<float>(quantity);
  return RoundHalfEven(total);
}

std::string SavingLabel(float discount) {
  // Written as a negation so that NaN also gives an empty label.
  if (!(discount < 1.0f)) return "";
  float saving = (1.0f - discount) * 100.0f;
  // Rounding matters: 0.85f leaves a saving just under 15, which a plain cast would turn into 14.
  double rounded = std::nearbyint(static_cast<double>(saving));
  return std::to_string(static_cast<int64_t>(rounded)) + "%";
}

std::string DeliveryTimeLabel(int32_t seconds) {
  // 5459 s gives "90m" and 5460 s gives "1h", as both divisions drop the remainder.
  if (seconds >= 5460) return std::to_string(seconds / 3600) + "h";
  return std::to_string(seconds / 60) + "m";
}

}  // namespace game::collections

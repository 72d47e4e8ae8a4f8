// The price of an item bought from a store, a look or a show: what the shopper shows and checks
// and what the server takes, so both read this one rule.
#pragma once

#include <cstdint>

namespace game::model {

struct SalePrice {
  int64_t dollars = 0;  // coins with the mark-up
  int32_t credits = 0;
  bool in_credits = false;
};

// Coins with the mark-up (single precision, halves to even), paid in credits when the player is
// below the item's level or the item costs only credits; a currency without a cost gives way to
// the other one.
SalePrice SalePriceOf(int32_t cost_in_coins, int32_t cost_in_credits, int32_t required_level,
                      int32_t player_level);

}  // namespace game::model

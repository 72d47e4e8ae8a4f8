/*
 * Works out both prices of an item, then picks the currency in two steps: a first choice by level
 * and cost, then a correction.
 */
#include "game/model/catalogue/sale_price.h"

#include <cmath>

#include "game/model/json_game.h"

namespace game::model {

SalePrice SalePriceOf(int32_t cost_in_coins, int32_t cost_in_credits, int32_t required_level,
                      int32_t player_level) {
  SalePrice price;
  if (cost_in_coins != 0) {
    float marked_up = JsonGame::Markup * static_cast<float>(cost_in_coins);
    price.dollars = static_cast<int64_t>(std::nearbyint(marked_up));
  }
  price.credits = cost_in_credits;
  bool credits = player_level < required_level || (price.credits >= 1 && price.dollars == 0);
  // Only one branch can run. For 100 coins, 0 credits and a player below the level, credits flips
  // to false.
  if (credits && price.credits == 0)
    credits = false;
  else if (!credits && price.dollars == 0)
    credits = true;
  price.in_credits = credits;
  return price;
}

}  // namespace game::model

#include "server/lib/seed_tutorial.h"

#include <cstdint>
#include <string>

#include "game/model/stats.h"
#include "server/lib/world.h"

namespace server {

namespace {
// Enough, with the starting coins, for the tutorial's order: the third quantity of one good.
constexpr int64_t kTutorialCoinBalance = 10000;
// What a filled slot of the starting floor puts on sale.
constexpr int32_t kOnSalePerSlot = 2;
constexpr int32_t kNewGoods = 5;
}  // namespace

void SeedTutorial(World& world, game::model::User& user, game::model::Store& first_floor) {
  game::model::Stats& stats = *user.Stats;
  if (!stats.Tutorial()) return;
  stats.CoinBalance = kTutorialCoinBalance;
  // The last slot of every shelf is left free.
  for (auto& [shelf, slots] : *first_floor.Goods) {
    if (!slots || slots->empty()) continue;
    auto last = slots->begin();
    for (auto it = slots->begin(); it != slots->end(); ++it) {
      if (std::stoi(it->first) > std::stoi(last->first)) last = it;
    }
    const std::string slot = last->first;
    const std::string good = std::to_string(last->second);
    slots->erase(slot);
    if (int32_t* on_sale = first_floor.Merchandise->get(good)) {
      *on_sale -= kOnSalePerSlot;
      if (*on_sale <= 0) first_floor.Merchandise->erase(good);
    }
  }
  // Goods on sale are restocked with a tap; the tutorial drags a new one onto a shelf.
  for (const auto& [id, item] : world.state().items) {
    if (item.kind != ItemInfo::Kind::kGoods || item.category == 0 ||
        first_floor.Merchandise->contains(std::to_string(id)) ||
        user.Stockroom->Inventory->contains(item.id)) {
      continue;
    }
    (*user.Stockroom->Inventory)[item.id] = kNewGoods;
    break;
  }
}

}  // namespace server

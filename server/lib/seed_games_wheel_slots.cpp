/*
 * Builds a wheel of twenty cells and dresses its avatar from the world's items. The items are
 * first split into clothing and goods, the prize cells then take ids from those lists, and a
 * second pass over the items chooses the outfit. No random number is drawn, so the same items in
 * the same order give the same wheel.
 */
#include "server/lib/seed_games_wheel_slots.h"

#include <string>
#include <utility>
#include <vector>

#include "server/lib/world.h"

namespace server {

namespace model = game::model;

model::Shared<model::JsonWheel> WheelOfFashionFor(World& world) {
  std::vector<int32_t> clothing, goods;
  for (const auto& [id, item] : world.state().items) {
    if (item.kind == ItemInfo::Kind::kClothing) clothing.push_back(item.id);
    if (item.kind == ItemInfo::Kind::kGoods) goods.push_back(item.id);
  }
  // The position wraps, so a short list still yields an id: with four clothing items, position 5
  // gives index 1. An empty list gives "0" and avoids a modulo by zero.
  auto pick = [](const std::vector<int32_t>& ids, size_t at) {
    return ids.empty() ? std::string("0") : std::to_string(ids[at % ids.size()]);
  };
  // Collection 6 is in every generated catalogue (it has at least six).
  const std::pair<const char*, std::string> kCells[] = {{"MallCredits", "2"},
                                                        {"MallDollars", "500"},
                                                        {"PremiumGift", pick(clothing, 3)},
                                                        {"Whammy", "0"},
                                                        {"FreeSpin", "1"},
                                                        {"MallDollars", "1000"},
                                                        {"Stockroom", pick(goods, 1)},
                                                        {"MallCredits", "5"},
                                                        {"Mojo", "10"},
                                                        {"Whammy", "0"},
                                                        {"MallDollars", "250"},
                                                        {"Collection", "6"},
                                                        {"MallCredits", "3"},
                                                        {"MysteryGift", pick(clothing, 5)},
                                                        {"FreeSpin", "2"},
                                                        {"MallDollars", "750"},
                                                        {"Whammy", "0"},
                                                        {"Stockroom", pick(goods, 2)},
                                                        {"MallCredits", "1"},
                                                        {"MallDollars", "100"}};
  auto wheel = std::make_shared<model::JsonWheel>();
  // The cells keep the order of the table, so moving a row moves its sector on the wheel.
  for (const auto& [reward, value] : kCells) {
    auto cell = std::make_shared<model::JsonWheelCell>();
    cell->Reward = reward;
    cell->Value = value;
    wheel->data->push_back(cell);
  }
  wheel->avatar = std::make_shared<model::JsonAvatar>();
  // A dress and shoes, each the last of its category, so the model is not dressed like a newcomer.
  for (int32_t category : {506, 503, 502}) {
    int32_t chosen = 0;
    for (const auto& [id, item] : world.state().items) {
      // There is no break, so a later match replaces an earlier one and the last item of the
      // category stays. Zero means that none was found, and the category is then left out.
      if (item.kind == ItemInfo::Kind::kClothing && item.category == category) chosen = item.id;
    }
    if (chosen != 0) wheel->avatar->Items->push_back(chosen);
  }
  return wheel;
}

}  // namespace server

// The hair salon: a mall store whose sale list also offers the catalogue's hair.
#include <algorithm>
#include <random>

#include "server/lib/world.h"

namespace server {

namespace {

// A mall's walls and floor, so a visit shows a furnished floor.
void DecorateMalls(WorldState& state) {
  // Zero stands for not found. The first item of each category is kept, and without one the floor
  // keeps its zero.
  int32_t wallpaper = 0, floor = 0;
  for (const auto& [id, item] : state.items) {
    if (item.category == 202 && wallpaper == 0) wallpaper = item.id;
    if (item.category == 201 && floor == 0) floor = item.id;
  }
  for (StoreFloorState& store : state.stores) {
    // Stores whose owner is not in the list of malls are players' own and stay as they are.
    if (std::find(state.malls.begin(), state.malls.end(), store.owner) == state.malls.end())
      continue;
    auto& custom = *store.store->Customization;
    // Only a zero is replaced, so decoration chosen earlier is kept.
    if (custom.Wallpaper == 0) custom.Wallpaper = wallpaper;
    if (custom.Floor == 0) custom.Floor = floor;
  }
}

}  // namespace

void SeedHairSalon(World& world) {
  WorldState& state = world.state();
  // The mall's id in the list marks the salon as made, so a second call changes nothing.
  if (std::find(state.malls.begin(), state.malls.end(), kHairSalonMallId) != state.malls.end()) {
    return;
  }
  state.malls.push_back(kHairSalonMallId);
  StoreFloorState& store = world.AddStore(kHairSalonMallId, 1);
  std::vector<int32_t> furniture, goods;
  for (const auto& [id, item] : state.items) {
    if (item.kind == ItemInfo::Kind::kFurniture && item.category == 101)
      furniture.push_back(item.id);
    if (item.kind == ItemInfo::Kind::kGoods) goods.push_back(item.id);
  }
  // The generator starts from the world's seed, so the same seed and items give the same furniture
  // and goods.
  std::mt19937_64 random(state.seed ^ 0x5a10u);
  for (int s = 0; s < 2 && !furniture.empty(); ++s) {
    std::string identifier = std::to_string(store.next_identifier++);
    (*store.store->Identifiers)[identifier] = furniture[random() % furniture.size()];
    auto position = std::make_shared<model::Position>();
    // The two pieces stand at columns 2 and 6 of row 2.
    position->GridX = 2 + 4 * s;
    position->GridY = 2;
    (*store.store->Positions)[identifier] = position;
    auto slots = std::make_shared<model::Map<std::string, int32_t>>();
    for (int slot = 1; slot <= 2 && !goods.empty(); ++slot) {
      // Both slots may draw the same good; its merchandise count then rises to 2 rather than being
      // overwritten.
      int32_t good = goods[random() % goods.size()];
      (*slots)[std::to_string(slot)] = good;
      (*store.store->Merchandise)[std::to_string(good)] += 1;
    }
    (*store.store->Goods)[identifier] = slots;
  }
  // Runs last, when the salon is among the malls and has its floor, so it is decorated too.
  DecorateMalls(state);
}

}  // namespace server

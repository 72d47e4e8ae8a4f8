/*
 * Holds the fixed floor table and finds the next floor to buy.
 */
#include "game/model/store.h"

namespace game::model {

std::span<const Floor, 7> Floor::Floors() {
  static constexpr std::array<Floor, 7> kFloors = {{
      {1, 0, 0, 0},
      {2, 0, 5, 20},
      {3, 20000, 10, 35},
      {4, 100000, 15, 75},
      {5, 1000000, 100, 99},
      {6, 10000000, 200, 250},
      {7, 20000000, 300, 350},
  }};
  return kFloors;
}

// Floor Id n sits at index n - 1, so the owned count is itself the index: 2 owned gives Id 3, 7
// gives null.
const Floor* Floor::Next(int32_t unlocked_floors) {
  auto floors = Floors();
  if (unlocked_floors < 0 || static_cast<size_t>(unlocked_floors) >= floors.size()) return nullptr;
  return &floors[static_cast<size_t>(unlocked_floors)];
}

}  // namespace game::model

/*
 * Picks one of a Pdd's lists by bonus count, or hands out an empty one.
 */
#include "game/model/user.h"

namespace game::model {

Shared<List<int32_t>> Pdd::ForCount(int32_t count) const {
  switch (count) {
    case 1:
      return OnePdd;
    case 2:
      return TwoPdd;
    case 4:
      return FourPdd;
    default:
      return MakeList<int32_t>();
  }
}

}  // namespace game::model

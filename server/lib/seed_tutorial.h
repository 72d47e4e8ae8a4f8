// What a new player with the first-run tutorial ahead finds: coins the store earned over the
// counter, which the tutorial collects and then spends on its collection order, and a good in
// the stockroom that the floor does not offer yet, with room on each shelf to put it on show.
#pragma once

#include <cstdint>

#include "game/model/store.h"
#include "game/model/user.h"

namespace server {

class World;

// The shelf the tutorial's furniture list offers; no starting floor or stockroom holds it.
inline bool IsTutorialShelf(int64_t item_id) { return item_id == 34; }

// Called once the player's counters and first floor are made.
void SeedTutorial(World& world, game::model::User& user, game::model::Store& first_floor);

}  // namespace server

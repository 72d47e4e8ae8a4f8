// What the home screen's panels find in a new player's world: a five-day streak to claim,
// clearance items that neighbours already help with, and the calendar's stories. (The floors to
// buy are every new player's.)
#pragma once

#include <cstdint>
#include <vector>

#include "game/model/json_game.h"
#include "game/model/user.h"

namespace server {

struct ClearanceItem;

// Called once the player, its floor and its neighbours are made.
void SeedHomePanels(game::model::User& user);
// When the player's clearance items are first made: the weekly ones get two of the player's
// neighbours as helpers already.
void SeedClearanceHelpers(const game::model::User& user, std::vector<ClearanceItem>& items);
// The configuration's daily stories: one banner per story type the calendar knows.
void AddDailyStories(game::model::JsonGame& game);

}  // namespace server

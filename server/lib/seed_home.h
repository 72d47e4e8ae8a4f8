// What the home screen's panels find in a new player's world: a five-day streak to claim, the
// floors to buy, clearance items that neighbours already help with, and the calendar's stories.
#pragma once

#include <cstdint>

#include "game/model/json_game.h"
#include "game/model/user.h"

namespace server {

class World;

// Called once the player, its floor and its neighbours are made.
void SeedHomePanels(World& world, game::model::User& user, int64_t now_unix);
// The configuration's daily stories: one banner per story type the calendar knows.
void AddDailyStories(game::model::JsonGame& game);

}  // namespace server

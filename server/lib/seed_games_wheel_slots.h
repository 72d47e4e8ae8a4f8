// The wheel of fashion of the stand-in world: 20 sectors whose item prizes are items of the
// world's catalogue, and the model's outfit.
#pragma once

#include "game/model/json_game.h"
#include "game/model/shared.h"

namespace server {

class World;

// The same wheel for every player of one world (it follows the world's items).
game::model::Shared<game::model::JsonWheel> WheelOfFashionFor(World& world);

}  // namespace server

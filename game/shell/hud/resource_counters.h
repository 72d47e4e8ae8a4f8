// The head-up display's six counters, built with the screen kit.
#pragma once

#include <vector>

#include "engine/core/transform.h"
#include "game/shell/hud/resource.h"

namespace game::shell {

// A row "ResourceCounters" across the top of `parent`: credits, coins, spins, tokens, energy
// and experience, each an object named by its type ("Credit", "Coins", ...) with its icon, bar,
// text and, but for experience, a tap-to-shop button "Action".
std::vector<Resource*> BuildResourceCounters(engine::Transform* parent);

}  // namespace game::shell

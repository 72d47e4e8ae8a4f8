// The game configuration the stand-in serves, and the fixed tables its rules use.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/model/json_game.h"

namespace server {

// Where the catalogue file lies under the content folder, and the path the configuration names.
inline constexpr std::string_view kCatalogueFile = "catalogue/catalogue-v1.msgpack.gz";
inline constexpr std::string_view kCataloguePath = "/catalogue/catalogue-v1.msgpack.gz";

// Makeup versions the generated eyes and mouths carry; the configuration's makeup columns have
// one row per version.
inline constexpr int kMakeupVersions = 8;

// The same configuration for every platform (the Game route names the catalogue the content
// folder's index gives).
const game::model::JsonGame& GameConfig();

// Credits for an amount of spins, tokens or energy (the shop's credit packages); 0 when no
// package has that amount.
int32_t PackagePrice(std::string_view resource, int32_t amount);

}  // namespace server

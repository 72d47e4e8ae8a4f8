// The stand-in world's collections and mystery-box rounds: what a new player may unlock, and
// the six boxes of a round.
#pragma once

#include <vector>

#include "server/lib/world.h"

namespace server {

// The catalogue's collections; without a catalogue, three built from the world's goods.
void SeedGamesCollections(World& world, std::vector<CollectionInfo> collections);
// A new player's free unlocks.
void SeedPlayerCollections(model::User& user);
// A new round of six boxes: coins twice, credits twice, stockroom goods and a collection's goods.
MysteryRound MakeMysteryRound(World& world);

}  // namespace server

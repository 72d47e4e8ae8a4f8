// The side games' share of a fresh world: looks in the seeded neighbours' look books.
#pragma once

#include <cstdint>

namespace server {

class World;

// Each seeded neighbour's book gets two looks by two other neighbours: what those wear and two
// of the catalogue's clothes, dated a day and two days before `now_unix`.
void SeedLookBooks(World& world, int64_t now_unix);

}  // namespace server

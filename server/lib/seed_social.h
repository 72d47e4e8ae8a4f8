// What a new player finds in the social panels on the first opening: friends who do not play yet,
// neighbour requests and gifts from the seeded neighbours.
#pragma once

#include <cstdint>

#include "server/lib/world.h"

namespace server {

// People of the social graph who have no store yet, and players who asked to be neighbours.
inline constexpr int64_t kFirstGraphFriendId = 100000000101LL;
inline constexpr int64_t kFirstRequesterId = 100000000201LL;

// The free gifts of the configuration that the world's catalogue holds. A world priced from
// another catalogue (the generated one) offers its first goods instead: four to send, two to
// send back.
struct FreeGiftLists {
  std::vector<int32_t> current;
  std::vector<int32_t> back;
};
FreeGiftLists FreeGifts(World& world);

// The people above, made once when the world is seeded.
void SeedSocialPeople(World& world, int64_t now_unix);

// Adds them to `player`'s relations and leaves gifts from `neighbours` waiting. Call with the
// world locked, after the player is in the world.
void SeedSocial(World& world, model::User& player, const std::vector<int64_t>& neighbours,
                int64_t now_unix);

}  // namespace server

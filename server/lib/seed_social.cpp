/*
 * Creates the people of the social panels and links a new player to them. SeedSocialPeople makes
 * the records in the world first; SeedSocial then adds relations to those it finds and leaves
 * gifts drawn from FreeGifts. If the people were not made beforehand, the player gets no relations
 * to them.
 */
#include "server/lib/seed_social.h"

#include <memory>
#include <string>

#include "server/lib/game_config.h"

namespace server {

namespace {

constexpr const char* kGraphFriendNames[] = {"Ada Moss", "Ben Kaye", "Cleo Park", "Dev Rao"};
constexpr const char* kRequesterNames[] = {"Gia Lune", "Hal Orr"};

void Relate(model::User& player, int64_t id, const std::string& name, const char* type) {
  auto relation = std::make_shared<model::JsonFriend>();
  relation->id = std::to_string(id);
  relation->name = name;
  relation->type = type;
  player.friends->push_back(relation);
}

// A person of the graph has a record (name, picture) even before a first game.
model::User& Person(World& world, int64_t id, const char* name, int64_t now_unix) {
  // A known person is returned unchanged, so seeding the people twice does not reset them.
  if (model::User* known = world.FindUser(id)) return *known;
  return world.CreatePlayer(id, name, now_unix, false);
}

}  // namespace

FreeGiftLists FreeGifts(World& world) {
  const auto& game = GameConfig();
  FreeGiftLists lists;
  for (int32_t id : *game.currentGifts) {
    // Configured gifts whose item this world lacks are dropped, so a listed id can be looked up.
    if (world.FindItem(id)) lists.current.push_back(id);
  }
  for (int32_t id : *game.returnGifts) {
    if (world.FindItem(id)) lists.back.push_back(id);
  }
  // One filled list is enough to keep the configured gifts, and the other may then stay empty. The
  // fallback below runs when both are empty.
  if (!lists.current.empty() || !lists.back.empty()) return lists;
  for (const auto& [id, item] : world.state().items) {
    if (item.kind != ItemInfo::Kind::kGoods) continue;
    // The first four goods go to the sending list and the next two to the returning one. With five
    // goods the second list holds one.
    if (lists.current.size() < 4) {
      lists.current.push_back(item.id);
    } else if (lists.back.size() < 2) {
      lists.back.push_back(item.id);
    }
  }
  return lists;
}

void SeedSocialPeople(World& world, int64_t now_unix) {
  for (size_t i = 0; i < std::size(kGraphFriendNames); ++i) {
    // The id follows from the position in the name list, and SeedSocial computes it the same way,
    // so both must use the same order.
    Person(world, kFirstGraphFriendId + static_cast<int64_t>(i), kGraphFriendNames[i], now_unix);
  }
  for (size_t i = 0; i < std::size(kRequesterNames); ++i) {
    Person(world, kFirstRequesterId + static_cast<int64_t>(i), kRequesterNames[i], now_unix);
  }
}

void SeedSocial(World& world, model::User& player, const std::vector<int64_t>& neighbours,
                int64_t now_unix) {
  (void)now_unix;
  // Relations only to the people the world has (a world loaded from an older save may not).
  for (size_t i = 0; i < std::size(kGraphFriendNames); ++i) {
    int64_t id = kFirstGraphFriendId + static_cast<int64_t>(i);
    if (world.FindUser(id)) Relate(player, id, kGraphFriendNames[i], "Friend");
  }
  for (size_t i = 0; i < std::size(kRequesterNames); ++i) {
    int64_t id = kFirstRequesterId + static_cast<int64_t>(i);
    if (world.FindUser(id)) Relate(player, id, kRequesterNames[i], "Request");
  }
  // Four gifts from the first neighbours, of the configuration's free and return gifts.
  FreeGiftLists gifts = FreeGifts(world);
  std::vector<int32_t> items = gifts.current;
  items.insert(items.end(), gifts.back.begin(), gifts.back.end());
  // At most four gifts are made, one per neighbour; fewer neighbours mean fewer gifts.
  for (size_t i = 0; i < 4 && i < neighbours.size() && !items.empty(); ++i) {
    auto gift = std::make_shared<model::ReceivedGift>();
    // Gift ids come from one counter of the world, so they do not repeat between players.
    gift->Id = world.state().next_gift_id++;
    gift->SenderId = neighbours[i];
    // Steps of two spread the gifts over the list: with six items the indices are 0, 2, 4 and 0
    // again.
    gift->ItemId = items[(i * 2) % items.size()];
    player.ReceivedGifts->push_back(gift);
  }
}

}  // namespace server

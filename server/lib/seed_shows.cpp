/*
 * Puts looks into the look books of a fixed range of neighbour ids. Each look copies what another
 * neighbour wears, adds goods of the catalogue and goes into the world's shared list under a fresh
 * id, so the neighbours must exist before the call.
 */
#include "server/lib/seed_shows.h"

#include <string>
#include <vector>

#include "server/lib/world.h"

namespace server {

namespace {

constexpr int64_t kFirstNeighbour = 100000000001LL;
constexpr int kNeighbours = 5;
constexpr int64_t kDay = 86400;

const char* const kMessages[] = {
    "Saw this and thought of you!", "For your next night out <3",
    "Bold colours suit you.",       "A little <b>sparkle</b> for the weekend",
    "Try this one at the mall!",
};

}  // namespace

void SeedLookBooks(World& world, int64_t now_unix) {
  WorldState& state = world.state();
  // The clothes a look suggests: goods of the catalogue, which the book's owner may buy.
  std::vector<int32_t> goods;
  for (const auto& [id, item] : state.items) {
    if (item.kind == ItemInfo::Kind::kGoods) goods.push_back(item.id);
  }
  int message = 0;
  for (int n = 0; n < kNeighbours; ++n) {
    int64_t owner = kFirstNeighbour + n;
    if (!world.FindUser(owner)) continue;
    for (int k = 1; k <= 2; ++k) {
      // The authors are the next two neighbours, wrapping round: for n = 4 they are numbers 0 and
      // 1. With five neighbours an owner is never the author.
      int64_t author = kFirstNeighbour + (n + k) % kNeighbours;
      const model::User* dresser = world.FindUser(author);
      if (!dresser) continue;
      LookBookEntry entry;
      entry.id = state.next_lookbook_id++;
      entry.owner = owner;
      entry.author = author;
      entry.message = kMessages[message++ % 5];
      entry.create_date = now_unix - k * kDay;
      // A new list is made, because the goods added below would otherwise end up in the author's
      // own outfit.
      entry.avatar->Items = std::make_shared<model::List<int32_t>>(*dresser->Avatar->Items);
      for (size_t g = 0; g < 2 && !goods.empty(); ++g) {
        // The message counter has already moved on, so the first look takes indices 7 and 10,
        // modulo the number of goods.
        entry.avatar->Items->push_back(
            goods[(static_cast<size_t>(message) * 7 + g * 3) % goods.size()]);
      }
      state.look_books.push_back(entry);
    }
  }
}

}  // namespace server

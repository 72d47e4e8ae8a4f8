/*
 * Fills a world's list of collections and draws mystery-box rounds from it. Seeding stores either
 * the caller's list or a generated one, and a later round reads that list back and looks up its
 * item ids in the same world. A round made before the collections are set therefore has no
 * collection box.
 */
#include "server/lib/seed_games_collections.h"

#include <string>
#include <utility>

#include "server/lib/routes.h"

namespace server {

const CollectionInfo* World::FindCollection(int64_t id) const {
  for (const auto& collection : collections_) {
    if (collection.id == id) return &collection;
  }
  return nullptr;
}

void SeedGamesCollections(World& world, std::vector<CollectionInfo> collections) {
  if (collections.empty()) {
    std::vector<int32_t> goods;
    for (const auto& [id, item] : world.state().items) {
      if (item.kind == ItemInfo::Kind::kGoods) goods.push_back(item.id);
    }
    // Each generated collection takes four goods in a row and wraps at the end of the list. With
    // five goods, c = 1 takes indices 4, 0, 1, 2. Without goods nothing is generated and an empty
    // list is stored.
    for (int32_t c = 0; c < 3 && !goods.empty(); ++c) {
      CollectionInfo info;
      info.id = c + 1;
      info.type = c + 1;
      info.required_level = 1 + 2 * c;
      // Type 1 is priced in coins; types 2 and 3 get 15 and 20 credits.
      if (info.type == 1) {
        info.coins = 1200;
      } else {
        info.credits = 10 + 5 * c;
      }
      for (size_t k = 0; k < 4; ++k)
        info.items.push_back(goods[(static_cast<size_t>(c) * 4 + k) % goods.size()]);
      collections.push_back(std::move(info));
    }
  }
  world.SetCollections(std::move(collections));
}

void SeedPlayerCollections(model::User& user) {
  user.Stats->RegularUnlocks = 1;
  user.Stats->PremiumUnlocks = 1;
  user.Stats->SpecialUnlocks = 0;
}

MysteryRound MakeMysteryRound(World& world) {
  MysteryRound round;
  std::vector<int32_t> goods;
  for (const auto& [id, item] : world.state().items) {
    if (item.kind == ItemInfo::Kind::kGoods && goods.size() < 5) goods.push_back(item.id);
  }
  std::vector<int32_t> pieces;
  const auto& collections = world.collections();
  if (!collections.empty()) {
    // The drawn number is used directly as an index, hence the check for an empty list before it.
    const CollectionInfo& chosen = collections[world.Draw(collections.size())];
    for (int32_t id : chosen.items) {
      const ItemInfo* item = world.FindItem(id);
      if (item && item->kind == ItemInfo::Kind::kGoods && pieces.size() < 6) pieces.push_back(id);
    }
  }
  auto add = [&round](const char* type, std::string value) {
    auto box = std::make_shared<model::MysteryBox>();
    box->Type = type;
    box->Value = std::move(value);
    round.boxes.push_back(box);
  };
  add("MallDollars", "2500");
  add("MallDollars", "500");
  add("MallCredits", "1");
  add("MallCredits", "5");
  add("StockroomItem", JsonNumbers(goods));
  if (!pieces.empty()) add("CollectionItem", JsonNumbers(pieces));
  // The order the boxes are shown in is the server's too.
  for (size_t n = round.boxes.size(); n >= 2; --n) {
    size_t k = world.Draw(n);
    std::swap(round.boxes[k], round.boxes[n - 1]);
  }
  return round;
}

}  // namespace server

/*
 * Copies an avatar's look into new lists and maps, so that changing the copy leaves the source
 * alone.
 */
#include "game/model/avatar.h"

namespace game::model {

Shared<UserAvatar> UserAvatar::Clone() const {
  auto copy = std::make_shared<UserAvatar>();
  copy->Items = std::make_shared<List<int32_t>>(*Items);
  copy->KittyItems = KittyItems.get();
  copy->PuppyItems = PuppyItems.get();
  auto makeup = std::make_shared<AvatarMakeup>();
  for (const auto& [piece, inner] : *Makeup) {
    if (!inner) continue;
    const int64_t* version = inner->get("version");
    const int64_t* expires = inner->get("expires");
    // The entry is rebuilt from these two keys, so other keys in a piece's map are not carried
    // over.
    if (!version || !expires) continue;
    auto entry = std::make_shared<Map<std::string, int64_t>>();
    entry->insert_or_assign("version", *version);
    entry->insert_or_assign("expires", *expires);
    makeup->insert_or_assign(piece, std::move(entry));
  }
  copy->Makeup = std::move(makeup);
  return copy;
}

}  // namespace game::model

/*
 * Turns decoded avatar records into the game's own avatar object and a text-keyed makeup map, and
 * supplies picture-type codes and the package-key name table.
 */
#include "game/model/json_records.h"

namespace game::model {

Shared<UserAvatar> JsonAvatar::asAvatar() const {
  auto avatar = std::make_shared<UserAvatar>();
  // A null Items becomes a new empty list, while the two pet lists are handed over as they are,
  // null included.
  avatar->Items = Items ? Items : MakeList<int32_t>();
  avatar->KittyItems = KittyItems;
  avatar->PuppyItems = PuppyItems;
  return avatar;
}

Map<std::string, Map<std::string, int64_t>> JsonAvatar::MakeupInOldFormat() const {
  Map<std::string, Map<std::string, int64_t>> result;
  if (!makeup) return result;
  for (const auto& entry : *makeup) {
    if (!entry) continue;
    Map<std::string, int64_t> versions;
    versions.insert_or_assign(std::to_string(entry->version), entry->expires);
    // insert keeps the versions of an id already present. Id 7, version 2, expires 90 gives {"7":
    // {"2": 90}}.
    result.insert(std::to_string(entry->id), std::move(versions));
  }
  return result;
}

int16_t JsonItemAsset::DisplayTypeCode(std::string_view display_type) {
  if (display_type == "ST") return 0;
  if (display_type == "AP") return 1;
  if (display_type == "SP") return 2;
  if (display_type == "SR") return 3;
  if (display_type == "DR") return 4;
  if (display_type == "RS") return 5;
  return 2;
}

#define QUILLORA_PACKAGE_KEY_ENTRY(name, number) EnumEntry{number, #name},
std::span<const EnumEntry> EnumEntries(JsonInGameCurrency::PackageKey) {
  static constexpr EnumEntry kEntries[] = {QUILLORA_PACKAGE_KEY(QUILLORA_PACKAGE_KEY_ENTRY)};
  return kEntries;
}
#undef QUILLORA_PACKAGE_KEY_ENTRY

}  // namespace game::model

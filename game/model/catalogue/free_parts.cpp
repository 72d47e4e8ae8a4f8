/*
 * Tests an item's category against one fixed array, the same one CharacterPartCategories exposes
 * as a view, then applies a stricter rule to hair.
 */
#include "game/model/catalogue/free_parts.h"

#include <algorithm>
#include <array>

namespace game::model {

namespace {
constexpr int32_t kHairCategory = 601;
constexpr std::array<int32_t, 6> kCharacterParts{605, 602, 604, 601, 1001, 901};
}  // namespace

std::span<const int32_t> CharacterPartCategories() { return kCharacterParts; }

bool IsFreeCharacterPart(const Item& item) {
  if (std::find(kCharacterParts.begin(), kCharacterParts.end(), item.Category) ==
      kCharacterParts.end()) {
    return false;
  }
  if (item.Category == kHairCategory) {
    if (item.Status == 0 || !item.HairVersionInfo) return false;
    // Null versions are skipped, and an empty list gives false.
    return std::any_of(item.HairVersionInfo->begin(), item.HairVersionInfo->end(),
                       [](const auto& version) { return version && version->Cost == 0; });
  }
  // With Status 0, a part still passes if its Type is not AvatarPart.
  return item.Status != 0 || item.Type != Item::ItemType::AvatarPart;
}

}  // namespace game::model

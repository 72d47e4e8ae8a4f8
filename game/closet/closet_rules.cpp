/*
 * Holds the closet's category tables and works out which items each tab offers. BuildWardrobeCache
 * gathers item ids without duplicates: the owned ones, the catalogue's clothes and jewelry for a
 * friend's look, then the free parts. ItemsForCategory and SearchItems narrow that cache to one
 * category, or to one category and a search term. Nothing is kept between calls, so the caller has
 * to build the cache again when the wardrobe changes.
 */
#include "game/closet/closet_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_set>

#include "game/model/catalogue/free_parts.h"

namespace game::closet {

namespace {

constexpr std::array<int32_t, 11> kClothes{506, 504, 505, 503, 509, 515, 516, 513, 520, 514, 522};
constexpr std::array<int32_t, 10> kJewelry{502, 501, 510, 512, 519, 517, 518, 523, 524, 521};
constexpr std::array<int32_t, 4> kCharacter{605, 602, 604, 601};
constexpr std::array<int32_t, 2> kMakeup{1607, 1606};
constexpr std::array<int32_t, 5> kKitty{1101, 1103, 1104, 1102, 1001};
constexpr std::array<int32_t, 5> kPuppy{702, 704, 705, 703, 901};
// The character categories and the two pet skins, where BuildWardrobeCache looks for free parts.
constexpr std::array<int32_t, 6> kCachedWardrobe{605, 602, 604, 601, 1001, 901};

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters: std::tolower is undefined for a negative char. Letters of several bytes are
  // not folded as one.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::span<const int32_t> ClothesCategories() { return kClothes; }
std::span<const int32_t> JewelryCategories() { return kJewelry; }
std::span<const int32_t> CharacterCategories() { return kCharacter; }
std::span<const int32_t> MakeupCategories() { return kMakeup; }
std::span<const int32_t> KittyCategories() { return kKitty; }
std::span<const int32_t> PuppyCategories() { return kPuppy; }
std::span<const int32_t> CachedWardrobeCategories() { return kCachedWardrobe; }

// The spans view constant arrays, so callers may keep them. ItemAssets has no categories and gives
// an empty span.
std::span<const int32_t> CategoriesOf(MenuType type) {
  switch (type) {
    case MenuType::Clothes:
      return kClothes;
    case MenuType::Jewelry:
      return kJewelry;
    case MenuType::Character:
      return kCharacter;
    case MenuType::Makeup:
      return kMakeup;
    case MenuType::Puppy:
      return kPuppy;
    case MenuType::Kitty:
      return kKitty;
    case MenuType::ItemAssets:
      break;
  }
  return {};
}

// Each category repeats the first entry of the tab's table, such as 506 from kClothes, so the two
// must be changed together. 0 means no category.
int32_t DefaultCategory(MenuType type) {
  switch (type) {
    case MenuType::Clothes:
      return 506;
    case MenuType::Jewelry:
      return 502;
    case MenuType::Character:
      return 605;
    case MenuType::Makeup:
      return 1607;
    case MenuType::Puppy:
      return 702;
    case MenuType::Kitty:
      return 1101;
    case MenuType::ItemAssets:
      break;
  }
  return 0;
}

// Kitty and puppy categories share names, 1101 and 702 both being PetShirts, so a name does not
// lead back to one category.
const char* CategoryName(int32_t category) {
  switch (category) {
    case 506:
      return "Dresses";
    case 504:
      return "Shirts";
    case 505:
      return "Pants";
    case 503:
      return "Flats";
    case 509:
      return "Boots";
    case 515:
      return "Outerwear";
    case 516:
      return "Skirts";
    case 513:
      return "Swimsuits";
    case 520:
      return "Stockings";
    case 514:
      return "Intimates";
    case 522:
      return "Wigs";
    case 502:
      return "Bags";
    case 501:
      return "Headdresses";
    case 510:
      return "Necklaces";
    case 512:
      return "Sunglasses";
    case 519:
      return "Earrings";
    case 517:
      return "Rings";
    case 518:
      return "Bracelets";
    case 523:
      return "Belts";
    case 524:
      return "Tattoos";
    case 521:
      return "Back";
    case 605:
      return "Skin";
    case 602:
      return "Eyes";
    case 604:
      return "Lips";
    case 601:
      return "Hair";
    case 1607:
      return "Eyeshadow";
    case 1606:
      return "Lipstick";
    case 1101:
    case 702:
      return "PetShirts";
    case 1103:
    case 704:
      return "PetHats";
    case 1104:
    case 705:
      return "PetCollars";
    case 1102:
    case 703:
      return "PetShoes";
    case 1001:
    case 901:
      return "PetSkin";
    default:
      return "";
  }
}

bool OfferedAsFreePart(const model::Item& item, const model::Wardrobe& wardrobe) {
  if (item.Category == 0) return false;  // not in the catalogue
  // Hair with an entry in ItemMakeup is offered even if it is not a free part; the key is the id
  // as text, so item 1234 is looked up as "1234".
  if (item.Category == kHairCategory &&
      wardrobe.Makeup->ItemMakeup->contains(std::to_string(item.Id))) {
    return true;
  }
  return model::IsFreeCharacterPart(item);
}

std::vector<int32_t> BuildWardrobeCache(ClosetControllerBehaviour behaviour,
                                        const model::Wardrobe& wardrobe,
                                        const model::CatalogueController& catalogue) {
  std::vector<int32_t> cache;
  std::unordered_set<int32_t> seen;
  auto add = [&](int32_t id) {
    // insert reports true only for a new id, so a closet of 7, 9, 7 gives 7, 9 and the first place
    // is kept.
    if (seen.insert(id).second) cache.push_back(id);
  };
  for (int32_t id : *wardrobe.Closet) add(id);
  if (behaviour == ClosetControllerBehaviour::FriendsLook) {
    for (int32_t id : catalogue.GetGoodItemIdsByCategories(kClothes)) add(id);
    for (int32_t id : catalogue.GetGoodItemIdsByCategories(kJewelry)) add(id);
  }
  std::vector<int32_t> candidates;
  try {
    // One unknown category makes the whole call throw, before candidates is assigned, so the
    // fallback starts from an empty list.
    candidates = catalogue.getItemIdsByCategories(kCachedWardrobe);
  } catch (const std::exception&) {
    // A catalogue without one of the categories offers no free parts of it.
    for (int32_t category : kCachedWardrobe) {
      try {
        auto ids = catalogue.GetIdsByCategory(category);
        candidates.insert(candidates.end(), ids.begin(), ids.end());
      } catch (const std::exception&) {
      }
    }
  }
  for (int32_t id : candidates) {
    if (seen.contains(id)) continue;
    if (OfferedAsFreePart(*catalogue.GetItem(id), wardrobe)) add(id);
  }
  return cache;
}

std::vector<int32_t> ItemsForCategory(const std::vector<int32_t>& cache, int32_t category,
                                      const model::CatalogueController& catalogue) {
  std::shared_ptr<const model::CategoryIds> listed;
  try {
    listed = catalogue.GetCategoryItemIds(category);
  } catch (const std::exception&) {
    return {};
  }
  if (!listed) return {};
  std::unordered_set<int32_t> in_category(listed->begin(), listed->end());
  std::unordered_set<int32_t> seen;
  std::vector<int32_t> ids;
  for (int32_t id : cache) {
    if (in_category.contains(id) && seen.insert(id).second) ids.push_back(id);
  }
  // The cache grows at its end, so reversing puts the last added first: 11, 12, 13 becomes 13, 12,
  // 11. Skin keeps the cache's order.
  if (category != kSkinCategory) std::reverse(ids.begin(), ids.end());
  return ids;
}

std::vector<int32_t> SearchItems(const std::vector<int32_t>& cache, int32_t category,
                                 std::string_view term,
                                 const model::CatalogueController& catalogue) {
  std::string lower = Lower(term);
  std::unordered_set<int32_t> cached(cache.begin(), cache.end());
  std::vector<int32_t> ids;
  // Walks the catalogue, not the cache, so the result follows the catalogue map's order reversed,
  // skin included.
  auto all = catalogue.GetAllItems();
  if (!all) return ids;
  for (const auto& [id, item] : *all) {
    if (!item || item->Category != category || !cached.contains(item->Id)) continue;
    // SearchText is searched as stored, while Name is lowered first. An empty term is found at
    // position 0, so it matches any cached item of the category that has either text.
    bool match = (item->SearchText && item->SearchText->find(lower) != std::string::npos) ||
                 (item->Name && Lower(*item->Name).find(lower) != std::string::npos);
    if (match) ids.push_back(item->Id);
  }
  std::reverse(ids.begin(), ids.end());
  return ids;
}

}  // namespace game::closet

// What the closet offers and in which order, apart from its screen: the menus and their
// categories, the wardrobe cache and the items listed under one category.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/user.h"

namespace game::closet {

enum class ClosetControllerBehaviour {
  UserCloset = 0,
  UserFashionShowEntrance = 1,
  FriendsLook = 2
};
enum class MenuType {
  Clothes = 0,
  Jewelry = 1,
  Character = 2,
  Makeup = 3,
  Puppy = 4,
  Kitty = 5,
  ItemAssets = 6
};

inline constexpr int32_t kSkinCategory = 605;
inline constexpr int32_t kEyesCategory = 602;
inline constexpr int32_t kHairCategory = 601;

std::span<const int32_t> ClothesCategories();
std::span<const int32_t> JewelryCategories();
std::span<const int32_t> CharacterCategories();
std::span<const int32_t> MakeupCategories();
std::span<const int32_t> KittyCategories();
std::span<const int32_t> PuppyCategories();
std::span<const int32_t> CachedWardrobeCategories();

// The categories a menu lists (none for the item-asset tool) and the one it opens on.
std::span<const int32_t> CategoriesOf(MenuType type);
int32_t DefaultCategory(MenuType type);
// The name of a category's picture in the sub-category atlas ("" when it has none).
const char* CategoryName(int32_t category);

// Whether a free-part candidate may join the cache: hair only when a colour of it is owned or
// an offered version is free; other parts when offered or not an avatar part.
bool OfferedAsFreePart(const model::Item& item, const model::Wardrobe& wardrobe);

// The ids the closet may offer, as a list of its own: the player's closet (and for a friend's
// look every offered clothing and jewellery item), then the free character parts. The player's
// closet list is never changed and no id appears twice.
std::vector<int32_t> BuildWardrobeCache(ClosetControllerBehaviour behaviour,
                                        const model::Wardrobe& wardrobe,
                                        const model::CatalogueController& catalogue);

// The cache's ids the catalogue lists under `category`, each once: skins in cache order,
// everything else newest first.
std::vector<int32_t> ItemsForCategory(const std::vector<int32_t>& cache, int32_t category,
                                      const model::CatalogueController& catalogue);

// The cache's items of `category` whose search text or lower-cased name holds the lower-cased
// term, in reverse catalogue order.
std::vector<int32_t> SearchItems(const std::vector<int32_t>& cache, int32_t category,
                                 std::string_view term,
                                 const model::CatalogueController& catalogue);

}  // namespace game::closet

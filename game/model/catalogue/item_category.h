// Groups the wear, character, pet and makeup sub-categories of items into main categories, and
// turns category numbers into names. Process-wide tables, built once on first use.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/model/catalogue/ordered_map.h"
#include "game/model/enums.h"

namespace game::model {

class ItemCategory {
 public:
  using List = std::vector<int32_t>;
  using ListRef = std::shared_ptr<List>;

  static const OrderedMap<LookupTableCategory, int32_t>& CategoryPriority();

  static const ListRef& JewelryCategories();
  static const ListRef& ClothesCategories();
  static const ListRef& PuppyCategories();
  static const ListRef& KittyCategories();
  static const ListRef& PetCategories();
  static const ListRef& ShoeCategories();
  static const ListRef& ShoeBootCategories();
  static const ListRef& MakeupCategories();
  static const ListRef& CharacterCategories();
  // Main category -> its list; the values are the very list objects above. SHOE and SHOE_BOOT
  // have lists but no entry.
  static const OrderedMap<ItemMainCategory, ListRef>& SubCategories();

  // Every main category of SubCategories, in its order, whose list holds the number.
  static std::vector<ItemMainCategory> GetMainCategoriesFromSubCategory(int32_t sub_category);
  // The numbers grouped by main category (first met first), each list then sorted.
  static OrderedMap<ItemMainCategory, List> GetCategories(std::span<const int32_t> sub_categories);
  static void SortSubCategories(OrderedMap<ItemMainCategory, List>& categories);

  static LookupTableCategory StringIdToSubCategory(int32_t number);
  // 504 -> "PlayerItemShirts"; a number no member has gives its digits.
  static std::string StringIdToSubCategoryName(int32_t number);
  static std::string SubCategoryToStringId(LookupTableCategory category);
};

}  // namespace game::model

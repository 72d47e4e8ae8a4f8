/*
 * Holds fixed tables of category numbers and answers lookups over them. Each table is a
 * function-local static, built on first call and then shared by every caller. SubCategories ties
 * the lists to main categories, GetMainCategoriesFromSubCategory scans that map, and GetCategories
 * uses the scan to group a set of numbers. The remaining functions convert between numbers, enum
 * values and names.
 */
#include "game/model/catalogue/item_category.h"

#include <algorithm>

namespace game::model {
namespace {

ItemCategory::ListRef MakeList(std::initializer_list<int32_t> numbers) {
  return std::make_shared<ItemCategory::List>(numbers);
}

}  // namespace

const OrderedMap<LookupTableCategory, int32_t>& ItemCategory::CategoryPriority() {
  static const OrderedMap<LookupTableCategory, int32_t> kPriority = [] {
    using C = LookupTableCategory;
    OrderedMap<C, int32_t> map;
    const std::pair<C, int32_t> entries[] = {
        {C::PlayerItemShirts, 3},    {C::PlayerItemSkirts, 3},    {C::PlayerItemDresses, 5},
        {C::PlayerItemOuterwear, 6}, {C::PlayerItemIntimates, 1}, {C::PlayerItemSwimsuits, 2},
        {C::PlayerItemStockings, 2}, {C::PlayerItemPants, 3},     {C::PlayerItemFlatShoes, 3},
        {C::PlayerItemBoots, 3},     {C::AvatarPartEyes, 0},      {C::AvatarPartEyeshadow, 0},
        {C::AvatarPartHair, 0},      {C::AvatarPartLips, 0},      {C::AvatarPartLipstick, 0},
        {C::AvatarPartSkin, 0},
    };
    // Insert keeps the first value of a repeated key, so a second row for the same category would
    // be ignored without notice.
    for (const auto& [category, priority] : entries) map.Insert(category, priority);
    return map;
  }();
  return kPriority;
}

const ItemCategory::ListRef& ItemCategory::JewelryCategories() {
  // The reference is const but the list behind the pointer is not: a change made through it would
  // reach every user of the table, SubCategories included.
  static const ListRef kList = MakeList({501, 502, 510, 512, 517, 518, 519, 521, 523, 524});
  return kList;
}
const ItemCategory::ListRef& ItemCategory::ClothesCategories() {
  static const ListRef kList =
      MakeList({503, 504, 505, 506, 507, 508, 509, 513, 514, 515, 516, 520, 522});
  return kList;
}
const ItemCategory::ListRef& ItemCategory::PuppyCategories() {
  static const ListRef kList = MakeList({701, 702, 703, 704, 705, 706, 707});
  return kList;
}
const ItemCategory::ListRef& ItemCategory::KittyCategories() {
  static const ListRef kList = MakeList({1101, 1102, 1103, 1104, 1105});
  return kList;
}
const ItemCategory::ListRef& ItemCategory::PetCategories() {
  static const ListRef kList = [] {
    // Copies the puppy list before appending, since inserting through the shared pointer would add
    // the kitty numbers to PuppyCategories too. The result holds 7 + 5 = 12 numbers.
    auto list = std::make_shared<List>(*PuppyCategories());
    list->insert(list->end(), KittyCategories()->begin(), KittyCategories()->end());
    return list;
  }();
  return kList;
}
const ItemCategory::ListRef& ItemCategory::ShoeCategories() {
  static const ListRef kList = MakeList({503, 507, 508});
  return kList;
}
const ItemCategory::ListRef& ItemCategory::ShoeBootCategories() {
  static const ListRef kList = MakeList({503, 507, 508, 509});
  return kList;
}
const ItemCategory::ListRef& ItemCategory::MakeupCategories() {
  static const ListRef kList = MakeList({990, 991});
  return kList;
}
const ItemCategory::ListRef& ItemCategory::CharacterCategories() {
  static const ListRef kList = MakeList({601, 602, 604, 605});
  return kList;
}

const OrderedMap<ItemMainCategory, ItemCategory::ListRef>& ItemCategory::SubCategories() {
  static const OrderedMap<ItemMainCategory, ListRef> kMap = [] {
    using M = ItemMainCategory;
    OrderedMap<M, ListRef> map;
    // The order of these inserts is the order in which lookups report main categories: 701 gives
    // PUPPY, then PET.
    map.Insert(M::JEWELRY, JewelryCategories());
    map.Insert(M::CLOTHES, ClothesCategories());
    map.Insert(M::PUPPY, PuppyCategories());
    map.Insert(M::KITTY, KittyCategories());
    map.Insert(M::PET, PetCategories());
    map.Insert(M::MAKEUP, MakeupCategories());
    map.Insert(M::CHARACTER, CharacterCategories());
    return map;
  }();
  return kMap;
}

std::vector<ItemMainCategory> ItemCategory::GetMainCategoriesFromSubCategory(int32_t sub_category) {
  std::vector<ItemMainCategory> result;
  for (const auto& [main, list] : SubCategories()) {
    // A number can sit in several lists, so the scan does not stop at the first match. 503 gives
    // only CLOTHES, as the shoe lists are not in the map, and 901 gives an empty result.
    if (std::find(list->begin(), list->end(), sub_category) != list->end()) result.push_back(main);
  }
  return result;
}

OrderedMap<ItemMainCategory, ItemCategory::List> ItemCategory::GetCategories(
    std::span<const int32_t> sub_categories) {
  OrderedMap<ItemMainCategory, List> result;
  for (int32_t number : sub_categories) {
    for (ItemMainCategory main : GetMainCategoriesFromSubCategory(number)) {
      // The first use of a main category creates its empty list. For 702, 504, 701 the groups are
      // PUPPY and PET with 702, 701 each, then CLOTHES with 504; sorting turns the pairs into 701,
      // 702. Numbers without a main category drop out, and duplicates stay.
      result[main].push_back(number);
    }
  }
  SortSubCategories(result);
  return result;
}

void ItemCategory::SortSubCategories(OrderedMap<ItemMainCategory, List>& categories) {
  // Sorts the numbers inside each list; the order of the main categories is left alone.
  for (auto& [main, list] : categories) std::sort(list.begin(), list.end());
}

LookupTableCategory ItemCategory::StringIdToSubCategory(int32_t number) {
  return static_cast<LookupTableCategory>(number);
}

std::string ItemCategory::StringIdToSubCategoryName(int32_t number) {
  std::string_view name = EnumName(static_cast<LookupTableCategory>(number));
  // An empty name means that no enum member has this number.
  if (name.empty()) return std::to_string(number);
  return std::string(name);
}

std::string ItemCategory::SubCategoryToStringId(LookupTableCategory category) {
  return std::to_string(static_cast<int32_t>(category));
}

}  // namespace game::model

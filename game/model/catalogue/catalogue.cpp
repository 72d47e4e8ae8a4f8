/*
 * Holds the catalogue records' few computed values and the tables that pair enum numbers with
 * their names. The tables serve the generic name helpers, which choose one by the enum type of the
 * unnamed argument; its value is not used.
 */
#include "game/model/catalogue/catalogue.h"

#include "game/model/avatar.h"
#include "game/model/json.h"

namespace game::model {

// Item 12 with asset Id 345 gives "/qlm/items/1.0/12/l/345.png".
std::string ItemAsset::GetAssetValue(int32_t item_id) const {
  std::string path = "/qlm/items/1.0/";
  path += std::to_string(item_id);
  path += "/l/";
  path += std::to_string(Id);
  path += ".png";
  return path;
}

std::shared_ptr<UserAvatar> Collection::AvatarObject() const {
  std::shared_ptr<UserAvatar> avatar;
  // A null result from the reader falls through to the empty outfit, so callers get an object in
  // every case.
  if (Avatar && !Avatar->empty()) avatar = FromJson<UserAvatar>(*Avatar);
  if (!avatar) avatar = std::make_shared<UserAvatar>();
  // A collection's outfit never shows pets.
  avatar->KittyItems = std::make_shared<List<int32_t>>();
  avatar->PuppyItems = std::make_shared<List<int32_t>>();
  return avatar;
}

// Takes number and name from the same list macro that declares the enum, so table and enum cannot
// drift apart.
#define QUILLORA_ENTRY(name, number) EnumEntry{number, #name},

std::span<const EnumEntry> EnumEntries(Item::ItemType) {
  // Static storage keeps the returned span valid after the function returns.
  static constexpr EnumEntry kEntries[] = {
      {0, "None"},          {1, "GameplayItem"}, {2, "PlayerGoods"}, {3, "StoreItem"},
      {4, "AvatarPart"},    {5, "Collection"},   {6, "PuppyPart"},   {7, "PuppyClothing"},
      {8, "Miscellaneous"}, {9, "EnergyItem"},   {10, "KittyPart"},  {11, "KittyClothing"},
  };
  return kEntries;
}

std::span<const EnumEntry> EnumEntries(Item::ItemGoodsOrientation) {
  static constexpr EnumEntry kEntries[] = {{0, "Undefined"}, {1, "Shelf"}, {2, "Hanger"}};
  return kEntries;
}

std::span<const EnumEntry> EnumEntries(ItemAsset::ItemAssetDisplayType) {
  static constexpr EnumEntry kEntries[] = {{0, "ST"}, {1, "AP"}, {2, "SP"},
                                           {3, "SR"}, {4, "DR"}, {5, "RS"}};
  return kEntries;
}

std::span<const EnumEntry> EnumEntries(ItemAsset::ItemAssetPieceId) {
  static constexpr EnumEntry kEntries[] = {QUILLORA_ITEM_ASSET_PIECE_ID(QUILLORA_ENTRY)};
  return kEntries;
}

std::span<const EnumEntry> EnumEntries(EditorItemAsset::ItemAssetPieceId) {
  static constexpr EnumEntry kEntries[] = {QUILLORA_ITEM_ASSET_PIECE_ID_AVATAR(QUILLORA_ENTRY)};
  return kEntries;
}

std::span<const EnumEntry> EnumEntries(Collection::CollectionType) {
  // There is no entry for 0, the value a Collection starts with, so an unset type has no name
  // here.
  static constexpr EnumEntry kEntries[] = {{1, "Regular"}, {2, "Premium"}, {3, "Vip"}};
  return kEntries;
}

std::span<const EnumEntry> EnumEntries(Mall::MallType) {
  static constexpr EnumEntry kEntries[] = {
      {0, "Store"}, {1, "PremiumStore"}, {2, "VipStore"}, {3, "CheapStore"}, {4, "RainbowStore"}};
  return kEntries;
}

std::span<const EnumEntry> EnumEntries(Mall::MallStatus) {
  static constexpr EnumEntry kEntries[] = {{0, "None"},         {1, "Updated"}, {2, "Sale"},
                                           {3, "LimitedItems"}, {4, "Closing"}, {5, "ComingSoon"},
                                           {6, "Recommended"}};
  return kEntries;
}

#undef QUILLORA_ENTRY

}  // namespace game::model

/*
 * Checks the model types around the catalogue without decoding a body: the insertion-ordered map,
 * the asset list made on demand, piece-id names and numbers, and the category tables. It also
 * covers two JSON paths, a collection's outfit text and the tool's item record turned into a
 * catalogue item. The map tests carry weight for the rest, since category results are read by
 * position as well as by key.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/catalogue/item_category.h"
#include "game/model/catalogue/ordered_map.h"
#include "game/model/json.h"
#include "game/model/json_records.h"

namespace game::model {
namespace {

// Mixes negative, zero and large keys in no sorted order, so a map that sorted its keys could not
// give the expected sequence.
TEST(OrderedMapTest, KeepsInsertionOrderAndReplacesInPlace) {
  OrderedMap<int32_t, std::string> map;
  const int32_t keys[] = {5, -3, 1000000, 0, 7};
  for (int32_t k : keys) EXPECT_TRUE(map.Insert(k, std::to_string(k)));
  EXPECT_FALSE(map.Insert(-3, "again"));  // Insert keeps the old value
  EXPECT_EQ(*map.Find(-3), "-3");
  // Set overwrites a present key without moving it and appends a new one, so 1000000 stays third
  // and 42 goes last.
  map.Set(1000000, "replaced");
  map.Set(42, "new");
  std::vector<int32_t> order;
  for (const auto& [k, v] : map) order.push_back(k);
  EXPECT_EQ(order, (std::vector<int32_t>{5, -3, 1000000, 0, 7, 42}));
  EXPECT_EQ(*map.Find(1000000), "replaced");
  // A missing key gives null from Find but throws from at, so a caller of Find has to test the
  // pointer.
  EXPECT_EQ(map.Find(8), nullptr);
  EXPECT_THROW(map.at(8), std::out_of_range);
}

TEST(OrderedMapTest, ManyKeysSurviveGrowth) {
  OrderedMap<int32_t, int32_t> map;
  // Keys run from -100000 to 395842081 in steps of 7919, which stays within int32_t.
  for (int32_t i = 0; i < 50000; ++i) map.Insert(i * 7919 - 100000, i);
  ASSERT_EQ(map.size(), 50000u);
  // Samples every 97th entry and reads it by key and by position, since both have to agree after
  // the map has grown.
  for (int32_t i = 0; i < 50000; i += 97) {
    ASSERT_NE(map.Find(i * 7919 - 100000), nullptr);
    EXPECT_EQ(*map.Find(i * 7919 - 100000), i);
    EXPECT_EQ(map.entry(static_cast<size_t>(i)).second, i);
  }
  // 1 lies between the neighbouring keys -4972 and 2947, so it was never inserted.
  EXPECT_FALSE(map.Contains(1));
}

// Assets() makes the list on first use and stores it, while assets_backing() shows what is stored,
// null included. Because the same object comes back each time, entries added through the returned
// pointer stay with the item.
TEST(ItemTest, AssetsIsCreatedOnceAndKept) {
  Item item;
  EXPECT_EQ(item.assets_backing(), nullptr);
  auto first = item.Assets();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(item.Assets(), first);  // the same list object
  auto other = std::make_shared<ItemAssetList>();
  item.SetAssets(other);
  EXPECT_EQ(item.Assets(), other);
}

// The item id comes in as an argument and forms the folder, while the asset's own Id names the
// file. Negative ids are written with their sign.
TEST(ItemAssetTest, AssetValueIsThePreviewPath) {
  ItemAsset asset;
  asset.Id = 7;
  EXPECT_EQ(asset.GetAssetValue(1001), "/qlm/items/1.0/1001/l/7.png");
  asset.Id = -2;
  EXPECT_EQ(asset.GetAssetValue(-15), "/qlm/items/1.0/-15/l/-2.png");
}

TEST(ItemAssetTest, PieceIdsHaveTheirNamesAndNumbers) {
  using P = ItemAsset::ItemAssetPieceId;
  auto entries = EnumEntries(P{});
  EXPECT_EQ(entries.size(), 180u);
  std::set<int32_t> numbers;
  for (const EnumEntry& e : entries) numbers.insert(e.value);
  EXPECT_EQ(numbers.size(), 180u);  // no number twice
  const std::pair<P, std::string_view> samples[] = {
      {P::UNDEFINED, "UNDEFINED"},
      {P::EYE_MAKE, "EYE_MAKE"},
      {P::GARMENT_TOP, "GARMENT_TOP"},
      {P::SKIRT_TOP, "SKIRT_TOP"},
      {P::HIGH_LEFT_SHOE_HIGH_SIDE, "HIGH_LEFT_SHOE_HIGH_SIDE"},
      {P::BAG_LEFT, "BAG_LEFT"},
      {P::SKIN_FOOT_RIGHT_SIDE_HIGH, "SKIN_FOOT_RIGHT_SIDE_HIGH"},
      {P::PUPPY_PARTS_RIGHT_EAR, "PUPPY_PARTS_RIGHT_EAR"},
      {P::PUPPY_CLOTHING_COLLAR_TAGS, "PUPPY_CLOTHING_COLLAR_TAGS"},
      {P::KITTY_PARTS_RIGHT_EYE, "KITTY_PARTS_RIGHT_EYE"},
      {P::KITTY_CLOTHING_RIGHT_EYE, "KITTY_CLOTHING_RIGHT_EYE"},
  };
  // Runs parallel to samples: number i belongs to sample i, so a change to one list needs the same
  // change in the other.
  const int32_t numbers_expected[] = {0, 110, 201, 311, 424, 508, 624, 1221, 1323, 1422, 1522};
  for (size_t i = 0; i < std::size(samples); ++i) {
    EXPECT_EQ(static_cast<int32_t>(samples[i].first), numbers_expected[i]);
    EXPECT_EQ(EnumName(samples[i].first), samples[i].second);
  }
  // The editor's piece ids stop at the avatar's.
  EXPECT_EQ(EnumEntries(EditorItemAsset::ItemAssetPieceId{}).size(), 92u);
  EXPECT_EQ(EnumName(Mall::MallStatus::Recommended), "Recommended");
  // A cast can put a number without a name into the enumeration, and IsDefined tells such a value
  // apart.
  EXPECT_FALSE(IsDefined(static_cast<Item::ItemType>(99)));
}

TEST(ItemCategoryTest, MainCategoriesOfASubCategory) {
  using M = ItemMainCategory;
  // A pet sub-category belongs to its animal first and then to PET. 1606 is the lipstick
  // sub-category and yet yields an empty list, so callers have to cope with no main category at
  // all.
  const std::pair<int32_t, std::vector<M>> cases[] = {
      {701, {M::PUPPY, M::PET}},
      {1103, {M::KITTY, M::PET}},
      {503, {M::CLOTHES}},
      {509, {M::CLOTHES}},
      {990, {M::MAKEUP}},
      {605, {M::CHARACTER}},
      {1606, {}},
  };
  for (const auto& [sub, expected] : cases) {
    EXPECT_EQ(ItemCategory::GetMainCategoriesFromSubCategory(sub), expected) << sub;
  }
}

TEST(ItemCategoryTest, GetCategoriesGroupsInFirstMetOrderAndSorts) {
  using M = ItemMainCategory;
  // 1102 opens KITTY and PET, 516 opens CLOTHES, 504 joins it, 701 opens PUPPY and joins PET, the
  // second 504 is kept as a duplicate and 1606 goes nowhere. The ids inside a group are sorted
  // afterwards, so PET ends as 701, 1102.
  const int32_t input[] = {1102, 516, 504, 701, 504, 1606};
  auto result = ItemCategory::GetCategories(input);
  // Copied into a vector of pairs so that the comparison covers the order of the groups too.
  std::vector<std::pair<M, std::vector<int32_t>>> got(result.begin(), result.end());
  std::vector<std::pair<M, std::vector<int32_t>>> expected = {
      {M::KITTY, {1102}},
      {M::PET, {701, 1102}},
      {M::CLOTHES, {504, 504, 516}},
      {M::PUPPY, {701}},
  };
  EXPECT_EQ(got, expected);
}

TEST(ItemCategoryTest, TablesAndNames) {
  EXPECT_EQ(*ItemCategory::PetCategories(), (std::vector<int32_t>{701, 702, 703, 704, 705, 706, 707,
                                                                  1101, 1102, 1103, 1104, 1105}));
  // SubCategories holds the very list objects; the shoe lists have no entry.
  EXPECT_EQ(*ItemCategory::SubCategories().Find(ItemMainCategory::JEWELRY),
            ItemCategory::JewelryCategories());
  EXPECT_FALSE(ItemCategory::SubCategories().Contains(ItemMainCategory::SHOE));
  EXPECT_FALSE(ItemCategory::SubCategories().Contains(ItemMainCategory::SHOE_BOOT));
  EXPECT_EQ(ItemCategory::CategoryPriority().size(), 16u);
  // Position and priority are separate: outerwear stands at index 3 but has priority 6, so neither
  // can be worked out from the other.
  EXPECT_EQ(ItemCategory::CategoryPriority().entry(3).first,
            LookupTableCategory::PlayerItemOuterwear);
  EXPECT_EQ(ItemCategory::CategoryPriority().at(LookupTableCategory::PlayerItemOuterwear), 6);
  EXPECT_EQ(ItemCategory::StringIdToSubCategoryName(504), "PlayerItemShirts");
  EXPECT_EQ(ItemCategory::StringIdToSubCategoryName(1607), "AvatarPartEyeshadow");
  // An id without a name comes back as its digits, even though 990 does have a main category.
  EXPECT_EQ(ItemCategory::StringIdToSubCategoryName(990), "990");
  EXPECT_EQ(ItemCategory::StringIdToSubCategory(1001), LookupTableCategory::KittyPartSkin);
  EXPECT_EQ(ItemCategory::SubCategoryToStringId(LookupTableCategory::AvatarPartLipstick), "1606");
}

}  // namespace
}  // namespace game::model

namespace game::model {
namespace {

// The text names a kitty item and a puppy item, yet both lists come out empty while Items keeps
// its two ids. The unknown key does not spoil the parse.
TEST(CollectionTest, AvatarObjectIsANewOutfitWithoutPets) {
  Collection c;
  c.Avatar = R"({"Items":[1001,2002],"KittyItems":[5],"PuppyItems":[6],"Unknown":1})";
  auto a = c.AvatarObject();
  auto b = c.AvatarObject();
  ASSERT_TRUE(a && b);
  // Two calls give two objects, so a caller may change one outfit without touching the other.
  EXPECT_NE(a, b);
  EXPECT_EQ(*a->Items.get(), (std::vector<int32_t>{1001, 2002}));
  EXPECT_TRUE(a->KittyItems.get()->empty());
  EXPECT_TRUE(a->PuppyItems.get()->empty());
  // No text, an empty one or a broken one: an empty outfit, never absent.
  for (std::optional<std::string> text :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("{not json")}) {
    c.Avatar = text;
    auto empty = c.AvatarObject();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Items.get()->empty());
  }
}

}  // namespace
}  // namespace game::model

namespace game::model {
namespace {

// Assignment has to replace both the order and the index: the old key 5 must vanish from lookup as
// well as from the sequence.
TEST(OrderedMapTest, AssignmentCopiesOrderAndIndex) {
  OrderedMap<int32_t, int32_t> a;
  a.Insert(9, 1);
  a.Insert(2, 2);
  OrderedMap<int32_t, int32_t> b;
  b.Insert(5, 5);
  b = a;
  // Changes the source after the copy. b still holds 1 for key 9, so the two maps share no
  // entries.
  a.Set(9, 100);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b.entry(0).first, 9);
  EXPECT_EQ(*b.Find(9), 1);
  EXPECT_FALSE(b.Contains(5));
  // Assigns from an empty temporary, where an index entry left behind would show up as
  // Contains(9).
  b = OrderedMap<int32_t, int32_t>();
  EXPECT_TRUE(b.empty());
  EXPECT_FALSE(b.Contains(9));
}

// The item-asset tool turns the server's item record into a catalogue item.
TEST(JsonItem, AsGameItemMapsFieldsAndDisplayTypes) {
  // The three assets stand for a known display type, an unknown one and a missing one.
  auto json_item = FromJsonStrict<JsonItem>(
      R"({"item_id": 7, "type_cd": 4, "category_id": 601, "item_name": "Bob", "status": 1,
          "assets": [{"item_asset_id": 70, "display_type": "AP", "asset_piece_id": 101,
                      "version_id": 2, "x_pos": 1.5, "y_pos": -2, "mobile_asset_version": 9},
                     {"item_asset_id": 71, "display_type": "XY"}, {"item_asset_id": 72}]})");
  auto item = json_item->AsGameItem();
  EXPECT_EQ(item->Id, 7);
  EXPECT_EQ(item->Name, "Bob");
  EXPECT_EQ(item->Type, Item::ItemType::AvatarPart);
  EXPECT_EQ(item->Category, 601);
  // The JSON does give status 1, so the 0 shows that the conversion leaves this member out.
  EXPECT_EQ(item->Status, 0);  // other members keep their defaults
  auto assets = item->Assets();
  ASSERT_EQ(assets->size(), 3u);
  EXPECT_EQ(assets->at(0)->DisplayType, ItemAsset::ItemAssetDisplayType::AP);
  EXPECT_EQ(static_cast<int32_t>(assets->at(0)->PieceId), 101);
  // version_id fills Version and mobile_asset_version fills AssetVersion; the values 2 and 9
  // differ, so a mix-up would show.
  EXPECT_EQ(assets->at(0)->Version, 2);
  EXPECT_FLOAT_EQ(assets->at(0)->OffsetX, 1.5f);
  EXPECT_FLOAT_EQ(assets->at(0)->OffsetY, -2.f);
  EXPECT_EQ(assets->at(0)->AssetVersion, 9u);
  EXPECT_EQ(assets->at(1)->DisplayType, ItemAsset::ItemAssetDisplayType::SP);
  EXPECT_EQ(assets->at(2)->DisplayType, ItemAsset::ItemAssetDisplayType::SP);
  // The match is case-sensitive: lower-case st and an empty text count as unknown and fall back to
  // 2, the code of SP.
  const std::pair<const char*, int16_t> codes[] = {{"ST", 0}, {"AP", 1}, {"SP", 2}, {"SR", 3},
                                                   {"DR", 4}, {"RS", 5}, {"st", 2}, {"", 2}};
  for (const auto& [text, code] : codes) EXPECT_EQ(JsonItemAsset::DisplayTypeCode(text), code);
}

}  // namespace
}  // namespace game::model

/*
 * Checks the numbers and names of the listed enumerations against hand-written text, in both
 * directions. Case wraps EnumEntries, EnumName and EnumFromName in plain function pointers, so
 * enumerations of different types fit into one array, kCases. Two tests walk that array, split
 * each text with ParsePairs and compare the result with what the functions answer; the other two
 * pin case-insensitive lookup, signed values and flag operators on a few chosen types. A change to
 * a listed enumeration needs the same change in its text here, and a new row also changes the
 * expected count.
 */
#include "game/model/enums.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace game::model {
namespace {

// Each enumeration's values as "number Name" pairs, in the order the game lists them.
struct EnumCase {
  const char* type;
  const char* values;
  std::span<const EnumEntry> (*entries)();
  // The name comes back as a bare pointer with its length dropped, so a comparison reads up to the
  // terminating null, and the text must outlive the call.
  const char* (*name_of)(int32_t);
  std::optional<int32_t> (*from_name)(std::string_view, bool);
};

// Lambdas without captures convert to the function pointers of EnumCase. That is how the type E
// disappears from the result: the functions made for E take and return int32_t and cast inside.
template <class E>
EnumCase Case(const char* type, const char* values) {
  // E{} serves to select the type; its number, 0, need not be an enumerator. ItemMainCategory, for
  // example, starts at 1.
  return EnumCase{type, values, [] { return EnumEntries(E{}); },
                  [](int32_t v) { return EnumName(static_cast<E>(v)).data(); },
                  [](std::string_view name, bool ignore_case) -> std::optional<int32_t> {
                    // An unknown name must stay distinct from number 0. "Login" gives an optional
                    // that holds 0, while a name that isn't found gives nullopt.
                    auto e = EnumFromName<E>(name, ignore_case);
                    if (!e) return std::nullopt;
                    return static_cast<int32_t>(*e);
                  }};
}

// Keeps the order and the repeats of the text, because the tests compare by index and some numbers
// occur twice. A name can't contain a blank or a comma, since both end it.
std::vector<std::pair<int32_t, std::string>> ParsePairs(const char* text) {
  std::vector<std::pair<int32_t, std::string>> pairs;
  std::string item;
  std::stringstream stream(text);
  while (std::getline(stream, item, ',')) {
    std::stringstream pair(item);
    int32_t number = 0;
    std::string name;
    // Extraction with >> skips leading blanks, so the item " 1 Home" gives 1 and "Home".
    pair >> number >> name;
    pairs.emplace_back(number, name);
  }
  return pairs;
}

// Makes the label from the type's own name, so a failure message can't name a different
// enumeration from the one being checked.
#define CASE(Type, values) Case<Type>(#Type, values)

// Neighbouring string literals are joined before parsing, so "6 " followed by "NeighborStore"
// reads as one pair, wherever the line is broken. The order of the pairs matters, as entries are
// compared by position. A number with two names is listed once under each: 101 stands with SHELVES
// and again with MAKEUP_MOUTH.
const EnumCase kCases[] = {
    CASE(GameScene,
         "0 Login, 1 Home, 2 WheelOfFashion, 3 MysteryBox, 4 MallStore, 5 Collection, 6 "
         "NeighborStore, 7 FashionShow, 8 LookBook, 9 Persistent"),
    CASE(GameResourceType,
         "0 None, 1 Credit, 2 Coins, 3 Spins, 4 Experience, 5 Energy, 6 Tokens, 7 CoinBalance, 8 "
         "DeliverySlots, 9 TutorialStep, 10 RegularUnlocks, 11 PremiumUnlocks, 12 SpecialUnlocks, "
         "13 FiveDayRewardsTier, 14 Bundle"),
    CASE(Currency, "0 None, 1 MallDollars, 2 MallCredits"),
    CASE(SystemMessageType, "0 Success, 1 Info, 2 Alert, 3 Error"),
    CASE(ServerResponseErrorCode,
         "400 BadRequest, 500 InternalServerError, 503 ServiceUnavailable, 1001 NotEnoughMoney, "
         "1002 NotEnoughCredits, 1003 NotEnoughCoins, 1004 NotEnoughSpins, 1005 NotEnoughTokens, "
         "1006 NotEnoughEnergy, 1020 DbError, 1101 DuplicateItem, 1102 ExceededStorageLimit, 1103 "
         "ExceededDeliverySlots, 1104 ExceededEnergyLimit, 2001 ForceClientUpdate, 2002 "
         "Maintenance"),
    CASE(PersonalizedAds, "0 Yes, 1 No, 2 Na"),
    CASE(AssetBundleType, "0 Item, 1 Store, 2 Preview, 3 MallPreview"),
    CASE(MBRewardType,
         "0 Undefined, 1 MallDollars, 2 MallCredits, 3 StockroomItem, 4 CollectionItem"),
    CASE(FashionMatchRewardData, "0 Whammy, 1 Tokens, 2 MallItem, 3 Jackpot"),
    CASE(FiveDayRewardType, "0 Credit, 1 Coins, 2 RewardList"),
    CASE(DailyStoryType, "0 WheelOfFashion, 1 MysteryBox, 2 Store, 3 VipStore, 4 Collection"),
    CASE(AdvertisementProvider, "0 Facebook, 1 VideoNetwork"),
    CASE(AdvertisementType, "0 Rewarded, 1 Interstitial"),
    CASE(AdvertisementProduct, "0 Spins, 1 Tokens"),
    CASE(AdvertisementPlacement,
         "0 WofSpins, 1 HomeSpins, 2 HomeTokens, 3 PurchaseSpins, 4 PurchaseTokens, 5 "
         "FashionMatchTokens"),
    CASE(CollectionSceneCategory, "0 Vip, 1 Premium, 2 Regular"),
    CASE(CollectionFilter, "0 Lowest, 1 Highest, 2 Locked, 3 Unlocked"),
    CASE(FashionShowModalWindowTab, "0 Popular, 1 Latest, 2 Neighbor, 3 User, 4 Join"),
    CASE(GiftsModalWindowTab, "0 Send, 1 Accept, 2 Return"),
    CASE(MallsModalWindowTab, "0 Vip, 1 Regular"),
    CASE(NeighborsModalWindowTab, "0 Visit, 1 Invite, 2 Accept"),
    CASE(HomeSceneCategory, "0 None, 1 STOCKROOM, 2 FURNITURE, 3 DECORATIONS"),
    CASE(StockroomDragSource, "0 None, 1 UI, 2 Store"),
    CASE(DraggedDirection, "0 Up, 1 Down, 2 Right, 3 Left"),
    CASE(StoreDecorSortingOrder,
         "-1007 Wall, -1006 Floor, -1005 Shelf, -1004 Display, -1003 Trempel, -1002 Item, 3000 "
         "Counter, 3001 Register, 3002 CoinBalanceCollector, 4000 DraggableObject"),
    CASE(Swipe,
         "0 None, 1 Up, 2 Down, 3 Left, 4 Right, 5 UpLeft, 6 UpRight, 7 DownLeft, 8 DownRight"),
    CASE(AvatarSkeletonLegs, "0 none, 2 LEFT_FWD, 4 LEFT_SIDE, 8 RIGHT_FWD, 16 RIGHT_SIDE"),
    CASE(ItemMainCategory,
         "1 JEWELRY, 2 CLOTHES, 3 PUPPY, 4 KITTY, 5 PET, 6 SHOE, 7 SHOE_BOOT, 8 MAKEUP, 9 "
         "CHARACTER"),
    CASE(FeedMessageType,
         "0 CLOSET_NEW_HAIRSTYLE, 1 CLOSET_NEW_MAKEUP, 2 WOF_WIN_DOLLARS, 3 WOF_WIN_CREDITS, 4 "
         "WOF_WIN_PREMIUM_GIFT, 5 WOF_WIN_COLLECTION, 6 WOF_WIN_MOXIE, 7 WOF_WIN_STOCKROOM, 8 "
         "MB_WIN_DOLLARS, 9 MB_WIN_CREDITS, 10 MB_WIN_COLLECTION_ITEM, 11 MB_WIN_STOCKROOM_ITEM"),
    CASE(ItemSubCategory,
         "0 NONE, 100 BASE_CATEGORY, 101 SHELVES, 102 RACKS, 103 COUNTER, 104 REGISTER, 105 "
         "DECORATIONS, 106 DISPLAYS, 107 RUGS, 108 PLANTS, 109 TABLES, 110 DECORATIVES, 111 "
         "CEILING, 199 SPECIAL, 201 FLOOR, 202 WALLPAPER, 205 LIGHTING, 299 MAX_CATEGORY, 101 "
         "MAKEUP_MOUTH, 110 MAKEUP_EYES, 501 HEADDRESSES, 502 BAGS, 503 FLAT_SHOES, 504 SHIRTS, "
         "505 PANTS, 506 DRESSES, 509 BOOT, 510 NECKLACES, 511 SHOPPING_BAG, 512 SUNGLASSES, 513 "
         "SWIMSUITS, 514 INTIMATES, 515 OUTERWEAR, 516 SKIRTS, 517 RINGS, 518 BRACELETS, 519 "
         "EARRINGS, 520 STOCKINGS, 521 BACKACCESSORY, 522 WIG, 523 BELTS, 524 TATTOOS, 525 "
         "ONEPIECE, 601 HAIR, 602 EYES, 603 NOSES, 604 MOUTH, 605 SKIN, 606 CUSTOM_SKIN, 701 "
         "PUPPY_LEASH, 702 PUPPY_SHIRT, 703 PUPPY_SHOES, 704 PUPPY_HAT, 705 COLLARS, 706 "
         "PUPPY_TAGS, 707 PUPPY_PANTS, 801 PUPPY_TREATS, 901 PUPPY_SKIN, 992 INVENTORY, 993 "
         "STORAGE, 994 SCENES, 995 DELIVERY"),
    CASE(LookupTableCategory,
         "501 PlayerItemHeaddresses, 502 PlayerItemBags, 503 PlayerItemFlatShoes, 504 "
         "PlayerItemShirts, 505 PlayerItemPants, 506 PlayerItemDresses, 509 PlayerItemBoots, 510 "
         "PlayerItemNecklaces, 512 PlayerItemSunglasses, 513 PlayerItemSwimsuits, 514 "
         "PlayerItemIntimates, 515 PlayerItemOuterwear, 516 PlayerItemSkirts, 517 PlayerItemRings, "
         "518 PlayerItemBracelets, 519 PlayerItemEarrings, 520 PlayerItemStockings, 521 "
         "PlayerItemBackAccessories, 522 PlayerItemWigs, 523 PlayerItemBelts, 524 "
         "PlayerItemTattoos, 601 AvatarPartHair, 602 AvatarPartEyes, 604 AvatarPartLips, 605 "
         "AvatarPartSkin, 1606 AvatarPartLipstick, 1607 AvatarPartEyeshadow, 901 PuppyPartSkin, "
         "702 PuppyItemShirts, 703 PuppyItemShoes, 704 PuppyItemHats, 705 PuppyItemCollars, 1001 "
         "KittyPartSkin, 1101 KittyItemShirts, 1102 KittyItemShoes, 1103 KittyItemHats, 1104 "
         "KittyItemCollars"),
    CASE(MakeupCatalogKey,
         "0 MC_110, 1 MD_110, 2 HEX_COLOR_110, 3 ST_URL_110, 4 NAME_110, 5 GROUPING_110, 6 "
         "STATUS_110, 7 ALLOWED_PLATFORMS_110, 8 MOBILE_ASSET_URL_110, 9 HEX_COLOR_103, 10 "
         "ST_URL_103, 11 NAME_103, 12 GROUPING_103, 13 STATUS_103, 14 ALLOWED_PLATFORMS_103, 15 "
         "MOBILE_ASSET_URL_103, 16 MC_101, 17 MD_101, 18 HEX_COLOR_101, 19 ST_URL_101, 20 "
         "NAME_101, 21 GROUPING_101, 22 STATUS_101, 23 ALLOWED_PLATFORMS_101, 24 "
         "MOBILE_ASSET_URL_101, 25 HEX_COLOR_104, 26 ST_URL_104, 27 NAME_104, 28 GROUPING_104, 29 "
         "STATUS_104, 30 ALLOWED_PLATFORMS_104, 31 MOBILE_ASSET_URL_104"),
    CASE(AvatarBoneType,
         "0 FACE, 1 HAIR, 2 TORSO, 3 ARM_RIGHT, 4 ARM_LEFT, 5 FOREARM_RIGHT, 6 FOREARM_LEFT, 7 "
         "HAND_RIGHT, 8 HAND_LEFT, 9 THIGH_RIGHT_FWD, 10 THIGH_RIGHT_SIDE, 11 THIGH_LEFT_FWD, 12 "
         "THIGH_LEFT_SIDE, 13 SHIN_RIGHT_FWD, 14 SHIN_RIGHT_SIDE, 15 SHIN_LEFT_FWD, 16 "
         "SHIN_LEFT_SIDE, 17 FOOT_RIGHT_FWD, 18 FOOT_RIGHT_SIDE, 19 FOOT_LEFT_FWD, 20 "
         "FOOT_LEFT_SIDE, 21 BAG, 22 BAG_LEFT, 23 NECK_ACCESSORY, 24 BACK_ACCESSORY"),
};

TEST(Enums, EveryEnumerationHasExactlyItsNumbersAndNames) {
  // The loop can't notice a row that has gone missing from kCases, so the count is pinned
  // separately and must change together with the array.
  EXPECT_EQ(std::size(kCases), 33u);
  for (const EnumCase& c : kCases) {
    SCOPED_TRACE(c.type);
    auto expected = ParsePairs(c.values);
    auto entries = c.entries();
    // This has to be an ASSERT: the loop below indexes entries up to the expected size and would
    // read past the end of a shorter list. A mismatch ends the whole test, so the enumerations
    // after it aren't checked in that run.
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(entries[i].value, expected[i].first) << expected[i].second;
      EXPECT_EQ(entries[i].name, expected[i].second);
      // Names that share a number must both lead back to it: "SHELVES" and "MAKEUP_MOUTH" each
      // give 101. Passing false asks for an exact match of case.
      EXPECT_EQ(c.from_name(expected[i].second, false), expected[i].first);
    }
  }
}

// Going from number to name is ambiguous where two names share a number, and the earlier one in
// the listed order has to win.
TEST(Enums, NumberToNameGivesTheFirstNameOfASharedNumber) {
  for (const EnumCase& c : kCases) {
    SCOPED_TRACE(c.type);
    auto expected = ParsePairs(c.values);
    for (const auto& [number, name] : expected) {
      std::string first;
      for (const auto& [n, candidate] : expected) {
        // For the pair 101 MAKEUP_MOUTH the scan stops at 101 SHELVES, so SHELVES is expected for
        // both pairs. A number with one name finds its own pair.
        if (n == number) {
          first = candidate;
          break;
        }
      }
      EXPECT_EQ(c.name_of(number), first);
    }
  }
  EXPECT_EQ(EnumName(ItemSubCategory::MAKEUP_MOUTH), "SHELVES");
  EXPECT_EQ(EnumName(ItemSubCategory::MAKEUP_EYES), "DECORATIVES");
  EXPECT_EQ(ItemSubCategory::SHELVES, ItemSubCategory::MAKEUP_MOUTH);
  // The scenes end at 9, so 10 has no enumerator; its name is empty text rather than an error.
  EXPECT_EQ(EnumName(static_cast<GameScene>(10)), "");
  // The categories start at 1, so a zero-initialised value isn't a defined one.
  EXPECT_FALSE(IsDefined(static_cast<ItemMainCategory>(0)));
}

TEST(Enums, NamesWithoutRegardToCaseOnlyWhenAsked) {
  EXPECT_EQ(EnumFromName<GameResourceType>("coins"), std::nullopt);
  EXPECT_EQ(EnumFromName<GameResourceType>("coins", true), GameResourceType::Coins);
  // Ignoring case still requires the whole name: "Coin" is just the beginning of "Coins" and finds
  // nothing.
  EXPECT_EQ(EnumFromName<GameResourceType>("Coin", true), std::nullopt);
}

TEST(Enums, SignedValuesAndFlags) {
  // Checked at compile time. The decor order uses negative numbers, so a signed underlying type is
  // needed for them to survive the casts to and from int32_t.
  static_assert(std::is_same_v<std::underlying_type_t<StoreDecorSortingOrder>, int32_t>);
  EXPECT_EQ(static_cast<int32_t>(StoreDecorSortingOrder::Wall), -1007);
  // Item has the highest of the negative numbers, -1002, and still sorts below Counter at 3000.
  EXPECT_LT(static_cast<int32_t>(StoreDecorSortingOrder::Item),
            static_cast<int32_t>(StoreDecorSortingOrder::Counter));
  AvatarSkeletonLegs legs = AvatarSkeletonLegs::LEFT_FWD | AvatarSkeletonLegs::RIGHT_FWD;
  // 2 | 8 is 10, a number without an enumerator of its own, so a combined value can't be looked up
  // like a single one.
  EXPECT_EQ(static_cast<int32_t>(legs), 10);
  EXPECT_TRUE(HasFlag(legs, AvatarSkeletonLegs::RIGHT_FWD));
  EXPECT_FALSE(HasFlag(legs, AvatarSkeletonLegs::LEFT_SIDE));
  // 10 & 4 is 0, which is the enumerator none.
  EXPECT_EQ(legs & AvatarSkeletonLegs::LEFT_SIDE, AvatarSkeletonLegs::none);
}

}  // namespace
}  // namespace game::model

// The game's shared enumerations. Their numbers are exchanged with the game server and stored in
// the catalogue, so they are fixed: gaps, shared numbers and negative values included.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace game::model {

// One (number, name) pair of an enumeration's name table.
struct EnumEntry {
  // Not unique within a table: ItemSubCategory lists 101 and 110 twice each, so a search by number
  // depends on the order of the entries.
  int32_t value;
  // A view that owns no text. EnumName hands it to callers as it stands, so the characters behind
  // a table must outlive them, as a string literal does.
  std::string_view name;
};

// Each list is X(name, number); the enum and its name table are both generated from it, so they
// cannot drift apart. Where two names share a number the first one listed is the number's name.

#define QUILLORA_GAME_SCENE(X) \
  X(Login, 0)                  \
  X(Home, 1)                   \
  X(WheelOfFashion, 2)         \
  X(MysteryBox, 3)             \
  X(MallStore, 4)              \
  X(Collection, 5) X(NeighborStore, 6) X(FashionShow, 7) X(LookBook, 8) X(Persistent, 9)

// Also read by name from text: JsonFashionShowReward::ResourceType capitalises the first letter of
// a currency and asks for an exact match, so "coins" finds Coins (2) and "coinBalance" finds
// CoinBalance (7). An entry starting with a small letter would be out of its reach. That method
// also uses None as the state before an answer is known.
#define QUILLORA_GAME_RESOURCE_TYPE(X)                                                            \
  X(None, 0)                                                                                      \
  X(Credit, 1)                                                                                    \
  X(Coins, 2)                                                                                     \
  X(Spins, 3)                                                                                     \
  X(Experience, 4)                                                                                \
  X(Energy, 5) X(Tokens, 6) X(CoinBalance, 7) X(DeliverySlots, 8) X(TutorialStep, 9)              \
      X(RegularUnlocks, 10) X(PremiumUnlocks, 11) X(SpecialUnlocks, 12) X(FiveDayRewardsTier, 13) \
          X(Bundle, 14)

// The numbers are not those of GameResourceType: 1 is MallDollars here and Credit there, 2 is
// MallCredits here and Coins there. Scoped enums stop an accidental mix, but a cast through
// int32_t compiles and changes the meaning.
#define QUILLORA_CURRENCY(X) X(None, 0) X(MallDollars, 1) X(MallCredits, 2)

#define QUILLORA_SYSTEM_MESSAGE_TYPE(X) X(Success, 0) X(Info, 1) X(Alert, 2) X(Error, 3)

// Has no entry for 0, the number Error::Code starts with, so an Error whose Code was not filled
// gives "" from EnumName and false from IsDefined. Naming 0 here would make such records look like
// real codes.
#define QUILLORA_SERVER_RESPONSE_ERROR_CODE(X)                             \
  X(BadRequest, 400)                                                       \
  X(InternalServerError, 500)                                              \
  X(ServiceUnavailable, 503)                                               \
  X(NotEnoughMoney, 1001)                                                  \
  X(NotEnoughCredits, 1002)                                                \
  X(NotEnoughCoins, 1003) X(NotEnoughSpins, 1004) X(NotEnoughTokens, 1005) \
      X(NotEnoughEnergy, 1006) X(DbError, 1020) X(DuplicateItem, 1101)     \
          X(ExceededStorageLimit, 1102) X(ExceededDeliverySlots, 1103)     \
              X(ExceededEnergyLimit, 1104) X(ForceClientUpdate, 2001) X(Maintenance, 2002)

// Not a truth value: Yes is 0 and No is 1, so a cast to bool turns the answer round, and a
// value-initialised PersonalizedAds reads as Yes.
#define QUILLORA_PERSONALIZED_ADS(X) X(Yes, 0) X(No, 1) X(Na, 2)

#define QUILLORA_ASSET_BUNDLE_TYPE(X) X(Item, 0) X(Store, 1) X(Preview, 2) X(MallPreview, 3)

#define QUILLORA_MB_REWARD_TYPE(X) \
  X(Undefined, 0) X(MallDollars, 1) X(MallCredits, 2) X(StockroomItem, 3) X(CollectionItem, 4)

#define QUILLORA_FASHION_MATCH_REWARD_DATA(X) X(Whammy, 0) X(Tokens, 1) X(MallItem, 2) X(Jackpot, 3)

// Credit and Coins stand one below their namesakes in GameResourceType, 0 and 1 against 1 and 2,
// so a plain cast would turn Coins into Credit.
#define QUILLORA_FIVE_DAY_REWARD_TYPE(X) X(Credit, 0) X(Coins, 1) X(RewardList, 2)

#define QUILLORA_DAILY_STORY_TYPE(X) \
  X(WheelOfFashion, 0) X(MysteryBox, 1) X(Store, 2) X(VipStore, 3) X(Collection, 4)

#define QUILLORA_ADVERTISEMENT_PROVIDER(X) X(Facebook, 0) X(VideoNetwork, 1)

#define QUILLORA_ADVERTISEMENT_TYPE(X) X(Rewarded, 0) X(Interstitial, 1)

#define QUILLORA_ADVERTISEMENT_PRODUCT(X) X(Spins, 0) X(Tokens, 1)

#define QUILLORA_ADVERTISEMENT_PLACEMENT(X) \
  X(WofSpins, 0)                            \
  X(HomeSpins, 1) X(HomeTokens, 2) X(PurchaseSpins, 3) X(PurchaseTokens, 4) X(FashionMatchTokens, 5)

#define QUILLORA_COLLECTION_SCENE_CATEGORY(X) X(Vip, 0) X(Premium, 1) X(Regular, 2)

#define QUILLORA_COLLECTION_FILTER(X) X(Lowest, 0) X(Highest, 1) X(Locked, 2) X(Unlocked, 3)

#define QUILLORA_FASHION_SHOW_MODAL_WINDOW_TAB(X) \
  X(Popular, 0) X(Latest, 1) X(Neighbor, 2) X(User, 3) X(Join, 4)

#define QUILLORA_GIFTS_MODAL_WINDOW_TAB(X) X(Send, 0) X(Accept, 1) X(Return, 2)

#define QUILLORA_MALLS_MODAL_WINDOW_TAB(X) X(Vip, 0) X(Regular, 1)

#define QUILLORA_NEIGHBORS_MODAL_WINDOW_TAB(X) X(Visit, 0) X(Invite, 1) X(Accept, 2)

#define QUILLORA_HOME_SCENE_CATEGORY(X) X(None, 0) X(STOCKROOM, 1) X(FURNITURE, 2) X(DECORATIONS, 3)

#define QUILLORA_STOCKROOM_DRAG_SOURCE(X) X(None, 0) X(UI, 1) X(Store, 2)

// Right comes before Left here, the reverse of Swipe, and Swipe starts with None. Adding one
// therefore converts Up and Down but turns Right (2) into Left (3).
#define QUILLORA_DRAGGED_DIRECTION(X) X(Up, 0) X(Down, 1) X(Right, 2) X(Left, 3)

// The numbers rise down the list, so comparing two of them gives their listed order. The negative
// ones need a signed underlying type, and 0 has no entry, so a value-initialised
// StoreDecorSortingOrder has no name.
#define QUILLORA_STORE_DECOR_SORTING_ORDER(X)                                     \
  X(Wall, -1007)                                                                  \
  X(Floor, -1006)                                                                 \
  X(Shelf, -1005)                                                                 \
  X(Display, -1004)                                                               \
  X(Trempel, -1003)                                                               \
  X(Item, -1002) X(Counter, 3000) X(Register, 3001) X(CoinBalanceCollector, 3002) \
      X(DraggableObject, 4000)

// Plain numbers, not flags: 1 | 3 for Up and Left is 3, which is Left again and not UpLeft (5).
#define QUILLORA_SWIPE(X) \
  X(None, 0)              \
  X(Up, 1)                \
  X(Down, 2) X(Left, 3) X(Right, 4) X(UpLeft, 5) X(UpRight, 6) X(DownLeft, 7) X(DownRight, 8)

// Each entry but none is a single bit, which the operators below depend on. A combination has no
// entry of its own: LEFT_FWD with RIGHT_SIDE is 2 | 16 = 18, for which EnumName gives "" and
// IsDefined false.
#define QUILLORA_AVATAR_SKELETON_LEGS(X) \
  X(none, 0) X(LEFT_FWD, 2) X(LEFT_SIDE, 4) X(RIGHT_FWD, 8) X(RIGHT_SIDE, 16)

#define QUILLORA_ITEM_MAIN_CATEGORY(X) \
  X(JEWELRY, 1)                        \
  X(CLOTHES, 2)                        \
  X(PUPPY, 3) X(KITTY, 4) X(PET, 5) X(SHOE, 6) X(SHOE_BOOT, 7) X(MAKEUP, 8) X(CHARACTER, 9)

#define QUILLORA_FEED_MESSAGE_TYPE(X)                                                       \
  X(CLOSET_NEW_HAIRSTYLE, 0)                                                                \
  X(CLOSET_NEW_MAKEUP, 1)                                                                   \
  X(WOF_WIN_DOLLARS, 2)                                                                     \
  X(WOF_WIN_CREDITS, 3)                                                                     \
  X(WOF_WIN_PREMIUM_GIFT, 4)                                                                \
  X(WOF_WIN_COLLECTION, 5) X(WOF_WIN_MOXIE, 6) X(WOF_WIN_STOCKROOM, 7) X(MB_WIN_DOLLARS, 8) \
      X(MB_WIN_CREDITS, 9) X(MB_WIN_COLLECTION_ITEM, 10) X(MB_WIN_STOCKROOM_ITEM, 11)

// Two numbers are listed twice: 101 as SHELVES and MAKEUP_MOUTH, 110 as DECORATIVES and
// MAKEUP_EYES. The earlier entry supplies the name, so reordering them changes what EnumName
// returns. The paired names are equal values: comparing them gives true, and one switch cannot
// have both as case labels. MAX_CATEGORY is 299 while entries run on to 995, so it does not bound
// the whole list.
#define QUILLORA_ITEM_SUB_CATEGORY(X)                                                              \
  X(NONE, 0)                                                                                       \
  X(BASE_CATEGORY, 100)                                                                            \
  X(SHELVES, 101)                                                                                  \
  X(RACKS, 102)                                                                                    \
  X(COUNTER, 103)                                                                                  \
  X(REGISTER, 104) X(DECORATIONS, 105) X(DISPLAYS, 106) X(RUGS, 107) X(PLANTS, 108) X(TABLES, 109) \
      X(DECORATIVES, 110) X(CEILING, 111) X(SPECIAL, 199) X(FLOOR, 201) X(WALLPAPER, 202) X(       \
          LIGHTING, 205) X(MAX_CATEGORY, 299) X(MAKEUP_MOUTH, 101) X(MAKEUP_EYES, 110)             \
          X(HEADDRESSES, 501) X(BAGS, 502) X(FLAT_SHOES, 503) X(SHIRTS, 504) X(PANTS, 505) X(      \
              DRESSES, 506) X(BOOT, 509) X(NECKLACES, 510) X(SHOPPING_BAG, 511) X(SUNGLASSES, 512) \
              X(SWIMSUITS, 513) X(INTIMATES, 514) X(OUTERWEAR, 515) X(SKIRTS, 516) X(RINGS, 517)   \
                  X(BRACELETS, 518) X(EARRINGS, 519) X(STOCKINGS, 520) X(BACKACCESSORY, 521)       \
                      X(WIG, 522) X(BELTS, 523) X(TATTOOS, 524) X(ONEPIECE, 525) X(HAIR, 601)      \
                          X(EYES, 602) X(NOSES, 603) X(MOUTH, 604) X(SKIN, 605)                    \
                              X(CUSTOM_SKIN, 606) X(PUPPY_LEASH, 701) X(PUPPY_SHIRT, 702)          \
                                  X(PUPPY_SHOES, 703) X(PUPPY_HAT, 704) X(COLLARS, 705)            \
                                      X(PUPPY_TAGS, 706) X(PUPPY_PANTS, 707) X(PUPPY_TREATS, 801)  \
                                          X(PUPPY_SKIN, 901) X(INVENTORY, 992) X(STORAGE, 993)     \
                                              X(SCENES, 994) X(DELIVERY, 995)

// Many numbers also occur in ItemSubCategory, as 501 for HEADDRESSES and PlayerItemHeaddresses,
// but neither list covers the other: 511, 525 and 603 are absent here, 1001 and 1606 are absent
// there. The entries are not in rising order (901 stands before 702), so a binary search over them
// would fail.
#define QUILLORA_LOOKUP_TABLE_CATEGORY(X)                                                          \
  X(PlayerItemHeaddresses, 501)                                                                    \
  X(PlayerItemBags, 502)                                                                           \
  X(PlayerItemFlatShoes, 503)                                                                      \
  X(PlayerItemShirts, 504)                                                                         \
  X(PlayerItemPants, 505)                                                                          \
  X(PlayerItemDresses, 506) X(PlayerItemBoots, 509) X(PlayerItemNecklaces, 510)                    \
      X(PlayerItemSunglasses, 512) X(PlayerItemSwimsuits, 513) X(PlayerItemIntimates, 514)         \
          X(PlayerItemOuterwear, 515) X(PlayerItemSkirts, 516) X(PlayerItemRings, 517)             \
              X(PlayerItemBracelets, 518) X(PlayerItemEarrings, 519) X(PlayerItemStockings, 520)   \
                  X(PlayerItemBackAccessories, 521) X(PlayerItemWigs, 522) X(PlayerItemBelts, 523) \
                      X(PlayerItemTattoos, 524) X(AvatarPartHair, 601) X(AvatarPartEyes, 602)      \
                          X(AvatarPartLips, 604) X(AvatarPartSkin, 605)                            \
                              X(AvatarPartLipstick, 1606) X(AvatarPartEyeshadow, 1607)             \
                                  X(PuppyPartSkin, 901) X(PuppyItemShirts, 702)                    \
                                      X(PuppyItemShoes, 703) X(PuppyItemHats, 704)                 \
                                          X(PuppyItemCollars, 705) X(KittyPartSkin, 1001)          \
                                              X(KittyItemShirts, 1101) X(KittyItemShoes, 1102)     \
                                                  X(KittyItemHats, 1103) X(KittyItemCollars, 1104)

// The numbers are positions in the text table of JsonGame::MakeupCatalogKeyText, so they must run
// from 0 without gaps and in the same order: HEX_COLOR_103 is 9 and the tenth text is
// "103-hex-color". A key added at the end needs its text added there as well, or its lookup comes
// back empty. The text cannot be built from the name: MOBILE_ASSET_URL_110 stands for
// "110-MA-URL".
#define QUILLORA_MAKEUP_CATALOG_KEY(X)                                                            \
  X(MC_110, 0)                                                                                    \
  X(MD_110, 1)                                                                                    \
  X(HEX_COLOR_110, 2)                                                                             \
  X(ST_URL_110, 3)                                                                                \
  X(NAME_110, 4)                                                                                  \
  X(GROUPING_110, 5) X(STATUS_110, 6) X(ALLOWED_PLATFORMS_110, 7) X(MOBILE_ASSET_URL_110, 8)      \
      X(HEX_COLOR_103, 9) X(ST_URL_103, 10) X(NAME_103, 11) X(GROUPING_103, 12) X(STATUS_103, 13) \
          X(ALLOWED_PLATFORMS_103, 14) X(MOBILE_ASSET_URL_103, 15) X(MC_101, 16) X(MD_101, 17)    \
              X(HEX_COLOR_101, 18) X(ST_URL_101, 19) X(NAME_101, 20) X(GROUPING_101, 21)          \
                  X(STATUS_101, 22) X(ALLOWED_PLATFORMS_101, 23) X(MOBILE_ASSET_URL_101, 24)      \
                      X(HEX_COLOR_104, 25) X(ST_URL_104, 26) X(NAME_104, 27) X(GROUPING_104, 28)  \
                          X(STATUS_104, 29) X(ALLOWED_PLATFORMS_104, 30)                          \
                              X(MOBILE_ASSET_URL_104, 31)

// The numbers run from 0 to 24 without gaps. From 9 to 20 each FWD entry is odd and its SIDE
// partner is the next number, as THIGH_LEFT_FWD 11 and THIGH_LEFT_SIDE 12.
#define QUILLORA_AVATAR_BONE_TYPE(X)                                                              \
  X(FACE, 0)                                                                                      \
  X(HAIR, 1)                                                                                      \
  X(TORSO, 2)                                                                                     \
  X(ARM_RIGHT, 3)                                                                                 \
  X(ARM_LEFT, 4)                                                                                  \
  X(FOREARM_RIGHT, 5) X(FOREARM_LEFT, 6) X(HAND_RIGHT, 7) X(HAND_LEFT, 8) X(THIGH_RIGHT_FWD, 9)   \
      X(THIGH_RIGHT_SIDE, 10) X(THIGH_LEFT_FWD, 11) X(THIGH_LEFT_SIDE, 12) X(SHIN_RIGHT_FWD, 13)  \
          X(SHIN_RIGHT_SIDE, 14) X(SHIN_LEFT_FWD, 15) X(SHIN_LEFT_SIDE, 16) X(FOOT_RIGHT_FWD, 17) \
              X(FOOT_RIGHT_SIDE, 18) X(FOOT_LEFT_FWD, 19) X(FOOT_LEFT_SIDE, 20) X(BAG, 21)        \
                  X(BAG_LEFT, 22) X(NECK_ACCESSORY, 23) X(BACK_ACCESSORY, 24)

// Every enumeration, as X(Type, LIST).
#define QUILLORA_ALL_ENUMS(X)                                          \
  X(GameScene, QUILLORA_GAME_SCENE)                                    \
  X(GameResourceType, QUILLORA_GAME_RESOURCE_TYPE)                     \
  X(Currency, QUILLORA_CURRENCY)                                       \
  X(SystemMessageType, QUILLORA_SYSTEM_MESSAGE_TYPE)                   \
  X(ServerResponseErrorCode, QUILLORA_SERVER_RESPONSE_ERROR_CODE)      \
  X(PersonalizedAds, QUILLORA_PERSONALIZED_ADS)                        \
  X(AssetBundleType, QUILLORA_ASSET_BUNDLE_TYPE)                       \
  X(MBRewardType, QUILLORA_MB_REWARD_TYPE)                             \
  X(FashionMatchRewardData, QUILLORA_FASHION_MATCH_REWARD_DATA)        \
  X(FiveDayRewardType, QUILLORA_FIVE_DAY_REWARD_TYPE)                  \
  X(DailyStoryType, QUILLORA_DAILY_STORY_TYPE)                         \
  X(AdvertisementProvider, QUILLORA_ADVERTISEMENT_PROVIDER)            \
  X(AdvertisementType, QUILLORA_ADVERTISEMENT_TYPE)                    \
  X(AdvertisementProduct, QUILLORA_ADVERTISEMENT_PRODUCT)              \
  X(AdvertisementPlacement, QUILLORA_ADVERTISEMENT_PLACEMENT)          \
  X(CollectionSceneCategory, QUILLORA_COLLECTION_SCENE_CATEGORY)       \
  X(CollectionFilter, QUILLORA_COLLECTION_FILTER)                      \
  X(FashionShowModalWindowTab, QUILLORA_FASHION_SHOW_MODAL_WINDOW_TAB) \
  X(GiftsModalWindowTab, QUILLORA_GIFTS_MODAL_WINDOW_TAB)              \
  X(MallsModalWindowTab, QUILLORA_MALLS_MODAL_WINDOW_TAB)              \
  X(NeighborsModalWindowTab, QUILLORA_NEIGHBORS_MODAL_WINDOW_TAB)      \
  X(HomeSceneCategory, QUILLORA_HOME_SCENE_CATEGORY)                   \
  X(StockroomDragSource, QUILLORA_STOCKROOM_DRAG_SOURCE)               \
  X(DraggedDirection, QUILLORA_DRAGGED_DIRECTION)                      \
  X(StoreDecorSortingOrder, QUILLORA_STORE_DECOR_SORTING_ORDER)        \
  X(Swipe, QUILLORA_SWIPE)                                             \
  X(AvatarSkeletonLegs, QUILLORA_AVATAR_SKELETON_LEGS)                 \
  X(ItemMainCategory, QUILLORA_ITEM_MAIN_CATEGORY)                     \
  X(FeedMessageType, QUILLORA_FEED_MESSAGE_TYPE)                       \
  X(ItemSubCategory, QUILLORA_ITEM_SUB_CATEGORY)                       \
  X(LookupTableCategory, QUILLORA_LOOKUP_TABLE_CATEGORY)               \
  X(MakeupCatalogKey, QUILLORA_MAKEUP_CATALOG_KEY)                     \
  X(AvatarBoneType, QUILLORA_AVATAR_BONE_TYPE)

#define QUILLORA_ENUM_VALUE(name, number) name = number,
// LIST arrives as a bare macro name and expands only once its argument follows. For Currency the
// result is an enum class with None = 0, MallDollars = 1, MallCredits = 2, and an overload
// EnumEntries(Currency), chosen by argument type. The fixed int32_t type lets a value hold any
// 32-bit number, listed or not, and scoping lets several lists use None.
#define QUILLORA_DECLARE_ENUM(Type, LIST)                  \
  enum class Type : int32_t { LIST(QUILLORA_ENUM_VALUE) }; \
  std::span<const EnumEntry> EnumEntries(Type);
// A list becomes a type only through its row in QUILLORA_ALL_ENUMS. Both helper macros must be
// defined at this point, where the lists expand, and can go right after; the lists themselves stay
// defined for code that includes this header.
QUILLORA_ALL_ENUMS(QUILLORA_DECLARE_ENUM)
#undef QUILLORA_DECLARE_ENUM
#undef QUILLORA_ENUM_VALUE

// The game names these through their holder, as Enums::GameScene.
namespace Enums = ::game::model;

// AvatarSkeletonLegs is a set of flags.
constexpr AvatarSkeletonLegs operator|(AvatarSkeletonLegs a, AvatarSkeletonLegs b) {
  // Scoped enums have no built-in bit operators, hence the casts. LEFT_FWD | RIGHT_FWD is 2 | 8 =
  // 10, a valid value though not a listed one.
  return static_cast<AvatarSkeletonLegs>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr AvatarSkeletonLegs operator&(AvatarSkeletonLegs a, AvatarSkeletonLegs b) {
  return static_cast<AvatarSkeletonLegs>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr AvatarSkeletonLegs& operator|=(AvatarSkeletonLegs& a, AvatarSkeletonLegs b) {
  return a = a | b;
}
constexpr AvatarSkeletonLegs& operator&=(AvatarSkeletonLegs& a, AvatarSkeletonLegs b) {
  // Keeps only the flags also in b: 10 &= 2 leaves 2. No operator~ is defined here, so removing a
  // flag means passing the flags to keep.
  return a = a & b;
}
constexpr bool HasFlag(AvatarSkeletonLegs set, AvatarSkeletonLegs flag) {
  // Compares with flag instead of testing for non-zero, so a flag made of several bits must be
  // present in full: a set of 2 does not have 10. Asking for none is true for any set.
  return (set & flag) == flag;
}

// True for the enumerations above (those with a name table).
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumEntries(e) } -> std::same_as<std::span<const EnumEntry>>;
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The name of a number; a number with two names gives the first; an undefined number gives "".
template <NamedEnum E>
std::string_view EnumName(E value) {
  // E{} serves to pick the overload, so it does not matter that 0 has no entry in some
  // enumerations.
  for (const EnumEntry& entry : EnumEntries(E{})) {
    if (entry.value == static_cast<int32_t>(value)) return entry.name;
  }
  return {};
}

// Rests on EnumName giving an empty view for an unlisted number. A combination of leg flags such
// as 18 counts as undefined, so flag sets cannot be checked this way.
template <NamedEnum E>
bool IsDefined(E value) {
  return !EnumName(value).empty();
}

// The value of a name: exact, or without regard to case.
template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name, bool ignore_case = false) {
  for (const EnumEntry& entry : EnumEntries(E{})) {
    // Digits are not read as a number: "2" does not find Coins, so a caller that accepts numbers
    // parses them separately, as ResourceType does.
    if (ignore_case ? EqualsIgnoreCase(entry.name, name) : entry.name == name) {
      // Names sharing a number give equal values, so the trip back may change the name:
      // "MAKEUP_EYES" gives 110, which EnumName turns into "DECORATIVES".
      return static_cast<E>(entry.value);
    }
  }
  // Not 0, because 0 is a real entry in many lists, such as Login or Yes.
  return std::nullopt;
}

}  // namespace game::model

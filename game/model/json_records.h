// Small records of the game server's answers: avatars, item-tool items, pending malls, look books,
// generic lists and the shop's package records. Decoded by the strict reader unless noted.
#pragma once

#include <cstdint>
#include <string>

#include "game/model/avatar.h"
#include "game/model/enums.h"
#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

// The forward declaration is enough because this header only names Shared<Item> as a return type;
// code that looks inside the item needs the catalogue header.
struct Item;  // the catalogue's item (game/model/catalogue)

// One makeup piece worn by an avatar. JsonAvatar::MakeupInOldFormat uses id and version as decimal
// text keys and expires as the value under them.
struct JsonAvatarMakeup {
  int64_t id = 0;  // avatar piece id
  int64_t expires = 0;
  int64_t version = 0;
  // Pairs each wire name with the field that holds it. The string is the wire format, so renaming
  // the C++ field is harmless while changing the string is not; a field that is not listed here is
  // not part of the wire form.
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("id", &JsonAvatarMakeup::id),
                      Member("expires", &JsonAvatarMakeup::expires),
                      Member("version", &JsonAvatarMakeup::version)};
  }
};

// The avatar record of answers.
struct JsonAvatar {
  // Each record builds its own empty lists, so a default-made record has no null list and two
  // records never share one. After asAvatar the new avatar and this record point at the same
  // lists, so a change made through one shows in the other.
  Shared<List<int32_t>> PuppyItems = MakeList<int32_t>();
  Shared<List<int32_t>> KittyItems = MakeList<int32_t>();
  Shared<List<int32_t>> Items = MakeList<int32_t>();
  // Neither asAvatar nor MakeupInOldFormat reads this member, FoodType, References or
  // HappinessExpiration; code that needs them must take them from this record.
  int64_t NextEnergy = 0;
  // MakeupInOldFormat accepts a null list, giving an empty map, and skips null entries. asAvatar
  // does not carry the makeup over, so a caller that wants it has to ask for it separately.
  Shared<List<Shared<JsonAvatarMakeup>>> makeup =
      std::make_shared<List<Shared<JsonAvatarMakeup>>>();
  std::string FoodType;
  Shared<List<int32_t>> References = MakeList<int32_t>();
  int64_t HappinessExpiration = 0;

  // A new avatar holding this record's item lists themselves; its makeup is empty.
  Shared<UserAvatar> asAvatar() const;
  // Piece id (decimal) to {version (decimal): expires}; of two entries with one id the first
  // counts.
  Map<std::string, Map<std::string, int64_t>> MakeupInOldFormat() const;

  // The record is flat on the wire except for makeup, which is an array of nested records with
  // their own member list.
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonAvatar;
    return std::tuple{Member("PuppyItems", &T::PuppyItems),
                      Member("KittyItems", &T::KittyItems),
                      Member("Items", &T::Items),
                      Member("NextEnergy", &T::NextEnergy),
                      Member("makeup", &T::makeup),
                      Member("FoodType", &T::FoodType),
                      Member("References", &T::References),
                      Member("HappinessExpiration", &T::HappinessExpiration)};
  }
};

// One picture of an item; JsonItem holds a list of them, and AsGameItem makes one catalogue asset
// from each.
struct JsonItemAsset {
  int32_t item_asset_id = 0;
  int32_t item_id = 0;
  std::string type_cd;
  // Kept as the server's text. DisplayTypeCode compares it exactly, so "DR" gives 4 but "dr" falls
  // through to 2. That is also the code of "SP", so an unlisted type cannot be told from "SP" once
  // converted.
  std::string display_type;
  std::string asset_value;
  std::string mobile_asset_value;
  int32_t mobile_asset_version = 0;
  int32_t status = 0;
  int32_t asset_piece_id = 0;
  float x_pos = 0;
  float y_pos = 0;
  int32_t version_id = 0;
  // Held as a number, like broken below, so a value other than 0 or 1 survives decoding instead of
  // being folded to true.
  int32_t optimized = 0;
  int32_t broken = 0;
  // Both dates stay as the text received; nothing in this record parses or checks them.
  std::string create_date;
  std::string mod_date;

  // "ST" 0, "AP" 1, "SP" 2, "SR" 3, "DR" 4, "RS" 5; any other text 2.
  static int16_t DisplayTypeCode(std::string_view display_type);

  // A new field has to be added both above and here, under the exact name the server uses.
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonItemAsset;
    return std::tuple{Member("item_asset_id", &T::item_asset_id),
                      Member("item_id", &T::item_id),
                      Member("type_cd", &T::type_cd),
                      Member("display_type", &T::display_type),
                      Member("asset_value", &T::asset_value),
                      Member("mobile_asset_value", &T::mobile_asset_value),
                      Member("mobile_asset_version", &T::mobile_asset_version),
                      Member("status", &T::status),
                      Member("asset_piece_id", &T::asset_piece_id),
                      Member("x_pos", &T::x_pos),
                      Member("y_pos", &T::y_pos),
                      Member("version_id", &T::version_id),
                      Member("optimized", &T::optimized),
                      Member("broken", &T::broken),
                      Member("create_date", &T::create_date),
                      Member("mod_date", &T::mod_date)};
  }
};

// The item-asset tool's item.
struct JsonItem {
  int32_t item_id = 0;
  // A number here, while JsonItemAsset has a text member of the same name; the two are not
  // interchangeable.
  int32_t type_cd = 0;
  int32_t category_id = 0;
  std::string item_name;
  // Not among the values AsGameItem carries over, so read it from this record before dropping it.
  int32_t status = 0;
  // Starts as an empty list, so an item without pictures can be walked without a null check on a
  // default-made record. The elements are pointers and can themselves be null.
  Shared<List<Shared<JsonItemAsset>>> assets = std::make_shared<List<Shared<JsonItemAsset>>>();

  // A new catalogue item with this record's id, name, type, category and one asset per picture;
  // every other item member keeps its default.
  Shared<Item> AsGameItem() const;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonItem;
    return std::tuple{Member("item_id", &T::item_id),         Member("type_cd", &T::type_cd),
                      Member("category_id", &T::category_id), Member("item_name", &T::item_name),
                      Member("status", &T::status),           Member("assets", &T::assets)};
  }
};

// One entry of the per-platform lists in JsonPendingMallBundles.
struct JsonPendingMall {
  int64_t id = 0;
  std::string asset;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("id", &JsonPendingMall::id), Member("asset", &JsonPendingMall::asset)};
  }
};

// Keeps a separate list for each platform, all with the same element type, so a caller picks the
// member for its platform and can then treat the malls alike. Each list starts empty, not null.
struct JsonPendingMallBundles {
  using Malls = List<Shared<JsonPendingMall>>;
  Shared<Malls> ios = std::make_shared<Malls>();
  Shared<Malls> android = std::make_shared<Malls>();
  Shared<Malls> webgl = std::make_shared<Malls>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonPendingMallBundles;
    return std::tuple{Member("ios", &T::ios), Member("android", &T::android),
                      Member("webgl", &T::webgl)};
  }
};

// Look-book entries; decoded by the general reader.
struct JsonLookBook {
  int64_t lookBookId = 0;
  // Both user ids are text, unlike the numeric lookBookId, so comparing them with a numeric id
  // needs a conversion first.
  std::string userId;
  std::string otherUserId;
  std::string message;
  // For example, 86400 stands for the start of 1970-01-02 UTC.
  int64_t createDate = 0;  // seconds since 1970-01-01 UTC
  // Has no initial object, unlike the lists in this header, so it is null until something sets it;
  // check it before calling asAvatar on it.
  Shared<JsonAvatar> avatar;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonLookBook;
    return std::tuple{Member("lookBookId", &T::lookBookId),   Member("userId", &T::userId),
                      Member("otherUserId", &T::otherUserId), Member("message", &T::message),
                      Member("createDate", &T::createDate),   Member("avatar", &T::avatar)};
  }
};

// The outer object of a look-book answer: the entries sit in an array under "data", as in {"data":
// [{"lookBookId": 5}]}, here cut down to one member.
struct JsonLookBookData {
  Shared<List<Shared<JsonLookBook>>> data = std::make_shared<List<Shared<JsonLookBook>>>();
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("data", &JsonLookBookData::data)};
  }
};

// A generic answer with a flag and a list of texts, such as {"success": true, "data": ["a", "b"]}.
// The flag starts false, so a record that was never filled does not pass for a successful answer
// with no elements.
struct JsonStringDataListResponse {
  bool success = false;
  Shared<List<std::string>> data = std::make_shared<List<std::string>>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("success", &JsonStringDataListResponse::success),
                      Member("data", &JsonStringDataListResponse::data)};
  }
};

// The same shape as the text list answer, with 32-bit elements: 2147483647 is the largest value
// one can hold, so ids that need 64 bits do not belong here.
struct JsonIntDataListResponse {
  bool success = false;
  Shared<List<int32_t>> data = MakeList<int32_t>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("success", &JsonIntDataListResponse::success),
                      Member("data", &JsonIntDataListResponse::data)};
  }
};

// Unlike the two list answers above, this has no success flag and its array is named "items", so
// the types cannot stand in for each other.
struct JsonIntegersList {
  Shared<List<int32_t>> items = MakeList<int32_t>();
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("items", &JsonIntegersList::items)};
  }
};

// Test success before using photoId or shareURL: a photoId of 0 is also what an unfilled record
// holds.
struct JsonPhotoIdResponse {
  bool success = false;
  int32_t photoId = 0;
  std::string shareURL;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("success", &JsonPhotoIdResponse::success),
                      Member("photoId", &JsonPhotoIdResponse::photoId),
                      Member("shareURL", &JsonPhotoIdResponse::shareURL)};
  }
};

// All three members are plain text, adSize included; nothing here splits it or turns it into
// numbers.
struct JsonLsmRewardedVideo {
  std::string adKey;
  std::string adSize;
  std::string slot;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("adKey", &JsonLsmRewardedVideo::adKey),
                      Member("adSize", &JsonLsmRewardedVideo::adSize),
                      Member("slot", &JsonLsmRewardedVideo::slot)};
  }
};

// Prices of an offer in each currency.
struct JsonCurrencyList {
  // Members carry the ISO currency codes as their wire names. Since 0 is the initial value, a zero
  // does not show by itself whether a price was given. Adding a currency takes a field here and a
  // matching entry in JsonMembers.
  double USD = 0, GBP = 0, TRY = 0, MXN = 0, BRL = 0, EGP = 0, ARS = 0, EUR = 0, PHP = 0, TWD = 0,
         CAD = 0, RON = 0, INR = 0, VEF = 0, RSD = 0, IDR = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonCurrencyList;
    return std::tuple{Member("USD", &T::USD), Member("GBP", &T::GBP), Member("TRY", &T::TRY),
                      Member("MXN", &T::MXN), Member("BRL", &T::BRL), Member("EGP", &T::EGP),
                      Member("ARS", &T::ARS), Member("EUR", &T::EUR), Member("PHP", &T::PHP),
                      Member("TWD", &T::TWD), Member("CAD", &T::CAD), Member("RON", &T::RON),
                      Member("INR", &T::INR), Member("VEF", &T::VEF), Member("RSD", &T::RSD),
                      Member("IDR", &T::IDR)};
  }
};

// The single list of package keys, expanded twice: into the PackageKey enum below and into the
// name table in json_records.cpp. X(Coffee, 13) becomes Coffee = 13 in one and the entry {13,
// "Coffee"} in the other, so names and numbers cannot drift apart. The numbers are written out, so
// lines may be reordered, but renumbering changes the meaning of numbers already in use.
#define QUILLORA_PACKAGE_KEY(X)                                                               \
  X(FistfulOfSpins, 0)                                                                        \
  X(ClutchOfSpins, 1)                                                                         \
  X(PurseOfSpins, 2)                                                                          \
  X(BagOfSpins, 3)                                                                            \
  X(FistfulOfTokens, 4)                                                                       \
  X(ClutchOfTokens, 5) X(PurseOfTokens, 6) X(BagOfTokens, 7) X(FistfulOfEnergy, 8) X(Tart, 9) \
      X(BoxOfChocolates, 10) X(BerryMacaron, 11) X(LavaCake, 12) X(Coffee, 13) X(Cupcake, 14) \
          X(Macarons, 15) X(ChocolateCake, 16) X(FistfulOfCredits, 17) X(WalletOfCredits, 18) \
              X(ClutchOfCredits, 19) X(PurseOfCredits, 20) X(BagOfCredits, 21)                \
                  X(SuitcaseOfCredits, 22) X(SackOfCredits, 23) X(FistfulOfCoins, 24)         \
                      X(WalletOfCoins, 25) X(ClutchOfCoins, 26) X(PurseOfCoins, 27)           \
                          X(BagOfCoins, 28) X(SuitcaseOfCoins, 29) X(SackOfCoins, 30)

// One shop package offer.
struct JsonInGameCurrency {
// Needed only for the enum line that follows and undefined right after it. The key list itself
// stays defined because json_records.cpp expands it again.
#define QUILLORA_PACKAGE_KEY_VALUE(name, number) name = number,
  // The fixed int32_t base lets a variable hold a number outside 0 to 30, so a switch over the
  // names still needs a path for other values.
  enum class PackageKey : int32_t { QUILLORA_PACKAGE_KEY(QUILLORA_PACKAGE_KEY_VALUE) };
#undef QUILLORA_PACKAGE_KEY_VALUE

  std::string name;
  // The initial key has the number 0 and names a real package, so an unset key cannot be told from
  // FistfulOfSpins. The type below starts as None and does not have this overlap.
  PackageKey key = PackageKey::FistfulOfSpins;
  GameResourceType type = GameResourceType::None;
  int32_t amount = 0;
  int32_t bonus = 0;
  // Its unit depends on currency: with "CREDIT" it counts credits, otherwise it is an amount in
  // the named currency. A float holds most decimal fractions only approximately, so avoid exact
  // comparison with a price such as 4.99.
  float price = 0;
  std::string currency;  // "CREDIT" for packages paid in credits
  int32_t pdd = 0;       // number of bonus items: 0, 1, 2 or 4
  std::string product;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonInGameCurrency;
    return std::tuple{Member("name", &T::name),         Member("key", &T::key),
                      Member("type", &T::type),         Member("amount", &T::amount),
                      Member("bonus", &T::bonus),       Member("price", &T::price),
                      Member("currency", &T::currency), Member("pdd", &T::pdd),
                      Member("product", &T::product)};
  }
};

// The argument's value is ignored; its type alone selects this overload. Being in the namespace
// that encloses the enum's class, it can be found by argument-dependent lookup. The span views a
// static table of 31 entries, so it stays valid for the whole run and the caller owns nothing.
std::span<const EnumEntry> EnumEntries(JsonInGameCurrency::PackageKey);

// Declared for the protocol; nothing fills or reads them.
struct JsonInGameCurrencyPackages {
  using Packages = List<Shared<JsonInGameCurrency>>;
  // Each list starts empty and belongs to this object alone until its pointer is copied.
  Shared<Packages> credit = std::make_shared<Packages>();
  Shared<Packages> coins = std::make_shared<Packages>();
  Shared<Packages> spins = std::make_shared<Packages>();
  Shared<Packages> tokens = std::make_shared<Packages>();
  Shared<Packages> energy = std::make_shared<Packages>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonInGameCurrencyPackages;
    return std::tuple{Member("credit", &T::credit), Member("coins", &T::coins),
                      Member("spins", &T::spins), Member("tokens", &T::tokens),
                      Member("energy", &T::energy)};
  }
};

// Has the five lists of the record above plus bundles. An offer's own type member is independent
// of the list it sits in; this record does not compare the two.
struct JsonCurrencyPackages {
  using Packages = List<Shared<JsonInGameCurrency>>;
  Shared<Packages> credit = std::make_shared<Packages>();
  Shared<Packages> coins = std::make_shared<Packages>();
  Shared<Packages> spins = std::make_shared<Packages>();
  Shared<Packages> tokens = std::make_shared<Packages>();
  Shared<Packages> energy = std::make_shared<Packages>();
  Shared<Packages> bundles = std::make_shared<Packages>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonCurrencyPackages;
    return std::tuple{Member("credit", &T::credit), Member("coins", &T::coins),
                      Member("spins", &T::spins),   Member("tokens", &T::tokens),
                      Member("energy", &T::energy), Member("bundles", &T::bundles)};
  }
};

// Unlike JsonBundlePrimaryAssets, which keeps reward values and the currency list as text, this
// record has numeric values and a nested price object. Prizes and values belong together by their
// letter: RewardPrizeA goes with RewardValueA.
struct JsonJsBundle {
  int32_t campaign = 0;
  // Null until set, so check it before reading a price.
  Shared<JsonCurrencyList> CurrencyList;
  std::string RewardPrizeA, RewardPrizeB, RewardPrizeC;
  int32_t RewardValueA = 0, RewardValueB = 0, RewardValueC = 0;
  bool UltimateFail = false;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonJsBundle;
    return std::tuple{
        Member("campaign", &T::campaign),         Member("CurrencyList", &T::CurrencyList),
        Member("RewardPrizeA", &T::RewardPrizeA), Member("RewardPrizeB", &T::RewardPrizeB),
        Member("RewardPrizeC", &T::RewardPrizeC), Member("RewardValueA", &T::RewardValueA),
        Member("RewardValueB", &T::RewardValueB), Member("RewardValueC", &T::RewardValueC),
        Member("UltimateFail", &T::UltimateFail)};
  }
};

}  // namespace game::model

// Each line here has its counterpart in json_instances_records.cpp, where the reader and writer
// are compiled. Keep the two lists in step when adding or removing a type. Nested records such as
// JsonItemAsset are reached through their owner and have no line of their own.
QUILLORA_JSON_EXTERN(game::model::JsonItem);
QUILLORA_JSON_EXTERN(game::model::JsonLookBookData);
QUILLORA_JSON_EXTERN(game::model::JsonStringDataListResponse);
QUILLORA_JSON_EXTERN(game::model::JsonIntDataListResponse);
QUILLORA_JSON_EXTERN(game::model::JsonPhotoIdResponse);
QUILLORA_JSON_EXTERN(game::model::JsonPendingMallBundles);
QUILLORA_JSON_EXTERN(game::model::JsonInGameCurrency);
QUILLORA_JSON_EXTERN(game::model::JsonCurrencyList);

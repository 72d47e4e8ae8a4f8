// The client's working copy of one player.
#pragma once

#include <cstdint>
#include <string>

#include "game/model/avatar.h"
#include "game/model/enums.h"
#include "game/model/error.h"
#include "game/model/json.h"
#include "game/model/json_social.h"
#include "game/model/shared.h"
#include "game/model/side_game.h"
#include "game/model/stats.h"
#include "game/model/subscriptions.h"

namespace game::model {

// The account.
struct Info {
  // Account ids are 64-bit throughout these records, so a copy held in an int32_t could lose
  // digits.
  int64_t user_id = 0;
  std::string email;
  std::string user_name;
  int32_t status = 0;
  int32_t user_type_id = 0;
  int64_t invited_by_user_id = 0;
  // The three dates stay as text here, so they must be parsed before they are compared or
  // subtracted.
  std::string create_date;
  std::string mod_date;
  std::string last_play_date;
  int32_t times_played = 0;
  // A fresh Info starts at Yes, while its numbers start at zero and its texts empty, so code that
  // builds an Info by hand must set this when the player chose otherwise.
  PersonalizedAds Personalized_Ads = PersonalizedAds::Yes;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = Info;
    // The string is the JSON name and the pointer the C++ field, so a field can be renamed in C++
    // without changing the data as long as its string stays the same.
    return std::tuple{Member("user_id", &T::user_id),
                      Member("email", &T::email),
                      Member("user_name", &T::user_name),
                      Member("status", &T::status),
                      Member("user_type_id", &T::user_type_id),
                      Member("invited_by_user_id", &T::invited_by_user_id),
                      Member("create_date", &T::create_date),
                      Member("mod_date", &T::mod_date),
                      Member("last_play_date", &T::last_play_date),
                      Member("times_played", &T::times_played),
                      Member("Personalized_Ads", &T::Personalized_Ads)};
  }
};

// Owned colours.
struct MakeupData {
  // Makeup piece id to the owned colours' 1-based positions (decimal) to the server's value.
  OnFirstRead<Map<std::string, Shared<Map<std::string, int32_t>>>> Makeup;
  // Hair item id to the owned colour version numbers.
  OnFirstRead<Map<std::string, Shared<List<int32_t>>>> ItemMakeup;
  // Two levels like Makeup, but the inner values are text instead of numbers.
  OnFirstRead<Map<std::string, Shared<Map<std::string, std::string>>>> Freebies;

  // For example, {"Makeup": {"12": {"3": 1}}} describes piece 12 with the colour at position 3
  // owned, which is index 2 in a zero-based colour list.
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Makeup", &MakeupData::Makeup),
                      Member("ItemMakeup", &MakeupData::ItemMakeup),
                      Member("Freebies", &MakeupData::Freebies)};
  }
};

// The closet.
struct Wardrobe {
  // A list and not a set, so the type does not stop a number from occurring twice.
  OnFirstRead<List<int32_t>> Closet;
  // This is the whole MakeupData record, so the piece map lies one level further down, under
  // Makeup and then Makeup again, both in C++ and in the JSON.
  OnFirstRead<MakeupData> Makeup;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Closet", &Wardrobe::Closet), Member("Makeup", &Wardrobe::Makeup)};
  }
};

// Stock of the player's store.
struct Stockroom {
  // The keys are integers, unlike the decimal text keys in MakeupData and User::Collections: look
  // up 15 here, but "15" there.
  OnFirstRead<Map<int32_t, int32_t>> Inventory;  // goods item id to quantity waiting
  OnFirstRead<Map<int32_t, int32_t>> Storage;    // furniture item id to number kept
  OnFirstRead<List<int32_t>> Decorations;
  // The elements are Shared handles, which can be null, so check an entry before reading it.
  OnFirstRead<List<Shared<Delivery>>> Deliveries;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Inventory", &Stockroom::Inventory),
                      Member("Storage", &Stockroom::Storage),
                      Member("Decorations", &Stockroom::Decorations),
                      Member("Deliveries", &Stockroom::Deliveries)};
  }
};

// Bonus item groups of the shop packages.
struct Pdd {
  OnFirstRead<List<int32_t>> OnePdd;
  OnFirstRead<List<int32_t>> TwoPdd;
  OnFirstRead<List<int32_t>> FourPdd;
  // ForCount never returns this group, so it has to be read directly.
  OnFirstRead<List<int32_t>> Unowned;

  // The group for a package's bonus count (1, 2 or 4); any other count gets a new empty group.
  Shared<List<int32_t>> ForCount(int32_t count) const;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("OnePdd", &Pdd::OnePdd), Member("TwoPdd", &Pdd::TwoPdd),
                      Member("FourPdd", &Pdd::FourPdd), Member("Unowned", &Pdd::Unowned)};
  }
};

// Element of User::ReceivedGifts. The gift's own id and the sender's id are 64-bit, while the item
// number is 32-bit like the entries of Wardrobe::Closet.
struct ReceivedGift {
  int64_t Id = 0;
  int64_t SenderId = 0;
  int32_t ItemId = 0;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Id", &ReceivedGift::Id), Member("SenderId", &ReceivedGift::SenderId),
                      Member("ItemId", &ReceivedGift::ItemId)};
  }
};

// User holds this record under a member of the same name, which is why that member spells the type
// with its namespace.
struct FiveDayGiftsData {
  int32_t Streak = 0;
  OnFirstRead<List<int32_t>> Claimed;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Streak", &FiveDayGiftsData::Streak),
                      Member("Claimed", &FiveDayGiftsData::Claimed)};
  }
};

// Element of a batch answer's relations list that the client does not read.
struct Friend {
  // User::friends holds JsonFriend records and not this type, so a change here does not reach that
  // list.
  int64_t Id = 0;
  std::string Name;
  int32_t Level = 0;
  std::string Rank;
  bool IsNew = false;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Id", &Friend::Id), Member("Name", &Friend::Name),
                      Member("Level", &Friend::Level), Member("Rank", &Friend::Rank),
                      Member("IsNew", &Friend::IsNew)};
  }
};

// The root record that ties the groups above together. A new part of the player's state needs both
// a member and an entry in JsonMembers, because the tuple is written by hand and does not follow
// the members by itself.
class User {
 public:
  // The model:: prefix is needed wherever a member has the same name as its type: inside the class
  // the plain name then means the member, and C++ does not let one name change its meaning within
  // a class.
  OnFirstRead<model::Info> Info;
  OnFirstRead<model::Stats> Stats;
  OnFirstRead<Map<std::string, int32_t>> Collections;  // unlocked collection ids (decimal)
  OnFirstRead<UserAvatar> Avatar;
  OnFirstRead<model::Pdd> Pdd;
  // The elements are 64-bit, unlike the 32-bit numbers in Closet, so the two lists cannot be
  // passed for one another.
  OnFirstRead<List<int64_t>> OwnedStoreItems;
  OnFirstRead<List<Shared<ReceivedGift>>> ReceivedGifts;
  // The entries are text, so comparing one with a numeric id such as Info::user_id needs a
  // conversion first.
  OnFirstRead<List<std::string>> UsersReceivedFreeGiftsToday;
  // Subscriptions carries an isVip of its own, and nothing in these records keeps the two flags in
  // step.
  bool IsVip = false;
  int32_t Floors = 0;
  OnFirstRead<model::Wardrobe> Wardrobe;
  OnFirstRead<model::Stockroom> Stockroom;
  // Created together with the User, so a fresh object has an empty list here and not null. The
  // elements are handles that can still be null. The JSON name is lower-case like the member.
  Shared<List<Shared<JsonFriend>>> friends = std::make_shared<List<Shared<JsonFriend>>>();
  OnFirstRead<model::FiveDayGiftsData> FiveDayGiftsData;
  bool FreeDailySpins = false;
  // Null means no error, so test the pointer before reading the code inside.
  Shared<model::Error> Error;                  // absent unless the answer carries one
  // Test the pointer first, then ask HasFacebook, HasGoogle or HasApple, since a store's record
  // may be present without an id.
  Shared<model::Subscriptions> Subscriptions;  // absent unless the answer carries one

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = User;
    return std::tuple{Member("Info", &T::Info),
                      Member("Stats", &T::Stats),
                      Member("Collections", &T::Collections),
                      Member("Avatar", &T::Avatar),
                      Member("Pdd", &T::Pdd),
                      Member("OwnedStoreItems", &T::OwnedStoreItems),
                      Member("ReceivedGifts", &T::ReceivedGifts),
                      Member("UsersReceivedFreeGiftsToday", &T::UsersReceivedFreeGiftsToday),
                      Member("IsVip", &T::IsVip),
                      Member("Floors", &T::Floors),
                      Member("Wardrobe", &T::Wardrobe),
                      Member("Stockroom", &T::Stockroom),
                      Member("friends", &T::friends),
                      Member("FiveDayGiftsData", &T::FiveDayGiftsData),
                      Member("FreeDailySpins", &T::FreeDailySpins),
                      Member("Error", &T::Error),
                      Member("Subscriptions", &T::Subscriptions)};
  }
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::User);
QUILLORA_JSON_EXTERN(game::model::Info);

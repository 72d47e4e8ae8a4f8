// The stand-in's game world: accounts, players, stores, malls, shows and the side tables, kept in
// memory behind one lock and saved as one JSON document.
#pragma once

#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/io/json/json.h"
#include "game/model/fashion_show.h"
#include "game/model/json_game.h"
#include "game/model/json_records.h"
#include "game/model/store.h"
#include "game/model/subscriptions.h"
#include "game/model/user.h"

namespace server {

namespace model = game::model;

// What the server knows of one catalogue item: enough to price it and to tell where it goes.
// One colour version of a hair item and its price: in credits, or else in coins.
struct HairPrice {
  int32_t version = 0;
  int32_t cost = 0;
  bool credits = false;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("version", &HairPrice::version), Member("cost", &HairPrice::cost),
                      Member("credits", &HairPrice::credits)};
  }
};

struct ItemInfo {
  enum class Kind : int32_t { kClothing = 0, kGoods = 1, kFurniture = 2, kDecoration = 3 };
  int32_t id = 0;
  Kind kind = Kind::kClothing;
  int32_t coins = 0;    // price in coins; 0 when it is sold for credits
  int32_t credits = 0;  // price in credits
  int32_t max_goods = 0;
  int32_t category = 0;  // the catalogue's category; 0 when unknown
  int32_t grid_w = 1;    // cells the furniture covers
  int32_t grid_h = 1;
  std::vector<HairPrice> hair;  // a hair item's colour versions; empty for other items
  bool free_part = false;       // a character part every player may wear without owning it

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("id", &ItemInfo::id),
                      Member("kind", &ItemInfo::kind),
                      Member("coins", &ItemInfo::coins),
                      Member("credits", &ItemInfo::credits),
                      Member("max_goods", &ItemInfo::max_goods),
                      Member("category", &ItemInfo::category),
                      Member("grid_w", &ItemInfo::grid_w),
                      Member("grid_h", &ItemInfo::grid_h),
                      Member("hair", &ItemInfo::hair),
                      Member("free_part", &ItemInfo::free_part)};
  }
};

// A collection of the catalogue as the server prices it: its kind (1 regular, 2 premium, 3 VIP),
// the level from which coins buy a regular one, and the outfit's item ids.
struct CollectionInfo {
  int32_t id = 0;
  int32_t type = 1;
  int32_t required_level = 0;
  int32_t coins = 0;
  int32_t credits = 0;
  bool force_unlock = false;  // open to every player
  std::vector<int32_t> items;
};

struct Account {
  int64_t user_id = 0;
  std::string kind;  // "guest", "apple" or "social"
  std::string email;
  std::string password_hash;              // libsodium's encoded hash, never the password
  std::vector<std::string> token_hashes;  // digests of the live api tokens, never the tokens
  std::string apple_user_id;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("user_id", &Account::user_id),
                      Member("kind", &Account::kind),
                      Member("email", &Account::email),
                      Member("password_hash", &Account::password_hash),
                      Member("token_hashes", &Account::token_hashes),
                      Member("apple_user_id", &Account::apple_user_id)};
  }
};

struct StoreFloorState {
  int64_t owner = 0;  // a user id, or a mall id
  int32_t floor = 1;
  int32_t next_identifier = 1;
  model::Shared<model::Store> store = std::make_shared<model::Store>();

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("owner", &StoreFloorState::owner),
                      Member("floor", &StoreFloorState::floor),
                      Member("next_identifier", &StoreFloorState::next_identifier),
                      Member("store", &StoreFloorState::store)};
  }
};

// Per-player values that the player record does not carry.
struct PlayerState {
  std::vector<int64_t> sold_items;  // since the last progress read
  int64_t last_sale_time = 0;       // unix seconds up to which sales were simulated
  bool deletion_pending = false;
  std::string export_type;
  std::string gift_day;    // the day the free-gift list belongs to, "yyyy-mm-dd"
  std::string export_key;  // unguessable keys of the privacy pages
  std::string deletion_key;
  std::string ad_reward_day;  // the day the rewarded-ad count belongs to, "yyyy-mm-dd"
  int32_t ad_rewards_today = 0;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("sold_items", &PlayerState::sold_items),
                      Member("last_sale_time", &PlayerState::last_sale_time),
                      Member("deletion_pending", &PlayerState::deletion_pending),
                      Member("export_type", &PlayerState::export_type),
                      Member("gift_day", &PlayerState::gift_day),
                      Member("export_key", &PlayerState::export_key),
                      Member("deletion_key", &PlayerState::deletion_key),
                      Member("ad_reward_day", &PlayerState::ad_reward_day),
                      Member("ad_rewards_today", &PlayerState::ad_rewards_today)};
  }
};

struct MysteryRound {
  std::vector<model::Shared<model::MysteryBox>> boxes;
  int32_t found_index = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("boxes", &MysteryRound::boxes),
                      Member("found_index", &MysteryRound::found_index)};
  }
};

struct LookBookEntry {
  int64_t id = 0;
  int64_t owner = 0;  // whose book holds it
  int64_t author = 0;
  std::string message;
  int64_t create_date = 0;
  model::Shared<model::JsonAvatar> avatar = std::make_shared<model::JsonAvatar>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("id", &LookBookEntry::id),
                      Member("owner", &LookBookEntry::owner),
                      Member("author", &LookBookEntry::author),
                      Member("message", &LookBookEntry::message),
                      Member("create_date", &LookBookEntry::create_date),
                      Member("avatar", &LookBookEntry::avatar)};
  }
};

struct ClearanceItem {
  int32_t itemId = 0;
  int32_t friendsNeeded = 3;
  int32_t friendsHelping = 0;
  std::vector<std::string> helperIds;
  int64_t endDate = 0;
  int32_t clearanceType = 0;  // 0 daily, 1 weekly
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = ClearanceItem;
    return std::tuple{Member("itemId", &T::itemId),
                      Member("friendsNeeded", &T::friendsNeeded),
                      Member("friendsHelping", &T::friendsHelping),
                      Member("helperIds", &T::helperIds),
                      Member("endDate", &T::endDate),
                      Member("clearanceType", &T::clearanceType)};
  }
};

// Everything that is saved. Maps keep their keys sorted, so a save is deterministic.
inline constexpr int32_t kStateFormat = 1;

struct WorldState {
  int32_t format = 0;  // kStateFormat once seeded; a file without it is not a saved world
  uint64_t seed = 0;
  int64_t next_guest_id = 5000000001LL;
  int64_t next_apple_id = 7000000001LL;
  int64_t next_gift_id = 1;
  int64_t next_entry_id = 1;
  int64_t next_lookbook_id = 1;
  int64_t next_photo_id = 1;
  std::map<int64_t, Account> accounts;
  std::map<int64_t, model::Shared<model::User>> users;
  std::map<int64_t, PlayerState> players;
  std::vector<StoreFloorState> stores;
  std::vector<int64_t> malls;
  std::vector<model::Shared<model::DictionaryFashionShow>> shows;
  std::vector<std::string> votes;  // "show/voter": one vote per voter and show
  std::map<std::string, std::vector<std::string>> show_invites;  // show id -> invitee ids
  std::vector<std::string> transactions;                         // purchase transaction ids
  std::map<int64_t, MysteryRound> mystery_rounds;
  std::vector<LookBookEntry> look_books;
  std::vector<std::string> look_book_sends;  // "day/author/recipient"
  std::map<int64_t, ItemInfo> items;
  std::map<std::string, std::vector<float>> tool_offsets;  // "item/asset" -> {x, y}
  std::map<int64_t, std::vector<int64_t>> photos;          // photo id -> {owner, bytes}
  int64_t draws = 0;  // side-game draws so far; with the seed it picks outcomes
  std::map<int64_t, std::vector<ClearanceItem>> clearance;
  // The club record of each subscriber, from the store purchases the server accepted.
  std::map<int64_t, model::Shared<model::Subscriptions>> subscriptions;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = WorldState;
    return std::tuple{Member("format", &T::format),
                      Member("seed", &T::seed),
                      Member("next_guest_id", &T::next_guest_id),
                      Member("next_apple_id", &T::next_apple_id),
                      Member("next_gift_id", &T::next_gift_id),
                      Member("next_entry_id", &T::next_entry_id),
                      Member("next_lookbook_id", &T::next_lookbook_id),
                      Member("next_photo_id", &T::next_photo_id),
                      Member("accounts", &T::accounts),
                      Member("users", &T::users),
                      Member("players", &T::players),
                      Member("stores", &T::stores),
                      Member("malls", &T::malls),
                      Member("shows", &T::shows),
                      Member("votes", &T::votes),
                      Member("show_invites", &T::show_invites),
                      Member("transactions", &T::transactions),
                      Member("subscriptions", &T::subscriptions),
                      Member("mystery_rounds", &T::mystery_rounds),
                      Member("look_books", &T::look_books),
                      Member("look_book_sends", &T::look_book_sends),
                      Member("items", &T::items),
                      Member("tool_offsets", &T::tool_offsets),
                      Member("photos", &T::photos),
                      Member("draws", &T::draws),
                      Member("clearance", &T::clearance)};
  }
};

// The world and its lock. Route handlers take the lock for a whole request.
class World {
 public:
  using Clock = std::chrono::system_clock;

  // A fresh world from the seed: a handful of neighbours with stores, malls with slot machines,
  // and fashion shows whose times count from `now_unix`. `items` prices the catalogue; empty
  // means the built-in table.
  void Seed(uint64_t seed, int64_t now_unix, std::vector<ItemInfo> items = {},
            std::vector<int64_t> malls = {});

  std::mutex& mutex() { return mutex_; }
  WorldState& state() { return state_; }
  // Players made from now on start with the tutorial done.
  void SetNewPlayersSkipTutorial(bool skip) { new_players_skip_tutorial_ = skip; }

  // Tokens are kept only as digests; these map a token to its player.
  static std::string TokenDigest(std::string_view token);
  int64_t UserForToken(std::string_view token) const;
  // Adds a live token of the player; the oldest of more than four stops working.
  void AddToken(int64_t user_id, std::string_view token);
  // Ends every token of the account and its password and sign-in link.
  void RevokeAccount(int64_t user_id);

  model::User* FindUser(int64_t user_id) const;
  PlayerState& Player(int64_t user_id) { return state_.players[user_id]; }
  StoreFloorState* FindStore(int64_t owner, int32_t floor);
  StoreFloorState& AddStore(int64_t owner, int32_t floor);
  // A new player's floor: counter, register, wallpaper, floor, shelves, a rack, a display, a
  // plant and a lamp with goods on them, from the catalogue's categories.
  void FurnishStartingFloor(StoreFloorState& store);
  const ItemInfo* FindItem(int64_t item_id) const;
  model::DictionaryFashionShow* FindShow(int64_t show_id) const;
  bool IsMall(int64_t id) const;
  // The catalogue's collections; not part of the saved state (the catalogue is re-read).
  const std::vector<CollectionInfo>& collections() const { return collections_; }
  void SetCollections(std::vector<CollectionInfo> collections) {
    collections_ = std::move(collections);
  }
  const CollectionInfo* FindCollection(int64_t id) const;
  // The catalogue's items with their pictures, for the item-asset tool; not part of the saved
  // state either.
  void SetToolItems(std::map<int32_t, model::JsonItem> items) { tool_items_ = std::move(items); }
  const model::JsonItem* FindToolItem(int64_t id) const {
    auto it = tool_items_.find(static_cast<int32_t>(id));
    return id > INT32_MAX || it == tool_items_.end() ? nullptr : &it->second;
  }
  // A deterministic draw in [0, bound) from the seed and the number of draws so far.
  uint64_t Draw(uint64_t bound);

  // A new player with a fresh floor 1 store and the seeded neighbours as relations; the account
  // is filled by the caller.
  model::User& CreatePlayer(int64_t user_id, std::string name, int64_t now_unix,
                            bool with_neighbours = true);

  // Numbers the changes: call with the lock held, after changing. Load keeps the count.
  uint64_t NoteChange() { return ++changes_; }
  uint64_t changes() const { return changes_; }

  // Serialised state; Load refuses a damaged text and then leaves the world unchanged.
  std::string Save() const;
  bool Load(std::string_view text, std::string* error);

 private:
  void SeedItems(uint64_t seed);

  std::vector<int64_t> seeded_neighbours_;
  std::vector<CollectionInfo> collections_;
  std::map<int32_t, model::JsonItem> tool_items_;

  mutable std::mutex mutex_;
  WorldState state_;
  std::map<std::string, int64_t> token_users_;  // digest -> user
  uint64_t changes_ = 0;
  bool new_players_skip_tutorial_ = false;
};

// The hair salon's mall id, and its store (seed_malls.cpp).
inline constexpr int64_t kHairSalonMallId = 58;
void SeedHairSalon(World& world);

// Decimal ids of the guest range.
inline bool IsGuestId(int64_t id) { return id >= 5000000001LL && id <= 5499999999LL; }

}  // namespace server

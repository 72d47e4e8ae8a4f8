/*
 * Builds, looks up, saves and restores the server's whole world, which lives in one `state_`
 * value. A fresh world comes from Seed, which fills the item catalogue first because players,
 * stores and shows pick their items from it; a saved one comes from Load. The token map and the
 * list of seeded neighbours are indexes beside `state_`: Save leaves them out and Load rebuilds
 * them from the accounts. Nothing here locks the world's mutex, so callers hold it, as
 * Server::WithWorld does.
 */
#include "server/lib/world.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "engine/io/json/date_time.h"
#include "server/lib/routes.h"
#include "server/lib/seed_games_collections.h"
#include "server/lib/seed_home.h"
#include "server/lib/seed_shows.h"
#include "server/lib/seed_social.h"
#include "server/lib/seed_tutorial.h"

namespace server {

namespace {

// Indexed by the neighbour's number in Seed, so it needs at least as many names as Seed makes
// neighbours.
constexpr const char* kNeighbourNames[] = {"Ava Stone", "Mia Park",   "Zoe Lane",
                                           "Lily Rhee", "Nora Quinn", "Ivy Marsh"};
constexpr const char* kShowNames[] = {"Summer Gala", "Night Out", "Office Chic", "Beach Day"};

std::string FormatShowTime(int64_t unix_seconds) {
  return engine::json::FormatUtcDateTime(
      std::chrono::system_clock::time_point(std::chrono::seconds(unix_seconds)));
}

}  // namespace

// An unkeyed hash written as hex, two digits a byte plus the closing zero. The same token gives
// the same digest, so the digest can serve as a map key and the state keeps no token in plain
// form.
std::string World::TokenDigest(std::string_view token) {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// Returns 0 for "no player", both for an empty token and for one that is not in the map.
int64_t World::UserForToken(std::string_view token) const {
  if (token.empty()) return 0;
  auto it = token_users_.find(TokenDigest(token));
  return it == token_users_.end() ? 0 : it->second;
}

// Creates the account when the player has none yet. The account's list and `token_users_` change
// together, since the list is what Load rebuilds the map from.
void World::AddToken(int64_t user_id, std::string_view token) {
  auto& account = state_.accounts[user_id];
  account.user_id = user_id;
  std::string digest = TokenDigest(token);
  account.token_hashes.push_back(digest);
  token_users_[digest] = user_id;
  // The front is the oldest: a fifth token pushes out the first, which then no longer finds its
  // player.
  while (account.token_hashes.size() > 4) {
    token_users_.erase(account.token_hashes.front());
    account.token_hashes.erase(account.token_hashes.begin());
  }
}

// Ends the ways into an account but keeps the account entry and the player's record. An unknown id
// is ignored.
void World::RevokeAccount(int64_t user_id) {
  auto it = state_.accounts.find(user_id);
  if (it == state_.accounts.end()) return;
  // The map entries go first, because the list cleared next is what names them.
  for (const auto& digest : it->second.token_hashes) token_users_.erase(digest);
  it->second.token_hashes.clear();
  it->second.password_hash.clear();
  it->second.apple_user_id.clear();
}

// Null for an unknown id and also for an entry that holds no record, so callers need one check.
// The world keeps ownership.
model::User* World::FindUser(int64_t user_id) const {
  auto it = state_.users.find(user_id);
  return it == state_.users.end() || !it->second ? nullptr : it->second.get();
}

StoreFloorState* World::FindStore(int64_t owner, int32_t floor) {
  for (auto& store : state_.stores) {
    if (store.owner == owner && store.floor == floor) return &store;
  }
  return nullptr;
}

// Returns the existing floor untouched when there is one, so calling it twice never makes a second
// store for the same owner and floor.
StoreFloorState& World::AddStore(int64_t owner, int32_t floor) {
  if (StoreFloorState* existing = FindStore(owner, floor)) return *existing;
  StoreFloorState store;
  store.owner = owner;
  store.floor = floor;
  // The catalogue's first counter and till, so that a floor nobody furnished shows them too.
  auto first_id = [&](int32_t category, int32_t otherwise) {
    for (const auto& [id, item] : state_.items) {
      if (item.category == category) return item.id;
    }
    return otherwise;
  };
  store.store->Customization->Counter = first_id(103, 3101);
  store.store->Customization->Register = first_id(104, 3102);
  store.store->Customization->CounterX = 4;
  state_.stores.push_back(std::move(store));
  return state_.stores.back();
}

// Places a fixed layout on a bare floor, taking pieces from the catalogue by category. A floor
// that already holds a piece is left as it is, so repeating the call adds nothing.
void World::FurnishStartingFloor(StoreFloorState& floor) {
  model::Store& store = *floor.store;
  if (!store.Identifiers->empty()) return;
  auto first_of = [&](int32_t category, size_t skip = 0) -> const ItemInfo* {
    for (const auto& [id, item] : state_.items) {
      if (item.category != category || IsTutorialShelf(item.id)) continue;
      // `skip` counts down on matches only: with 1, the first match lowers it to 0 and the second
      // is returned. Null means the catalogue has too few of that category.
      if (skip-- == 0) return &item;
    }
    return nullptr;
  };
  // Goods that hang go on racks, the others stand on shelves.
  auto hangs = [](int32_t category) {
    switch (category) {
      case 504:
      case 505:
      case 506:
      case 513:
      case 514:
      case 515:
      case 516:
      case 521:
      case 524:
        return true;
      default:
        return false;
    }
  };
  std::vector<int32_t> standing, hanging;
  for (const auto& [id, item] : state_.items) {
    if (item.kind != ItemInfo::Kind::kGoods || item.category == 0) continue;
    (hangs(item.category) ? hanging : standing).push_back(item.id);
  }
  // Each lookup may fail, and the floor then keeps the value it had, such as the counter and till
  // AddStore chose.
  if (const ItemInfo* counter = first_of(103)) store.Customization->Counter = counter->id;
  if (const ItemInfo* till = first_of(104)) store.Customization->Register = till->id;
  if (const ItemInfo* wall = first_of(202)) store.Customization->Wallpaper = wall->id;
  if (const ItemInfo* ground = first_of(201)) store.Customization->Floor = ground->id;
  store.Customization->CounterX = 9;
  // `which` picks among the items of one category: 0 is the first, 1 the second.
  struct Piece {
    int32_t category;
    size_t which;
    int32_t column;
    int32_t record_row;  // anchor row - 1
  };
  const Piece pieces[] = {{101, 0, 1, 1},  {102, 0, 4, 1},  {101, 1, 14, 1}, {102, 1, 17, 2},
                          {105, 0, 8, 1},  {106, 0, 1, 5},  {108, 0, 13, 5}, {106, 1, 17, 5},
                          {205, 0, 3, -1}, {205, 1, 16, -1}};
  size_t next_standing = 0, next_hanging = 0;
  for (const Piece& piece : pieces) {
    const ItemInfo* item = first_of(piece.category, piece.which);
    // A missing piece is passed over before it takes an identifier, so the rest of the layout
    // still appears and the numbers have no gaps.
    if (!item) continue;
    std::string identifier = std::to_string(floor.next_identifier++);
    (*store.Identifiers)[identifier] = item->id;
    auto position = std::make_shared<model::Position>();
    position->GridX = piece.column;
    position->GridY = piece.record_row;
    (*store.Positions)[identifier] = position;
    // Pieces that hold no goods get a position but no entry in Goods.
    if (item->max_goods <= 0) continue;
    auto slots = std::make_shared<model::Map<std::string, int32_t>>();
    bool rack = piece.category == 102;
    std::vector<int32_t>& from = rack ? hanging : standing;
    size_t& next = rack ? next_hanging : next_standing;
    // Goods are dealt in turn, and the turn carries over to the next piece of the same sort. With
    // 4 standing goods, a six-slot shelf gets goods 0, 1, 2, 3, 0, 1 and the next shelf starts at
    // 2. Each slot adds 2 to that good's merchandise count, so good 0 has 4 after the first shelf.
    // An empty list leaves the slots empty.
    for (int32_t slot = 1; slot <= item->max_goods && !from.empty(); ++slot) {
      int32_t good = from[next++ % from.size()];
      (*slots)[std::to_string(slot)] = good;
      (*store.Merchandise)[std::to_string(good)] += 2;
    }
    (*store.Goods)[identifier] = slots;
  }
}

const ItemInfo* World::FindItem(int64_t item_id) const {
  auto it = state_.items.find(item_id);
  return it == state_.items.end() ? nullptr : &it->second;
}

model::DictionaryFashionShow* World::FindShow(int64_t show_id) const {
  for (const auto& show : state_.shows) {
    if (show && show->Id == show_id) return show.get();
  }
  return nullptr;
}

bool World::IsMall(int64_t id) const {
  return std::find(state_.malls.begin(), state_.malls.end(), id) != state_.malls.end();
}

// Gives a number from 0 to bound - 1. A new generator is made for each draw from the seed and the
// draw counter, both in `state_`, so the sequence depends on those two alone and no generator has
// to be kept. A bound of 0 gives 0 but still uses up a draw.
uint64_t World::Draw(uint64_t bound) {
  std::mt19937_64 random(state_.seed * 0x9E3779B97F4A7C15ull +
                         static_cast<uint64_t>(state_.draws++));
  return bound == 0 ? 0 : random() % bound;
}

// Makes the player's record, first floor and starting goods. The catalogue must be filled
// beforehand, or the player starts without items. `with_neighbours` is false while Seed makes the
// neighbours themselves, whose list is still empty then. The returned record is owned by
// `state_.users`.
model::User& World::CreatePlayer(int64_t user_id, std::string name, int64_t now_unix,
                                 bool with_neighbours) {
  auto user = std::make_shared<model::User>();
  user->Info->user_id = user_id;
  user->Info->user_name = std::move(name);
  user->Info->create_date = FormatShowTime(now_unix);
  model::Stats& stats = *user->Stats;
  stats.Credit = 50;
  stats.Coins = 5000;
  stats.Spins = 3;
  stats.Tokens = 10;
  stats.Energy = 100;
  stats.DeliverySlots = 3;
  // The seeded neighbours are left out: the option touches only players made with neighbours.
  if (new_players_skip_tutorial_ && with_neighbours) stats.MobileTutorialStep = 1;
  user->Floors = 1;
  user->FreeDailySpins = true;
  user->FiveDayGiftsData->Streak = 1;
  // A starting outfit, stock and two shelves in storage.
  std::vector<int32_t> clothing, goods, furniture;
  for (const auto& [id, item] : state_.items) {
    // The size limits keep the first two garments, three goods and one piece of furniture met in
    // the catalogue; a catalogue with fewer simply gives fewer.
    if (item.kind == ItemInfo::Kind::kClothing && clothing.size() < 2) clothing.push_back(item.id);
    if (item.kind == ItemInfo::Kind::kGoods && goods.size() < 3) goods.push_back(item.id);
    if (item.kind == ItemInfo::Kind::kFurniture && furniture.size() < 1 && !IsTutorialShelf(id))
      furniture.push_back(item.id);
  }
  for (int32_t id : clothing) {
    user->Avatar->Items->push_back(id);
    user->Wardrobe->Closet->push_back(id);
  }
  for (int32_t id : goods) (*user->Stockroom->Inventory)[id] = 5;
  for (int32_t id : furniture) (*user->Stockroom->Storage)[id] = 2;
  if (with_neighbours) {
    for (int64_t id : seeded_neighbours_) {
      model::User* neighbour = FindUser(id);
      if (!neighbour) continue;
      auto relation = std::make_shared<model::JsonFriend>();
      relation->id = std::to_string(id);
      relation->name = neighbour->Info->user_name;
      relation->type = "Neighbor";
      user->friends->push_back(relation);
    }
  }
  SeedPlayerCollections(*user);
  // The record is entered before the seeding calls below, which are handed the whole world and can
  // then find the player in it.
  state_.users[user_id] = user;
  state_.players[user_id].last_sale_time = now_unix;
  StoreFloorState& first_floor = AddStore(user_id, 1);
  FurnishStartingFloor(first_floor);
  SeedTutorial(*this, *user, *first_floor.store);
  SeedHomePanels(*user);
  if (with_neighbours) SeedSocial(*this, *user, seeded_neighbours_, now_unix);
  return *user;
}

// The built-in catalogue, used when Seed is given no items. It has a generator of its own, so the
// prices here do not shift the numbers Seed draws.
void World::SeedItems(uint64_t seed) {
  std::mt19937_64 random(seed ^ 0x51ed2701u);
  auto add = [&](int32_t id, ItemInfo::Kind kind, int32_t base, bool credits, int32_t max_goods) {
    ItemInfo item;
    item.id = id;
    item.kind = kind;
    // The price is the base plus 0 to 4 quarters of it, so between one and two times the base:
    // base 200 with a draw of 3 gives 200 + 600 / 4 = 350. As credits that becomes 350 / 100 = 3,
    // and the lower limit of 1 keeps a cheap item from being free.
    int32_t price = base + static_cast<int32_t>(random() % 5) * base / 4;
    if (credits) {
      item.credits = std::max(1, price / 100);
    } else {
      item.coins = price;
    }
    item.max_goods = max_goods;
    state_.items[id] = item;
  };
  // Every eighth garment costs credits instead of coins: 1008, 1016 and so on up to 1040.
  for (int32_t i = 0; i < 40; ++i) add(1001 + i, ItemInfo::Kind::kClothing, 200, i % 8 == 7, 0);
  for (int32_t i = 0; i < 30; ++i) add(2001 + i, ItemInfo::Kind::kGoods, 40, false, 0);
  for (int32_t i = 0; i < 12; ++i) add(3001 + i, ItemInfo::Kind::kFurniture, 400, false, 6);
  for (int32_t i = 0; i < 6; ++i) add(4001 + i, ItemInfo::Kind::kDecoration, 300, false, 0);
}

// Throws away the current world, tokens included, and builds a new one. One generator runs through
// the steps below, so adding, removing or reordering a draw changes what comes after it for the
// same seed.
void World::Seed(uint64_t seed, int64_t now_unix, std::vector<ItemInfo> items,
                 std::vector<int64_t> malls) {
  state_ = WorldState{};
  token_users_.clear();
  seeded_neighbours_.clear();
  state_.format = kStateFormat;
  state_.seed = seed;
  if (items.empty()) {
    SeedItems(seed);
  } else {
    // Of two given items with the same id, the later one stays.
    for (auto& item : items) state_.items[item.id] = item;
  }
  std::mt19937_64 random(seed);
  std::vector<int32_t> clothing, goods, furniture;
  for (const auto& [id, item] : state_.items) {
    if (item.kind == ItemInfo::Kind::kClothing) clothing.push_back(item.id);
    if (item.kind == ItemInfo::Kind::kGoods) goods.push_back(item.id);
    if (item.kind == ItemInfo::Kind::kFurniture) furniture.push_back(item.id);
  }
  // 0 stands for "nothing to pick", and the callers below test for it before using the result as
  // an item id.
  auto pick = [&](const std::vector<int32_t>& from) {
    return from.empty() ? 0 : from[random() % from.size()];
  };
  const int64_t base_time = now_unix;

  // Adds shelves in columns 1, 3, 5 and so on, in a row from 1 to 3, each with three goods.
  // Identifiers go on from the store's own counter, so they do not clash with the pieces
  // CreatePlayer already put on a neighbour's floor.
  auto fill_store = [&](StoreFloorState& store, int shelves) {
    for (int s = 0; s < shelves; ++s) {
      int32_t shelf_item = pick(furniture);
      if (shelf_item == 0) break;
      std::string identifier = std::to_string(store.next_identifier++);
      (*store.store->Identifiers)[identifier] = shelf_item;
      auto position = std::make_shared<model::Position>();
      position->GridX = 1 + 2 * s;
      position->GridY = 1 + static_cast<int32_t>(random() % 3);
      (*store.store->Positions)[identifier] = position;
      auto slots = std::make_shared<model::Map<std::string, int32_t>>();
      for (int slot = 1; slot <= 3; ++slot) {
        int32_t good = pick(goods);
        if (good == 0) break;
        (*slots)[std::to_string(slot)] = good;
        (*store.store->Merchandise)[std::to_string(good)] += 1;
      }
      (*store.store->Goods)[identifier] = slots;
    }
  };

  const int neighbours = 5;
  for (int n = 0; n < neighbours; ++n) {
    int64_t id = 100000000001LL + n;
    model::User& user = CreatePlayer(id, kNeighbourNames[n], base_time, false);
    user.Stats->Experience = 100 + static_cast<int32_t>(random() % 5000);
    user.Stats->Coins = 10000 + static_cast<int64_t>(random() % 50000);
    // The starting outfit comes off the avatar but stays in the closet.
    user.Avatar->Items->clear();
    for (int k = 0; k < 3; ++k) {
      int32_t item = pick(clothing);
      if (item == 0) break;
      // A garment drawn twice is worn once, so a neighbour may end up with fewer than three.
      if (std::find(user.Avatar->Items->begin(), user.Avatar->Items->end(), item) ==
          user.Avatar->Items->end()) {
        user.Avatar->Items->push_back(item);
        user.Wardrobe->Closet->push_back(item);
      }
    }
    Account& account = state_.accounts[id];
    account.user_id = id;
    // Load recognises seeded neighbours by this kind together with their id range, so the two
    // places must agree.
    account.kind = "social";
    // FindStore cannot return null here, as CreatePlayer has just added floor 1. The neighbours
    // get 2, 3, 2, 3 and 2 extra shelves.
    fill_store(*FindStore(id, 1), 2 + n % 2);
  }
  // Filled only once the neighbours exist; players created from now on get them as friends.
  for (int n = 0; n < neighbours; ++n) seeded_neighbours_.push_back(100000000001LL + n);
  SeedSocialPeople(*this, base_time);
  // Neighbours know each other.
  for (int a = 0; a < neighbours; ++a) {
    for (int b = 0; b < neighbours; ++b) {
      if (a == b) continue;
      auto relation = std::make_shared<model::JsonFriend>();
      relation->id = std::to_string(100000000001LL + b);
      relation->name = kNeighbourNames[b];
      relation->type = "Neighbor";
      FindUser(100000000001LL + a)->friends->push_back(relation);
    }
  }

  SeedLookBooks(*this, base_time);

  if (malls.empty()) malls = {1, 2, 3};
  // At most three malls are kept, the first ones given.
  if (malls.size() > 3) malls.resize(3);
  for (int64_t mall : malls) {
    state_.malls.push_back(mall);
    // A mall's store is filed under the mall's id as its owner, in the same list as the players'
    // floors.
    StoreFloorState& store = AddStore(mall, 1);
    fill_store(store, 3);
    store.store->SlotMachine->TokensCost = 5;
    for (int k = 0; k < 3; ++k) {
      int32_t item = pick(clothing);
      if (item != 0) store.store->SlotMachine->RewardItems->push_back(item);
    }
  }

  SeedHairSalon(*this);
  // One show for each stage: finished with five entrants, active with three and new with two. The
  // entrants are the first neighbours, so a show cannot have more entrants than there are
  // neighbours.
  for (int s = 0; s < 3; ++s) {
    auto show = std::make_shared<model::DictionaryFashionShow>();
    show->Id = s + 1;
    show->Name = kShowNames[s];
    show->Participants =
        std::make_shared<model::List<model::Shared<model::DictionaryFashionShowEntry>>>();
    int entrants = s == 0 ? 5 : (s == 1 ? 3 : 2);
    for (int e = 0; e < entrants; ++e) {
      auto entry = std::make_shared<model::DictionaryFashionShowEntry>();
      entry->Id = state_.next_entry_id++;
      entry->UserId = 100000000001LL + e;
      // A copy, so that a neighbour changing clothes later does not change what was entered.
      entry->Avatar = FindUser(entry->UserId)->Avatar->Clone();
      entry->Votes = static_cast<int32_t>(random() % 20);
      // The show's total is kept as the sum of its entries' votes: 7 and 12 make 19.
      show->Votes += entry->Votes;
      show->Participants->push_back(entry);
    }
    if (s == 0) {
      show->Status = model::DictionaryFashionShow::StatusFinished;
      show->ActivatedAt = FormatShowTime(base_time - 2 * 86400);
      // Prizes wait only in the finished show.
      for (auto& entry : *show->Participants) {
        entry->Prize = std::string(model::DictionaryFashionShowEntry::PrizeAvailable);
      }
    } else if (s == 1) {
      show->Status = model::DictionaryFashionShow::StatusActive;
      show->ActivatedAt = FormatShowTime(base_time - 2 * 3600);
    } else {
      show->Status = model::DictionaryFashionShow::StatusNew;
    }
    state_.shows.push_back(show);
  }
}

std::string World::Save() const { return engine::json::Write(state_); }

// Reads into a separate state and replaces the world only after the last check, so a failed load
// leaves the current world and its tokens as they were. `error` may be null.
bool World::Load(std::string_view text, std::string* error) {
  WorldState loaded;
  std::string reason;
  // Depth is checked on the raw text, before the reader gets to work on it.
  if (!JsonDepthWithin(text)) {
    if (error) *error = "the state file is damaged (nested too deeply)";
    return false;
  }
  if (!engine::json::ReadStrict(text, loaded, &reason)) {
    if (error) *error = "the state file is damaged (" + reason + ")";
    return false;
  }
  if (loaded.format == 0) {
    if (error) *error = "the state file has no format tag";
    return false;
  }
  if (loaded.format != kStateFormat) {
    if (error) *error = "the state file has an unknown format";
    return false;
  }
  for (const auto& [id, user] : loaded.users) {
    if (!user) {
      if (error) *error = "the state file is damaged (a player without a record)";
      return false;
    }
  }
  // Other code here, such as FurnishStartingFloor, uses a store's record without a null check, so
  // a file lacking one is refused.
  for (const auto& store : loaded.stores) {
    if (!store.store) {
      if (error) *error = "the state file is damaged (a store without a record)";
      return false;
    }
  }
  state_ = std::move(loaded);
  token_users_.clear();
  seeded_neighbours_.clear();
  for (const auto& [id, account] : state_.accounts) {
    for (const auto& digest : account.token_hashes) token_users_[digest] = id;
    // The upper end is excluded, so ids ending in 001 to 099 count; Seed uses 001 to 005. Without
    // this list, players created after a load would start with no neighbours.
    if (account.kind == "social" && id >= 100000000001LL && id < 100000000100LL) {
      seeded_neighbours_.push_back(id);
    }
  }
  return true;
}

}  // namespace server

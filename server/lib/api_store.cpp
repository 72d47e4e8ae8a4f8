// Buying catalogue items and changing the player's store floors.
#include <algorithm>

#include "game/model/json.h"
#include "server/lib/handlers.h"

namespace server::handlers {

namespace {

// Valid cells run from 0 to 63 on both axes.
constexpr int32_t kGridSize = 64;
constexpr size_t kMaxPiecesPerFloor = 40;
// Used for a shelf whose catalogue entry is unknown or gives no positive number of goods.
constexpr int32_t kDefaultSlots = 6;
constexpr int32_t kMaxRestock = 1000;

// Removes the entry once nothing is left, so in the stockroom a missing id and a count of zero
// mean the same, which is how Count reads it. Taking 5 from 5 erases the entry. Taking more than
// there is does so too, without an error, so callers check the amount beforehand.
void Take(model::Map<int32_t, int32_t>& counts, int32_t id, int32_t amount) {
  int32_t* count = counts.get(id);
  if (!count) return;
  *count -= amount;
  if (*count <= 0) counts.erase(id);
}

int32_t Count(const model::Map<int32_t, int32_t>& counts, int32_t id) {
  const int32_t* count = counts.get(id);
  return count ? *count : 0;
}

// Goods on sale are keyed by the id as text, while the stockroom uses the number itself. The total
// never drops below zero: 3 with an amount of -5 gives 0.
void AddMerchandise(model::Store& store, int32_t item_id, int32_t amount) {
  int32_t& quantity = (*store.Merchandise)[std::to_string(item_id)];
  quantity = std::max(0, quantity + amount);
}

// The player's own floor, made on first use; null when the player has not unlocked it.
StoreFloorState* OwnFloor(Server& s, Request& r, model::User& user, Response& failure) {
  auto floor = ParseInt(r.captures["floor"]);
  // Floors count from 1 to the number the player has unlocked, so with 3 unlocked, 0 and 4 are
  // refused. failure is filled only when null is returned.
  if (!floor || *floor < 1 || *floor > user.Floors) {
    failure = BadRequest("the player has no such floor");
    return nullptr;
  }
  return &s.world().AddStore(user.Info->user_id, *floor);
}

int32_t SlotsOf(World& world, int32_t shelf_item) {
  const ItemInfo* item = world.FindItem(shelf_item);
  return item && item->max_goods > 0 ? item->max_goods : kDefaultSlots;
}

// Every unit of a good on sale back to the stockroom.
void ReturnMerchandise(model::User& user, model::Store& store, int32_t good) {
  std::string key = std::to_string(good);
  // Units on sale are counted per good for the whole floor, not per slot. Buy can leave an entry
  // at zero, hence the test for a positive count. Since the entry is erased afterwards, a second
  // call for the same good adds nothing.
  if (const int32_t* on_sale = store.Merchandise->get(key); on_sale && *on_sale > 0) {
    (*user.Stockroom->Inventory)[good] += *on_sale;
  }
  store.Merchandise->erase(key);
}

// Takes a piece off the floor; its goods go back to the stockroom.
void RemovePiece(model::User& user, model::Store& store, const std::string& identifier) {
  if (auto* slots = store.Goods->get(identifier); slots && *slots) {
    // Must run before the slots are erased below, as they are the only record of what stood on the
    // piece. The same good in two slots is returned once. The piece itself is not put anywhere:
    // the caller pays for it or puts it into storage.
    for (const auto& [slot, good] : **slots) ReturnMerchandise(user, store, good);
  }
  store.Goods->erase(identifier);
  store.Positions->erase(identifier);
  store.Identifiers->erase(identifier);
}

// The common path for buying from a store, a look book and a show. The buyer is the acting user
// and pays; the recipient gets the item and may be someone else. All refusals, payment included,
// come before the first change to either of them.
Response Buy(Server& s, Request& r, int64_t recipient_id, int64_t item_id,
             model::Store* seller_store, int64_t seller_id) {
  World& world = s.world();
  model::User* buyer = world.FindUser(r.acting_user);
  model::User* recipient = world.FindUser(recipient_id);
  if (!buyer || !recipient) return NotFound();
  const ItemInfo* item = world.FindItem(item_id);
  if (!item) return BadRequest("unknown item");
  // Another player's store sells only what it holds, and is paid only for that.
  model::User* owner = seller_id != buyer->Info->user_id && !world.IsMall(seller_id)
                           ? world.FindUser(seller_id)
                           : nullptr;
  int32_t* offered = nullptr;
  if (owner) {
    offered = seller_store ? seller_store->Merchandise->get(std::to_string(item->id)) : nullptr;
    if (!offered || *offered <= 0) return BadRequest("the store does not sell this item");
  }
  // Goods are clothes too: bought from a store, look book or show, they are worn, so they go
  // to the closet (stock for the own shelves comes through deliveries).
  const bool worn = item->kind == ItemInfo::Kind::kClothing || item->kind == ItemInfo::Kind::kGoods;
  auto& closet = *recipient->Wardrobe->Closet;
  // Tested before the payment, so nobody is charged for a garment the recipient already has.
  if (worn && std::find(closet.begin(), closet.end(), item->id) != closet.end()) {
    return InBand(ErrorCode::DuplicateItem, "the closet already holds this item");
  }
  Response failure;
  if (!PayForItem(*buyer, *item, failure)) return failure;
  if (worn) {
    // Added here directly because GiveItem would put goods into the stockroom instead of the
    // closet.
    closet.push_back(item->id);
  } else {
    GiveItem(*recipient, *item);
  }
  if (owner) {
    *offered -= 1;
    // Earnings wait in a separate balance until the owner collects them through CoinBalance. An
    // item priced in credits pays ten coins for each credit, so a price of 3 credits earns 30
    // coins.
    owner->Stats->CoinBalance += item->coins > 0 ? item->coins : item->credits * 10;
  }
  return Changed("{}");
}

bool AvatarWears(const model::UserAvatar* avatar, int64_t item_id) {
  if (!avatar) return false;
  const auto& items = *avatar->Items;
  return std::find(items.begin(), items.end(), item_id) != items.end();
}

}  // namespace

// Takes the price from the buyer, or leaves the balance alone and fills failure. Coins come first:
// an item with both prices costs coins only, even if the buyer is short of coins but has the
// credits.
bool PayForItem(model::User& buyer, const ItemInfo& item, Response& failure) {
  model::Stats& stats = *buyer.Stats;
  if (item.coins > 0) {
    if (stats.Coins < item.coins) {
      failure = InBand(ErrorCode::NotEnoughCoins, "not enough coins");
      return false;
    }
    stats.Coins -= item.coins;
  } else if (item.credits > 0) {
    if (stats.Credit < item.credits) {
      failure = InBand(ErrorCode::NotEnoughCredits, "not enough credits");
      return false;
    }
    stats.Credit -= item.credits;
  }
  return true;
}

// Puts one item where its kind belongs: clothing in the closet, goods and furniture as counts,
// decorations as one list element per copy. False means that nothing was added, because the closet
// already holds the garment or the kind matched no case.
bool GiveItem(model::User& recipient, const ItemInfo& item) {
  switch (item.kind) {
    case ItemInfo::Kind::kClothing: {
      auto& closet = *recipient.Wardrobe->Closet;
      if (std::find(closet.begin(), closet.end(), item.id) != closet.end()) return false;
      closet.push_back(item.id);
      return true;
    }
    case ItemInfo::Kind::kGoods:
      (*recipient.Stockroom->Inventory)[item.id] += 1;
      return true;
    case ItemInfo::Kind::kFurniture:
      (*recipient.Stockroom->Storage)[item.id] += 1;
      return true;
    case ItemInfo::Kind::kDecoration:
      recipient.Stockroom->Decorations->push_back(item.id);
      return true;
  }
  return false;
}

Response BuyFromStore(Server& s, Request& r) {
  auto recipient = ParseId(r.captures["recipient"]);
  auto store_id = ParseId(r.captures["storeId"]);
  auto item_id = ParseId(r.captures["itemId"]);
  std::string floor_text = r.Query("floor");
  // A missing floor means the first one, while a floor that is present but malformed is refused
  // instead of falling back to it.
  auto floor = floor_text.empty() ? std::optional<int32_t>(1) : ParseInt(floor_text);
  if (!recipient || !store_id || !item_id || !floor) return BadRequest("bad purchase address");
  // The store may be missing here. Buy gets a null then and refuses the sale if the seller is
  // another player.
  StoreFloorState* store = s.world().FindStore(*store_id, *floor);
  return Buy(s, r, *recipient, *item_id, store ? store->store.get() : nullptr, *store_id);
}

Response BuyFromLookBook(Server& s, Request& r) {
  auto owner = ParseId(r.captures["owner"]);
  auto look = ParseId(r.captures["lookBookId"]);
  auto item_id = ParseId(r.captures["itemId"]);
  auto recipient = ParseId(r.Query("itemRecipientId"));
  if (!owner || !look || !item_id || !recipient) return BadRequest("bad purchase address");
  for (const auto& entry : s.world().state().look_books) {
    // Both ids must match, so a look is found only in the book of the owner named in the path.
    if (entry.id != *look || entry.owner != *owner) continue;
    const auto& items = *entry.avatar->Items;
    if (std::find(items.begin(), items.end(), *item_id) == items.end()) {
      return BadRequest("the look does not wear this item");
    }
    // No store stands behind a look, so Buy is given none, and 0 in place of a seller.
    return Buy(s, r, *recipient, *item_id, nullptr, 0);
  }
  return NotFound();
}

Response BuyFromFashionShow(Server& s, Request& r) {
  auto recipient = ParseId(r.captures["recipient"]);
  auto show_id = ParseId(r.captures["showId"]);
  auto entry_id = ParseId(r.captures["entryId"]);
  auto item_id = ParseId(r.captures["itemId"]);
  if (!recipient || !show_id || !entry_id || !item_id) return BadRequest("bad purchase address");
  model::DictionaryFashionShow* show = s.world().FindShow(*show_id);
  if (!show || !show->Participants) return NotFound();
  for (const auto& entry : *show->Participants) {
    if (!entry || entry->Id != *entry_id) continue;
    // The link between show and purchase: only what this entry wears can be bought through it.
    if (!AvatarWears(entry->Avatar.get(), *item_id)) {
      return BadRequest("the entry does not wear this item");
    }
    return Buy(s, r, *recipient, *item_id, nullptr, 0);
  }
  return NotFound();
}

// Covers adding, moving, selling and removing furniture, and moving a good between shelves, on one
// of the player's own floors. Each branch finishes its checks before it changes stored pieces or
// goods, so a refused request leaves them as they were. Pieces are tied together by one identifier
// across the item, position and goods maps, and those entries must come and go together.
Response Furniture(Server& s, Request& r) {
  World& world = s.world();
  model::User& user = *world.FindUser(*ParseId(r.captures["userId"]));
  Response failure;
  StoreFloorState* floor = OwnFloor(s, r, user, failure);
  if (!floor) return failure;
  model::Store& store = *floor->store;
  std::string action = r.Form("action");
  auto item_id = ParseInt(r.Form("itemId"));
  if (!item_id) return BadRequest("itemId must be a number");
  auto cell_of = [&](std::optional<int32_t>& x, std::optional<int32_t>& y) {
    x = ParseInt(r.Form("gridX"));
    y = ParseInt(r.Form("gridY"));
    return x && y && *x >= 0 && *y >= 0 && *x < kGridSize && *y < kGridSize;
  };
  // One piece is left out of the search so that moving it onto the cell it already occupies is not
  // refused.
  auto cell_taken = [&](int32_t x, int32_t y, const std::string& except) {
    for (const auto& [identifier, position] : *store.Positions) {
      if (identifier != except && position && position->GridX == x && position->GridY == y) {
        return true;
      }
    }
    return false;
  };

  // Has to come before the ordinary move, which uses the same action name. The form field tells
  // them apart, and here itemId names the good, not the shelf.
  if (action == "move" && r.HasForm("newIdentifier")) {
    // A good moves from one shelf slot to another.
    auto from_shelf = ParseId(r.Form("identifier"));
    auto from_index = ParseInt(r.Form("index"));
    auto to_shelf = ParseId(r.Form("newIdentifier"));
    auto to_index = ParseInt(r.Form("newIndex"));
    if (!from_shelf || !from_index || !to_shelf || !to_index) return BadRequest("bad good move");
    std::string from = std::to_string(*from_shelf), to = std::to_string(*to_shelf);
    // Held by value: adding the target shelf's slots below may move the map's entries.
    auto* from_entry = store.Goods->get(from);
    auto from_slots = from_entry ? *from_entry : nullptr;
    const int32_t* to_item = store.Identifiers->get(to);
    if (!from_slots || !to_item) return BadRequest("no such shelf");
    const int32_t* good = from_slots->get(std::to_string(*from_index));
    if (!good || *good != *item_id) return BadRequest("no such good in that slot");
    // Slots count from 1. The limit comes from the target shelf, not the one the good leaves.
    if (*to_index < 1 || *to_index > SlotsOf(world, *to_item)) return BadRequest("no such slot");
    auto& to_slots = (*store.Goods)[to];
    if (!to_slots) to_slots = std::make_shared<model::Map<std::string, int32_t>>();
    // A taken target slot is an error, except when it is the very slot the good comes from.
    if (to_slots->contains(std::to_string(*to_index)) &&
        !(from == to && *from_index == *to_index)) {
      return BadRequest("the target slot is taken");
    }
    // Erase first, then write. When source and target are the same slot, the other order would
    // delete the good that was just placed. The units on sale are counted per floor, so they need
    // no change.
    from_slots->erase(std::to_string(*from_index));
    (*to_slots)[std::to_string(*to_index)] = *item_id;
    return Changed();
  }
  if (action == "add") {
    std::optional<int32_t> x, y;
    if (!cell_of(x, y)) return BadRequest("bad grid cell");
    if (Count(*user.Stockroom->Storage, *item_id) <= 0) return BadRequest("not in storage");
    if (store.Identifiers->size() >= kMaxPiecesPerFloor) {
      return InBand(ErrorCode::ExceededStorageLimit, "the floor is full");
    }
    if (cell_taken(*x, *y, "")) return BadRequest("the cell is taken");
    // The counter only goes up here, so the identifier of a removed piece is not given to a new
    // one.
    std::string identifier = std::to_string(floor->next_identifier++);
    // The piece leaves storage only after the cell and the floor limit have been checked.
    Take(*user.Stockroom->Storage, *item_id, 1);
    (*store.Identifiers)[identifier] = *item_id;
    auto position = std::make_shared<model::Position>();
    position->GridX = *x;
    position->GridY = *y;
    (*store.Positions)[identifier] = position;
    return Changed(JsonObject({{"Identifier", identifier}}));
  }
  auto identifier_id = ParseId(r.Form("identifier"));
  if (!identifier_id) return BadRequest("identifier must be a number");
  std::string identifier = std::to_string(*identifier_id);
  const int32_t* placed = store.Identifiers->get(identifier);
  // The item must match as well as the identifier, so a request based on an outdated view of the
  // floor does not hit a different piece.
  if (!placed || *placed != *item_id) return BadRequest("no such piece");
  if (action == "move") {
    std::optional<int32_t> x, y;
    if (!cell_of(x, y)) return BadRequest("bad grid cell");
    if (cell_taken(*x, *y, identifier)) return BadRequest("the cell is taken");
    auto& position = (*store.Positions)[identifier];
    if (!position) position = std::make_shared<model::Position>();
    position->GridX = *x;
    position->GridY = *y;
    return Changed();
  }
  if (action == "sell") {
    const ItemInfo* item = world.FindItem(*item_id);
    RemovePiece(user, store, identifier);
    // Half the price, with a credit counted as ten coins and the higher of the two prices used.
    // Coins 30 and credits 5 give max(30, 50) / 2 = 25; the division drops any remainder.
    if (item) user.Stats->Coins += std::max(item->coins, item->credits * 10) / 2;
    return Changed(ChangeJson(user));
  }
  if (action == "remove") {
    RemovePiece(user, store, identifier);
    (*user.Stockroom->Storage)[*item_id] += 1;
    return Changed();
  }
  return BadRequest("unknown action");
}

Response GoodOnFurniture(Server& s, Request& r) {
  World& world = s.world();
  model::User& user = *world.FindUser(*ParseId(r.captures["userId"]));
  Response failure;
  StoreFloorState* floor = OwnFloor(s, r, user, failure);
  if (!floor) return failure;
  model::Store& store = *floor->store;
  auto shelf_id = ParseId(r.captures["shelf"]);
  auto item_id = ParseInt(r.Form("itemId"));
  auto index = ParseInt(r.Form("shelfIndex"));
  if (!shelf_id || !item_id || !index) return BadRequest("bad shelf, item or slot");
  std::string shelf = std::to_string(*shelf_id);
  const int32_t* shelf_item = store.Identifiers->get(shelf);
  if (!shelf_item) return BadRequest("no such shelf");
  if (*index < 1 || *index > SlotsOf(world, *shelf_item)) return BadRequest("no such slot");
  // Creates the slot map of a shelf on first use. The shelf was found above, so no goods are
  // recorded for a piece that is not on the floor.
  auto& slots = (*store.Goods)[shelf];
  if (!slots) slots = std::make_shared<model::Map<std::string, int32_t>>();
  std::string slot = std::to_string(*index);
  std::string method = r.Form("method");
  if (method == "add") {
    if (slots->contains(slot)) return BadRequest("the slot is taken");
    // Read by value before Take, which erases the entry. With 12 in stock, the stockroom drops to
    // none and 12 are added to what is already on sale.
    const int32_t stock = Count(*user.Stockroom->Inventory, *item_id);
    if (stock <= 0) return BadRequest("not in the stockroom");
    // Every unit in stock goes on sale.
    Take(*user.Stockroom->Inventory, *item_id, stock);
    (*slots)[slot] = *item_id;
    AddMerchandise(store, *item_id, stock);
    return Changed();
  }
  if (method == "delete") {
    const int32_t* good = slots->get(slot);
    if (!good || *good != *item_id) return BadRequest("no such good in that slot");
    // The slot is cleared by position and the units by good, because the units on sale are not
    // split between slots.
    slots->erase(slot);
    // Every unit on sale returns to stock.
    ReturnMerchandise(user, store, *item_id);
    return Changed();
  }
  return BadRequest("unknown method");
}

Response Restock(Server& s, Request& r) {
  World& world = s.world();
  model::User& user = *world.FindUser(*ParseId(r.captures["userId"]));
  Response failure;
  StoreFloorState* floor = OwnFloor(s, r, user, failure);
  if (!floor) return failure;
  auto item_id = ParseId(r.captures["itemId"]);
  auto quantity = ParseInt(r.Form("quantity"));
  // The id is compared with INT32_MAX before the cast below, which would otherwise turn a larger
  // number into some other item's id.
  if (!item_id || *item_id > INT32_MAX || !quantity || *quantity < 1 || *quantity > kMaxRestock) {
    return BadRequest("bad item or quantity");
  }
  int32_t id = static_cast<int32_t>(*item_id);
  // A request for more than there is gets refused, not filled in part. Take would not notice the
  // shortage, so the check has to come first.
  if (Count(*user.Stockroom->Inventory, id) < *quantity) return BadRequest("not enough stock");
  Take(*user.Stockroom->Inventory, id, *quantity);
  AddMerchandise(*floor->store, id, *quantity);
  return Changed();
}

Response Deliveries(Server& s, Request& r) {
  model::User& user = *s.world().FindUser(*ParseId(r.captures["userId"]));
  int64_t now = s.NowUnix();
  auto& deliveries = *user.Stockroom->Deliveries;
  bool moved = false;
  for (auto it = deliveries.begin(); it != deliveries.end();) {
    // A delivery due at exactly the present second counts as arrived. Null elements and later
    // deliveries stay in the list.
    if (*it && (*it)->DeliveryTime <= now) {
      (*user.Stockroom->Inventory)[(*it)->ItemId] += (*it)->Quantity;
      // The contents must be added before this, since erasing drops the list's hold on the
      // delivery; the loop then continues from the returned iterator.
      it = deliveries.erase(it);
      moved = true;
    } else {
      ++it;
    }
  }
  Response response = Ok();
  // Marked as changed only if something arrived, so a request that finds nothing due reports no
  // change.
  response.changed = moved;
  return response;
}

Response CoinBalance(Server& s, Request& r) {
  model::User& user = *s.world().FindUser(*ParseId(r.captures["userId"]));
  // Collects what Buy credited to the owner. The balance is added before it is cleared, and a
  // second call straight after adds 0.
  user.Stats->Coins += user.Stats->CoinBalance;
  user.Stats->CoinBalance = 0;
  return Changed(ChangeJson(user));
}

}  // namespace server::handlers

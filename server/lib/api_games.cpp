// Side games, collections, the closet and the item-asset tool.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "game/model/json.h"
#include "server/lib/game_config.h"
#include "server/lib/handlers.h"
#include "server/lib/seed_games_collections.h"
#include "server/lib/seed_games_wheel_slots.h"

namespace server::handlers {

namespace {

// Runs the side games and the ways a player gains and uses clothes, makeup, goods and collections,
// plus a tool that reads and moves item pictures. Games charge the player, draw on the server
// through the world's Draw, apply the prize to the user and report it with the changed user. Shop
// handlers check ownership and price before charging, and saving the avatar later consults what
// they recorded. Mystery rounds and picture offsets live in the world state between requests: a
// round must be fetched before a box can be opened, and saved offsets are laid over the pictures
// on each read.
constexpr int32_t kHairVersionCredits = 5;
// Charged in credits when a collection names no positive credit price of its own.
constexpr int32_t kCollectionCredits = 10;
constexpr int32_t kMysteryBoxCredits = 4;
constexpr int32_t kMaxOrderQuantity = 100;
constexpr size_t kMaxOrderItems = 20;
// Stock of one good, in the stockroom and on its way; counts are 32-bit on the wire.
constexpr int64_t kMaxStockPerGood = 1000000;
// 2592000 seconds, added to the current time when makeup is put on the avatar.
constexpr int64_t kMakeupSeconds = 30 * 86400;

model::User& PathUser(Server& s, Request& r) {
  return *s.world().FindUser(*ParseId(r.captures["userId"]));
}

// The whole text must be a number: "1.5" passes, while "1.5px" fails because parsing stops at the
// p. Leading spaces and a plus sign are refused too, as from_chars does not skip them.
std::optional<float> ParseFloat(std::string_view text) {
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Offsets are saved as JSON, which has no NaN or infinity: refused here, not at the next start.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// A missing id counts as 0. The 64-bit result lets callers add to a count before checking it
// against the stock limit without overflowing.
int64_t Count(const model::Map<int32_t, int32_t>& counts, int32_t id) {
  const int32_t* count = counts.get(id);
  return count ? *count : 0;
}

// The credit and coin prices of a makeup version of the price list ("101" lips, "110" eyes).
std::pair<int32_t, int32_t> MakeupPrice(const std::string& asset, int32_t version) {
  // Any asset but "101" is priced as "110", so callers check the asset first. Versions count from
  // 1 and price rows from 0, hence version - 1.
  const auto& game = GameConfig();
  bool lips = asset == "101";
  return {
      game.GetMakeupPrice(lips ? model::MakeupCatalogKey::MC_101 : model::MakeupCatalogKey::MC_110,
                          version - 1),
      game.GetMakeupPrice(lips ? model::MakeupCatalogKey::MD_101 : model::MakeupCatalogKey::MD_110,
                          version - 1)};
}

bool MakeupIsFree(const std::string& asset, int32_t version) {
  // The range is tested first, so no price is looked up for version 0 or one past the last row.
  return version >= 1 && version <= kMakeupVersions &&
         MakeupPrice(asset, version) == std::pair(0, 0);
}

bool Owns(const model::User& user, int64_t item_id) {
  const auto& closet = *user.Wardrobe->Closet;
  return std::find(closet.begin(), closet.end(), item_id) != closet.end();
}

// Serves both the full round in GetMysteryBox and the one-box answer of GuessMysteryBox. Each box
// is dereferenced, so none may be null.
std::string BoxesJson(const MysteryRound& round) {
  std::vector<std::string> boxes;
  for (const auto& box : round.boxes) boxes.push_back(game::model::ToJson(*box));
  return JsonArray(boxes);
}

}  // namespace

Response SpinWheel(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  if (user.Stats->Spins < 1) return InBand(ErrorCode::NotEnoughSpins, "not enough spins");
  user.Stats->Spins -= 1;
  auto wheel = WheelOfFashionFor(s.world());
  const auto& cells = *wheel->data;
  if (cells.empty()) return BadRequest("the wheel has no sectors");
  // The draw is used directly as an index, so each sector is equally likely; only the answer
  // shifts it by one, index 0 being sector 1.
  size_t drawn = static_cast<size_t>(s.world().Draw(cells.size()));
  const auto& cell = *cells[drawn];
  // A value that is not a number counts as 0, which the item prizes below treat as no prize to
  // hand out.
  int32_t value = ParseInt(cell.Value).value_or(0);
  model::WheelOfFashion::Reward reward;
  // Sectors count from 1 on the wire.
  reward.Choice = static_cast<int32_t>(drawn) + 1;
  reward.Type = cell.Reward;
  if (cell.Reward == "MallDollars") user.Stats->Coins += value;
  if (cell.Reward == "MallCredits") user.Stats->Credit += value;
  // The spin paid above is already gone, so a free spin of 1 leaves the player with as many spins
  // as before.
  if (cell.Reward == "FreeSpin") user.Stats->Spins += value;
  if (cell.Reward == "Mojo") {
    user.Stats->Experience += value;
    reward.Mojo = static_cast<float>(value);
  }
  if (cell.Reward == "PremiumGift" || cell.Reward == "MysteryGift") {
    reward.Item = value;
    // An owned gift is still reported in the answer, but the closet does not get a second copy.
    if (value != 0 && !Owns(user, value)) user.Wardrobe->Closet->push_back(value);
  }
  if (cell.Reward == "Stockroom" && value != 0) {
    reward.Item = value;
    auto& inventory = *user.Stockroom->Inventory;
    // Sums in 64 bits and clamps: a good already at 1000000 stays there, and the spin still
    // counts.
    inventory[value] =
        static_cast<int32_t>(std::min(Count(inventory, value) + 1, kMaxStockPerGood));
  }
  if (cell.Reward == "Collection" && value != 0) {
    reward.Item = value;
    std::string key = std::to_string(value);
    // An unlocked collection keeps its stored value, since PurchaseCollection saves the required
    // level there and not 1.
    if (!user.Collections->contains(key)) (*user.Collections)[key] = 1;
  }
  return Changed(ChangeJson(user, {}, {{"Reward", game::model::ToJson(reward)}}));
}

Response PullSlots(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto mall = ParseId(r.captures["storeId"]);
  if (!mall) return BadRequest("the store id is not a number");
  // The slot machine is read from floor 1 of the mall; the store id must also name a mall and not
  // just any store.
  StoreFloorState* store = s.world().FindStore(*mall, 1);
  if (!store || !s.world().IsMall(*mall)) return NotFound();
  const model::SlotMachine& machine = *store->store->SlotMachine;
  if (user.Stats->Tokens < machine.TokensCost)
    return InBand(ErrorCode::NotEnoughTokens, "not enough tokens");
  user.Stats->Tokens -= machine.TokensCost;
  uint64_t roll = s.world().Draw(100);
  model::SlotMachine::Reward reward;
  std::vector<int32_t> won;
  // Of 100 rolls, 0 to 49 win nothing, 50 to 79 pay tokens, 80 to 94 give one item and 95 to 99
  // give all of them.
  if (roll < 50) {
    reward.RewardType = model::FashionMatchRewardData::Whammy;
  } else if (roll < 80 || machine.RewardItems->empty()) {
    reward.RewardType = model::FashionMatchRewardData::Tokens;
    // Pays twice the cost: a pull of 5 returns 10, a net gain of 5. A free machine pays 2, since
    // the cost counts as at least 1.
    reward.TokensRewarded = 2 * std::max(machine.TokensCost, 1);
  } else if (roll < 95) {
    reward.RewardType = model::FashionMatchRewardData::MallItem;
    // The roll is reused to choose the item: with 4 items, a roll of 83 gives index 3.
    won.push_back((*machine.RewardItems)[roll % machine.RewardItems->size()]);
  } else {
    reward.RewardType = model::FashionMatchRewardData::Jackpot;
    won = *machine.RewardItems;
  }
  user.Stats->Tokens += reward.TokensRewarded;
  for (int32_t item : won) {
    // Items already owned are not added again but still appear in the answer, so the player sees
    // the full win.
    if (!Owns(user, item)) user.Wardrobe->Closet->push_back(item);
    reward.ItemsRewarded->push_back(item);
  }
  return Changed(
      ChangeJson(user, {},
                 {{"RewardType", std::to_string(static_cast<int32_t>(reward.RewardType))},
                  {"TokensRewarded", std::to_string(reward.TokensRewarded)},
                  {"ItemsRewarded", JsonNumbers(*reward.ItemsRewarded)}}));
}

Response GetMysteryBox(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  World& world = s.world();
  auto& rounds = world.state().mystery_rounds;
  bool created = false;
  // A round is made only when the player has none, so asking again shows the same boxes.
  // GuessMysteryBox erases a finished round, and the next call here starts a new one.
  if (!rounds.count(user.Info->user_id)) {
    rounds[user.Info->user_id] = MakeMysteryRound(world);
    created = true;
  }
  // The boxes as they stand: the prizes still hidden and those already won.
  Response response = Ok(JsonObject({{"Boxes", BoxesJson(rounds[user.Info->user_id])},
                                     {"Avatar", game::model::ToJson(*user.Avatar)}}));
  // Reading an existing round alters nothing; only a newly made one has to be marked as a change.
  response.changed = created;
  return response;
}

Response GuessMysteryBox(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  World& world = s.world();
  auto& rounds = world.state().mystery_rounds;
  auto it = rounds.find(user.Info->user_id);
  if (it == rounds.end()) return BadRequest("no mystery boxes to open");
  // Holds the positions of unopened boxes, so a draw among them must be mapped back: with boxes 0,
  // 3 and 4 hidden, a draw of 1 opens box 3.
  std::vector<size_t> hidden;
  for (size_t i = 0; i < it->second.boxes.size(); ++i) {
    if (it->second.boxes[i] && !it->second.boxes[i]->Found) hidden.push_back(i);
  }
  if (hidden.empty()) {
    rounds.erase(it);
    return BadRequest("no mystery boxes to open");
  }
  if (user.Stats->Credit < kMysteryBoxCredits)
    return InBand(ErrorCode::NotEnoughCredits, "not enough credits");
  user.Stats->Credit -= kMysteryBoxCredits;
  // The server picks the prize; which box the player tapped does not matter.
  size_t index = hidden[world.Draw(hidden.size())];
  model::MysteryBox& box = *it->second.boxes[index];
  box.Found = true;
  // A copy, taken after Found is set, so the answer shows the box as opened. Its Value is narrowed
  // below to the piece won while the box in the round keeps its full list, and it outlives the
  // erased round.
  auto prize = std::make_shared<model::MysteryBox>(box);
  // The list was made before this box was opened, so a size of 1 means that the last one has just
  // been taken.
  bool round_over = hidden.size() == 1;
  auto kind = box.RewardType();
  if (kind == model::MBRewardType::MallDollars) user.Stats->Coins += box.ValueInt();
  if (kind == model::MBRewardType::MallCredits) user.Stats->Credit += box.ValueInt();
  if (kind == model::MBRewardType::StockroomItem || kind == model::MBRewardType::CollectionItem) {
    auto list = kind == model::MBRewardType::StockroomItem ? box.ValueStockItem()
                                                           : box.ValueCollectionItem();
    std::vector<int32_t> ids =
        list ? std::vector<int32_t>(list->begin(), list->end()) : std::vector<int32_t>{};
    // One piece of the list; for a collection the first the player lacks, if any.
    int32_t won = ids.empty() ? 0 : ids[world.Draw(ids.size())];
    if (kind == model::MBRewardType::CollectionItem) {
      // With pieces 4, 7 and 9 of which 4 is owned, 7 is won. If all are owned, the drawn piece
      // stays in the answer and the closet is unchanged.
      for (int32_t id : ids) {
        if (!Owns(user, id)) {
          won = id;
          break;
        }
      }
      if (won != 0 && !Owns(user, won)) user.Wardrobe->Closet->push_back(won);
      // A collection prize ends the round even when other boxes are still hidden.
      round_over = true;
    } else if (won != 0) {
      (*user.Stockroom->Inventory)[won] += 1;
    }
    prize->Value = won != 0 ? "[" + std::to_string(won) + "]" : "[]";
  }
  // Must come after the last use of box, which refers to an object held by the round.
  if (round_over) rounds.erase(it);
  MysteryRound answer;
  answer.boxes.push_back(prize);
  return Changed(ChangeJson(user, {}, {{"Boxes", BoxesJson(answer)}}));
}

Response PurchaseCollection(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto id = ParseId(r.captures["collectionId"]);
  if (!id) return BadRequest("the collection id is not a number");
  const CollectionInfo* collection = s.world().FindCollection(*id);
  if (!collection) return NotFound();
  std::string key = std::to_string(*id);
  if (user.Collections->contains(key)) return BadRequest("already unlocked");
  model::Stats& stats = *user.Stats;
  if (collection->type == 3 && !user.IsVip) return BadRequest("for subscribers only");
  // Each collection type has its own counter of free unlocks, and a type other than 1 or 2 uses
  // the special one. A free unlock is spent before any currency.
  int32_t* free = collection->type == 1   ? &stats.RegularUnlocks
                  : collection->type == 2 ? &stats.PremiumUnlocks
                                          : &stats.SpecialUnlocks;
  if (*free > 0) {
    *free -= 1;
  } else if (collection->type == 1 && stats.Level() >= collection->required_level) {
    if (stats.Coins < collection->coins)
      return InBand(ErrorCode::NotEnoughCoins, "not enough coins");
    stats.Coins -= collection->coins;
  } else {
    int32_t credits = collection->credits > 0 ? collection->credits : kCollectionCredits;
    if (stats.Credit < credits) return InBand(ErrorCode::NotEnoughCredits, "not enough credits");
    stats.Credit -= credits;
  }
  (*user.Collections)[key] = collection->required_level;
  return Changed(ChangeJson(user));
}

// Works in two phases: everything is validated and priced first, then the cost is taken and the
// goods are added, so a refused order changes nothing. The one quantity applies to each good
// listed.
Response OrderCollection(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  World& world = s.world();
  auto ids = ParseIdList(r.Form("items"));
  auto quantity = ParseInt(r.Form("quantity"));
  std::string instantly = r.Form("instantly");
  if (!ids || ids->empty() || ids->size() > kMaxOrderItems || !quantity || *quantity < 1 ||
      *quantity > kMaxOrderQuantity || (instantly != "0" && instantly != "1")) {
    return BadRequest("bad order");
  }
  // Only the goods of a collection the player has unlocked can be ordered.
  auto collection_id = ParseId(r.Form("collectionId"));
  const CollectionInfo* collection = collection_id ? world.FindCollection(*collection_id) : nullptr;
  if (!collection) return BadRequest("not a collection");
  // A collection marked force_unlock can be ordered from without being in the player's list.
  if (!collection->force_unlock && !user.Collections->contains(std::to_string(*collection_id))) {
    return BadRequest("the collection is locked");
  }
  auto& deliveries = *user.Stockroom->Deliveries;
  // The coin price of the quantity's option, in single precision and rounded half to even as
  // the order panel shows it; goods sold for credits pay credits. Sums in 64 bits.
  int64_t coins_base = 0, credits_cost = 0;
  std::map<int64_t, int64_t> ordered;
  for (int64_t id : *ids) {
    const ItemInfo* item = world.FindItem(id);
    if (!item || item->kind != ItemInfo::Kind::kGoods) return BadRequest("not a good");
    if (std::find(collection->items.begin(), collection->items.end(), id) ==
        collection->items.end())
      return BadRequest("not a piece of the collection");
    // A repeated good would count twice in the price and delivery slots, so it is refused instead
    // of merged.
    if (ordered.count(id)) return BadRequest("a good ordered twice");
    if (item->coins > 0) {
      // Unit prices only; the quantity is applied after the discount. Credit prices are multiplied
      // at once and get no discount.
      coins_base += item->coins;
    } else {
      credits_cost += static_cast<int64_t>(item->credits) * *quantity;
    }
    ordered[id] += *quantity;
  }
  float discount = 1.0f;
  int32_t seconds = 60;
  // The first option with exactly this quantity sets discount and time; a quantity without an
  // option costs the full price and takes 60 seconds.
  for (const auto& option : *GameConfig().deliveryTimes) {
    if (option && option->quantity == *quantity) {
      discount = option->discount;
      seconds = option->time;
      break;
    }
  }
  float discounted = static_cast<float>(coins_base) * discount;
  float coins_total = discounted * static_cast<float>(*quantity);
  // Prices of 10 and 15 with a discount of 0.5 and a quantity of 1 make 12.5, which rounds to the
  // even 12. With a quantity of 5 they make 62.5, again rounded down, to 62.
  int64_t coins_cost = static_cast<int64_t>(std::nearbyint(static_cast<double>(coins_total)));
  // Instant delivery costs a credit a good, nothing for a subscriber.
  if (instantly == "1" && !user.IsVip) credits_cost += static_cast<int64_t>(ids->size());
  for (auto [id, amount] : ordered) {
    // Goods on their way count as stock, so waiting deliveries cannot take the total past the
    // limit: 999000 held, 990 coming and 20 ordered are refused.
    int64_t stock = Count(*user.Stockroom->Inventory, static_cast<int32_t>(id));
    for (const auto& delivery : deliveries) {
      if (delivery && delivery->ItemId == id) stock += delivery->Quantity;
    }
    if (stock + amount > kMaxStockPerGood)
      return InBand(ErrorCode::ExceededStorageLimit, "too much stock of a good");
  }
  model::Stats& stats = *user.Stats;
  // Each good takes a slot of its own: with 2 deliveries under way, 3 more goods need 5 slots.
  // Instant orders use none.
  if (instantly == "0" &&
      static_cast<int64_t>(deliveries.size() + ids->size()) > stats.DeliverySlots) {
    return InBand(ErrorCode::ExceededDeliverySlots, "no delivery slot free");
  }
  if (stats.Coins < coins_cost) return InBand(ErrorCode::NotEnoughCoins, "not enough coins");
  if (stats.Credit < credits_cost) return InBand(ErrorCode::NotEnoughCredits, "not enough credits");
  stats.Coins -= coins_cost;
  // The cast cannot lose anything: the cost was just checked to be no more than the 32-bit credit
  // balance.
  stats.Credit -= static_cast<int32_t>(credits_cost);
  std::vector<std::string> added_deliveries, added_goods;
  for (int64_t id : *ids) {
    int32_t item_id = static_cast<int32_t>(id);
    if (instantly == "1") {
      (*user.Stockroom->Inventory)[item_id] += *quantity;
      added_goods.push_back(JsonObject(
          {{"itemId", std::to_string(item_id)}, {"quantity", std::to_string(*quantity)}}));
    } else {
      auto delivery = std::make_shared<model::Delivery>();
      delivery->ItemId = item_id;
      delivery->Quantity = *quantity;
      // An absolute Unix time in seconds, so the wait does not depend on when the client asks.
      delivery->DeliveryTime = s.NowUnix() + seconds;
      deliveries.push_back(delivery);
      added_deliveries.push_back(
          JsonObject({{"itemId", std::to_string(item_id)},
                      {"quantity", std::to_string(*quantity)},
                      {"deliveryTime", std::to_string(delivery->DeliveryTime)}}));
    }
  }
  // Only the number sent is capped; the balance itself may be larger and stays as it is.
  int64_t coins = std::min<int64_t>(stats.Coins, INT32_MAX);
  return Changed(JsonObject({{"success", "true"},
                             {"credit", std::to_string(stats.Credit)},
                             {"coins", std::to_string(coins)},
                             {"experience", std::to_string(stats.Experience)},
                             {"addedDeliveries", JsonArray(added_deliveries)},
                             {"addedStoreGoods", JsonArray(added_goods)}}));
}

Response SaveAvatar(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  // A request with makeupAsset changes makeup only and returns early, so any items in it are
  // ignored. Without that field the worn items are replaced.
  if (r.HasForm("makeupAsset")) {
    std::string asset = r.Form("makeupAsset");
    auto version = ParseInt(r.Form("makeupVersion"));
    if ((asset != "101" && asset != "110") || !version || *version < 0) {
      return BadRequest("bad makeup");
    }
    // Version 0 is the bare face and the unpriced shades are free; any other must be bought.
    const auto* owned = user.Wardrobe->Makeup->Makeup->get(asset);
    // BuyMakeup records each version as a key of this map, so having a map for the asset is not
    // enough: the version itself must be in it.
    bool bought = owned && *owned && (*owned)->contains(std::to_string(*version));
    if (*version != 0 && !bought && !MakeupIsFree(asset, *version)) {
      return BadRequest("the player does not own that makeup");
    }
    auto entry = std::make_shared<model::Map<std::string, int64_t>>();
    (*entry)["version"] = *version;
    (*entry)["expires"] = s.NowUnix() + kMakeupSeconds;
    (*user.Avatar->Makeup)[asset] = entry;
    return Changed();
  }
  auto items = ParseIdList(r.Form("items"));
  if (!items) return BadRequest("items must be item ids");
  std::vector<int32_t> worn;
  for (int64_t id : *items) {
    // A hair whose colour the player bought is the player's to wear, and so is a free part.
    bool coloured = user.Wardrobe->Makeup->ItemMakeup->contains(std::to_string(id));
    const ItemInfo* info = s.world().FindItem(id);
    bool free = info && info->free_part;
    if (!Owns(user, id) && !coloured && !free) {
      return BadRequest("the player does not own an item worn");
    }
    // An item named twice is worn once, in the place where it first appears. The avatar gets the
    // new list only after every item has passed.
    if (std::find(worn.begin(), worn.end(), id) == worn.end())
      worn.push_back(static_cast<int32_t>(id));
  }
  *user.Avatar->Items = worn;
  return Changed();
}

Response BuyHair(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto item = ParseId(r.Form("itemId"));
  auto version = ParseInt(r.Form("version"));
  if (!item || !version || *version < 1 || *version > 64) return BadRequest("bad hair version");
  // The version's own price, in the currency it names. Only items the catalogue gives no
  // colour versions (the built-in table has none) cost the fixed price.
  const ItemInfo* info = s.world().FindItem(*item);
  HairPrice fixed{*version, kHairVersionCredits, true};
  // An item unknown to the catalogue gets no price and is refused below. One with a colour list
  // starts without a price too, and only a matching entry in the loop supplies it.
  const HairPrice* price = info && info->hair.empty() ? &fixed : nullptr;
  if (info) {
    for (const HairPrice& each : info->hair) {
      if (each.version == *version) price = &each;
    }
  }
  if (!price) return BadRequest("no such hair version");
  auto& versions = (*user.Wardrobe->Makeup->ItemMakeup)[std::to_string(*item)];
  if (!versions) versions = std::make_shared<model::List<int32_t>>();
  if (std::find(versions->begin(), versions->end(), *version) != versions->end()) {
    return BadRequest("already owned");
  }
  // The cost is a single number; this flag decides whether it is taken from credits or coins.
  if (price->credits) {
    if (user.Stats->Credit < price->cost)
      return InBand(ErrorCode::NotEnoughCredits, "not enough credits");
    user.Stats->Credit -= price->cost;
  } else {
    if (user.Stats->Coins < price->cost)
      return InBand(ErrorCode::NotEnoughCoins, "not enough coins");
    user.Stats->Coins -= price->cost;
  }
  versions->push_back(*version);
  return Changed();
}

Response BuyMakeup(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  std::string asset = r.Form("assetId");
  auto version = ParseInt(r.Form("version"));
  // A version without a price row is not for sale (it would otherwise be free).
  if ((asset != "101" && asset != "110") || !version || *version < 1 ||
      *version > kMakeupVersions) {
    return BadRequest("bad makeup");
  }
  auto [credits, coins] = MakeupPrice(asset, *version);
  auto& owned = (*user.Wardrobe->Makeup->Makeup)[asset];
  if (!owned) owned = std::make_shared<model::Map<std::string, int32_t>>();
  if (owned->contains(std::to_string(*version))) return BadRequest("already owned");
  model::Stats& stats = *user.Stats;
  // Credits take precedence when a version has both prices, and coins are then left alone. A
  // version with neither is recorded as owned at no cost.
  if (credits > 0) {
    if (stats.Credit < credits) return InBand(ErrorCode::NotEnoughCredits, "not enough credits");
    stats.Credit -= credits;
  } else if (coins > 0) {
    if (stats.Coins < coins) return InBand(ErrorCode::NotEnoughCoins, "not enough coins");
    stats.Coins -= coins;
  }
  (*owned)[std::to_string(*version)] = 1;
  return Changed();
}

Response DeleteStockroomGood(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  auto item = ParseId(r.captures["itemId"]);
  // Inventory keys are 32-bit; a larger id would turn into another good's key in the casts below.
  if (!item || *item > INT32_MAX) return BadRequest("bad item");
  auto& inventory = *user.Stockroom->Inventory;
  int32_t* count = inventory.get(static_cast<int32_t>(*item));
  if (!count || *count <= 0) return BadRequest("not in the stockroom");
  // Removes one piece per call. The entry goes with the last piece, so no good stays listed with a
  // count of 0, and count must not be used after the erase.
  if (--*count == 0) inventory.erase(static_cast<int32_t>(*item));
  return Changed();
}

Response ToolGetItem(Server& s, Request& r) {
  auto id = ParseId(r.captures["itemId"]);
  if (!id) return BadRequest("bad item");
  const ItemInfo* info = s.world().FindItem(*id);
  if (!info) return NotFound();
  model::JsonItem item;
  if (const model::JsonItem* known = s.world().FindToolItem(*id)) {
    // The catalogue's pictures, each copied so the saved offsets below stay this answer's.
    item = *known;
    // Copying the item copies only the pointer to its list, so a new list is needed before
    // pictures are added.
    item.assets = std::make_shared<model::List<model::Shared<model::JsonItemAsset>>>();
    for (const auto& asset : *known->assets)
      item.assets->push_back(std::make_shared<model::JsonItemAsset>(*asset));
  } else {
    item.item_id = info->id;
    item.type_cd = static_cast<int32_t>(info->kind);
    item.item_name = "Item " + std::to_string(info->id);
    item.status = 1;
    for (int32_t a = 1; a <= 2; ++a) {
      auto asset = std::make_shared<model::JsonItemAsset>();
      // The picture id is built from the item id: item 7 gets pictures 71 and 72.
      asset->item_asset_id = info->id * 10 + a;
      asset->item_id = info->id;
      asset->asset_piece_id = a;
      // The list picture and one piece drawn on the avatar.
      asset->display_type = a == 1 ? "ST" : "AP";
      item.assets->push_back(asset);
    }
  }
  for (const auto& asset : *item.assets) {
    // The key must be formed just as in ToolUpdateAsset, item id, slash, picture id, such as
    // "7/71", or saved offsets are not found.
    auto offsets = s.world().state().tool_offsets.find(std::to_string(item.item_id) + "/" +
                                                       std::to_string(asset->item_asset_id));
    if (offsets != s.world().state().tool_offsets.end() && offsets->second.size() == 2) {
      asset->x_pos = offsets->second[0];
      asset->y_pos = offsets->second[1];
    }
  }
  return Ok(game::model::ToJson(item));
}

Response ToolUpdateAsset(Server& s, Request& r) {
  auto id = ParseId(r.captures["itemId"]);
  auto asset = ParseId(r.captures["assetId"]);
  auto x = ParseFloat(r.Form("x_pos"));
  auto y = ParseFloat(r.Form("y_pos"));
  // The tests on x and y ask whether a number was parsed, not whether it is zero, so an offset of
  // 0 is accepted.
  if (!id || !asset || !x || !y) return BadRequest("bad offsets");
  if (!s.world().FindItem(*id)) return NotFound();
  // Saving again replaces the earlier pair, x first and y second, the order in which ToolGetItem
  // reads them.
  s.world().state().tool_offsets[std::to_string(*id) + "/" + std::to_string(*asset)] = {*x, *y};
  return Changed();
}

}  // namespace server::handlers

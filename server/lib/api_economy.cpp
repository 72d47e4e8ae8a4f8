// Currencies: five-day gifts, daily spins, floors, rewarded ads, credit packages, purchases.
#include <sodium.h>

#include <algorithm>

#include "game/model/json.h"
#include "server/lib/game_config.h"
#include "server/lib/handlers.h"

namespace server::handlers {

namespace {

// Handles what changes a player's balances: gifts, spins, floors, ad rewards, packages bought with
// credits and store purchases. The handlers share one pattern: find the user from the path or
// form, refuse whatever is not allowed, and only then take the price and grant the goods. Store
// purchases differ in that a signed receipt is checked first and the transaction id is remembered,
// so a repeated report is accepted without a second grant. Purchases of a subscription also write
// the record that holds its store details and expiry.
constexpr int32_t kDailySpins = 3;
constexpr int32_t kEnergyLimit = 150;

// The path's userId must be a number that names an existing user, since both results are
// dereferenced unchecked.
model::User& PathUser(Server& s, Request& r) {
  return *s.world().FindUser(*ParseId(r.captures["userId"]));
}

// The amount written before `unit` in a product id such as "com.example.600credit".
int64_t AmountBefore(std::string_view product, std::string_view unit) {
  // Finds the first occurrence of the unit and walks back over the digits before it. In
  // "com.example.600credit" the walk stops at the dot and yields 600; a product without the unit
  // yields 0, which Purchase takes as not of this kind.
  size_t at = product.find(unit);
  if (at == std::string_view::npos) return 0;
  size_t start = at;
  while (start > 0 && product[start - 1] >= '0' && product[start - 1] <= '9') --start;
  auto amount = ParseId(product.substr(start, at - start));
  return amount ? *amount : 0;
}

// The form field holding the amount has the same name as the resource. The amount must match a
// package exactly, as the price is looked up from it and a price of 0 or less means there is none.
Response BuyResource(Server& s, Request& r, std::string_view resource) {
  model::User& user = PathUser(s, r);
  auto amount = ParseInt(r.Form(std::string(resource)));
  if (!amount) return BadRequest("the amount must be a number");
  int32_t price = PackagePrice(resource, *amount);
  if (price <= 0) return BadRequest("no package has that amount");
  model::Stats& stats = *user.Stats;
  // Energy that would pass the limit is refused whole, not cut down: 140 held plus a package of 20
  // makes 160, over 150, and no credits are taken.
  if (resource == "energy" && stats.Energy + *amount > kEnergyLimit) {
    return InBand(ErrorCode::ExceededEnergyLimit, "too much energy");
  }
  if (stats.Credit < price) return InBand(ErrorCode::NotEnoughCredits, "not enough credits");
  stats.Credit -= price;
  if (resource == "spins") stats.Spins += *amount;
  if (resource == "tokens") stats.Tokens += *amount;
  if (resource == "energy") stats.Energy += *amount;
  return Changed();
}

}  // namespace

Response ClaimFiveDayRewards(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  std::string text = r.HasForm("days") ? r.Form("days") : r.Form("day");
  auto days = ParseIdList(text);
  if (!days || days->empty()) return BadRequest("days must be day numbers");
  const auto& rewards = *GameConfig().fiveDayRewards;
  auto& data = *user.FiveDayGiftsData;
  auto& claimed = *data.Claimed;
  // Every day is checked before the first is paid, so one bad day refuses the whole request and
  // leaves the balances untouched.
  for (size_t i = 0; i < days->size(); ++i) {
    int64_t day = (*days)[i];
    // Claimed before, or named twice in this request: each day pays once.
    bool taken = std::find(claimed.begin(), claimed.end(), day) != claimed.end() ||
                 std::find(days->begin(), days->begin() + i, day) != days->begin() + i;
    // A streak of 0 counts as 1, so day 1 can be claimed. With a streak of 3, days 1 to 3 are open
    // and day 4 is refused. The range check also keeps the index day - 1 inside the rewards.
    if (day < 1 || day > static_cast<int64_t>(rewards.size()) || day > std::max(data.Streak, 1) ||
        taken) {
      return BadRequest("that day cannot be claimed");
    }
  }
  for (int64_t day : *days) {
    const auto& reward = *rewards[static_cast<size_t>(day - 1)];
    if (reward.type == "Credit") user.Stats->Credit += reward.value;
    if (reward.type == "Coins") user.Stats->Coins += reward.value;
    claimed.push_back(static_cast<int32_t>(day));
  }
  return Changed(ChangeJson(user));
}

Response DailySpins(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  if (!user.FreeDailySpins) return BadRequest("no free spins waiting");
  // Clearing the flag together with the grant makes a second request fail until the flag is set
  // again.
  user.FreeDailySpins = false;
  user.Stats->Spins += kDailySpins;
  return Changed();
}

Response FloorUnlock(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  const model::Floor* next = model::Floor::Next(user.Floors);
  if (!next) return BadRequest("every floor is unlocked");
  model::Stats& stats = *user.Stats;
  int32_t level = model::Stats::LevelForExperience(stats.Experience);
  if (next->PaidInCoins(level)) {
    if (stats.Coins < next->Cost) return InBand(ErrorCode::NotEnoughCoins, "not enough coins");
    stats.Coins -= next->Cost;
  } else {
    if (stats.Credit < next->CreditCost)
      return InBand(ErrorCode::NotEnoughCredits, "not enough credits");
    stats.Credit -= next->CreditCost;
  }
  // Raised before AddStore, which is thus given the number of the new floor.
  user.Floors += 1;
  s.world().AddStore(user.Info->user_id, user.Floors);
  return Changed(ChangeJson(user, {}, {{"Floors", std::to_string(user.Floors)}}));
}

Response AdmobReward(Server& s, Request& r) {
  // "puid" is "<user id>&guest-<kind>" or "<user id>&fb-<kind>"; the token must be that player's.
  std::string puid = r.Form("puid");
  std::string kind = r.Form("pc");
  size_t mark = puid.find('&');
  // Without an "&" the whole text is parsed as the id, and the next line refuses it. For
  // "42&guest-spins" the id is 42 and the rest must agree with the kind sent in "pc".
  auto id = ParseId(puid.substr(0, mark));
  if (!id || mark == std::string::npos) return BadRequest("bad puid");
  if (*id != r.acting_user) return Unauthorized();
  std::string rest = puid.substr(mark + 1);
  if (rest != "guest-" + kind && rest != "fb-" + kind) return BadRequest("bad puid");
  model::User* user = s.world().FindUser(*id);
  if (!user) return NotFound();
  if (kind != "spins" && kind != "tokens" && kind != "energy") return BadRequest("unknown reward");
  // A report can be replayed: grants are counted per player and day.
  PlayerState& player = s.world().Player(*id);
  std::string today = DayOf(s.NowUnix());
  // The first report on a new day restarts the count; within the day it only grows.
  if (player.ad_reward_day != today) {
    player.ad_reward_day = today;
    player.ad_rewards_today = 0;
  }
  if (player.ad_rewards_today >= s.options().ad_rewards_per_day) {
    return BadRequest("no more rewarded ads today");
  }
  model::Stats& stats = *user->Stats;
  // Refused before the count goes up, so a player with full energy does not use up one of the
  // day's rewards.
  if (kind == "energy" && stats.Energy >= kEnergyLimit) {
    return InBand(ErrorCode::ExceededEnergyLimit, "too much energy");
  }
  player.ad_rewards_today += 1;
  if (kind == "spins") {
    stats.Spins += 1;
  } else if (kind == "tokens") {
    stats.Tokens += 5;
  } else {
    // Partial room is enough here, unlike in BuyResource: 145 energy becomes 150, not 155.
    stats.Energy = std::min(stats.Energy + 10, kEnergyLimit);
  }
  // The client keeps only the counters it is answered.
  return Changed(ChangeJson(*user));
}

Response PendingMalls(Server&, Request&) {
  return Ok(game::model::ToJson(model::JsonPendingMallBundles{}));
}

Response BuySpins(Server& s, Request& r) { return BuyResource(s, r, "spins"); }
Response BuyTokens(Server& s, Request& r) { return BuyResource(s, r, "tokens"); }
Response BuyEnergy(Server& s, Request& r) { return BuyResource(s, r, "energy"); }

Response Purchase(Server& s, Request& r) {
  model::User& user = PathUser(s, r);
  const std::string& product = r.captures["productId"];
  std::string transaction = r.Form("transactionId");
  std::string receipt = r.Form("receipt");
  const std::string& key = s.options().receipt_key;
  // With no key configured no receipt can be checked, so every purchase is refused.
  if (key.empty() || transaction.empty() || transaction.size() > 200) {
    return BadRequest("the purchase cannot be checked");
  }
  std::string expected = Server::SignReceipt(key, transaction, product);
  // sodium_memcmp reads the same number of bytes from both sides, so the lengths must be compared
  // first. It takes the same time wherever the texts differ.
  if (receipt.size() != expected.size() ||
      sodium_memcmp(receipt.data(), expected.data(), expected.size()) != 0) {
    return BadRequest("the receipt is not valid");
  }
  auto& transactions = s.world().state().transactions;
  PurchaseReport report{user.Info->user_id, product, r.captures["platform"], transaction, false};
  // The search covers the transactions of all players, so an id is granted once on the whole
  // server. The report is stored with granted still false.
  if (std::find(transactions.begin(), transactions.end(), transaction) != transactions.end()) {
    // Reported again: accepted, granted only the first time.
    s.AddPurchase(report);
    return Ok();
  }
  transactions.push_back(transaction);
  if (int64_t credits = AmountBefore(product, "credit"); credits > 0) {
    // Capped before the cast, so a huge number in the product id cannot overflow the 32-bit
    // balance: 5000000000 becomes 100000.
    user.Stats->Credit += static_cast<int32_t>(std::min<int64_t>(credits, 100000));
  } else if (int64_t coins = AmountBefore(product, "coin"); coins > 0) {
    user.Stats->Coins += std::min<int64_t>(coins, 10000000);
  } else if (product.find("vip") != std::string::npos ||
             product.find("subscription") != std::string::npos) {
    user.IsVip = true;
    // The tier bought last replaces any other, renewing a month from now.
    auto record = std::make_shared<model::Subscriptions>();
    record->isVip = true;
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    int64_t now = duration_cast<milliseconds>(s.Now().time_since_epoch()).count();
    // 30 days are 2592000000 milliseconds, more than a 32-bit int holds, so the product starts
    // from an int64_t.
    int64_t month = int64_t{30} * 24 * 3600 * 1000;
    if (r.captures["platform"] == "ios") {
      record->apple = std::make_shared<model::AppleSubscription>();
      record->apple->transaction_id = transaction;
      record->apple->original_transaction_id = transaction;
      record->apple->product_id = product;
      record->apple->purchase_date_ms = now;
      record->apple->expires_date_ms = now + month;
      record->apple->auto_renewing = 1;
    } else {
      record->google = std::make_shared<model::GoogleSubscription>();
      record->google->orderId = transaction;
      record->google->subscriptionId = product;
      record->google->startTimeMillis = now;
      record->google->expiryTimeMillis = now + month;
      record->google->paymentState = 1;
      record->google->autoRenewing = 1;
    }
    s.world().state().subscriptions[user.Info->user_id] = record;
  } else {
    // Takes back the id pushed above, so an unknown product does not leave its transaction marked
    // as used.
    transactions.pop_back();
    return BadRequest("unknown product");
  }
  report.granted = true;
  s.AddPurchase(report);
  return Changed();
}

}  // namespace server::handlers

// Clearance items that friends help to unlock, and the subscription state.
#include <algorithm>

#include "game/model/json.h"
#include "game/model/subscriptions.h"
#include "server/lib/handlers.h"
#include "server/lib/seed_home.h"

namespace server::handlers {

namespace {

// Lets friends unlock clearance items for a player, and reports or cancels the player's
// subscription. The clearance list is built when first needed and then lives in the world state,
// so listing it and helping on it work on the same entries. A help request passes a chain of
// refusals, each with its own code, before it counts. Subscription answers join two sources: the
// VIP flag on the user and a separately kept store record.
constexpr int64_t kDay = 86400;

// Returns a reference into the world state, so what ClearanceHelp changes in an item is kept. The
// list is filled only while it is empty.
std::vector<ClearanceItem>& ClearanceOf(Server& s, int64_t user_id) {
  auto& items = s.world().state().clearance[user_id];
  if (items.empty()) {
    int32_t daily = 0, weekly = 0;
    for (const auto& [id, item] : s.world().state().items) {
      if (item.kind != ItemInfo::Kind::kClothing) continue;
      // Each clothing item pushes the one before it into weekly: ids 5, 8 and 9, met in that
      // order, leave daily at 9 and weekly at 8.
      weekly = daily;
      daily = item.id;  // the last two clothing items of the catalogue
    }
    int64_t now = s.NowUnix();
    items.push_back({daily, 3, 0, {}, now + kDay, 0});
    items.push_back({weekly, 5, 0, {}, now + 7 * kDay, 1});
    if (const model::User* user = s.world().FindUser(user_id)) SeedClearanceHelpers(*user, items);
  }
  return items;
}

// A refusal is still an Ok response; the body carries the outcome, and only a help that counted
// marks the state as changed.
Response HelpAnswer(bool success, int32_t helper_number, int32_t code, std::string_view message) {
  Response response = Ok(JsonObject({{"success", JsonBool(success)},
                                     {"helperNumber", std::to_string(helper_number)},
                                     {"errorMessageCode", std::to_string(code)},
                                     {"message", JsonString(message)}}));
  response.changed = success;
  return response;
}

}  // namespace

Response UserClearance(Server& s, Request& r) {
  int64_t id = *ParseId(r.captures["userId"]);
  std::vector<std::string> items;
  for (const auto& item : ClearanceOf(s, id)) items.push_back(game::model::ToJson(item));
  Response response = Ok(JsonObject({{"success", "true"}, {"clearanceItems", JsonArray(items)}}));
  response.changed = true;  // made on first read
  return response;
}

Response ClearanceHelp(Server& s, Request& r) {
  auto recipient_id = ParseId(r.captures["recipient"]);
  auto item_id = ParseId(r.captures["itemId"]);
  const std::string& type = r.captures["clearanceType"];
  if (!recipient_id || !item_id) return BadRequest("bad recipient or item");
  model::User* recipient = s.world().FindUser(*recipient_id);
  if (!recipient) return NotFound();
  if (type != "daily" && type != "weekly") return HelpAnswer(false, 0, 10, "unknown clearance");
  if (*recipient_id == r.acting_user) return HelpAnswer(false, 0, 20, "no help for oneself");
  int32_t wanted_type = type == "daily" ? 0 : 1;
  for (auto& item : ClearanceOf(s, *recipient_id)) {
    if (item.itemId != *item_id || item.clearanceType != wanted_type) continue;
    if (item.endDate <= s.NowUnix()) return HelpAnswer(false, 0, 40, "the item has expired");
    // Tested before the duplicate check, so a former helper of a full item is answered 70, not 80.
    if (item.friendsHelping >= item.friendsNeeded) {
      return HelpAnswer(false, 0, 70, "the item was already received");
    }
    std::string helper = std::to_string(r.acting_user);
    if (std::find(item.helperIds.begin(), item.helperIds.end(), helper) != item.helperIds.end()) {
      return HelpAnswer(false, 0, 80, "already helped");
    }
    item.helperIds.push_back(helper);
    item.friendsHelping += 1;
    // With 3 friends needed, the help that moves the count from 2 to 3 gives the item; the check
    // above refuses later ones, so it is not given twice.
    if (item.friendsHelping == item.friendsNeeded) {
      if (const ItemInfo* info = s.world().FindItem(item.itemId)) GiveItem(*recipient, *info);
    }
    return HelpAnswer(true, item.friendsHelping, -1, "");
  }
  return HelpAnswer(false, 0, 30, "no such clearance item");
}

Response UserSubscriptions(Server& s, Request& r) {
  model::User& user = *s.world().FindUser(*ParseId(r.captures["userId"]));
  model::Subscriptions subscriptions;
  auto& kept = s.world().state().subscriptions;
  if (auto record = kept.find(user.Info->user_id); record != kept.end() && record->second) {
    subscriptions = *record->second;
  }
  // Only the local copy is altered: the user's flag overrides whatever isVip the kept record
  // holds.
  subscriptions.isVip = user.IsVip;
  return Ok(game::model::ToJson(subscriptions));
}

Response CancelGoogleSubscription(Server& s, Request& r) {
  model::User& user = *s.world().FindUser(*ParseId(r.captures["userId"]));
  user.IsVip = false;
  // The kept play-store record stops renewing.
  auto& kept = s.world().state().subscriptions;
  // A record made for an iOS purchase has no google part, hence the last test.
  if (auto record = kept.find(user.Info->user_id);
      record != kept.end() && record->second && record->second->google) {
    record->second->google->autoRenewing = 0;
  }
  return Changed();
}

}  // namespace server::handlers

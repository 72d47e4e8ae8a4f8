// Registration, log-in, player reads, the configuration, privacy requests, the remote log and the
// batch.
#include <algorithm>

#include "engine/identity/apple_identity.h"
#include "game/model/json.h"
#include "server/lib/game_config.h"
#include "server/lib/handlers.h"
#include "server/lib/seed_social.h"
#include "server/lib/seed_games_wheel_slots.h"

namespace server::handlers {

namespace {

constexpr size_t kMaxBatchRequests = 16;
constexpr int64_t kSaleIntervalSeconds = 60;
// With one sale a minute, 200 sales stand for 12000 seconds, or 3 hours 20 minutes, of absence.
constexpr int64_t kMaxSalesPerRead = 200;

// The kind starts the token: a guest's begins with "mobileguest", another account's with its kind
// unchanged.
std::string NewToken(const Account& account) {
  return (account.kind == "guest" ? "mobileguest" : account.kind) + Server::RandomHex(16);
}

std::string UserJson(const model::User& user) { return game::model::ToJson(user); }

}  // namespace

// Takes only the id and the name from Info, so the e-mail address and other private fields stay
// out. A field added to Info has to be listed here before others see it.
std::string PublicProfileJson(const model::User& user, bool with_floors) {
  std::vector<std::pair<std::string, std::string>> members = {
      {"Info", JsonObject({{"user_id", std::to_string(user.Info->user_id)},
                           {"user_name", JsonString(user.Info->user_name)}})},
      {"Avatar", game::model::ToJson(*user.Avatar)}};
  if (with_floors) members.emplace_back("Floors", std::to_string(user.Floors));
  return JsonObject(members);
}

namespace {

// The sub-answer text of a batch member: errors become error records, so that every member holds
// JSON the client can read.
std::string SubAnswer(const Response& response, bool game_config) {
  if (response.status == 200 || response.status == 202) return response.body;
  std::string message = response.status == 401   ? "unauthorized"
                        : response.status == 404 ? "not found"
                                                 : "bad request";
  // A 404 is reported with the message "not found" but code 400; other statuses keep their number,
  // so 401 stays 401.
  int code = response.status == 404 ? 400 : response.status;
  // The two forms differ only in the case of their keys; Batch picks the lower-case one by the
  // sub-request's path.
  if (game_config) {
    return JsonObject({{"error", JsonObject({{"message", JsonString(message)},
                                             {"code", std::to_string(code)}})}});
  }
  return JsonObject(
      {{"Error", JsonObject({{"Message", JsonString(message)}, {"Code", std::to_string(code)}})}});
}

}  // namespace

// Runs the sub-requests in order, each seeing what the earlier ones changed, and gathers the
// answers in one object keyed by request_id. The batch itself answers Ok even when members failed;
// their errors are inside.
Response Batch(Server& s, Request& r) {
  rapidjson::Document document;
  std::string text = r.Form("batch");
  // The nesting depth is checked before parsing because the parser recurses once per level.
  if (!JsonDepthWithin(text) || document.Parse(text.c_str(), text.size()).HasParseError() ||
      !document.IsArray() || document.Size() == 0 || document.Size() > kMaxBatchRequests) {
    return BadRequest("the batch must be a JSON array of sub-requests");
  }
  bool encoded = r.Form("encoded") == "true";
  std::vector<std::pair<std::string, std::string>> members;
  bool changed = false;
  uint64_t change = 0;
  for (const auto& element : document.GetArray()) {
    if (!element.IsObject() || !element.HasMember("method") || !element["method"].IsString() ||
        !element.HasMember("relative_url") || !element["relative_url"].IsString() ||
        !element.HasMember("request_id") || !element["request_id"].IsString()) {
      return BadRequest("a sub-request lacks method, relative_url or request_id");
    }
    // The sub-request acts as the caller of the whole batch, so it cannot name another user or
    // token of its own.
    Request sub;
    sub.method = element["method"].GetString();
    sub.in_batch = true;
    sub.acting_user = r.acting_user;
    sub.api_token = r.api_token;
    std::string id = element["request_id"].GetString();
    // The relative URL comes without its leading slash, which ParseTarget is given here.
    std::string url = "/" + std::string(element["relative_url"].GetString());
    Response answer;
    if ((sub.method != "GET" && sub.method != "POST") ||
        !ParseTarget(url, sub.segments, sub.query) || !RequestIsUtf8(sub)) {
      answer = BadRequest("bad sub-request");
    } else if (sub.segments.size() == 2 && sub.segments[0] == "api") {
      // Refusing nested batches also keeps the limit of 16 real; otherwise 16 batches of 16 would
      // pass as one.
      answer = BadRequest("a batch inside a batch");
    } else {
      // A fault injected for the sub-request's route answers in its place.
      std::map<std::string, std::string> captures;
      const Server::Route* route = MatchRoute(sub.method, sub.segments, captures);
      // A path without a route has no fault to look up and goes on to Dispatch, which answers it.
      std::optional<Fault> fault = route ? s.TakeFault(route->name) : std::nullopt;
      if (fault && fault->kind == Fault::Kind::kInBandCode) {
        answer = InBand(fault->code, "injected");
      } else if (fault && fault->kind == Fault::Kind::kBody) {
        answer = Ok(fault->body);
      } else if (fault && fault->kind == Fault::Kind::kStatus) {
        answer.status = fault->status;
      } else {
        answer = s.Dispatch(sub);
      }
    }
    // The batch counts as changed when one member changed something, and it carries the highest
    // change number: 7 and 9 give 9.
    changed = changed || answer.changed;
    // True for paths of four segments with "v2" second and "app" third. The size is tested first
    // because a refused URL may have left fewer segments.
    bool game_config = sub.segments.size() >= 2 && sub.segments[1] == "v2" &&
                       sub.segments.size() == 4 && sub.segments[2] == "app";
    std::string body = SubAnswer(answer, game_config);
    // With encoding each member is a string that holds JSON text; without it the body goes in as
    // it is, so it has to be valid JSON.
    members.emplace_back(id, encoded ? JsonString(body) : body);
    change = std::max(change, answer.change);
  }
  Response response = Ok(JsonObject(members));
  response.changed = changed;
  response.change = change;
  return response;
}

// A refused entry reuses the bad-request body, but its status is changed to 413.
Response RemoteLog(Server& s, Request& r) {
  // The entry is kept for the tests and never written to the server's own log.
  if (!s.AddRemoteLog(r.Form("message"))) {
    Response refused = BadRequest("the entry is too long");
    refused.status = 413;
    return refused;
  }
  return Ok();
}

// Creates a guest, or finds or creates the account of an Apple user. The server picks the password
// and this answer is where the client learns it; the account keeps only the hash. The client then
// passes the e-mail and password to Login for a token.
Response Register(Server& s, Request& r) {
  // Runs unlocked: the password is hashed before the world is locked.
  std::string password = Server::RandomHex(12);
  std::string hash = s.HashPassword(password);
  World& world = s.world();
  // Taking the reference needs no lock, but its contents may be touched only after one of the lock
  // guards below.
  WorldState& state = world.state();
  auto answer = [&](const Account& account) {  // with the world locked
    Response response = Changed(
        JsonObject({{"Email", JsonString(account.email)}, {"Password", JsonString(password)}}));
    response.change = world.NoteChange();
    return response;
  };
  // Either field alone selects the Apple path, so a half-filled form is refused instead of quietly
  // becoming a guest.
  if (r.HasForm("appleIdToken") || r.HasForm("appleUserId")) {
    std::string apple_user = r.Form("appleUserId");
    if (apple_user.empty() || apple_user.size() > 200) return BadRequest("appleUserId is missing");
    // Stored with the player and shown to visitors, so of a name's and an address's length.
    if (r.Form("appleDisplayName").size() > 100 || r.Form("appleEmail").size() > 254) {
      return BadRequest("the name or the e-mail address is too long");
    }
    // The account is named only by a user id the sign-in service signed for this app.
    std::string reason;
    auto identity = engine::identity::VerifyAppleIdentityToken(
        s.options().apple_public_key, r.Form("appleIdToken"), s.options().apple_audience,
        s.NowUnix(), &reason);
    // The signed user id must equal the posted one, or a valid token could open another user's
    // account.
    if (!identity || identity->user_id != apple_user) {
      // The exact reason goes to the log; the client gets the same text for each cause.
      s.Log("apple sign-in refused: " + (identity ? std::string("another user's token") : reason));
      return BadRequest("the Apple identity token is not valid");
    }
    std::lock_guard lock(world.mutex());
    // 0 stands for "no account yet", so it must not be used as a player's id.
    int64_t id = 0;
    for (auto& [user_id, account] : state.accounts) {
      if (account.kind == "apple" && account.apple_user_id == apple_user) id = user_id;
    }
    if (id == 0) {
      id = state.next_apple_id++;
      std::string name = r.Form("appleDisplayName");
      // The player has to exist before FindUser is dereferenced below. Without a display name, id
      // 7 becomes "Player 7".
      world.CreatePlayer(id, name.empty() ? "Player " + std::to_string(id) : name, s.NowUnix());
      Account& account = state.accounts[id];
      account.user_id = id;
      account.kind = "apple";
      account.apple_user_id = apple_user;
      // This built address is the log-in name that Login compares. The address the user gave is
      // kept apart in Info, where it cannot clash with another account's log-in.
      account.email = "apple" + std::to_string(id) + "@apple.quillora";
      world.FindUser(id)->Info->email = r.Form("appleEmail");
    }
    Account& account = state.accounts[id];
    // Set for an existing account too, so signing in again replaces the password handed out
    // before.
    account.password_hash = hash;
    return answer(account);
  }
  std::lock_guard lock(world.mutex());
  // Checked before the counter moves; 5499999999 is the last guest id given out. These ids do not
  // fit in 32 bits.
  if (state.next_guest_id > 5499999999LL)
    return InBand(ErrorCode::DbError, "no more guest accounts");
  int64_t id = state.next_guest_id++;
  world.CreatePlayer(id, "Guest " + std::to_string(id), s.NowUnix());
  Account& account = state.accounts[id];
  account.user_id = id;
  account.kind = "guest";
  account.email = "guest" + std::to_string(id) + "@guest.quillora";
  account.password_hash = hash;
  return answer(account);
}

// Looks the account up under the lock, checks the password without it, then locks again to add the
// token. The slow hash check therefore does not hold up other requests.
Response Login(Server& s, Request& r) {
  // Runs unlocked: the hash is checked with the world unlocked, then the token is added.
  std::string email = r.Form("email");
  std::string password = r.Form("password");
  if (email.empty() || password.empty()) return BadRequest("email and password are needed");
  World& world = s.world();
  int64_t id = 0;
  std::string hash;
  {
    std::lock_guard lock(world.mutex());
    for (const auto& [user_id, account] : world.state().accounts) {
      // An account without a password hash is passed over, so no password can open it.
      if (account.email != email || account.password_hash.empty()) continue;
      id = user_id;
      // Copied, because the account may change or vanish once the lock is released.
      hash = account.password_hash;
      break;
    }
  }
  // An unknown address and a wrong password get the same answer, so the reply does not tell which
  // addresses exist.
  if (id == 0 || !Server::VerifyPassword(hash, password)) {
    return BadRequest("wrong e-mail or password");
  }
  std::lock_guard lock(world.mutex());
  auto it = world.state().accounts.find(id);
  // Deleted or given a new password meanwhile: the checked password no longer holds.
  if (it == world.state().accounts.end() || it->second.password_hash != hash) {
    return BadRequest("wrong e-mail or password");
  }
  std::string token = NewToken(it->second);
  world.AddToken(id, token);
  Response response =
      Changed(JsonObject({{"UserId", std::to_string(id)}, {"Token", JsonString(token)}}));
  response.change = world.NoteChange();
  return response;
}

// Starts from the fixed configuration and fills in what depends on the world's state: the
// catalogue path, the gifts, the wheel and the slot machine's mall.
Response Game(Server& s, Request& r) {
  const std::string& platform = r.captures["platform"];
  if (platform != "android" && platform != "ios" && platform != "webgl") {
    return BadRequest("unknown platform");
  }
  model::JsonGame game = GameConfig();  // shares the fixed tables
  game.v2CatalogPath = s.catalogue_path();
  FreeGiftLists gifts = FreeGifts(s.world());
  // New lists are put in place instead of editing the old ones, which the shared configuration may
  // still point to.
  game.currentGifts =
      std::make_shared<model::List<int32_t>>(gifts.current.begin(), gifts.current.end());
  game.returnGifts = std::make_shared<model::List<int32_t>>(gifts.back.begin(), gifts.back.end());
  const auto& malls = s.world().state().malls;
  // Without malls the configured id stays.
  if (!malls.empty()) game.slotMachineMallId = malls.front();
  game.wheel = WheelOfFashionFor(s.world());
  return Ok(game::model::ToJson(game));
}

// The captured id must already be known to be a number and an existing player, as both results are
// dereferenced at once. The same holds for the other handlers that read userId.
Response GetUser(Server& s, Request& r) {
  int64_t id = *ParseId(r.captures["userId"]);
  model::User& user = *s.world().FindUser(id);
  bool changed = false;
  std::string fields = r.Query("fields");
  // Matches "login" anywhere in the field list. Such a read counts as a visit and alters the
  // player, so the answer has to be marked as changed.
  if (fields.find("login") != std::string::npos) {
    user.Info->last_play_date = FormatUtc(s.NowUnix());
    user.Info->times_played += 1;
    changed = true;
  }
  Response response = Ok(UserJson(user));
  response.changed = changed;
  return response;
}

// Here the id names someone else and comes straight from the path, so a malformed and an unknown
// id are both answered instead of assumed away.
Response GetNeighbor(Server& s, Request& r) {
  auto id = ParseId(r.captures["otherId"]);
  if (!id) return BadRequest("the neighbour id is not a number");
  model::User* user = s.world().FindUser(*id);
  if (!user) return NotFound();
  // A visitor sees the profile the store scene draws, never the account or the belongings.
  return Ok(*id == r.acting_user ? UserJson(*user) : PublicProfileJson(*user, true));
}

Response GetStore(Server& s, Request& r) {
  auto store_id = ParseId(r.captures["storeId"]);
  auto floor = ParseInt(r.captures["floor"]);
  if (!store_id || !floor || *floor < 1 || *floor > 7) return BadRequest("bad store or floor");
  World& world = s.world();
  if (!world.IsMall(*store_id) && !world.FindUser(*store_id)) return NotFound();
  StoreFloorState* store = world.FindStore(*store_id, *floor);
  // A mall or player that exists but has nothing stored for this floor gets an empty store; 404 is
  // kept for unknown owners.
  if (!store) return Ok(game::model::ToJson(model::Store{}));
  return Ok(game::model::ToJson(*store->store));
}

Response GetSlotMachine(Server& s, Request& r) {
  auto store_id = ParseId(r.captures["storeId"]);
  if (!store_id) return BadRequest("bad store");
  // Slot machines are read from floor 1 of a mall; a player's store gets 404 even when it has that
  // floor.
  StoreFloorState* store = s.world().FindStore(*store_id, 1);
  if (!store || !s.world().IsMall(*store_id)) return NotFound();
  return Ok(game::model::ToJson(*store->store->SlotMachine));
}

Response GetRelations(Server& s, Request& r) {
  model::User& user = *s.world().FindUser(*ParseId(r.captures["userId"]));
  model::JsonFriendData data;
  data.data = user.friends;
  return Ok(game::model::ToJson(data));
}

// Settles the sales due since the last call. No timer runs in between: elapsed time is turned into
// units, each unit sells at most one good, and the answer reports the sold items with the player's
// new state.
Response Progress(Server& s, Request& r) {
  int64_t id = *ParseId(r.captures["userId"]);
  World& world = s.world();
  model::User& user = *world.FindUser(id);
  PlayerState& player = world.Player(id);
  int64_t now = s.NowUnix();
  // 0 means the clock has not started, and a time ahead of now means it was set back. Both restart
  // from now with nothing due.
  if (player.last_sale_time == 0 || player.last_sale_time > now) player.last_sale_time = now;
  int64_t units = std::min((now - player.last_sale_time) / kSaleIntervalSeconds, kMaxSalesPerRead);
  // The remainder carries over: after 150 seconds 2 units are due and the time moves on by 120,
  // leaving 30. At the limit the rest is dropped, so 5 hours pay for 200 sales, not 300.
  player.last_sale_time =
      units == kMaxSalesPerRead ? now : player.last_sale_time + units * kSaleIntervalSeconds;
  // Customers buy what the player's floors offer, one good per interval.
  for (int64_t sale = 0; sale < units; ++sale) {
    bool sold = false;
    for (auto& floor : world.state().stores) {
      // Once a good is sold the remaining floors are skipped, which keeps it to one per unit.
      if (floor.owner != id || sold) continue;
      for (auto& [item_text, quantity] : *floor.store->Merchandise) {
        // Sold-out goods stay in the list with quantity 0, so they have to be passed over.
        if (quantity <= 0) continue;
        auto item_id = ParseId(item_text);
        if (!item_id) continue;
        quantity -= 1;
        const ItemInfo* item = world.FindItem(*item_id);
        // A credit counts as 10 coins and the higher price wins: 5 coins or 3 credits bring in 30.
        // An item missing from the catalogue brings in 10.
        user.Stats->CoinBalance += item ? std::max(item->coins, item->credits * 10) : 10;
        player.sold_items.push_back(*item_id);
        // Fewer goods than filled slots: the last slot holding it empties.
        int32_t on_shelves = 0;
        for (auto& [shelf, slots] : *floor.store->Goods) {
          if (!slots) continue;
          for (auto& [slot, good] : *slots) on_shelves += good == *item_id ? 1 : 0;
        }
        for (auto& [shelf, slots] : *floor.store->Goods) {
          // With 3 slots filled and 2 goods left, one slot is emptied and the count then matches,
          // so later shelves are left alone. Goods beyond the filled slots sell without emptying
          // any.
          if (!slots || on_shelves <= quantity) continue;
          for (auto it = slots->begin(); it != slots->end(); ++it) {
            if (it->second == *item_id) {
              // The key is copied because the original lives in the entry being erased; the loop
              // must end right after, as the iterator is no longer valid.
              std::string slot_key = it->first;
              slots->erase(slot_key);
              --on_shelves;
              break;
            }
          }
        }
        sold = true;
        break;
      }
    }
    // Nothing was left to sell on the player's floors, so further units would find nothing either.
    if (!sold) break;
  }
  std::vector<int64_t> sold = std::move(player.sold_items);
  // A moved-from vector may hold anything, so it is cleared to keep these sales out of the next
  // report.
  player.sold_items.clear();
  return Changed(ChangeJson(user, sold));
}

Response Tutorial(Server& s, Request& r) {
  // Sets the step to 1 whatever it was, so a repeated call leaves the same value.
  s.world().FindUser(*ParseId(r.captures["userId"]))->Stats->MobileTutorialStep = 1;
  return Changed();
}

Response PersonalizedAds(Server& s, Request& r) {
  std::string option = r.Form("option");
  // Other spellings, such as "Yes", are refused before the setting is touched.
  if (option != "yes" && option != "no") return BadRequest("option must be yes or no");
  s.world().FindUser(*ParseId(r.captures["userId"]))->Info->Personalized_Ads =
      option == "yes" ? model::PersonalizedAds::Yes : model::PersonalizedAds::No;
  return Changed(JsonObject({{"success", "true"}}));
}

Response PrepareRequestedData(Server& s, Request& r) {
  PlayerState& player = s.world().Player(*ParseId(r.captures["userId"]));
  std::string type = r.Form("type");
  if (type.size() > 64) return BadRequest("type is too long");
  player.export_type = type;
  // The key is made once and then kept, so a link handed out earlier still works; the page behind
  // it shows the type asked for last.
  if (player.export_key.empty()) player.export_key = Server::RandomHex(16);
  return Changed(JsonObject({{"success", "true"},
                             {"type", JsonString(type)},
                             {"dataUrl", JsonString("/privacy/export/" + player.export_key)}}));
}

Response RequestDeletion(Server& s, Request& r) {
  int64_t id = *ParseId(r.captures["userId"]);
  PlayerState& player = s.world().Player(id);
  player.deletion_pending = true;
  if (player.deletion_key.empty()) player.deletion_key = Server::RandomHex(16);
  // The stand-in deletes at once: no token, password or sign-in reaches the account again.
  s.world().RevokeAccount(id);
  // The player's entry has to outlive RevokeAccount: its key is read here, and PrivacyPage finds
  // the status by it later.
  return Changed(
      JsonObject({{"success", "true"},
                  {"deletionStatusUrl", JsonString("/privacy/deletion/" + player.deletion_key)}}));
}

// The key in the path is all that picks the player here; no user id is read. Each kind is compared
// with its own key, so an export key does not open the deletion page.
Response PrivacyPage(Server& s, Request& r) {
  const std::string& kind = r.captures["kind"];
  const std::string& key = r.captures["key"];
  // Players who asked for nothing have empty keys, which an empty key from the path would match.
  // Issued keys come from RandomHex(16) and are 32 characters long.
  if (key.size() != 32) return NotFound();
  for (auto& [id, player] : s.world().state().players) {
    if (kind == "export" && player.export_key == key) {
      model::User* user = s.world().FindUser(id);
      if (!user) return NotFound();
      return Ok(JsonObject({{"type", JsonString(player.export_type)},
                            {"info", game::model::ToJson(*user->Info)},
                            {"stats", StatsJson(*user)}}));
    }
    if (kind == "deletion" && player.deletion_key == key) {
      return Ok(
          JsonObject({{"deletion", JsonString(player.deletion_pending ? "deleted" : "none")}}));
    }
  }
  return NotFound();
}

}  // namespace server::handlers

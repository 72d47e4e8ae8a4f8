/*
 * Maps an HTTP method and path to a handler, and gives the handlers their shared tools for reading
 * input and writing answers. MatchRoute walks the constant table from Routes and hands back the
 * route with the path segments it captured as text. Handlers turn such text into values with the
 * Parse functions and ReadAvatar, then build a Response with Ok, Changed, InBand or one of the
 * HTTP error answers. JSON is put together as plain text: JsonObject and JsonArray insert values
 * raw, so text must go through JsonString first. The table, built on the first call and constant
 * afterwards, is the one piece of state kept between calls.
 */
#include "server/lib/routes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <chrono>
#include <climits>

#include "engine/core/parse_decimal.h"
#include "engine/io/json/date_time.h"
#include "game/model/json.h"
#include "server/lib/handlers.h"

namespace server {

namespace h = handlers;

// The capture names carry meaning. A kPlayer route must name its player {userId}, since that is
// the capture compared with the token's player. Paths that may point at somebody else's data use
// other names ({recipient}, {owner}, {other}, {otherId}) with kLoggedIn. Renaming a capture
// therefore affects the access rule as well as the handler that looks it up.
const std::vector<Server::Route>& Routes() {
  // Built once, on the first call, and never changed, so the Route pointers MatchRoute returns
  // stay valid while the program runs. Rows that leave out the last field get takes_lock_itself =
  // false and run with the world locked.
  static const std::vector<Server::Route> kRoutes = {
      {"Batch", "POST", "/api/v1", Access::kLoggedIn, h::Batch, true},
      {"Log", "POST", "/api/v1/app/log", Access::kPublic, h::RemoteLog},
      {"GuestRegister", "POST", "/api/v1/mobile/user/register", Access::kPublic, h::Register, true},
      {"GuestLogin", "POST", "/api/v1/mobile/user/login", Access::kPublic, h::Login, true},
      {"Game", "GET", "/api/v2/app/{platform}", Access::kPublic, h::Game},
      {"User", "GET", "/api/v1/user/{userId}", Access::kPlayer, h::GetUser},
      {"Neighbor", "GET", "/api/v1/neighbor/{otherId}", Access::kLoggedIn, h::GetNeighbor},
      {"Store", "GET", "/api/v1/user/{userId}/store/{storeId}/floor/{floor}", Access::kPlayer,
       h::GetStore},
      {"SlotMachine", "GET", "/api/v1/user/{userId}/store/{storeId}/fashionmatch", Access::kPlayer,
       h::GetSlotMachine},
      {"Relations", "GET", "/api/v1/user/{userId}/relations", Access::kPlayer, h::GetRelations},
      {"StoreBuyItem", "POST", "/api/v1/user/{recipient}/store/{storeId}/item/{itemId}",
       Access::kLoggedIn, h::BuyFromStore},
      {"LookBookBuyItem", "POST", "/api/v2/user/{owner}/lookbook/{lookBookId}/item/{itemId}",
       Access::kLoggedIn, h::BuyFromLookBook},
      {"FashionShowBuyItem", "POST",
       "/api/v1/user/{recipient}/fashionshow/{showId}/entry/{entryId}/item/{itemId}",
       Access::kLoggedIn, h::BuyFromFashionShow},
      {"UserProgress", "POST", "/api/v1/user/{userId}/progress", Access::kPlayer, h::Progress},
      {"UserTutorial", "POST", "/api/v1/user/{userId}/tutorial", Access::kPlayer, h::Tutorial},
      {"UserPersonalizedAds", "POST", "/api/v1/user/{userId}/personalizedads", Access::kPlayer,
       h::PersonalizedAds},
      {"UserPrepareRequestedData", "POST", "/api/v1/user/{userId}/preparerequesteddata",
       Access::kPlayer, h::PrepareRequestedData},
      {"UserRequestDeletion", "POST", "/api/v1/user/{userId}/requestdeletion", Access::kPlayer,
       h::RequestDeletion},
      {"PrivacyPage", "GET", "/privacy/{kind}/{key}", Access::kPublic, h::PrivacyPage},
      {"StoreFurniture", "POST", "/api/v1/user/{userId}/floor/{floor}", Access::kPlayer,
       h::Furniture},
      {"StoreGoodOnFurniture", "POST", "/api/v1/user/{userId}/floor/{floor}/shelf/{shelf}",
       Access::kPlayer, h::GoodOnFurniture},
      {"StoreRestockGoodOnFurniture", "POST",
       "/api/v1/user/{userId}/floor/{floor}/item/{itemId}/restock", Access::kPlayer, h::Restock},
      {"UserDeliveries", "POST", "/api/v1/user/{userId}/deliveries", Access::kPlayer,
       h::Deliveries},
      {"UserCoinBalance", "POST", "/api/v1/user/{userId}/coinbalance", Access::kPlayer,
       h::CoinBalance},
      {"UserClaimFiveDayRewards", "POST", "/api/v1/user/{userId}/claimfivedayrewards",
       Access::kPlayer, h::ClaimFiveDayRewards},
      {"UserDailySpins", "POST", "/api/v1/user/{userId}/dailyspins", Access::kPlayer,
       h::DailySpins},
      {"UserFloorUnlock", "POST", "/api/v1/user/{userId}/floorunlock", Access::kPlayer,
       h::FloorUnlock},
      {"AdmobAdsReward", "POST", "/api/v1/app/admobads", Access::kLoggedIn, h::AdmobReward},
      {"PendingMalls", "GET", "/api/v1/tool/pendingmalls", Access::kPublic, h::PendingMalls},
      {"UserBuySpins", "POST", "/api/v1/user/{userId}/spins", Access::kPlayer, h::BuySpins},
      {"UserBuyTokens", "POST", "/api/v1/user/{userId}/tokens", Access::kPlayer, h::BuyTokens},
      {"UserBuyEnergy", "POST", "/api/v1/user/{userId}/energy", Access::kPlayer, h::BuyEnergy},
      {"UserPurchase", "POST", "/api/v1/user/{userId}/iap/{productId}/{platform}", Access::kPlayer,
       h::Purchase},
      {"UserSpinWheel", "POST", "/api/v1/user/{userId}/spinwheel", Access::kPlayer, h::SpinWheel},
      {"UserPullSlotMachine", "POST", "/api/v1/user/{userId}/store/{storeId}/pullslots",
       Access::kPlayer, h::PullSlots},
      {"UserMysteryBox", "GET", "/api/v1/user/{userId}/mysterybox", Access::kPlayer,
       h::GetMysteryBox},
      {"UserGuessMysteryBox", "POST", "/api/v1/user/{userId}/mysterybox", Access::kPlayer,
       h::GuessMysteryBox},
      {"CollectionPurchase", "POST", "/api/v1/user/{userId}/collection/{collectionId}",
       Access::kPlayer, h::PurchaseCollection},
      {"UserStockroom", "POST", "/api/v1/user/{userId}/stockroom", Access::kPlayer,
       h::OrderCollection},
      {"UserAvatar", "POST", "/api/v1/user/{userId}/avatar", Access::kPlayer, h::SaveAvatar},
      {"UserBuyHair", "POST", "/api/v1/user/{userId}/hair", Access::kPlayer, h::BuyHair},
      {"UserBuyMakeup", "POST", "/api/v1/user/{userId}/makeup", Access::kPlayer, h::BuyMakeup},
      {"UserStockroomDeleteGood", "DELETE", "/api/v1/user/{userId}/stockroom/{itemId}",
       Access::kPlayer, h::DeleteStockroomGood},
      {"ItemWithAssets", "GET", "/api/v2/item/{itemId}", Access::kTool, h::ToolGetItem},
      {"UpdateItemAsset", "POST", "/api/v2/item/{itemId}/assets/{assetId}", Access::kTool,
       h::ToolUpdateAsset},
      {"GetFashionShows", "GET", "/api/v1/fashionshows", Access::kLoggedIn, h::FashionShows},
      {"CurrentFashionShow", "GET", "/api/v1/fashionshow", Access::kLoggedIn,
       h::CurrentFashionShow},
      {"GetFashionShow", "GET", "/api/v1/fashionshow/{showId}", Access::kLoggedIn,
       h::GetFashionShow},
      {"PostFashionShowVote", "POST", "/api/v1/fashionshow/{showId}/entry/{entryId}/vote",
       Access::kLoggedIn, h::Vote},
      {"PostFashionShowJoin", "POST", "/api/v1/fashionshow", Access::kLoggedIn, h::JoinFashionShow},
      {"PostFashionShowClaimPrize", "POST",
       "/api/v1/fashionshow/{showId}/entry/{entryId}/claimprize", Access::kLoggedIn, h::ClaimPrize},
      {"GetFashionShowInvites", "GET", "/api/v1/fashionshow/{showId}/invites", Access::kLoggedIn,
       h::GetInvites},
      {"PostFashionShowInvites", "POST", "/api/v1/fashionshow/{showId}/invites", Access::kLoggedIn,
       h::AddInvites},
      {"UserFreeGift", "POST", "/api/v1/user/{userId}/gift/{itemId}", Access::kPlayer,
       h::SendFreeGift},
      {"FriendsReceivedFreeGift", "GET", "/api/v1/user/{userId}/gift/{giftId}/friends",
       Access::kPlayer, h::FreeGiftFriends},
      {"UserActionGifts", "POST", "/api/v1/user/{userId}/gifts", Access::kPlayer, h::ActionGifts},
      {"UserActionGift", "POST", "/api/v1/user/{userId}/gifts/{giftId}", Access::kPlayer,
       h::ActionGift},
      {"UserActionRelations", "POST", "/api/v1/user/{userId}/relations/{friendId}", Access::kPlayer,
       h::ActionRelations},
      {"Graph", "GET", "/v15.0/{a}", Access::kGraph, h::GraphApi},
      {"Graph", "GET", "/v15.0/{a}/{b}", Access::kGraph, h::GraphApi},
      {"FacebookAppRequest", "POST", "/api/v1/facebook/{userId}/apprequest", Access::kPlayer,
       h::AppRequest},
      {"UserFriendsWithItem", "GET", "/api/v1/user/{userId}/findfriendswithitem", Access::kPlayer,
       h::FriendsWithItem},
      {"GiveItemFromCloset", "POST", "/api/v1/user/{userId}/friend/{friendId}/giveItemFromCloset",
       Access::kPlayer, h::GiveItemFromCloset},
      {"UserPhoto", "POST", "/api/v1/user/{userId}/photo", Access::kPlayer, h::UploadPhoto},
      {"UserLookBookEntries", "GET", "/api/v2/user/{owner}/lookbook", Access::kLoggedIn,
       h::LookBookEntries},
      {"UsersAvatar", "GET", "/api/v1/user/{other}/avatar", Access::kLoggedIn, h::UsersAvatar},
      {"PostLookBook", "POST", "/api/v2/user/{owner}/lookbook", Access::kLoggedIn, h::SaveLookBook},
      {"DeleteLookBook", "DELETE", "/api/v2/user/{userId}/lookbook/{lookBookId}", Access::kPlayer,
       h::DeleteLookBook},
      {"GetLookBookRecipients", "GET", "/api/v2/user/{userId}/lookbookrecipients", Access::kPlayer,
       h::LookBookRecipients},
      {"UserClearance", "GET", "/api/v2/user/{userId}/clearance", Access::kPlayer,
       h::UserClearance},
      {"PostClearanceHelp", "POST",
       "/api/v2/user/{recipient}/clearance/{clearanceType}/item/{itemId}", Access::kLoggedIn,
       h::ClearanceHelp},
      {"UserSubscriptions", "GET", "/api/v2/user/{userId}/subscriptions", Access::kPlayer,
       h::UserSubscriptions},
      {"CancelGoogleSubscription", "POST", "/api/v1/user/{userId}/cancelgooglesubscription",
       Access::kPlayer, h::CancelGoogleSubscription},
  };
  return kRoutes;
}

// A linear search in table order where the first match wins. A fixed path that also fits a pattern
// with a capture must therefore stand above that pattern. `captures` is written only on a match,
// so after a null result it still holds what the caller passed in.
const Server::Route* MatchRoute(std::string_view method, const std::vector<std::string>& segments,
                                std::map<std::string, std::string>& captures) {
  for (const auto& route : Routes()) {
    // The method is part of the match: a known path with another method ends in null, just like an
    // unknown path.
    if (method != route.method) continue;
    std::string_view pattern = route.pattern;
    std::vector<std::string_view> parts;
    // Starts at 1 to skip the leading slash, which would otherwise give an empty first part.
    // "/api/v1" is cut at 1..4 and 5..7 into "api" and "v1"; then start becomes 8, past the size
    // of 7, and the loop ends.
    size_t start = 1;
    while (start <= pattern.size()) {
      size_t end = pattern.find('/', start);
      if (end == std::string_view::npos) end = pattern.size();
      parts.push_back(pattern.substr(start, end - start));
      start = end + 1;
    }
    // A capture stands for exactly one segment, so different counts can never match. This check
    // also keeps segments[i] below within bounds.
    if (parts.size() != segments.size()) continue;
    std::map<std::string, std::string> found;
    bool match = true;
    for (size_t i = 0; i < parts.size() && match; ++i) {
      // The size test makes a bare "{}" a literal, as it has no name to store under. A capture
      // accepts whatever text the segment holds, so checking that it is a number, for instance, is
      // left to the handler.
      if (parts[i].size() > 2 && parts[i].front() == '{' && parts[i].back() == '}') {
        found[std::string(parts[i].substr(1, parts[i].size() - 2))] = segments[i];
      } else {
        match = parts[i] == segments[i];
      }
    }
    if (match) {
      // Captures were gathered in a local map, so a route that failed halfway leaves none of its
      // names behind.
      captures = std::move(found);
      return &route;
    }
  }
  return nullptr;
}

Response Ok(std::string body) {
  Response response;
  response.body = std::move(body);
  return response;
}

// Same answer as Ok, with the changed flag set to mark that the handler altered the world. A
// handler that modifies data and answers with Ok does not raise that flag.
Response Changed(std::string body) {
  Response response = Ok(std::move(body));
  response.changed = true;
  return response;
}

Response InBand(ErrorCode code, std::string_view message) {
  // The cast selects the int overload; passing the enum on as it is would call this function again
  // without end.
  return InBand(static_cast<int>(code), message);
}

// The code goes in as a bare number and the message as a quoted string: code 7 with message "x"
// gives {"Error":{"Message":"x","Code":7}}.
Response InBand(int code, std::string_view message) {
  Response response;
  response.status = 202;
  response.body = JsonObject(
      {{"Error", JsonObject({{"Message", JsonString(message)}, {"Code", std::to_string(code)}})}});
  return response;
}

// The HTTP errors use a flat lower-case "message" member, unlike the nested "Error" object of
// InBand, so a client has to tell the two shapes apart.
Response BadRequest(std::string_view message) {
  Response response;
  response.status = 400;
  response.body = JsonObject({{"message", JsonString(message)}});
  return response;
}

Response Unauthorized() {
  Response response;
  response.status = 401;
  response.body = JsonObject({{"message", JsonString("unauthorized")}});
  return response;
}

Response NotFound() {
  Response response;
  response.status = 404;
  response.body = JsonObject({{"message", JsonString("not found")}});
  return response;
}

// Returns the text with its surrounding quotes and with quotes, backslashes and control characters
// escaped. The writer's default flags do not check the encoding, so malformed UTF-8 would pass
// into the answer; IsValidUtf8 is the test for that.
std::string JsonString(std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  // The length is passed explicitly, so a zero byte inside the text is escaped rather than ending
  // the string early.
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Names are escaped here but values are inserted as they are, so each value must already be
// complete JSON. Members keep their order, repeated names are not merged, and an empty list gives
// {}.
std::string JsonObject(std::initializer_list<std::pair<std::string_view, std::string>> members) {
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : members) {
    if (!first) out += ',';
    first = false;
    out += JsonString(name);
    out += ':';
    out += value;
  }
  out += '}';
  return out;
}

// The same rules for members collected at run time, as ChangeJson does; a braced list at the call
// goes to the overload above.
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : members) {
    if (!first) out += ',';
    first = false;
    out += JsonString(name);
    out += ':';
    out += value;
  }
  out += '}';
  return out;
}

std::string JsonArray(const std::vector<std::string>& raw_values) {
  std::string out = "[";
  for (size_t i = 0; i < raw_values.size(); ++i) {
    // The comma goes before each element except the first, so no trailing comma can arise and an
    // empty list gives [].
    if (i) out += ',';
    out += raw_values[i];
  }
  out += ']';
  return out;
}

std::optional<int64_t> ParseId(std::string_view text) {
  // Unsigned, so that "-0" is not a second name of id 0.
  auto value = engine::ParseDecimal<uint64_t>(text);
  // Values above INT64_MAX fit the unsigned type but would turn negative in the cast below:
  // 9223372036854775807 is accepted, 9223372036854775808 is refused.
  if (!value || *value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(*value);
}

// Negative numbers are let through, so a handler that needs a positive amount or a valid index has
// to check the bounds itself.
std::optional<int32_t> ParseInt(std::string_view text) {
  return engine::ParseDecimal<int32_t>(text);
}

std::optional<std::vector<int64_t>> ParseIdList(std::string_view text) {
  std::vector<int64_t> ids;
  // Empty text means an empty list, which differs from nullopt for a malformed one. Without this
  // return the loop would hand one empty element to ParseId.
  if (text.empty()) return ids;
  size_t start = 0;
  // The comparison is <= so that the piece after a last comma is examined too: "1,2," hands "1",
  // "2" and then an empty piece to ParseId. Order and duplicates are kept.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    auto id = ParseId(text.substr(start, end - start));
    // One bad element rejects the whole list, so a caller never acts on part of a request.
    if (!id) return std::nullopt;
    ids.push_back(*id);
    start = end + 1;
  }
  return ids;
}

// Dereferences Stats without a check, so the player must have its counters set.
std::string StatsJson(const model::User& user) { return game::model::ToJson(*user.Stats); }

// Both fixed members are present even when nothing was sold, in which case SoldItems is []. Extras
// follow them in the given order; an extra with one of the fixed names would appear as a second
// member, not replace the first.
std::string ChangeJson(const model::User& user, const std::vector<int64_t>& sold,
                       std::vector<std::pair<std::string, std::string>> extra) {
  std::vector<std::pair<std::string, std::string>> members = {{"ChangeItems", StatsJson(user)},
                                                              {"SoldItems", JsonNumbers(sold)}};
  for (auto& member : extra) members.push_back(std::move(member));
  return JsonObject(members);
}

// Steps through the text one code point at a time, taking the length from the lead byte and then
// checking the bytes that follow. Empty text is valid, and so is a zero byte.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    // 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1 could only start overlong forms,
    // and 0xF5 and up lie past the Unicode range; all of these get length 0 and are refused.
    size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                    : byte >= 0xE0 && byte <= 0xEF ? 3
                    : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                   : 0;
    // Must come before the reads below: a sequence cut off by the end of the text would otherwise
    // be read past its end.
    if (length == 0 || i + length > text.size()) return false;
    auto second = static_cast<unsigned char>(text[i + 1]);
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
    // For example, E0 80 80 fails because 80 is below A0 (overlong), ED A0 80 because A0 is above
    // 9F (surrogate U+D800), and F4 90 80 80 because 90 is above 8F (U+110000).
    unsigned char high = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) return false;
    // Later bytes have no special ranges; each just needs the top bits 10, which is what the mask
    // compares.
    for (size_t k = 2; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

bool RequestIsUtf8(const Request& request) {
  for (const auto& segment : request.segments) {
    if (!IsValidUtf8(segment)) return false;
  }
  // Loops over pointers so that neither map is copied. Field names are checked as well as values.
  for (const auto* fields : {&request.query, &request.form}) {
    for (const auto& [name, value] : *fields) {
      if (!IsValidUtf8(name) || !IsValidUtf8(value)) return false;
    }
  }
  return true;
}

// Judges each segment by its text alone, so the fixed words of a route count too:
// "cancelgooglesubscription" has 24 letters and is logged as "...".
std::string PathForLog(const std::vector<std::string>& segments) {
  std::string path;
  for (const auto& segment : segments) {
    // A segment is hidden when it is longer than 20 bytes and at least nine tenths of it are
    // letters or digits. With 24 bytes, 22 such characters hide it (220 >= 216) while 21 do not
    // (210 < 216). The share leaves room for a few separators inside a token.
    size_t letters_and_digits = 0;
    for (char c : segment)
      letters_and_digits += std::isalnum(static_cast<unsigned char>(c)) ? 1 : 0;
    // Ids have at most 18 digits; a longer run of letters and digits may be a token.
    bool secret = segment.size() > 20 && letters_and_digits * 10 >= segment.size() * 9;
    path += '/';
    path += secret ? "..." : segment;
  }
  // No segments means the root path, logged as "/" rather than as an empty string.
  return path.empty() ? "/" : path;
}

// Counts open brackets only, so true does not mean valid JSON: "[}" and an unclosed "[" both pass
// and are left for the parser to reject. With max_depth 2, "[[1]]" passes and "[[[" fails at its
// third bracket.
bool JsonDepthWithin(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Brackets inside a string are text and must not count towards the depth.
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string. A backslash at the very
        // end just moves i past the size and ends the loop.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The depth is lowered in the next condition, and only for a closer, because && evaluates
      // --depth only when its left side holds.
      if (++depth > max_depth) return false;
    } else if ((c == ']' || c == '}') && --depth < 0) {
      return false;  // a closer without an opener: not JSON either
    }
  }
  return true;
}

// The checks run from cheap to costly: the byte size, then the flat depth scan, then the recursive
// parse. The first two must stay ahead of ReadGeneral, as they bound the size and nesting it has
// to handle.
std::shared_ptr<model::UserAvatar> ReadAvatar(std::string_view text) {
  std::shared_ptr<model::UserAvatar> avatar;
  engine::json::MemberErrorHandler ignore = [](std::string_view) {};
  if (text.size() > kMaxAvatarBytes || !JsonDepthWithin(text)) return nullptr;
  // Success alone is not enough: the pointer is tested too, because the next line dereferences it.
  if (!engine::json::ReadGeneral(text, avatar, ignore) || !avatar) return nullptr;
  // Items and makeup are limited separately, and exactly 64 entries in each still pass.
  if (avatar->Items->size() > kMaxAvatarItems || avatar->Makeup->size() > kMaxAvatarItems) {
    return nullptr;  // stored and sent to every viewer, so kept small
  }
  return avatar;
}

std::string FormatUtc(int64_t unix_seconds) {
  return engine::json::FormatUtcDateTime(
      std::chrono::system_clock::time_point(std::chrono::seconds(unix_seconds)));
}

// Keeps the date part, the first 10 characters of "yyyy-MM-dd HH:mm:ss", and so depends on that
// fixed layout. Days change at midnight UTC, not local time: 86399 gives "1970-01-01" and 86400
// gives "1970-01-02".
std::string DayOf(int64_t unix_seconds) { return FormatUtc(unix_seconds).substr(0, 10); }

}  // namespace server

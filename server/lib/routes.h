// The route table and the small helpers the handlers share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/model/enums.h"
#include "server/lib/server.h"

namespace server {

enum class Access {
  kPublic,    // no token needed
  kPlayer,    // {userId} must be the token's player
  kLoggedIn,  // any valid token
  kTool,      // the item-asset tool's token in "accessToken"
  kGraph,     // a social-network token in "access_token"
};

using Handler = Response (*)(Server& server, Request& request);

struct Server::Route {
  const char* name;
  const char* method;
  const char* pattern;  // segments, "{name}" captures one
  Access access;
  Handler handler;
  // The batch (its sub-requests take the lock one by one) and the password routes (hashing is
  // slow and runs unlocked).
  bool takes_lock_itself = false;
};

const std::vector<Server::Route>& Routes();
// The route for a method and decoded segments, filling `captures`; null when none matches.
const Server::Route* MatchRoute(std::string_view method, const std::vector<std::string>& segments,
                                std::map<std::string, std::string>& captures);

// Splits a raw request target ("/a/b?x=1") into decoded path segments and query fields; false on
// a bad escape.
bool ParseTarget(std::string_view target, std::vector<std::string>& segments,
                 std::map<std::string, std::string>& query);

// ---- answers ----
Response Ok(std::string body = "{}");
Response Changed(std::string body = "{}");
// An in-band error: status 202 with {"Error": {"Message", "Code"}}.
using ErrorCode = model::ServerResponseErrorCode;
Response InBand(ErrorCode code, std::string_view message);
Response InBand(int code, std::string_view message);  // a code a test injects
Response BadRequest(std::string_view message);
Response Unauthorized();
Response NotFound();

// ---- JSON texts ----
std::string JsonString(std::string_view text);
// An object from (name, raw JSON value) pairs, in order.
std::string JsonObject(std::initializer_list<std::pair<std::string_view, std::string>> members);
std::string JsonObject(const std::vector<std::pair<std::string, std::string>>& members);
std::string JsonArray(const std::vector<std::string>& raw_values);
template <class T>
std::string JsonNumbers(const std::vector<T>& values) {
  std::vector<std::string> raw;
  raw.reserve(values.size());
  for (const auto& v : values) raw.push_back(std::to_string(v));
  return JsonArray(raw);
}
inline std::string JsonBool(bool value) { return value ? "true" : "false"; }

// Outside JSON is parsed by a recursive parser: texts nested deeper than this are refused first.
inline constexpr int kMaxJsonDepth = 64;
// False when `text`, read as JSON, opens more than `max_depth` arrays and objects at once. Scans
// without recursion and without parsing, so any text is safe to give it.
bool JsonDepthWithin(std::string_view text, int max_depth = kMaxJsonDepth);

// Well-formed UTF-8: no stray, overlong or surrogate sequence.
bool IsValidUtf8(std::string_view text);
// Every path segment, query and form value of the request is UTF-8 (files may be anything).
bool RequestIsUtf8(const Request& request);
// The path with segments that look like secrets (tokens, keys: long runs of letters and digits)
// left out, for a log line.
std::string PathForLog(const std::vector<std::string>& segments);

// A decimal id: digits only (no sign, no blanks), within int64.
std::optional<int64_t> ParseId(std::string_view text);
// A decimal integer within int32, '-' allowed.
std::optional<int32_t> ParseInt(std::string_view text);
// "1,2,3" of ids; nullopt when any element is not an id.
std::optional<std::vector<int64_t>> ParseIdList(std::string_view text);

// The counters of a player as an answer's "ChangeItems" value.
std::string StatsJson(const model::User& user);
// {"ChangeItems": stats, "SoldItems": [...]} plus extra members.
std::string ChangeJson(const model::User& user, const std::vector<int64_t>& sold = {},
                       std::vector<std::pair<std::string, std::string>> extra = {});

// An avatar sent as form text, read by the case-blind reader without reporting to the client's
// error log; null when the text is not an avatar or is larger than any outfit.
inline constexpr size_t kMaxAvatarBytes = 16u << 10;
inline constexpr size_t kMaxAvatarItems = 64;
std::shared_ptr<model::UserAvatar> ReadAvatar(std::string_view text);

std::string FormatUtc(int64_t unix_seconds);  // "yyyy-MM-dd HH:mm:ss"
std::string DayOf(int64_t unix_seconds);      // "yyyy-MM-dd"

}  // namespace server

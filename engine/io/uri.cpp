/*
 * Parses, normalises and rebuilds URIs, and encodes and decodes query fields. ParseUri cuts the
 * text at its delimiters first and normalises each component afterwards, so an escaped delimiter
 * never acts as a real one; ToString joins the stored parts again. Components stay percent-encoded
 * inside a Uri, and ParseQuery is the step that turns a query into plain text. Malformed escapes
 * are handled differently by caller: normalisation escapes the stray percent sign, PercentDecode
 * fails, and ParseQuery keeps the raw text.
 */
#include "engine/io/uri.h"

#include <cctype>
#include <optional>

#include "engine/core/parse_decimal.h"

namespace engine {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Returns -1 for anything but a hex digit, which callers use as the validity test.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSubDelim(char c) {
  switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
      return true;
    default:
      return false;
  }
}
bool IsControl(char c) {
  // Where char is signed, bytes from 0x80 up would compare as negative and count as controls. The
  // cast lets UTF-8 text through to be escaped later.
  auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7f;
}
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Takes an unsigned char so that both halves index kHex within 0 to 15: 0xE9 gives %E9.
void AppendEscaped(std::string& out, unsigned char c) {
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 15]);
}

// Normalises one component: keeps the characters `allowed` accepts, upper-cases escapes,
// decodes escapes of unreserved characters and escapes everything else.
template <class Allowed>
std::string NormalizeComponent(std::string_view text, Allowed allowed) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must exist and be valid. "%7e" becomes "~", while "%2f" becomes "%2F" and
      // stays escaped, because decoding it would add a path separator.
      if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
        char decoded = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        if (IsUnreservedChar(decoded)) {
          out.push_back(decoded);
        } else {
          AppendEscaped(out, static_cast<unsigned char>(decoded));
        }
        i += 2;
      } else {
        // A percent sign that starts no valid escape is taken literally: "100%" becomes "100%25".
        // Only the sign is consumed, and the characters after it go through the loop as usual.
        out.append("%25");
      }
    } else if (allowed(c)) {
      out.push_back(c);
    } else {
      AppendEscaped(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

bool IsPathChar(char c) {
  return IsUnreservedChar(c) || IsSubDelim(c) || c == ':' || c == '@' || c == '/';
}
bool IsQueryChar(char c) { return IsPathChar(c) || c == '?'; }
bool IsUserInfoChar(char c) { return IsUnreservedChar(c) || IsSubDelim(c) || c == ':'; }

// RFC 3986 section 5.2.4.
std::string RemoveDotSegments(std::string_view input) {
  std::string out;
  while (!input.empty()) {
    if (input.substr(0, 3) == "../") {
      input.remove_prefix(3);
    } else if (input.substr(0, 2) == "./") {
      input.remove_prefix(2);
    } else if (input.substr(0, 3) == "/./") {
      // Removes two characters, not three, because the second slash begins the next segment.
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.substr(0, 4) == "/../" || input == "/..") {
      // Keeps a leading slash in either case, so "/a/b/.." ends as "/a/" with its trailing slash.
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      size_t slash = out.rfind('/');
      // With nothing left to take back, `out` stays empty: "/../a" gives "/a".
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // The search skips a leading slash so that it finds the end of this segment. In "//b" the
      // first segment is a lone "/", which preserves empty segments.
      size_t next = input.find('/', input[0] == '/' ? 1 : 0);
      if (next == std::string_view::npos) next = input.size();
      out.append(input.substr(0, next));
      input.remove_prefix(next);
    }
  }
  return out;
}

// Expects a lower-case scheme. The -1 for an unknown scheme is also how a Uri says it has no port.
int DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return -1;
}

bool ParseHost(std::string_view text, std::string& host) {
  host.clear();
  if (text.empty()) return false;
  if (text.front() == '[') {
    // Four characters is the length of "[::]", the shortest bracketed address. Within the brackets
    // only hex digits, colons and dots pass.
    if (text.back() != ']' || text.size() < 4) return false;
    for (char c : text.substr(1, text.size() - 2)) {
      if (!(HexValue(c) >= 0 || c == ':' || c == '.')) return false;
    }
    for (char c : text) host.push_back(Lower(c));
    return true;
  }
  for (char c : text) {
    // The percent sign is let through for the normalisation below; other characters outside the
    // host set, such as a space, reject the host instead of being escaped.
    if (!(IsUnreservedChar(c) || IsSubDelim(c) || c == '%')) return false;
  }
  for (char c :
       NormalizeComponent(text, [](char ch) { return IsUnreservedChar(ch) || IsSubDelim(ch); })) {
    host.push_back(Lower(c));
  }
  return true;
}

}  // namespace

bool IsUnreservedChar(char c) {
  return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

std::string PercentEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsUnreservedChar(c)) {
      out.push_back(c);
    } else {
      AppendEscaped(out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // An escape cut short by the end of the text, such as "%4", fails the whole decode.
      if (i + 2 >= text.size()) return std::nullopt;
      int high = HexValue(text[i + 1]);
      int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string FormUrlEncode(const QueryFields& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.push_back('&');
    // Names and values are encoded before joining, so an "&" or "=" inside them cannot split a
    // field. A space becomes %20 and a plus %2B, which ParseQuery reads back correctly.
    out.append(PercentEncode(fields[i].first));
    out.push_back('=');
    out.append(PercentEncode(fields[i].second));
  }
  return out;
}

QueryFields ParseQuery(std::string_view query) {
  QueryFields fields;
  while (!query.empty()) {
    size_t end = query.find('&');
    std::string_view part = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    // Skips empty parts, so "a=1&&b" yields two fields, the second with an empty value.
    if (part.empty()) continue;
    // Only the first "=" separates: "k=a=b" has the value "a=b".
    size_t equals = part.find('=');
    std::string_view name = part.substr(0, equals);
    std::string_view value =
        equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    auto decode = [](std::string_view text) {
      std::optional<std::string> decoded = PercentDecode(text, /*plus_is_space=*/true);
      // A bad escape leaves that name or value as it was written, plus signs included, and the
      // other fields still decode.
      return decoded ? *decoded : std::string(text);
    };
    fields.emplace_back(decode(name), decode(value));
  }
  return fields;
}

std::optional<std::string> GetQueryValue(std::string_view query, std::string_view name) {
  // The first match wins when a name repeats. `name` is compared with decoded keys, so it must be
  // given in plain form.
  for (auto& [key, value] : ParseQuery(query)) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string Uri::Authority() const {
  std::string out;
  if (!user_info.empty()) out.append(user_info).push_back('@');
  out.append(host);
  if (port >= 0) out.append(":").append(std::to_string(port));
  return out;
}

std::string Uri::PathAndQuery() const {
  std::string out = path;
  // The flag, not the text, decides on the "?", so an empty query as in "/a?" is kept.
  if (has_query) out.append("?").append(query);
  return out;
}

std::string Uri::ToString() const {
  std::string out = scheme + ":";
  if (has_authority) {
    out.append("//").append(Authority());
  } else if (path.rfind("//", 0) == 0) {
    // Without an authority a path may not start with "//" ("http:/a/..//b" would name the
    // host "b"): "/." keeps it a path.
    out.append("/.");
  }
  out.append(PathAndQuery());
  if (has_fragment) out.append("#").append(fragment);
  return out;
}

std::optional<Uri> ParseUri(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Runs after trimming, so tabs at the ends are tolerated but one inside the text is rejected.
  for (char c : text) {
    if (IsControl(c)) return std::nullopt;
  }
  Uri uri;
  size_t colon = text.find(':');
  // A scheme is required, so relative references fail. The colon tests come first and keep text[0]
  // from being read when the text is empty.
  if (colon == std::string_view::npos || colon == 0 || !IsAlpha(text[0])) return std::nullopt;
  for (char c : text.substr(0, colon)) {
    if (!(IsAlpha(c) || IsDigit(c) || c == '+' || c == '-' || c == '.')) return std::nullopt;
    uri.scheme.push_back(Lower(c));
  }
  std::string_view rest = text.substr(colon + 1);

  // The fragment must be cut off before the query is sought, because it may contain a "?" of its
  // own: in "x:/a#b?c" there is no query.
  size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    uri.has_fragment = true;
    uri.fragment = NormalizeComponent(rest.substr(hash + 1), IsQueryChar);
    rest = rest.substr(0, hash);
  }
  size_t question = rest.find('?');
  if (question != std::string_view::npos) {
    uri.has_query = true;
    uri.query = NormalizeComponent(rest.substr(question + 1), IsQueryChar);
    rest = rest.substr(0, question);
  }

  if (rest.substr(0, 2) == "//") {
    uri.has_authority = true;
    rest.remove_prefix(2);
    size_t path_start = rest.find('/');
    std::string_view authority = rest.substr(0, path_start);
    rest = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
    // The last "@" ends the user info; earlier ones belong to it and are escaped as %40.
    size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
      uri.user_info = NormalizeComponent(authority.substr(0, at), IsUserInfoChar);
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    size_t port_colon = authority.rfind(':');
    size_t bracket = authority.rfind(']');
    // A colon before the closing bracket is part of the address: "[::1]" has no port, "[::1]:8080"
    // has one.
    if (port_colon != std::string_view::npos &&
        (bracket == std::string_view::npos || port_colon > bracket)) {
      host = authority.substr(0, port_colon);
      std::string_view port = authority.substr(port_colon + 1);
      // A bare colon, as in "host:", is accepted and means no port.
      if (!port.empty()) {
        std::optional<uint16_t> value = ParseDecimal<uint16_t>(port);
        if (!value) return std::nullopt;
        uri.port = *value;
      }
    }
    if (!ParseHost(host, uri.host)) return std::nullopt;
    if (uri.port == DefaultPort(uri.scheme)) uri.port = -1;
    // Normalising first decodes "%2e%2e" to "..", so escaped dot segments are removed too.
    uri.path = RemoveDotSegments(NormalizeComponent(rest, IsPathChar));
    if (uri.path.empty()) uri.path.push_back('/');
  } else {
    if (rest.empty() && !uri.has_query) return std::nullopt;
    std::string path = NormalizeComponent(rest, IsPathChar);
    // A path without a leading slash, such as that of "mailto:a@b", is no hierarchy, so its dots
    // are left alone.
    uri.path = path.empty() || path.front() != '/' ? path : RemoveDotSegments(path);
  }
  return uri;
}

std::optional<std::string> NormalizeUri(std::string_view text) {
  std::optional<Uri> uri = ParseUri(text);
  if (!uri) return std::nullopt;
  // The result can be normalised again unchanged in the "/." case too: "http:/.//b" parses to the
  // path "//b", and ToString puts the "/." back.
  return uri->ToString();
}

}  // namespace engine

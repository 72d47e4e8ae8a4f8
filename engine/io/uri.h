#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using QueryFields = std::vector<std::pair<std::string, std::string>>;

// True for the characters RFC 3986 calls unreserved: letters, digits and "-._~".
bool IsUnreservedChar(char c);

// Writes every byte except the unreserved characters as %XX (upper-case hex), so the
// result can stand anywhere in an address or a form without changing its structure.
std::string PercentEncode(std::string_view text);

// Reverses PercentEncode. With `plus_is_space` a "+" reads as a blank (form bodies,
// queries). Returns nullopt for a "%" not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view text, bool plus_is_space = false);

// "a=1&b=x%20y" from the pairs in order; names and values are percent-encoded.
// A single pair with an empty name and value gives "="; no pairs give "".
std::string FormUrlEncode(const QueryFields& fields);

// Splits "a=1&b=&c" (no leading "?") into decoded pairs in order; a field without "="
// has an empty value. Escapes that cannot be decoded are kept as written.
QueryFields ParseQuery(std::string_view query);

// The first value of `name` in a query, decoded.
std::optional<std::string> GetQueryValue(std::string_view query, std::string_view name);

// An absolute address split into its parts, in normalised form.
struct Uri {
  std::string scheme;     // lower case
  std::string user_info;  // without "@"
  std::string host;       // lower case; IPv6 literals keep their brackets
  int port = -1;          // -1: none, or the scheme's default
  std::string path;       // "/" at least when there is a host; dot segments removed
  std::string query;      // without "?"
  std::string fragment;   // without "#"
  bool has_authority = false;
  bool has_query = false;
  bool has_fragment = false;

  std::string Authority() const;
  std::string PathAndQuery() const;
  std::string ToString() const;
};

// Parses an absolute address and normalises it: scheme and host in lower case, the
// scheme's default port dropped, dot segments removed, an empty path made "/", escapes in
// upper case (those of unreserved characters decoded), and characters that may not stand
// in an address (blanks, quotes, non-ASCII bytes, a lone "%") escaped, so
// "http://cdn/a b.png" gives "http://cdn/a%20b.png". Leading and trailing blanks are
// ignored. Returns nullopt for a relative or malformed address: no scheme, a bad host or
// port, or control characters.
std::optional<Uri> ParseUri(std::string_view text);

// ParseUri(text)->ToString(), or nullopt.
std::optional<std::string> NormalizeUri(std::string_view text);

}  // namespace engine

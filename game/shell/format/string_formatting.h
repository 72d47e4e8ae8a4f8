// Texts of renewal notices and colour names, and the query of a link taken apart.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game::shell {

// The text encodings a query may be unescaped in.
enum class TextEncoding { kUtf8 };

// Name-value pairs in query order; a pair without "=" has no name.
using QueryPairs = std::vector<std::pair<std::optional<std::string>, std::string>>;

class StringFormatting {
 public:
  // The first letter of each blank-separated word in upper case (ASCII letters; other bytes,
  // UTF-8 included, stay as they are).
  static std::string UppercaseWords(std::string_view text);
  // One number and one unit: "59 Seconds", "1 Minute", "3 Hours", "10 Days".
  static std::string GetReadableTimeSpan(std::chrono::milliseconds span);
  // The form-urlencoded pairs; percent escapes and "+" unescaped, malformed escapes kept as
  // written; a leading "?" of the first pair skipped.
  static QueryPairs ParseQueryString(std::string_view query,
                                     TextEncoding encoding = TextEncoding::kUtf8);
};

}  // namespace game::shell

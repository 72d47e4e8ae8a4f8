// The one reading of a whole text as a decimal integer, for ids in addresses and forms, map keys,
// stored settings and numbers sent as text.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace engine {

// The whole text is one or more ASCII digits, after a '-' for signed types, and the value fits
// T. A '+', blanks, other characters or an empty text give nullopt: our writers never produce
// them, and reading " 5" or "+5" as 5 would let two different texts name one record.
template <std::integral T>
std::optional<T> ParseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  T value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace engine

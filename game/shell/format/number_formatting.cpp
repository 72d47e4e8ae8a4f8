/*
 * Turns whole numbers into label text. The short forms cut the number down by integer division and
 * fall back to ToDecimal, whose one-argument form reads the separator kept in a function-local
 * static.
 */
#include "game/shell/format/number_formatting.h"

namespace game::shell {
namespace {

std::string& Separator() {
  static std::string separator = ",";
  return separator;
}

}  // namespace

const std::string& NumberFormatting::GroupSeparator() { return Separator(); }
void NumberFormatting::SetGroupSeparator(std::string_view separator) {
  Separator() = std::string(separator);
}

std::string NumberFormatting::ToDecimal(int64_t n) { return ToDecimal(n, Separator()); }

std::string NumberFormatting::ToDecimal(int64_t n, std::string_view separator) {
  // The magnitude as unsigned, so the most negative number has one too.
  uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(magnitude);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits left are a multiple of three: 1234567 gets one at i = 1
    // and i = 4, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string NumberFormatting::ToAlphabetical(int64_t n) {
  // Strict bound and truncating division: 1000 stays "$1,000", while 1999 becomes "$1K".
  if (n > 1'000'000'000) return "$" + std::to_string(n / 1'000'000'000) + "B";
  if (n > 1'000'000) return "$" + std::to_string(n / 1'000'000) + "M";
  if (n > 1000) return "$" + std::to_string(n / 1000) + "K";
  return "$" + ToDecimal(n);
}

std::string NumberFormatting::ToPriceFormat(int32_t n) {
  if (n > 1'000'000'000) return std::to_string(n / 1'000'000'000) + "B";
  if (n > 1'000'000) return std::to_string(n / 1'000'000) + "M";
  return ToDecimal(n);
}

}  // namespace game::shell

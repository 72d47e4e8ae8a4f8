// Prices and counters as the short texts of labels. The group separator is a setting ("," unless
// changed), so texts never depend on the machine's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game::shell {

class NumberFormatting {
 public:
  // Grouped in threes with the group separator, no decimals.
  static std::string ToDecimal(int64_t n);
  // The same with a separator of the caller's.
  static std::string ToDecimal(int64_t n, std::string_view separator);
  // "$" and a short form with K, M or B above 1000, else "$" and ToDecimal.
  static std::string ToAlphabetical(int64_t n);
  // A short form with M or B above 1,000,000, else ToDecimal; no currency sign.
  static std::string ToPriceFormat(int32_t n);

  static const std::string& GroupSeparator();
  static void SetGroupSeparator(std::string_view separator);
};

}  // namespace game::shell

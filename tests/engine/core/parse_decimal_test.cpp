/*
 * Checks that ParseDecimal yields a value only if the whole text is a decimal number that fits the
 * target type, and nullopt otherwise. Each text is read as three integer types, so one row shows
 * for which of them it is in range.
 */
#include "engine/core/parse_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace engine {
namespace {

TEST(ParseDecimalTest, ReadsOnlyAWholeDecimalTextInRange) {
  struct Case {
    const char* text;
    std::optional<int64_t> as_int64;
    std::optional<int32_t> as_int32;
    std::optional<uint16_t> as_uint16;
  };
  // Leading zeros pass, but spaces, a plus sign, prefixes, fractions and exponents do not. The
  // large values sit on both sides of a type's limit: 65535 fits uint16_t, while 65536 must give
  // nullopt there rather than wrap to 0.
  const Case cases[] = {
      {"0", 0, 0, 0},
      {"42", 42, 42, 42},
      {"007", 7, 7, 7},
      {"-5", -5, -5, std::nullopt},  // no sign for unsigned types
      {"-0", 0, 0, std::nullopt},
      {"+5", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt, std::nullopt},
      {" 5", std::nullopt, std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt, std::nullopt},
      {"5x", std::nullopt, std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt, std::nullopt},
      {"1.0", std::nullopt, std::nullopt, std::nullopt},
      {"65535", 65535, 65535, 65535},
      {"65536", 65536, 65536, std::nullopt},
      {"2147483647", 2147483647, 2147483647, std::nullopt},
      {"2147483648", 2147483648LL, std::nullopt, std::nullopt},
      {"-2147483648", -2147483648LL, INT32_MIN, std::nullopt},
      {"9223372036854775807", INT64_MAX, std::nullopt, std::nullopt},
      {"9223372036854775808", std::nullopt, std::nullopt, std::nullopt},
      {"-9223372036854775808", INT64_MIN, std::nullopt, std::nullopt},
      {"99999999999999999999999", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the text in a failure message, as the checks are the same for each row.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimal<int64_t>(c.text), c.as_int64);
    EXPECT_EQ(ParseDecimal<int32_t>(c.text), c.as_int32);
    EXPECT_EQ(ParseDecimal<uint16_t>(c.text), c.as_uint16);
  }
}

TEST(ParseDecimalTest, ReadsOnlyTheViewNotPastIt) {
  const char text[] = "12345";
  // The view covers only "12" and has no terminator after it; reading on to the end of the array
  // would give 12345.
  EXPECT_EQ(ParseDecimal<int32_t>(std::string_view(text, 2)), 12);
}

}  // namespace
}  // namespace engine

// Prices, counters, time spans, words and link queries as tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "game/shell/format/number_formatting.h"
#include "game/shell/format/string_formatting.h"

namespace game::shell {
namespace {

using std::chrono::milliseconds;

// Checks the number and text formatters against tables of inputs and exact outputs, with the
// extremes of the integer types among the rows. The number tests share this row type and print the
// input when a row fails. The group separator is state shared by the number formatters, so the
// test that changes it must leave a comma behind for the others. The text tests cover time spans,
// capitalised words and query strings, where the order of pairs and the difference between an
// absent and an empty key both matter.
struct NumberCase {
  int64_t n;
  const char* text;
};

TEST(NumberFormattingTest, ToDecimalGroupsInThreesWithoutOverflow) {
  // The smallest 64-bit value has no positive counterpart in the same type, so a formatter that
  // simply negates its input would overflow on the last row.
  const NumberCase cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {-1000, "-1,000"},
      {-1234567, "-1,234,567"},
      {std::numeric_limits<int64_t>::max(), "9,223,372,036,854,775,807"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberFormatting::ToDecimal(c.n), c.text) << c.n;
}

TEST(NumberFormattingTest, TheGroupSeparatorIsASetting) {
  NumberFormatting::SetGroupSeparator(".");
  EXPECT_EQ(NumberFormatting::ToDecimal(1234567), "1.234.567");
  // The separator reaches the dollar format as well, because amounts of 1000 or less are written
  // in grouped digits.
  EXPECT_EQ(NumberFormatting::ToAlphabetical(1000), "$1.000");
  NumberFormatting::SetGroupSeparator("");
  EXPECT_EQ(NumberFormatting::ToDecimal(1234567), "1234567");
  // Puts the comma back, since the tables in the other tests expect it.
  NumberFormatting::SetGroupSeparator(",");
  EXPECT_EQ(NumberFormatting::GroupSeparator(), ",");
}

TEST(NumberFormattingTest, ToAlphabeticalShortensAboveEachUnit) {
  // A unit starts strictly above its threshold and the rest is cut off, not rounded: 1000 stays
  // $1,000, 1001 becomes $1K, and 1000000 is still $1000K until one more makes it $1M. Negative
  // amounts are never shortened.
  const NumberCase cases[] = {
      {-1500, "$-1,500"},
      {0, "$0"},
      {1000, "$1,000"},
      {1001, "$1K"},
      {1500, "$1K"},
      {999999, "$999K"},
      {1000000, "$1000K"},
      {1000001, "$1M"},
      {2999999, "$2M"},
      {1000000000, "$1000M"},
      {1000000001, "$1B"},
      {std::numeric_limits<int64_t>::max(), "$9223372036B"},
      {std::numeric_limits<int64_t>::min(), "$-9,223,372,036,854,775,808"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(NumberFormatting::ToAlphabetical(c.n), c.text) << c.n;
  }
}

TEST(NumberFormattingTest, ToPriceFormatHasNoThousandsStep) {
  // Without a K step, numbers up to and including 1000000 are written in full; 1000001 is the
  // first to become 1M. Negative prices stay in full.
  const NumberCase cases[] = {
      {-2000000, "-2,000,000"},
      {999999, "999,999"},
      {1000000, "1,000,000"},
      {1000001, "1M"},
      {1500000, "1M"},
      {1000000000, "1000M"},
      {1000000001, "1B"},
      {2000000000, "2B"},
      {std::numeric_limits<int32_t>::max(), "2B"},
      {std::numeric_limits<int32_t>::min(), "-2,147,483,648"},
  };
  for (const NumberCase& c : cases) {
    // The shared row type holds 64 bits, but each value in this table fits in 32, so the cast
    // loses nothing.
    EXPECT_EQ(NumberFormatting::ToPriceFormat(static_cast<int32_t>(c.n)), c.text) << c.n;
  }
}

TEST(StringFormattingTest, ReadableTimeSpansTakeTheSingularOnlyForOne) {
  using std::chrono::days;
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  // Only the largest whole unit is kept, so 59 minutes 59 seconds reads 59 Minutes. Negative spans
  // never reach the larger units: -5 gives -5 Seconds, while -120, two whole minutes, gives 0
  // Seconds. Minus one takes the plural.
  const std::pair<milliseconds, const char*> cases[] = {
      {seconds(0), "0 Seconds"},    {milliseconds(900), "0 Seconds"},
      {seconds(1), "1 Second"},     {seconds(59), "59 Seconds"},
      {seconds(60), "1 Minute"},    {seconds(61), "1 Minute"},
      {minutes(11), "11 Minutes"},  {minutes(59) + seconds(59), "59 Minutes"},
      {hours(1), "1 Hour"},         {hours(1) + minutes(59), "1 Hour"},
      {hours(21), "21 Hours"},      {hours(23) + minutes(59), "23 Hours"},
      {hours(24), "1 Day"},         {hours(25), "1 Day"},
      {days(10), "10 Days"},        {days(21), "21 Days"},
      {seconds(-5), "-5 Seconds"},  {seconds(-1), "-1 Seconds"},
      {seconds(-120), "0 Seconds"},
  };
  for (const auto& [span, text] : cases) {
    EXPECT_EQ(StringFormatting::GetReadableTimeSpan(span), text) << span.count();
  }
}

TEST(StringFormattingTest, UppercaseWordsAfterBlanksOnly) {
  // Only a space opens a new word, so the letter after a tab stays small. Letters inside a word
  // keep their case, and a leading non-ASCII letter is left as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"sugar plum  pink", "Sugar Plum  Pink"},
      {"pink ", "Pink "},
      {" pink", " Pink"},
      {"a\tb", "A\tb"},
      {"mcQueen x", "McQueen X"},
      {"1st place", "1st Place"},
      {"\xC3\xA9t\xC3\xA9 rose", "\xC3\xA9t\xC3\xA9 Rose"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StringFormatting::UppercaseWords(in), out) << in;
}

TEST(StringFormattingTest, QueriesSplitIntoOrderedPairs) {
  using Pairs = QueryPairs;
  // An absent key marks a piece without an equals sign. It differs from the empty key that =x
  // produces.
  const std::optional<std::string> none;
  // One leading question mark is dropped and each piece splits at its first equals sign, so a=b=c
  // gives a and b=c. Empty pieces and repeated keys are kept in order. Broken escapes such as %zz
  // stay as written.
  const std::pair<const char*, Pairs> cases[] = {
      {"", {}},
      {"?", {}},
      {"?storeId=12&showId=3", {{"storeId", "12"}, {"showId", "3"}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"flag", {{none, "flag"}}},
      {"a=1&", {{"a", "1"}, {none, ""}}},
      {"a=1&&b=2", {{"a", "1"}, {none, ""}, {"b", "2"}}},
      {"=x", {{"", "x"}}},
      {"a+b=c%20d", {{"a b", "c d"}}},
      {"x=%E2%82%AC", {{"x", "\xE2\x82\xAC"}}},
      {"a=1&a=2", {{"a", "1"}, {"a", "2"}}},
      {"??a=1", {{"?a", "1"}}},
      {"bad=%zz%4", {{"bad", "%zz%4"}}},
      {"path=a%2Fb", {{"path", "a/b"}}},
  };
  for (const auto& [query, pairs] : cases) {
    EXPECT_EQ(StringFormatting::ParseQueryString(query), pairs) << query;
  }
}

}  // namespace
}  // namespace game::shell

/*
 * Checks two date texts against known UTC instants: a round-trip form with seven fraction digits
 * and an optional zone, and a plain form of whole seconds. Expected instants come from At, which
 * does calendar arithmetic rather than parsing. The round-trip parser also takes a local offset
 * for texts that name no zone, and a refused text gives a result that tests false.
 */
#include "engine/io/json/date_time.h"

#include <gtest/gtest.h>

namespace {

using engine::json::TimePoint;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::sys_days;

TimePoint At(int y, unsigned m, unsigned d, int h, int min, int s) {
  return TimePoint(sys_days(std::chrono::year{y} / m / d).time_since_epoch() + hours(h) +
                   minutes(min) + std::chrono::seconds(s));
}

TEST(RoundTripDate, FormatsUtcWithSevenFractionDigits) {
  EXPECT_EQ(engine::json::FormatRoundTripDate(At(2024, 3, 1, 10, 5, 9)),
            "2024-03-01T10:05:09.0000000Z");
  // This instant is -0.75 s from the epoch. Rounding toward zero would print 00:00:00 of the next
  // day, so the formatter has to round down to -1 s and keep a positive 0.25 s fraction.
  EXPECT_EQ(engine::json::FormatRoundTripDate(At(1969, 12, 31, 23, 59, 59) +
                                              std::chrono::milliseconds(250)),
            "1969-12-31T23:59:59.2500000Z");
}

TEST(RoundTripDate, ParsesZonesOffsetsAndLocalTime) {
  const TimePoint ten = At(2024, 3, 1, 10, 0, 0);
  struct Case {
    const char* text;
    // Minutes east of UTC, applied when the text has no zone: 12:00 with 120 gives 10:00 UTC,
    // while the Z in the first row overrides the same 120.
    int local_offset;
    TimePoint expected;
  };
  const Case cases[] = {
      {"2024-03-01T10:00:00Z", 120, ten},
      {"2024-03-01T10:00:00.0000000Z", 0, ten},
      {"2024-03-01T12:00:00+02:00", 0, ten},
      {"2024-03-01T05:30:00-0430", 0, ten},
      {"2024-03-01T11:00:00+01", 0, ten},
      {"2024-03-01T12:00:00", 120, ten},  // no zone: local time
      {"2024-03-01 10:00:00", 0, ten},
      {"2024-03-01T10:00:00.5Z", 0, ten + std::chrono::milliseconds(500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = engine::json::ParseRoundTripDate(c.text, c.local_offset);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, c.expected);
  }
  // February 30 would pass a plain 1 to 31 day check, so the parser must know month lengths.
  for (const char* bad : {"", "2024-03-01", "2024-13-01T10:00:00Z", "2024-02-30T10:00:00Z",
                          "2024-03-01T10:00:00X", "2024-03-01T10:00:00+2", "01/03/2024 10:00:00"}) {
    EXPECT_FALSE(engine::json::ParseRoundTripDate(bad, 0)) << bad;
  }
}

TEST(UtcDateTime, ExactFormatOnly) {
  EXPECT_EQ(engine::json::ParseUtcDateTime("2024-03-01 10:00:00"), At(2024, 3, 1, 10, 0, 0));
  EXPECT_FALSE(engine::json::ParseUtcDateTime("2024-03-01T10:00:00"));
  EXPECT_FALSE(engine::json::ParseUtcDateTime("2024-03-01 10:00:00Z"));
  EXPECT_FALSE(engine::json::ParseUtcDateTime("2024-3-01 10:00:00"));
}

TEST(UtcDateTime, FormatsWholeSecondsAndReadsBack) {
  const std::pair<TimePoint, const char*> cases[] = {
      {At(2024, 3, 1, 10, 5, 9), "2024-03-01 10:05:09"},
      {At(2024, 3, 1, 10, 5, 9) + std::chrono::milliseconds(999), "2024-03-01 10:05:09"},
      {At(1969, 12, 31, 23, 59, 59) + std::chrono::milliseconds(500), "1969-12-31 23:59:59"},
      {At(2000, 2, 29, 0, 0, 0), "2000-02-29 00:00:00"},
  };
  for (const auto& [time, text] : cases) {
    EXPECT_EQ(engine::json::FormatUtcDateTime(time), text);
    // The lost fraction rounds down before the epoch too: -0.5 s reads back as -1 s.
    EXPECT_EQ(engine::json::ParseUtcDateTime(text),
              std::chrono::floor<std::chrono::seconds>(time));
  }
}

}  // namespace

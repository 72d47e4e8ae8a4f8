/*
 * Converts between UTC time points and date texts of fixed layout. ParseCivil reads the
 * 19-character date and time that both parsers share; ParseRoundTripDate then handles the fraction
 * and zone behind it, while ParseUtcDateTime allows nothing more. FormatUtcDateTime cuts its text
 * out of what FormatRoundTripDate gives.
 */
#include "engine/io/json/date_time.h"

#include <cstdint>
#include <cstdio>

namespace engine::json {
namespace {

using std::chrono::days;
using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Reads exactly `count` decimal digits, refusing signs and blanks. `out` is set only on success.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

// Parses "yyyy-MM-dd?HH:mm:ss" at the start of the text, with `separators` allowed at position 10.
std::optional<TimePoint> ParseCivil(std::string_view text, std::string_view separators) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length test comes first, since the fixed positions up to 18 are indexed without further
  // checks.
  if (text.size() < 19 || !Digits(text, 0, 4, year) || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) ||
      separators.find(text[10]) == std::string_view::npos || !Digits(text, 11, 2, hour) ||
      text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' ||
      !Digits(text, 17, 2, second)) {
    return std::nullopt;
  }
  std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                   std::chrono::day{unsigned(day)}};
  // ok() refuses days the calendar lacks, such as 2023-02-29. A leap second written as 60 is
  // refused too.
  if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return TimePoint(std::chrono::sys_days(date).time_since_epoch() + hours(hour) + minutes(minute) +
                   seconds(second));
}

}  // namespace

std::string FormatRoundTripDate(TimePoint utc) {
  auto since_epoch = utc.time_since_epoch();
  // Rounds down rather than towards zero, so times before 1970 work: half a second before the
  // epoch is day -1 with 86399.5 seconds left, giving 1969-12-31T23:59:59.5000000Z.
  auto day_count = std::chrono::floor<days>(since_epoch);
  std::chrono::year_month_day date{std::chrono::sys_days(day_count)};
  auto rest = since_epoch - day_count;  // within [0, 1 day)
  // Ticks of 100 ns, matching the seven fraction digits; anything finer is cut off. A rest of
  // 3725.25 s gives 01:02:05 and a fraction of 2500000.
  auto ticks = duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(rest).count();
  int64_t total_seconds = ticks / 10000000;
  int64_t fraction = ticks % 10000000;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%07lldZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(total_seconds / 3600),
                static_cast<int>(total_seconds / 60 % 60), static_cast<int>(total_seconds % 60),
                static_cast<long long>(fraction));
  return buffer;
}

std::optional<TimePoint> ParseRoundTripDate(std::string_view text, int local_offset_minutes) {
  auto civil = ParseCivil(text, "T ");
  if (!civil) return std::nullopt;
  size_t at = 19;
  TimePoint result = *civil;
  if (at < text.size() && text[at] == '.') {
    ++at;
    size_t start = at;
    int64_t ticks = 0;
    int digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Digits after the seventh are still checked and skipped, but do not count.
      if (digits < 7) {
        ticks = ticks * 10 + (text[at] - '0');
        ++digits;
      }
      ++at;
    }
    if (at == start) return std::nullopt;
    // Scales short fractions up to ticks: ".5" is read as 5 and becomes 5000000, half a second.
    for (; digits < 7; ++digits) ticks *= 10;
    result += duration_cast<TimePoint::duration>(
        std::chrono::duration<int64_t, std::ratio<1, 10000000>>(ticks));
  }
  // No zone means local time: 12:00 with an offset of 120 minutes is 10:00 UTC.
  if (at == text.size()) return result - minutes(local_offset_minutes);
  if (text[at] == 'Z' && at + 1 == text.size()) return result;
  if (text[at] != '+' && text[at] != '-') return std::nullopt;
  int sign = text[at] == '-' ? -1 : 1;
  int offset_hours = 0, offset_minutes = 0;
  std::string_view zone = text.substr(at + 1);
  if (zone.size() == 2) {
    if (!Digits(zone, 0, 2, offset_hours)) return std::nullopt;
  } else if (zone.size() == 5 && zone[2] == ':') {
    if (!Digits(zone, 0, 2, offset_hours) || !Digits(zone, 3, 2, offset_minutes)) {
      return std::nullopt;
    }
  } else if (zone.size() == 4) {
    if (!Digits(zone, 0, 2, offset_hours) || !Digits(zone, 2, 2, offset_minutes)) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  if (offset_hours > 14 || offset_minutes > 59) return std::nullopt;
  // The offset is east of UTC, so it is subtracted: 12:00+05:30 is 06:30 UTC, and 12:00-03 is
  // 15:00 UTC.
  return result - sign * (hours(offset_hours) + minutes(offset_minutes));
}

std::optional<TimePoint> ParseUtcDateTime(std::string_view text) {
  // ParseCivil ignores whatever follows position 18, so the exact length is what keeps out a
  // fraction or a zone.
  if (text.size() != 19) return std::nullopt;
  return ParseCivil(text, " ");
}

std::string FormatUtcDateTime(TimePoint utc) {
  std::string text = FormatRoundTripDate(std::chrono::floor<seconds>(utc));
  // Position 10 holds the "T" as long as the year takes four characters. The resize then drops the
  // fraction and the "Z".
  text[10] = ' ';
  text.resize(19);
  return text;
}

}  // namespace engine::json

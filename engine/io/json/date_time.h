// Culture-independent date and time texts.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine::json {

using TimePoint = std::chrono::system_clock::time_point;

// "yyyy-MM-ddTHH:mm:ss.fffffffZ" (seven fraction digits, UTC).
std::string FormatRoundTripDate(TimePoint utc);

// "yyyy-MM-ddTHH:mm:ss" with an optional fraction and an optional zone ("Z", "+HH:mm", "+HHmm",
// "+HH"); a blank may stand for the "T". A text without zone is local time at
// `local_offset_minutes` east of UTC. Anything else gives nullopt.
std::optional<TimePoint> ParseRoundTripDate(std::string_view text, int local_offset_minutes);

// Exactly "yyyy-MM-dd HH:mm:ss", taken as UTC.
std::optional<TimePoint> ParseUtcDateTime(std::string_view text);
// The same form, UTC, the fraction of the second dropped.
std::string FormatUtcDateTime(TimePoint utc);

}  // namespace engine::json

/*
 * Turns an account's creation text into a trophy picture. SetCreateDate parses the text, counts
 * whole years up to the local wall clock, then loads the sprite numbered by that count; a step
 * that yields nothing ends the chain with the old picture in place.
 */
#include "game/shell/widgets/trophy.h"

#include <charconv>
#include <chrono>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"

namespace game::shell {
namespace {

std::optional<int> Field(std::string_view text, size_t at, size_t length) {
  int value = 0;
  std::string_view part = text.substr(at, length);
  for (char c : part) {
    // Checked by hand because from_chars would accept a minus sign and stop quietly at a stray
    // character.
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::from_chars(part.data(), part.data() + part.size(), value);
  return value;
}

}  // namespace

std::optional<engine::WallClock::TimePoint> Trophy::ParseDate(std::string_view text) {
  using namespace std::chrono;
  // The length is tested first, so the fixed positions below exist.
  if (text.size() != StringDateFormat.size() || text[4] != '-' || text[7] != '-' ||
      text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  auto y = Field(text, 0, 4), mo = Field(text, 5, 2), d = Field(text, 8, 2);
  auto h = Field(text, 11, 2), mi = Field(text, 14, 2), s = Field(text, 17, 2);
  if (!y || !mo || !d || !h || !mi || !s || *y < 1 || *h > 23 || *mi > 59 || *s > 59) {
    return std::nullopt;
  }
  year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  // Month and day ranges are settled here, leap years included: 2023-02-29 is refused.
  if (!date.ok()) return std::nullopt;
  return sys_days(date) + hours(*h) + minutes(*mi) + seconds(*s);
}

std::optional<int> Trophy::WholeYears(engine::WallClock::TimePoint created,
                                      engine::WallClock::TimePoint now) {
  using namespace std::chrono;
  if (created > now) return std::nullopt;
  // The year of (the first day of year 1 + the time since creation), minus 1.
  auto since = floor<days>(now - created);
  // 365 days after the first day of year 1 is the first day of year 2, giving 1; 364 days stay in
  // year 1, giving 0.
  year_month_day reached{sys_days(year{1} / January / 1) + since};
  return static_cast<int>(reached.year()) - 1;
}

void Trophy::SetCreateDate(std::string_view text) {
  std::optional<engine::WallClock::TimePoint> created = ParseDate(text);
  if (!created) return;
  std::optional<int> years =
      WholeYears(*created, engine::Engine::Current().wall_clock().LocalNow());
  if (!years || *years < 1 || *years > 14) return;
  auto sprite =
      engine::Resources::Load<engine::Sprite>("Sprites/Trophy/trophy-" + std::to_string(*years));
  if (sprite && spriteRenderer) spriteRenderer->SetSprite(sprite);
}

}  // namespace game::shell

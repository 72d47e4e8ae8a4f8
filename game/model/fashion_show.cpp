/*
 * Derives a show's picture name and its end from the record's fields at each call, storing
 * nothing; TimeLeft builds on ExpireDate, which does the parsing.
 */
#include "game/model/fashion_show.h"

#include "engine/io/json/date_time.h"

namespace game::model {

std::string DictionaryFashionShow::BackgroundSpriteName() const {
  // Ids are positive; a negative one still names one of the 21 pictures.
  int32_t remainder = Id % 21;
  // A C++ remainder takes the sign of the dividend: Id -1 leaves -1, which becomes 20.
  if (remainder < 0) remainder += 21;
  return std::to_string(remainder);
}

std::optional<DictionaryFashionShow::TimePoint> DictionaryFashionShow::ExpireDate() const {
  auto activated = engine::json::ParseUtcDateTime(ActivatedAt);
  if (!activated) return std::nullopt;
  return *activated + std::chrono::hours(24);
}

DictionaryFashionShow::Duration DictionaryFashionShow::TimeLeft(
    const engine::WallClock& clock) const {
  auto expire = ExpireDate();
  if (!expire) return -std::chrono::duration_cast<Duration>(std::chrono::hours(24));
  return *expire - clock.UtcNow();
}

}  // namespace game::model

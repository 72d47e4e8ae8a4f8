// A store's membership trophy: one picture per whole year since the account was made, 1 to 14.
#pragma once

#include <optional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/time/clocks.h"

namespace game::shell {

class Trophy : public engine::Component {
 public:
  static constexpr std::string_view StringDateFormat = "yyyy-MM-dd HH:mm:ss";

  engine::Ref<engine::SpriteRenderer> spriteRenderer;  // set in the scene

  // The account's creation time in StringDateFormat. An empty or unreadable text, a time in the
  // future, or a count outside 1 to 14 changes nothing.
  void SetCreateDate(std::string_view text);

  // Whole years from `created` to `now` (both local), counted on the calendar; none for a
  // creation after now.
  static std::optional<int> WholeYears(engine::WallClock::TimePoint created,
                                       engine::WallClock::TimePoint now);
  // "yyyy-MM-dd HH:mm:ss", every field in range; none otherwise.
  static std::optional<engine::WallClock::TimePoint> ParseDate(std::string_view text);
};

}  // namespace game::shell

// What the fashion-show screens show for a show, worked out apart from the screens so the
// tables can be read (and tested) on their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/model/fashion_show.h"

namespace game::games::fashion_show {

using Duration = model::DictionaryFashionShow::Duration;

// The hours, minutes and seconds components of a span, two digits each: "05:03:09". Hours are
// those of the day (a span of a day or more shows its hours past the whole days).
std::string FormatTimeLeft(Duration time_left);

// One show tile of the lobby's lists.
struct TileView {
  bool changes = true;  // a status the tile does not know leaves everything as it was
  bool votes_shown = false;
  std::string votes_text;
  std::string title;
  bool timer_icon = false;
  std::optional<std::string> timer_text;  // none: keep the text shown
  bool polls = false;                     // a waiting show is read again every minute
};
TileView TileFor(const model::DictionaryFashionShow& show, Duration time_left);

// The join tab.
struct StartPageView {
  std::string title;
  bool join = false;
  bool claim = false;
  bool open = false;
  bool refresh = false;
  bool timer = false;
  bool models_count = false;
  std::string models_count_text;
};
// `show` is the player's current show (none when there is none).
StartPageView StartPageFor(const model::DictionaryFashionShow* show, int64_t user_id,
                           Duration time_left);
// The player's entry in a show, or none.
model::DictionaryFashionShowEntry* EntryOf(const model::DictionaryFashionShow& show,
                                           int64_t user_id);

// Rows of two tiles.
int RowCount(size_t shows);
// The row the lobby jumps to for the show with `show_id` (the last match; row 0 when none).
int ScrollRowFor(const model::List<model::Shared<model::DictionaryFashionShow>>& shows,
                 int64_t show_id);

// The link a player shares to bring friends to a show.
std::string ShareLink(std::string_view app_url, int32_t show_id, int64_t user_id);
// The app request's data of a vote invitation: a JSON object of four texts.
std::string InviteData(int32_t show_id, int64_t user_id);

// The action buttons of one model on the runway.
struct ModelButtons {
  bool buy = false;
  bool vote = false;
  bool share = false;
  bool invite = false;
};
ModelButtons ButtonsFor(bool has_show_and_participant, bool own_model, bool time_left);

// The runway camera's x after a pan from `last_x` to `new_x` (pointer x).
inline constexpr float kPanSpeed = 0.3f;
inline constexpr float kPanLimit = 875.0f;
float PanX(float camera_x, float last_x, float new_x);

}  // namespace game::games::fashion_show

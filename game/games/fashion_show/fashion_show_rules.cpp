/*
 * Decides what is displayed or sent for a show, apart from any interface code. The tile and
 * start-page functions turn a show's status, its participants and the time left into plain view
 * records, which the lobby's components copy to the screen. No function keeps state between calls,
 * so each answer rests on the arguments and the settings alone.
 */
#include "game/games/fashion_show/fashion_show_rules.h"

#include <algorithm>
#include <cstdio>

#include "engine/io/json/json.h"
#include "game/net/settings.h"
#include "game/shell/platform/webgl_records.h"

namespace game::games::fashion_show {

using model::DictionaryFashionShow;
using model::DictionaryFashionShowEntry;

std::string FormatTimeLeft(Duration time_left) {
  // Fractions of a second are cut off and a negative time counts as zero. For example 3725 seconds
  // give 1 hour, 2 minutes and 5 seconds, "01:02:05".
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time_left).count();
  if (seconds < 0) seconds = 0;
  long long hours = (seconds / 3600) % 24;
  long long minutes = (seconds / 60) % 60;
  long long secs = seconds % 60;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, secs);
  return text;
}

TileView TileFor(const DictionaryFashionShow& show, Duration time_left) {
  TileView view;
  if (show.Status == DictionaryFashionShow::StatusNew) {
    view.title = show.Name + "\n(starting soon)";
    view.timer_text = show.Participants
                          ? std::to_string(show.Participants->size()) + " out of " +
                                std::to_string(net::Settings::FashionShowMaxParticipants) +
                                " models ready"
                          : std::string("waiting for models");
    view.polls = true;
  } else if (show.Status == DictionaryFashionShow::StatusActive) {
    view.votes_shown = true;
    view.votes_text = std::to_string(show.Votes);
    view.title = show.Name;
    view.timer_icon = true;
    // Left unset when the time is up; the tile then keeps the text it has.
    if (time_left > Duration::zero()) view.timer_text = FormatTimeLeft(time_left);
  } else if (show.Status == DictionaryFashionShow::StatusFinished) {
    view.votes_shown = true;
    view.votes_text = std::to_string(show.Votes);
    view.title = show.Name;
    view.timer_text = "Show has ended";
  } else {
    // Tells the tile to leave its content alone for a status not handled above.
    view.changes = false;
  }
  return view;
}

// The pointer belongs to the show and may be used only while the show keeps that entry. Missing
// participants or no match give null.
DictionaryFashionShowEntry* EntryOf(const DictionaryFashionShow& show, int64_t user_id) {
  if (!show.Participants) return nullptr;
  for (const auto& entry : *show.Participants) {
    if (entry && entry->UserId == user_id) return entry.get();
  }
  return nullptr;
}

StartPageView StartPageFor(const DictionaryFashionShow* show, int64_t user_id, Duration time_left) {
  StartPageView view;
  if (!show) {
    view.title = "FASHION SHOW";
    view.join = true;
    return view;
  }
  view.title = show->Name;
  const DictionaryFashionShowEntry* entry = EntryOf(*show, user_id);
  if (time_left > Duration::zero() && show->Status == DictionaryFashionShow::StatusActive) {
    view.open = true;
    view.timer = true;
  } else if (entry && show->Status == DictionaryFashionShow::StatusFinished) {
    if (entry->Prize == DictionaryFashionShowEntry::PrizeAvailable) {
      view.claim = true;
    } else if (entry->Prize == DictionaryFashionShowEntry::PrizeClaimed) {
      // A claimed prize ends the show for this player, so the page looks as it does without a show
      // and offers joining again.
      view.title = "FASHION SHOW";
      view.join = true;
    }
  } else if (show->Status == DictionaryFashionShow::StatusNew) {
    size_t count = show->Participants ? show->Participants->size() : 0;
    view.models_count = true;
    view.models_count_text = "starting soon, \n" + std::to_string(count) + " out of " +
                             std::to_string(net::Settings::FashionShowMaxParticipants) +
                             " models ready";
    view.refresh = true;
  }
  return view;
}

// Rounds up so that an odd last show gets a row: 5 shows give 3 rows, and 0 give 0.
int RowCount(size_t shows) { return static_cast<int>((shows + 1) / 2); }

int ScrollRowFor(const model::List<model::Shared<DictionaryFashionShow>>& shows, int64_t show_id) {
  int index = 0;
  for (size_t i = 0; i < shows.size(); ++i) {
    // The last match wins, and no match leaves 0. A show at index 5 gives row 5 / 2 = 2.
    if (shows[i] && shows[i]->Id == show_id) index = static_cast<int>(i);
  }
  return index / 2;
}

std::string ShareLink(std::string_view app_url, int32_t show_id, int64_t user_id) {
  return std::string(app_url) + "/?qlrefcat=fashionshowjoin&showId=" + std::to_string(show_id) +
         "&referrer=" + std::to_string(user_id) + "&fbrefcat=publish";
}

std::string InviteData(int32_t show_id, int64_t user_id) {
  shell::FashionShowInviteData data;
  data.qlrefcat = "fashionShow";
  data.showId = std::to_string(show_id);
  data.currentShowId = std::to_string(show_id);
  data.referrer = std::to_string(user_id);
  return engine::json::Write(data);
}

ModelButtons ButtonsFor(bool has_show_and_participant, bool own_model, bool time_left) {
  ModelButtons buttons;
  if (!has_show_and_participant) return buttons;
  // Another player's model can be bought with or without time left, but voted for only while time
  // is left; sharing and inviting are for the player's own model in that same time.
  buttons.buy = !own_model;
  buttons.vote = !own_model && time_left;
  buttons.share = own_model && time_left;
  buttons.invite = own_model && time_left;
  return buttons;
}

float PanX(float camera_x, float last_x, float new_x) {
  // Clamped to the same limit on both sides, so a drag beyond it leaves the camera at the edge.
  return std::clamp(camera_x + kPanSpeed * (new_x - last_x), -kPanLimit, kPanLimit);
}

}  // namespace game::games::fashion_show

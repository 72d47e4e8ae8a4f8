// The lobby's tiles and join page, the runway's buttons, share link, invitation and camera pan,
// as tables over the rules the screens draw from.
#include "game/games/fashion_show/fashion_show_rules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace game::games::fashion_show {
namespace {

using model::DictionaryFashionShow;
using model::DictionaryFashionShowEntry;
using std::chrono::hours;
using std::chrono::seconds;

// Checks the lobby's and runway's rules as plain functions: shows are built in memory, passed in
// with the time left, and the returned view or text is compared field by field. No screen, server
// or clock takes part, so a case is fixed by its arguments alone. The builder here feeds the tile,
// start page and row tests. A negative entrant count leaves the participant list null, which
// differs from an empty list, and a nonzero own id goes to the first entrant only, together with
// the prize.
model::Shared<DictionaryFashionShow> MakeShow(int32_t id, std::string status, int entrants,
                                              int64_t own_id = 0, std::string prize = "") {
  auto show = std::make_shared<DictionaryFashionShow>();
  show->Id = id;
  show->Name = "Show " + std::to_string(id);
  show->Status = std::move(status);
  show->Votes = 12;
  if (entrants >= 0) {
    show->Participants = std::make_shared<model::List<model::Shared<DictionaryFashionShowEntry>>>();
    for (int i = 0; i < entrants; ++i) {
      auto entry = std::make_shared<DictionaryFashionShowEntry>();
      entry->Id = 100 + i;
      // The other entrants get ids from 901 up, so a small own id such as 42 matches exactly one
      // of them. With no entrants the own id has no effect.
      entry->UserId = i == 0 && own_id ? own_id : 900 + i;
      entry->Prize = i == 0 ? prize : "";
      show->Participants->push_back(entry);
    }
  }
  return show;
}

TEST(FashionShowRulesTest, TimeLeftReadsAsHoursMinutesSecondsOfTheDay) {
  EXPECT_EQ(FormatTimeLeft(hours(5) + std::chrono::minutes(3) + seconds(9)), "05:03:09");
  EXPECT_EQ(FormatTimeLeft(seconds(0)), "00:00:00");
  // 23 hours and 3599 seconds make 86399 seconds, the last second before the hours would reach 24.
  EXPECT_EQ(FormatTimeLeft(hours(23) + seconds(3599)), "23:59:59");
}

TEST(FashionShowRulesTest, TilesFollowTheShowsStatus) {
  struct Case {
    std::string status;
    int entrants;  // -1: no participant list
    Duration left;
    bool votes;
    std::string title;
    bool icon;
    // An empty optional is an expected result in its own right, different from an empty string: it
    // tells the tile to leave its timer text alone.
    std::optional<std::string> timer;
    bool polls;
  };
  const Case cases[] = {
      {"new", 3, hours(0), false, "Show 7\n(starting soon)", false, "3 out of 8 models ready",
       true},
      {"new", -1, hours(0), false, "Show 7\n(starting soon)", false, "waiting for models", true},
      {"active", 8, hours(2) + seconds(5), true, "Show 7", true, "02:00:05", false},
      // A day that has run out keeps the last text shown.
      {"active", 8, -seconds(1), true, "Show 7", true, std::nullopt, false},
      {"finished", 8, -hours(30), true, "Show 7", false, "Show has ended", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status + " " + std::to_string(c.entrants));
    TileView view = TileFor(*MakeShow(7, c.status, c.entrants), c.left);
    EXPECT_TRUE(view.changes);
    EXPECT_EQ(view.votes_shown, c.votes);
    // The text is compared only where the count is shown, so a hidden count's text is left open.
    if (c.votes) {
      EXPECT_EQ(view.votes_text, "12");
    }
    EXPECT_EQ(view.title, c.title);
    EXPECT_EQ(view.timer_icon, c.icon);
    EXPECT_EQ(view.timer_text, c.timer);
    EXPECT_EQ(view.polls, c.polls);
  }
  // A status outside the three in the table asks for no change; the remaining fields of that view
  // are not checked.
  EXPECT_FALSE(TileFor(*MakeShow(7, "paused", 2), hours(1)).changes);
}

TEST(FashionShowRulesTest, StartPageShowsWhatTheCurrentShowAllows) {
  const int64_t me = 42;
  struct Case {
    const char* what;
    model::Shared<DictionaryFashionShow> show;
    Duration left;
    std::string title;
    bool join, claim, open, refresh, timer, models;
  };
  const Case cases[] = {
      {"no show", nullptr, hours(0), "FASHION SHOW", true, false, false, false, false, false},
      {"running", MakeShow(3, "active", 8, me), hours(3), "Show 3", false, false, true, false, true,
       false},
      {"prize to claim", MakeShow(3, "finished", 8, me, "available"), -hours(2), "Show 3", false,
       true, false, false, false, false},
      {"prize claimed", MakeShow(3, "finished", 8, me, "claimed"), -hours(2), "FASHION SHOW", true,
       false, false, false, false, false},
      {"finished, no prize", MakeShow(3, "finished", 8, me, ""), -hours(2), "Show 3", false, false,
       false, false, false, false},
      {"waiting", MakeShow(3, "new", 3, me), hours(0), "Show 3", false, false, false, true, false,
       true},
      {"day run out", MakeShow(3, "active", 8, me), -seconds(1), "Show 3", false, false, false,
       false, false, false},
      {"finished without me", MakeShow(3, "finished", 8), -hours(2), "Show 3", false, false, false,
       false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table owns the shows, so the raw pointer stays valid through the checks; in the first
    // case it is null, which must give the join page.
    StartPageView view = StartPageFor(c.show.get(), me, c.left);
    EXPECT_EQ(view.title, c.title);
    EXPECT_EQ(view.join, c.join);
    EXPECT_EQ(view.claim, c.claim);
    EXPECT_EQ(view.open, c.open);
    EXPECT_EQ(view.refresh, c.refresh);
    EXPECT_EQ(view.timer, c.timer);
    EXPECT_EQ(view.models_count, c.models);
  }
  // The temporary show lives until the end of this whole expression, long enough for the raw
  // pointer passed from it.
  EXPECT_EQ(StartPageFor(MakeShow(3, "new", 3, me).get(), me, hours(0)).models_count_text,
            "starting soon, \n3 out of 8 models ready");
}

TEST(FashionShowRulesTest, RowsOfTwoAndTheRowOfThePlayersShow) {
  EXPECT_EQ(RowCount(0), 0);
  EXPECT_EQ(RowCount(5), 3);
  EXPECT_EQ(RowCount(6), 3);
  model::List<model::Shared<DictionaryFashionShow>> shows;
  // Ids run from 10 to 16, so id 15 sits at index 5 and 5 / 2 gives row 2.
  for (int i = 0; i < 7; ++i) shows.push_back(MakeShow(10 + i, "active", 1));
  EXPECT_EQ(ScrollRowFor(shows, 15), 2);  // index 5
  EXPECT_EQ(ScrollRowFor(shows, 11), 0);  // index 1 stays at the top
  EXPECT_EQ(ScrollRowFor(shows, 99), 0);  // not listed
  // The repeated id lands at index 7, and 7 / 2 gives row 3 instead of the first match's row 0.
  shows.push_back(MakeShow(11, "active", 1));
  EXPECT_EQ(ScrollRowFor(shows, 11), 3);  // the last match counts
  EXPECT_EQ(MakeShow(44, "new", 0)->BackgroundSpriteName(), "2");
}

TEST(FashionShowRulesTest, RunwayButtonsByOwnerAndTime) {
  struct Case {
    bool has, own, time_left;
    ModelButtons expected;
  };
  const Case cases[] = {
      {true, false, true, {true, true, false, false}},
      {true, false, false, {true, false, false, false}},
      {true, true, true, {false, false, true, true}},
      {true, true, false, {false, false, false, false}},
      {false, false, true, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    ModelButtons b = ButtonsFor(c.has, c.own, c.time_left);
    EXPECT_EQ(b.buy, c.expected.buy);
    EXPECT_EQ(b.vote, c.expected.vote);
    EXPECT_EQ(b.share, c.expected.share);
    EXPECT_EQ(b.invite, c.expected.invite);
  }
}

TEST(FashionShowRulesTest, ShareLinkInvitationAndPan) {
  EXPECT_EQ(ShareLink("https://apps.example/quillora", 123, 456),
            "https://apps.example/quillora/?qlrefcat=fashionshowjoin&showId=123&referrer=456"
            "&fbrefcat=publish");
  // The whole text is compared, so key order counts, and the ids must be quoted strings.
  EXPECT_EQ(InviteData(123, 456),
            R"({"qlrefcat":"fashionShow","showId":"123","currentShowId":"123","referrer":"456"})");
  EXPECT_FLOAT_EQ(PanX(0, 200, 300), 30);
  EXPECT_FLOAT_EQ(PanX(860, 0, 100), 875);
  EXPECT_FLOAT_EQ(PanX(-860, 100, 0), -875);
}

}  // namespace
}  // namespace game::games::fashion_show

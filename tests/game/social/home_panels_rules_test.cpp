// The tables of the elevator, the calendar, the settings panel and clearance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/records.h"
#include "game/net/settings.h"
#include "game/social/calendar/calendar_controller.h"
#include "game/social/clearance/clearance_popup.h"
#include "game/social/elevator/elevator_controller.h"
#include "game/social/settings/app_settings.h"

namespace game::social {
namespace {

// The angle is worked out from the button list itself, so it follows the number of buttons and not
// the number of floors owned; that is why the texts, the floors and the angle are checked
// together.
TEST(ElevatorRules, ButtonsAndLargestAngleByFloorsAndStore) {
  struct Case {
    int32_t floors;
    bool own_store;
    std::vector<std::string> texts;
    float max_angle;
  };
  // Each angle is 30 times the button count minus 15. Three owned floors and the "+" make four
  // buttons, so 4 * 30 - 15 = 105. With seven floors the "+" is gone, so six and seven floors both
  // give seven buttons and 195. A neighbour's store gets no "+".
  const Case cases[] = {
      {1, true, {"1", "+"}, 45},
      {3, true, {"1", "2", "3", "+"}, 105},
      {6, true, {"1", "2", "3", "4", "5", "6", "+"}, 195},
      {7, true, {"1", "2", "3", "4", "5", "6", "7"}, 195},
      {4, false, {"1", "2", "3", "4"}, 105},
      {1, false, {"1"}, 15},
  };
  for (const Case& c : cases) {
    std::vector<FloorButtonSpec> buttons = FloorButtonsFor(c.floors, c.own_store);
    std::vector<std::string> texts;
    for (size_t i = 0; i < buttons.size(); ++i) {
      texts.push_back(buttons[i].text);
      // Floors count from 1 without a gap, so the "+" carries the floor it would buy: with three
      // owned it is the fourth button and its floor is 4.
      EXPECT_EQ(buttons[i].floor, static_cast<int32_t>(i + 1));
    }
    EXPECT_EQ(texts, c.texts) << c.floors << (c.own_store ? " own" : " neighbour");
    EXPECT_FLOAT_EQ(MaxAngleFor(buttons), c.max_angle) << c.floors;
  }
}

TEST(ElevatorRules, NextFloorPriceByLevel) {
  struct Case {
    int32_t owned;
    int32_t level;
    int32_t floor;
    int32_t price;
    bool credits;
    const char* question;
  };
  // The level picks the currency as well as the price: with two floors owned, level 30 pays 10
  // credits while 35 and 40 pay 20,000 dollars. The question writes 20000 with a separator but
  // shortens 10000000 to 10M.
  const Case cases[] = {
      {1, 1, 2, 5, true, "Unlock and Purchase Floor 2 NOW for 5 Mall Credits"},
      {2, 30, 3, 10, true, "Unlock and Purchase Floor 3 NOW for 10 Mall Credits"},
      {2, 35, 3, 20000, false, "Unlock and Purchase Floor 3 NOW for 20,000 Mall Dollars"},
      {2, 40, 3, 20000, false, "Unlock and Purchase Floor 3 NOW for 20,000 Mall Dollars"},
      {5, 300, 6, 10000000, false, "Unlock and Purchase Floor 6 NOW for 10M Mall Dollars"},
      {6, 349, 7, 300, true, "Unlock and Purchase Floor 7 NOW for 300 Mall Credits"},
  };
  for (const Case& c : cases) {
    auto offer = NextFloorOffer(c.owned, c.level);
    // The lines below read through the offer, so a missing one has to end the test here.
    ASSERT_TRUE(offer) << c.owned;
    EXPECT_EQ(offer->floor, c.floor);
    EXPECT_EQ(offer->price, c.price);
    EXPECT_EQ(offer->credits, c.credits);
    EXPECT_EQ(offer->question, c.question);
  }
  EXPECT_FALSE(NextFloorOffer(7, 500)) << "all seven owned";
}

TEST(CalendarRules, LooksAndDaysLeftOfAStreakOfThreeWithDayOneClaimed) {
  struct Case {
    int32_t day;
    DayLook look;
    std::string days_left;
  };
  // The days left are the day minus the streak: day 5 at a streak of 3 gives 2. Days within the
  // streak get no text, claimed or not.
  const Case cases[] = {{1, DayLook::Collected, ""},
                        {2, DayLook::Available, ""},
                        {3, DayLook::Available, ""},
                        {4, DayLook::NotReady, "1 More Day"},
                        {5, DayLook::NotReady, "2 More Days"}};
  for (const Case& c : cases) {
    EXPECT_EQ(DayLookFor(c.day, 3, c.day == 1), c.look) << c.day;
    EXPECT_EQ(DaysLeftText(c.day, 3), c.days_left) << c.day;
  }
  EXPECT_EQ(NotYetAvailableText(2),
            "You already collected your bonus today. This one will be available in 2 days!");
  EXPECT_EQ(NotYetAvailableText(1),
            "You already collected your bonus today. This one will be available tomorrow!");
}

TEST(SettingsRules, ButtonsShownByPlatform) {
  struct Case {
    std::optional<std::string_view> platform;
    bool links;
    bool restore;
  };
  const Case cases[] = {{net::Settings::AndroidPlatform, true, false},
                        {net::Settings::IosPlatform, true, true},
                        {net::Settings::WebGLPlatform, false, false}};
  for (const Case& c : cases) {
    SettingsButtonsShown shown = ButtonsShownOn(c.platform);
    EXPECT_EQ(shown.links, c.links) << *c.platform;
    EXPECT_EQ(shown.restore, c.restore) << *c.platform;
  }
}

TEST(SettingsRules, DatabaseVersionDropsTheExtensionOfLongEnoughNames) {
  // The folder goes first, and the six characters of the extension are then taken off the bare
  // name. "a.gz" has four characters, so it is shown whole although the full path is longer than
  // six; ".mp.gz" has exactly six and leaves nothing.
  EXPECT_EQ(DatabaseVersionText("/catalogue/catalogue-2026.mp.gz"), "DB: catalogue-2026");
  EXPECT_EQ(DatabaseVersionText("catalogue-7.mp.gz"), "DB: catalogue-7");
  EXPECT_EQ(DatabaseVersionText(".mp.gz"), "DB: ");
  EXPECT_EQ(DatabaseVersionText("/catalogue/a.gz"), "DB: a.gz") << "shorter than the extension";
  EXPECT_EQ(DatabaseVersionText(""), "DB: ");
}

TEST(SettingsRules, ServerPagesOpenOnlyUnderTheApiHost) {
  const std::string host = "https://api.quillora.example";
  struct Case {
    const char* path;
    std::optional<std::string> page;
  };
  // The expected page is the resolved address, so "/a/../privacy/x" becomes "/privacy/x". The
  // refused paths would change the host or port once joined to it or resolved against it: "@"
  // turns the host into user information, a leading dot or letter extends its name, and two
  // slashes, or a slash and a backslash, start another host. An empty path and a bare "/" name no
  // page.
  const Case cases[] = {
      {"/privacy/export/abc", host + "/privacy/export/abc"},
      {"/privacy/deletion/k?x=1", host + "/privacy/deletion/k?x=1"},
      {"/a/../privacy/x", host + "/privacy/x"},
      {"@evil.example/x", std::nullopt},
      {".evil.example/x", std::nullopt},
      {"//evil.example/x", std::nullopt},
      {"/\\evil.example/x", std::nullopt},
      {":8443/x", std::nullopt},
      {"evil", std::nullopt},
      {"", std::nullopt},
      {"/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PageOnApiHost(host, c.path), c.page) << c.path;
  EXPECT_EQ(PageOnApiHost("http://127.0.0.1:8420", "/privacy/export/k"),
            "http://127.0.0.1:8420/privacy/export/k");
}

TEST(ClearanceRules, TimeLeftAtEachBoundary) {
  constexpr int64_t now = 1'800'000'000;
  struct Case {
    int64_t left;
    const char* text;
  };
  // Whole units are counted and the rest is dropped: 7199 seconds hold one full hour, and three
  // days and four hours read as three days. The unit changes exactly at 60, 3600 and 86400; under
  // a minute, and after the end, the text is empty.
  const Case cases[] = {
      {-3600, ""},
      {0, ""},
      {59, ""},
      {60, "1 minute left"},
      {119, "1 minute left"},
      {120, "2 minutes left"},
      {3599, "59 minutes left"},
      {3600, "1 hour left"},
      {7199, "1 hour left"},
      {7200, "2 hours left"},
      {86399, "23 hours left"},
      {86400, "1 day left"},
      {2 * 86400 - 1, "1 day left"},
      {2 * 86400, "2 days left"},
      {3 * 86400 + 4 * 3600, "3 days left"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToReadableTimeLeft(now + c.left, now), c.text) << c.left;
}

TEST(ClearanceRules, ShareLinkNamesTheKindTheItemAndThePlayer) {
  net::JsonUserClearanceItem item;
  item.itemId = 1207;
  item.clearanceType = net::JsonUserClearanceItem::ClearanceTypeWeekly;
  // This player id does not fit in 32 bits, so the link must carry it as a 64-bit number.
  EXPECT_EQ(ClearanceShareLink("https://apps.example/quillora/", item, 5000000007),
            "https://apps.example/quillora/?clearance=weekly&item_id=1207&qlrefcat=clearance_post"
            "&referrer=5000000007&fbrefcat=publish");
  item.clearanceType = net::JsonUserClearanceItem::ClearanceTypeDaily;
  EXPECT_EQ(ClearanceShareLink("https://apps.example/quillora/", item, 42),
            "https://apps.example/quillora/?clearance=daily&item_id=1207&qlrefcat=clearance_post"
            "&referrer=42&fbrefcat=publish");
}

}  // namespace
}  // namespace game::social

// The panels alone over the fake transport, played through the scripted player: the consent
// switch, the buttons each platform shows, a data page off the API host, the claim-all that
// meets a row it cannot read, the floor bought from an answer without counters, and a recycled
// clearance row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/game_object.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/shell/platform/facebook_feed.h"
#include "game/shell/store_seams.h"
#include "game/shell/ui/layout.h"
#include "game/shell/windows/persistent_windows.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/social/calendar/calendar_controller.h"
#include "game/social/clearance/clearance_popup.h"
#include "game/social/elevator/floor_picker.h"
#include "game/social/settings/app_settings.h"
#include "game/store/store_openers.h"
#include "platform/browser/browser.h"
#include "platform/social/social_network_sdk.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::social {
namespace {

using engine::FakeHttpAnswer;

// A home screen's canvas over the run-long object and the shared windows, on the fake transport.
class PanelWorld {
 public:
  // The graphics draw through the world's engine and the player acts on both, so the three members
  // are declared in this order: world, graphics, player.
  PanelWorld()
      : graphics(world.engine_, shell::testing::ReferenceScreen()),
        player(world.engine_, &graphics) {
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    engine::Screen::Set(1280, 720, 100);
    // Resetting comes before the message opener is set, or it would wipe the recorder. Messages
    // are then kept as texts in order of arrival, which lets a test check both the last one and
    // that there was none.
    store::StoreOpeners::Reset();
    store::StoreOpeners::Get().ShowSystemMessage =
        [this](std::string_view text, model::SystemMessageType) { messages.emplace_back(text); };
    platform::Browser::SetCurrent(&browser);
    shell::AddPersistentWindows();
    canvas = &shell::ui::ScreenCanvas("HomeCanvas", 0)->transform();
    shell::ui::EnsureEventSystem();
    world.Tick(2);
  }
  // The opener holds this object and the browser pointer leads to a member, so both are cleared
  // before the members go.
  ~PanelWorld() {
    store::StoreOpeners::Reset();
    platform::Browser::SetCurrent(nullptr);
  }
  // The pointers lead to the transport's own record of requests, so they are meant for reading at
  // once and must not be kept beyond the panel. An empty result shows that no matching request was
  // sent.
  std::vector<const engine::RecordedHttpRequest*> Sent(std::string_view part) const {
    std::vector<const engine::RecordedHttpRequest*> found;
    for (const auto& request : world.transport->sent()) {
      if (request.url.find(part) != std::string::npos) found.push_back(&request);
    }
    return found;
  }
  model::User& user() { return *world.manager->User(); }

  shell::testing::ShellWorld world;
  engine::Graphics graphics;
  tests::ScriptedPlayer player;
  platform::LocalBrowser browser;
  engine::Transform* canvas = nullptr;
  std::vector<std::string> messages;
};

constexpr char kSettings[] = "HomeCanvas/AppSettings/Frame/Content/";

std::string In(const char* root, std::string_view rest) { return root + std::string(rest); }

// Checks the switch from each stored answer and for both outcomes of the request. A failed request
// has to leave the caption and the stored consent as they were.
TEST(AppSettingsPanel, ConsentSwitchSendsTheOtherAnswerAndKeepsItOnlyOnSuccess) {
  struct Case {
    model::PersonalizedAds consent;
    long status;
    const char* shown_before;
    const char* sent;
    const char* shown_after;
    model::PersonalizedAds stored;
  };
  using P = model::PersonalizedAds;
  // An unanswered consent (Na) is shown as "No" and its switch sends yes, just like a stored No.
  // After the failed request in the fourth row it is still Na, not turned into No.
  const Case cases[] = {
      {P::Na, 200, "No", "option=yes", "Yes", P::Yes},
      {P::No, 200, "No", "option=yes", "Yes", P::Yes},
      {P::Yes, 200, "Yes", "option=no", "No", P::No},
      {P::Na, 500, "No", "option=yes", "No", P::Na},
      {P::Yes, 503, "Yes", "option=no", "Yes", P::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sent) + " answered " + std::to_string(c.status));
    // A new panel for each row, so the list of sent requests starts empty and a count of one means
    // this tap's request.
    PanelWorld panel;
    // The body claims success in each row; with 500 and 503 the status alone tells the panel that
    // the request failed.
    panel.world.transport->Route("/personalizedads",
                                 FakeHttpAnswer::Status(c.status, R"({"success":true})"));
    panel.user().Info->Personalized_Ads = c.consent;
    BuildAppSettings(panel.canvas)->Open();
    ASSERT_TRUE(panel.player.StepUntilShown(In(kSettings, "PersonalizedAdsButton"), 20));
    panel.player.Step(12);
    EXPECT_EQ(panel.player.TextAt(In(kSettings, "PersonalizedAdsButton")), c.shown_before);
    ASSERT_TRUE(panel.player.Tap(In(kSettings, "PersonalizedAdsButton")));
    // The overlay goes up with the tap itself, so waiting for it to go down is waiting for the
    // answer to be handled.
    EXPECT_TRUE(panel.world.scene_controls.overlay_visible);
    ASSERT_TRUE(panel.player.StepUntil([&] { return !panel.world.scene_controls.overlay_visible; },
                                       60, "the overlay down"));
    auto sent = panel.Sent("/personalizedads");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->body, c.sent);
    EXPECT_EQ(panel.player.TextAt(In(kSettings, "PersonalizedAdsButton")), c.shown_after);
    EXPECT_EQ(panel.user().Info->Personalized_Ads, c.stored);
  }
}

TEST(AppSettingsPanel, ButtonsEachPlatformShows) {
  const std::vector<std::string> always = {"SoundButton", "MusicButton", "PersonalizedAdsButton"};
  const std::vector<std::string> links = {"HelpAndSupportButton",  "PrivacyPolicyButton",
                                          "TermsOfServiceButton",  "RequestPlayerDataButton",
                                          "RequestGameDataButton", "LogOutButton",
                                          "DeleteAccountButton"};
  struct Case {
    const char* platform;
    bool links;
    bool restore;
  };
  // The first group of buttons is expected on each platform. The second stands or falls as a whole
  // with links, while the restore button has a column of its own because Android shows the links
  // but no restore.
  for (const Case& c :
       {Case{"android", true, false}, Case{"ios", true, true}, Case{"webgl", false, false}}) {
    SCOPED_TRACE(c.platform);
    PanelWorld panel;
    // The current configuration is copied and just the platform changed. The scope has to be up
    // before the panel is built and opened, and it ends with this round of the loop, so the next
    // platform does not inherit this one.
    net::ClientConfig config = net::Settings::Config();
    config.platform = c.platform;
    net::ScopedClientConfig platform(config);
    BuildAppSettings(panel.canvas)->Open();
    panel.player.Step(12);
    for (const std::string& name : always) EXPECT_TRUE(panel.player.IsShown(kSettings + name));
    for (const std::string& name : links) {
      EXPECT_EQ(panel.player.IsShown(kSettings + name), c.links) << name;
    }
    EXPECT_EQ(panel.player.IsShown(In(kSettings, "IOSRestorePurchasesButton")), c.restore);
    EXPECT_TRUE(panel.player.IsShown("HomeCanvas/AppSettings/Frame/CloseButton"));
  }
}

TEST(AppSettingsPanel, AServerPageOffTheApiHostIsNotOpened) {
  struct Case {
    const char* data_url;
    bool opened;
  };
  for (const Case& c : {Case{"/privacy/export/k1", true}, Case{"@evil.example/x", false},
                        Case{"//evil.example/x", false}}) {
    SCOPED_TRACE(c.data_url);
    PanelWorld panel;
    panel.world.transport->Route(
        "/preparerequesteddata",
        FakeHttpAnswer::Ok(std::string(R"({"success":true,"type":"player","dataUrl":")") +
                           c.data_url + "\"}"));
    BuildAppSettings(panel.canvas)->Open();
    panel.player.Step(12);
    ASSERT_TRUE(panel.player.Tap(In(kSettings, "RequestPlayerDataButton")));
    panel.player.Step(6);
    ASSERT_EQ(panel.Sent("/preparerequesteddata").size(), 1u);
    EXPECT_EQ(panel.Sent("/preparerequesteddata")[0]->body, "type=player");
    // The request is sent and the overlay comes down in each case; what differs is whether the
    // page opens or a message appears.
    EXPECT_FALSE(panel.world.scene_controls.overlay_visible);
    if (c.opened) {
      ASSERT_EQ(panel.browser.opened().size(), 1u);
      EXPECT_EQ(panel.browser.opened()[0],
                net::UrlManager::Instance().apiHost() + std::string(c.data_url));
      EXPECT_TRUE(panel.messages.empty());
    } else {
      EXPECT_TRUE(panel.browser.opened().empty());
      EXPECT_EQ(panel.messages, std::vector<std::string>{"Something went wrong"});
    }
  }
}

constexpr char kCalendar[] = "HomeCanvas/Calendar/Frame/Content/";

// Replaces the catalogue's rewards, clearing the list first so that exactly five remain. The
// position gives the day: the second entry, two credits, is day 2.
void FiveRewards(model::JsonGame& game) {
  game.fiveDayRewards->clear();
  for (auto [type, value] : {std::pair{"Coins", 500},
                             {"Credit", 2},
                             {"Coins", 1500},
                             {"Credit", 5},
                             {"RewardList", 0}}) {
    auto reward = std::make_shared<model::JsonFiveDayReward>();
    reward->type = type;
    reward->value = value;
    game.fiveDayRewards->push_back(reward);
  }
}

TEST(CalendarPanel, ClaimAllDrawsTheDaysItSendsAndAddsThemOnSuccess) {
  PanelWorld panel;
  FiveRewards(*panel.world.manager->Game());
  panel.user().FiveDayGiftsData->Streak = 3;
  panel.user().FiveDayGiftsData->Claimed->assign({1});
  // The answer comes during the ten frames stepped later, which leaves time to look at the cells
  // and the record before it.
  panel.world.transport->Route(
      "/claimfivedayrewards", FakeHttpAnswer::Ok(R"({"ChangeItems":{"Credit":9,"Coins":800}})", 6));
  CalendarController* calendar = BuildCalendar(panel.canvas);
  calendar->Open();
  panel.player.Step(12);
  auto looks = [&] {
    std::vector<DayLook> all;
    for (DayCell* cell : calendar->day_cells()) {
      if (cell) all.push_back(cell->look());  // a stray row has none
    }
    return all;
  };
  using L = DayLook;
  EXPECT_EQ(looks(),
            (std::vector<L>{L::Collected, L::Available, L::Available, L::NotReady, L::NotReady}));
  EXPECT_EQ(panel.player.TextAt(In(kCalendar, "FiveDayRow/DayCell 4/DaysLeft")), "1 More Day");
  EXPECT_EQ(panel.player.TextAt(In(kCalendar, "FiveDayRow/DayCell 5/DaysLeft")), "2 More Days");
  // The reward list has a value of 0, yet the cell writes x1 for it instead of showing the value.
  EXPECT_EQ(panel.player.TextAt(In(kCalendar, "FiveDayRow/DayCell 5/Prize/PrizeAmount")), "x1");

  ASSERT_TRUE(panel.player.Tap(In(kCalendar, "ClaimButton")));
  ASSERT_EQ(panel.Sent("/claimfivedayrewards").size(), 1u);
  // Day 1 is claimed already and left out; the comma between 2 and 3 is percent-encoded as %2C in
  // the form body.
  EXPECT_EQ(panel.Sent("/claimfivedayrewards")[0]->body, "days=2%2C3");
  EXPECT_EQ(looks(),
            (std::vector<L>{L::Collected, L::Collected, L::Collected, L::NotReady, L::NotReady}))
      << "drawn before the answer";
  // The cells run ahead of the record: the days are drawn as collected with the tap, but the list
  // keeps day 1 alone until the answer succeeds.
  EXPECT_EQ(*panel.user().FiveDayGiftsData->Claimed, (model::List<int32_t>{1}));
  panel.player.Step(10);
  EXPECT_EQ(*panel.user().FiveDayGiftsData->Claimed, (model::List<int32_t>{1, 2, 3}));
  EXPECT_EQ(panel.user().Stats->Credit, 9);
  EXPECT_EQ(panel.messages.back(),
            "You have successfully collected the reward. Get the next one tomorrow!");

  // A row that is not a day cell: the whole claim stops before any cell is redrawn.
  panel.user().FiveDayGiftsData->Streak = 5;
  // The streak of 5 has just made days 4 and 5 claimable, so without this row the claim would send
  // them. The stray object has no DayCell and hangs under the same parent as the cells.
  engine::GameObject* stray = engine::GameObject::Create("Stray");
  stray->transform().SetParent(&calendar->fiveDayRow->transform(), false);
  size_t messages = panel.messages.size();
  ASSERT_TRUE(panel.player.Tap(In(kCalendar, "ClaimButton")));
  panel.player.Step(4);
  EXPECT_EQ(panel.Sent("/claimfivedayrewards").size(), 1u) << "nothing sent";
  EXPECT_EQ(panel.messages.size(), messages) << "nothing shown";
  // Days 4 and 5 lie within the new streak, so a redraw would change their look; still reading
  // NotReady shows that they were not touched.
  EXPECT_EQ(looks(),
            (std::vector<L>{L::Collected, L::Collected, L::Collected, L::NotReady, L::NotReady}))
      << "days 4 and 5 not drawn as collected";
}

// Buys floor 2 with a reply that leaves out the counters, so the credits checked afterwards have
// to come from a second request for the player.
TEST(ElevatorWidget, AFloorBoughtWithoutCountersInTheAnswerReadsThemAgain) {
  PanelWorld panel;
  net::Auth::SetStoreFloor(1);
  panel.user().Floors = 1;
  panel.user().Stats->Credit = 50;
  // This reply has Floors but no Stats. The next route answers the follow-up read of player 42
  // with 45 credits in place of the 50 set above.
  panel.world.transport->Route("/floorunlock", FakeHttpAnswer::Ok(R"({"Floors":2})"));
  panel.world.transport->Route("/user/42?", FakeHttpAnswer::Ok(R"({"Stats":{"Credit":45}})"));
  BuildElevator(panel.canvas);
  panel.player.Step(2);
  ASSERT_TRUE(panel.player.Tap("HomeCanvas/Elevator/ExpandButton"));
  ASSERT_TRUE(panel.player.StepUntilShown("HomeCanvas/Elevator/Rotator/FloorButton 2", 40));
  EXPECT_EQ(panel.player.TextAt("HomeCanvas/Elevator/Rotator/FloorButton 2"), "+");
  ASSERT_TRUE(panel.player.Tap("HomeCanvas/Elevator/Rotator/FloorButton 2"));
  ASSERT_TRUE(
      panel.player.StepUntilShown("ModalWindowCanvas/Dialog/Frame/Content/ActionButton", 40));
  ASSERT_TRUE(panel.player.Tap("ModalWindowCanvas/Dialog/Frame/Content/ActionButton"));
  ASSERT_TRUE(panel.player.StepUntil([&] { return panel.user().Floors == 2; }, 40, "floor 2"));
  // Floors changes with the first reply; these frames give the second request time to answer.
  panel.player.Step(6);
  EXPECT_EQ(panel.messages.back(), "Success!");
  EXPECT_FALSE(panel.world.scene_controls.overlay_visible);
  EXPECT_EQ(panel.Sent("/user/42?").size(), 1u) << "the counters are read again";
  EXPECT_EQ(panel.user().Stats->Credit, 45);
  EXPECT_EQ(panel.player.TextAt("HomeCanvas/Elevator/Rotator/FloorButton 2"), "2");
  EXPECT_EQ(panel.player.TextAt("HomeCanvas/Elevator/Rotator/FloorButton 3"), "+");
  EXPECT_EQ(net::Auth::StoreFloor(), 1);
}

// Helping friends that answer a few frames late, in the order asked.
class SlowFriends : public IClearanceDataProviderInterface {
 public:
  engine::Routine GetClearanceItems(std::function<void(ClearanceItems)> onDone) override {
    if (onDone) onDone({});
    co_return;
  }
  // The parameters are taken by value so that the coroutine owns them across the wait; references
  // could be gone by the time the answer is given. The id is noted before the wait, so asked also
  // shows requests whose answers are still open.
  engine::Routine GetFriendData(std::string friendID,
                                std::function<void(HelpingFriendData)> onDone) override {
    asked.push_back(friendID);
    co_await engine::WaitForSeconds(0.2f);
    if (onDone) onDone({friendID, "Friend " + friendID, "", false});
  }
  // Item 7 alone counts as owned, which the row test uses for the closet text.
  bool IsOwnedItem(int32_t itemId) override { return itemId == 7; }
  std::vector<std::string> asked;
};

// The number of friends helping and the list of their ids are set separately, because an item may
// count helpers without naming them.
std::shared_ptr<net::JsonUserClearanceItem> Item(int32_t id, int32_t needed, int32_t helping,
                                                 std::vector<std::string> helpers) {
  auto item = std::make_shared<net::JsonUserClearanceItem>();
  item->itemId = id;
  item->friendsNeeded = needed;
  item->friendsHelping = helping;
  *item->helperIds = std::move(helpers);
  // An end long past, so no time left is written and the details stop after the line break.
  item->endDate = 0;
  return item;
}

// Builds one cell by hand and gives it four items in turn, as a recycling list would. Each SetData
// must overwrite the text, the panel and the button completely, and answers for an earlier item
// must not add friends to a later one.
TEST(ClearanceRow, ARecycledRowSetsEveryValueAgainAndDropsLateFriends) {
  PanelWorld panel;
  engine::RectTransform* row = engine::RectTransform::Create("Row", panel.canvas);
  auto* cell = row->game_object().AddComponent<ClearanceItemCell>();
  cell->itemName = shell::ui::Label(&row->transform(), "Name", "", {});
  cell->detailsText = shell::ui::Label(&row->transform(), "Details", "", {});
  cell->actionButton =
      shell::ui::CaptionedButton(&row->transform(), "Ask", "Ask", shell::ui::PrimaryButton(),
                                 shell::ui::Anchor::kCenter, {0, 0}, {10, 10});
  cell->rightPanel = &shell::ui::FullNode(&row->transform(), "RightPanel")->game_object();
  cell->friendsHelpingContent =
      &shell::ui::FullNode(&cell->rightPanel->transform(), "Friends")->game_object();
  // Makes one friend cell under the given parent with just a name label, the part this test reads.
  // The object belongs to the row's tree, so the plain pointer is returned without handing over
  // ownership.
  cell->helpingFriendTemplate = [](engine::Transform* parent) {
    engine::RectTransform* made = engine::RectTransform::Create("Friend", parent);
    auto* friend_cell = made->game_object().AddComponent<ClearanceFriendHelpingCell>();
    friend_cell->friendName = shell::ui::Label(&made->transform(), "Name", "", {});
    return &made->game_object();
  };
  SlowFriends friends;
  auto names = [&] {
    std::vector<std::string> shown;
    for (engine::Transform* child : cell->friendsHelpingContent->transform().children()) {
      if (auto* each = child->game_object().GetComponent<ClearanceFriendHelpingCell>()) {
        shown.push_back(each->friendName->text());
      }
    }
    return shown;
  };

  // The row shows an item with two helpers (and an id that is not a number), then at once
  // another item: the first item's helpers arrive late and are dropped.
  cell->SetData(Item(5, 3, 2, {"11", "../me", "12"}), &friends);
  // No frame has passed yet, so the requests start inside SetData itself. Of the three ids "../me"
  // is skipped.
  EXPECT_EQ(friends.asked, (std::vector<std::string>{"11", "12"})) << "only decimal ids asked";
  // Comes before the 0.2 second wait ends, so the requests for 11 and 12 are still open when the
  // row changes.
  cell->SetData(Item(6, 5, 1, {"13"}), &friends);
  panel.player.Step(12);
  // Friend 13 was asked last and waits just as long, so by the time it shows, the answers for 11
  // and 12 were due too; their absence means they were dropped.
  EXPECT_EQ(names(), std::vector<std::string>{"Friend 13"});
  EXPECT_EQ(cell->detailsText->text(), "1/5 helping\n");
  EXPECT_TRUE(cell->rightPanel->active_self());
  EXPECT_TRUE(cell->actionButton->interactable());

  // An owned item without helpers: the panel goes, the text and the button follow.
  cell->SetData(Item(7, 5, 5, {}), &friends);
  EXPECT_FALSE(cell->rightPanel->active_self());
  // Being owned wins over the count: 5 of 5 would otherwise read "5/5 helping".
  EXPECT_EQ(cell->detailsText->text(), "in your closet");
  EXPECT_FALSE(cell->actionButton->interactable());
  // Complete but not owned: the button is off too.
  cell->SetData(Item(8, 3, 3, {}), &friends);
  EXPECT_EQ(cell->detailsText->text(), "3/3 helping\n");
  EXPECT_FALSE(cell->actionButton->interactable());
}

TEST(ClearancePopupRows, TallRowsOnlyWithHelpersCountedAndNamed) {
  PanelWorld panel;
  ClearancePopup* popup = AddClearance(ClearancePopup::ClearanceDataProvider::MockObject);
  ASSERT_NE(popup, nullptr);
  // OnDataLoaded is called directly, so the rows are measured without waiting for the mock's
  // items. The three items cover no helpers, five counted and named, and two counted without ids.
  popup->OnDataLoaded(
      {Item(1, 3, 0, {}), Item(2, 5, 5, {"1", "2", "3", "4", "5"}), Item(3, 5, 2, {})});
  EXPECT_EQ(popup->GetCellViewSize(0), ClearancePopup::kShortRow);
  EXPECT_EQ(popup->GetCellViewSize(1), ClearancePopup::kTallRow);
  EXPECT_EQ(popup->GetCellViewSize(2), ClearancePopup::kShortRow) << "counted but not named";
  popup->OnDataLoaded({});
  EXPECT_EQ(popup->loadingProgressLabel->text(), "There are no items to show.");
}

}  // namespace
}  // namespace game::social

namespace game::social {
namespace {

TEST(ElevatorWidget, TheDialTurnsOnlyWhileTheProbeStaysInRange) {
  PanelWorld panel;
  net::Auth::SetStoreFloor(1);
  // Five floors and the "+" make six buttons, so the largest angle is 6 * 30 - 15 = 165.
  panel.user().Floors = 5;
  BuildElevator(panel.canvas);
  panel.player.Step(2);
  ASSERT_TRUE(panel.player.Tap("HomeCanvas/Elevator/ExpandButton"));
  ASSERT_TRUE(panel.player.StepUntilShown("HomeCanvas/Elevator/Rotator/FloorButton 6", 40));
  FloorPicker* dial = FloorPicker::Instance();
  ASSERT_NE(dial, nullptr);
  EXPECT_FLOAT_EQ(dial->max_angle(), 165);
  // The dial opens at 75, the lower end of its range, so at first there is room to turn in one
  // direction only.
  EXPECT_FLOAT_EQ(dial->angle(), 75);
  // Right turns the probe below 75: the dial stays.
  ASSERT_TRUE(panel.player.Drag("HomeCanvas/Elevator/Rotator", {160, 0}));
  panel.player.Step(2);
  EXPECT_FLOAT_EQ(dial->angle(), 75);
  // Left turns it the other way, twice the probe's step each time.
  ASSERT_TRUE(panel.player.Drag("HomeCanvas/Elevator/Rotator", {-160, 0}));
  panel.player.Step(2);
  EXPECT_GT(dial->angle(), 75);
  EXPECT_LT(dial->angle(), 165);
  // Far left: it stops near the largest angle and goes no further.
  ASSERT_TRUE(panel.player.Drag("HomeCanvas/Elevator/Rotator", {-1200, 0}, 24));
  panel.player.Step(2);
  float stopped = dial->angle();
  // The dial moves in steps, and one whose probe would leave the range is not made, so it can stop
  // short of 165; the check leaves room for that.
  EXPECT_GT(stopped, 140);
  ASSERT_TRUE(panel.player.Drag("HomeCanvas/Elevator/Rotator", {-600, 0}, 12));
  panel.player.Step(2);
  EXPECT_FLOAT_EQ(dial->angle(), stopped);
  // The labels stay level however the dial turns.
  engine::GameObject* button = panel.player.Find("HomeCanvas/Elevator/Rotator/FloorButton 3");
  ASSERT_NE(button, nullptr);
  EXPECT_NEAR(button->transform().rotation(), 0, 0.01);
}

}  // namespace
}  // namespace game::social

namespace game::social {
namespace {

TEST(CalendarBanners, EachStoryTakesThePlayerWhereItPoints) {
  struct Case {
    const char* type;
    int64_t id;
    const char* scene;  // "" for none
    model::CollectionSceneCategory category;
    bool overlay;
  };
  using C = model::CollectionSceneCategory;
  // The category starts as Premium, so the Collection rows with ids 0 and 2 show it being changed
  // to Regular and Vip. Id 7 stands for no category, yet the collection still opens. A Weather
  // story opens nothing at all.
  const Case cases[] = {
      {"WheelOfFashion", 0, "WheelOfFashion", C::Premium, false},
      {"MysteryBox", 0, "MysteryBox", C::Premium, false},
      {"Store", 7, "MallStore", C::Premium, false},
      {"VipStore", 8, "MallStore", C::Premium, true},
      {"Collection", 0, "Collection", C::Regular, false},
      {"Collection", 1, "Collection", C::Premium, false},
      {"Collection", 2, "Collection", C::Vip, false},
      {"Collection", 7, "Collection", C::Premium, false},  // logged, tab kept
      {"NavSelect", 1, "", C::Premium, false},
      {"Weather", 0, "", C::Premium, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.id));
    PanelWorld panel;
    std::vector<std::string> scenes;
    // Records the scene names in place of loading them; more than one opening would show as a
    // longer list.
    store::StoreOpeners::Get().OpenSideGameScene = [&](std::string_view scene) {
      scenes.emplace_back(scene);
    };
    shell::GameManager& manager = *panel.world.manager;
    // The filter starts at Lowest so that Highest can only come from Act, and the overlay starts
    // as the opposite of what the row expects for the same reason.
    manager.collectionDefaultActiveCategory = C::Premium;
    manager.collectionDefaultActiveFilter = model::CollectionFilter::Lowest;
    shell::MallStoreOverlay::Set(!c.overlay);
    model::JsonDailyStory story;
    story.Type = c.type;
    story.Id = c.id;
    BannerCell::Act(story);
    EXPECT_EQ(scenes, c.scene[0] ? std::vector<std::string>{c.scene} : std::vector<std::string>{});
    EXPECT_EQ(manager.collectionDefaultActiveCategory, c.category);
    // The filter is set for each Collection story, including id 7, whose category stays as it was.
    if (std::string(c.type) == "Collection") {
      EXPECT_EQ(manager.collectionDefaultActiveFilter, model::CollectionFilter::Highest);
    }
    // Matches both Store and VipStore; the story's id becomes the store to visit, entered on floor
    // 1, and the overlay tells the two apart.
    if (std::string(c.type).ends_with("Store")) {
      EXPECT_EQ(net::Auth::StoreId(), c.id);
      EXPECT_EQ(net::Auth::StoreFloor(), 1);
      EXPECT_EQ(shell::MallStoreOverlay::Get(), c.overlay);
    }
    if (c.id == 1 && std::string(c.type) == "NavSelect") {
      EXPECT_EQ(panel.messages, std::vector<std::string>{"VIP Club on mobile is coming soon"});
    }
  }
}

}  // namespace
}  // namespace game::social

namespace game::social {
namespace {

TEST(AppSettingsPanel, ConfirmedDeletionOpensTheStatusPageOnTheApiHostAndStaysLoggedIn) {
  // Both addresses go through the same confirmed request; only the one beginning with a slash
  // belongs to the API host and is opened.
  for (const char* status_url : {"/privacy/deletion/k2", "@evil.example/x"}) {
    SCOPED_TRACE(status_url);
    PanelWorld panel;
    panel.world.transport->Route(
        "/requestdeletion",
        FakeHttpAnswer::Ok(std::string(R"({"success":true,"deletionStatusUrl":")") + status_url +
                           "\"}"));
    BuildAppSettings(panel.canvas)->Open();
    panel.player.Step(12);
    ASSERT_TRUE(panel.player.Tap(In(kSettings, "DeleteAccountButton")));
    ASSERT_TRUE(
        panel.player.StepUntilShown("ModalWindowCanvas/Dialog/Frame/Content/ActionButton", 40));
    EXPECT_EQ(panel.player.TextAt("ModalWindowCanvas/Dialog/Frame/Title"), "Account deletion!");
    EXPECT_TRUE(panel.Sent("/requestdeletion").empty()) << "nothing before the confirmation";
    ASSERT_TRUE(panel.player.Tap("ModalWindowCanvas/Dialog/Frame/Content/ActionButton"));
    panel.player.Step(6);
    ASSERT_EQ(panel.Sent("/requestdeletion").size(), 1u);
    EXPECT_FALSE(panel.world.scene_controls.overlay_visible);
    if (std::string_view(status_url).starts_with("/")) {
      EXPECT_EQ(panel.browser.opened(),
                std::vector<std::string>{net::UrlManager::Instance().apiHost() + status_url});
    } else {
      EXPECT_TRUE(panel.browser.opened().empty());
    }
    EXPECT_EQ(net::Auth::UserId(), 42) << "still logged in";
    EXPECT_TRUE(panel.world.scene_controls.LoadedScenes().empty());
  }
}

TEST(ClearancePopupMock, FiveTestItemsAfterTwoSecondsOneOwned) {
  PanelWorld panel;
  ClearancePopup* popup = AddClearance(ClearancePopup::ClearanceDataProvider::MockObject);
  ASSERT_NE(popup, nullptr);
  auto* popups = shell::PopupsWindowManager::Instance();
  ASSERT_NE(popups, nullptr);
  // Opening is a coroutine that the popups' manager runs; the four frames after it are well short
  // of the two seconds the mock takes, so the loading text is still up.
  popups->StartRoutine(popups->OpenClearancePopup());
  panel.player.Step(4);
  const std::string frame = "PopupsCanvas/ClearancePopup/Frame/Content/";
  EXPECT_EQ(panel.player.TextAt(frame + "LoadingLabel"), "Loading...");
  ASSERT_TRUE(
      panel.player.StepUntil([&] { return popup->GetNumberOfCells() == 5; }, 90, "the test items"));
  EXPECT_FALSE(panel.player.IsShown(frame + "LoadingLabel"));
  const std::string rows = frame + "List/Content/ClearanceItem ";
  ASSERT_TRUE(panel.player.StepUntilShown(rows + "0", 10));
  EXPECT_EQ(panel.player.TextAt(rows + "0/Details"), "0/3 helping\n") << "ended long ago";
  ASSERT_TRUE(
      panel.player.StepUntilShown(rows + "1/RightPanel/FriendsHelping/HelpingFriend 100007", 30));
  EXPECT_EQ(panel.player.TextAt(rows + "1/RightPanel/FriendsHelping/HelpingFriend 100007/Name"),
            "Gia Russo");
  // The list is moved to row 2 and given two frames to fill it before its text is read. This is
  // the owned item, whose text replaces the count.
  popup->clearanceItemsScroller->JumpToItem(2);
  panel.player.Step(2);
  EXPECT_EQ(panel.player.TextAt(rows + "2/Details"), "in your closet");
  // The close button empties the list.
  ASSERT_TRUE(panel.player.Tap("PopupsCanvas/ClearancePopup/Frame/CloseButton"));
  EXPECT_EQ(popup->GetNumberOfCells(), 0);
  ASSERT_TRUE(panel.player.StepUntil(
      [&] { return !panel.player.IsShown("PopupsCanvas/ClearancePopup"); }, 40, "closed"));
}

}  // namespace
}  // namespace game::social

namespace game::social {
namespace {

TEST(ClearancePopupMock, AskingForHelpSharesTheItemsLinkToTheOwnFeed) {
  PanelWorld panel;
  platform::LocalSocialNetworkConfig config;
  // The network is ready from the start, so the tap can lead straight to a share, which the local
  // network records. The scope must end before sdk does, hence the order of the two declarations.
  config.initialized = true;
  platform::LocalSocialNetworkSdk sdk(config);
  platform::ScopedSocialNetworkSdk scope(&sdk);
  ClearancePopup* popup = AddClearance(ClearancePopup::ClearanceDataProvider::MockObject);
  ASSERT_NE(popup, nullptr);
  auto* popups = shell::PopupsWindowManager::Instance();
  popups->StartRoutine(popups->OpenClearancePopup());
  ASSERT_TRUE(
      panel.player.StepUntil([&] { return popup->GetNumberOfCells() == 5; }, 90, "the test items"));
  const std::string row = "PopupsCanvas/ClearancePopup/Frame/Content/List/Content/ClearanceItem 0";
  ASSERT_TRUE(panel.player.StepUntilShown(row, 10));
  panel.player.Step(2);
  ASSERT_TRUE(panel.player.Tap(row + "/AskButton"));
  ASSERT_EQ(sdk.feed_shares().size(), 1u);
  // The share is addressed to the player's own id, 42, written as text, and the same id is the
  // referrer in the link.
  EXPECT_EQ(sdk.feed_shares()[0].to_id, "42");
  EXPECT_EQ(sdk.feed_shares()[0].link,
            shell::FacebookShareInfo::DefaultLinkHost() +
                "?clearance=daily&item_id=1001&qlrefcat=clearance_post&referrer=42"
                "&fbrefcat=publish");
  auto* ask = panel.player.Find(row + "/AskButton")->GetComponent<engine::Button>();
  EXPECT_FALSE(ask->interactable()) << "off until the row is drawn again";
}

}  // namespace
}  // namespace game::social

namespace game::social {
namespace {

TEST(AppSettingsPanel, TheHelpAndLegalPagesOpenInTheBrowser) {
  PanelWorld panel;
  BuildAppSettings(panel.canvas)->Open();
  panel.player.Step(12);
  // The three pages are tapped one after the other, and the browser's list keeps that order, so
  // the expected addresses are listed the same way.
  for (const char* button :
       {"HelpAndSupportButton", "PrivacyPolicyButton", "TermsOfServiceButton"}) {
    ASSERT_TRUE(panel.player.Tap(In(kSettings, button))) << button;
  }
  const AppSettingsPages& pages = AppSettingsPages::Current();
  EXPECT_EQ(panel.browser.opened(),
            (std::vector<std::string>{pages.help, pages.privacy, pages.terms}));
  EXPECT_TRUE(panel.world.transport->sent().empty()) << "no request for a page of the game's own";
}

}  // namespace
}  // namespace game::social

namespace game::social {
namespace {

TEST(CalendarPanel, AClaimAllRewardItemAlreadyOwnedIsNotAddedTwiceAndIsNamed) {
  PanelWorld panel;
  FiveRewards(*panel.world.manager->Game());
  panel.user().FiveDayGiftsData->Streak = 5;
  // Four of the five days are claimed, so the claim-all button has just day 5 to send.
  panel.user().FiveDayGiftsData->Claimed->assign({1, 2, 3, 4});
  // The closet already holds 4242, the item the answer gives, so adding it without a look at the
  // list would make a third entry.
  panel.user().Wardrobe->Closet->assign({3001, 4242});
  panel.world.transport->Route(
      "/claimfivedayrewards",
      FakeHttpAnswer::Ok(R"({"ChangeItems":{"FiveDayRewardItemId":4242}})"));
  BuildCalendar(panel.canvas)->Open();
  panel.player.Step(12);
  ASSERT_TRUE(panel.player.Tap(In(kCalendar, "ClaimButton")));
  panel.player.Step(6);
  ASSERT_EQ(panel.Sent("/claimfivedayrewards").size(), 1u);
  EXPECT_EQ(panel.Sent("/claimfivedayrewards")[0]->body, "days=5");
  EXPECT_EQ(*panel.user().Wardrobe->Closet, (model::List<int32_t>{3001, 4242}));
  // The test catalogue does not hold the item: its placeholder's name is shown.
  EXPECT_EQ(panel.messages.back(), "Success! Your 5 day gift was Unknown.");
  EXPECT_EQ(*panel.user().FiveDayGiftsData->Claimed, (model::List<int32_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace game::social

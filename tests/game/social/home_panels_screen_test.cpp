// The elevator, the calendar, the settings panel and clearance played through the screens against
// the stand-in server in this process, as a guest on an Apple device: claim five-day gifts, buy
// the next floor and ride the elevator to it, switch sound and the ads consent, ask for the
// player's data, restore purchases and look at clearance with the neighbours helping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/graphic.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/windows/dialogs.h"
#include "game/shop/game_store_products.h"
#include "game/shop/in_app_purchase_service.h"
#include "platform/browser/browser.h"
#include "platform/purchases/purchase_store.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"
#include "tests/support/scripted_player.h"

namespace game::social {
namespace {

// Given to both the server and the purchase store; the two must hold the same key for the server
// to accept the store's receipts.
constexpr char kReceiptKey[] = "home-panels-key";
constexpr char kCalendar[] = "HomeCanvas/Calendar/Frame/";
constexpr char kElevator[] = "HomeCanvas/Elevator/";
constexpr char kSettings[] = "HomeCanvas/AppSettings/Frame/";
constexpr char kClearance[] = "PopupsCanvas/ClearancePopup/Frame/";

std::string At(const char* root, std::string_view rest) {
  return std::string(root) + std::string(rest);
}

// The seed is fixed because the test expects particular values of the server's world, such as a
// streak of 3 and two clearance items.
server::ServerOptions WithReceipts() {
  server::ServerOptions options = tests::ClientScreenTest::StandInOptions();
  options.seed = 23;
  options.receipt_key = kReceiptKey;
  return options;
}

platform::LocalPurchaseStoreConfig AppStore() {
  platform::LocalPurchaseStoreConfig config;
  config.platform = "ios";
  config.receipt_key = kReceiptKey;
  return config;
}

// Holds both sides of the run: World reads the server's records, while Claimed and Toast read what
// the client keeps or shows. The test waits for one side to change and then checks the other, so a
// change that reached just one of them is noticed.
class HomePanelsScreenTest : public tests::ClientScreenTest {
 protected:
  HomePanelsScreenTest()
      : ClientScreenTest(WithReceipts()), store_(AppStore()), store_scope_(&store_) {
    // Set in the constructor, so both are in place when SetUp runs.
    platform_ = "ios";
    greet_with_calendar_ = true;
  }
  void SetUp() override {
    // The browser is installed before the base class sets up and taken away after it tears down,
    // so a page opened at any point of the run lands in browser_. Clearing the pointer also keeps
    // it from outliving the fixture.
    platform::Browser::SetCurrent(&browser_);
    ClientScreenTest::SetUp();
  }
  void TearDown() override {
    ClientScreenTest::TearDown();
    platform::Browser::SetCurrent(nullptr);
  }

  // Runs f on the current player's record inside WithWorld and hands back its result. The return
  // type is plain auto, so a reference returned by f leaves as a copy. The player must exist on
  // the server, since the result of the lookup is dereferenced.
  template <class F>
  auto World(F&& f) {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([&](server::World& world) { return f(*world.FindUser(id), world); });
  }
  // Sorted, so the comparisons do not depend on the order in which days were added.
  std::vector<int32_t> WorldClaimed() {
    return World([](model::User& user, server::World&) {
      std::vector<int32_t> days(user.FiveDayGiftsData->Claimed->begin(),
                                user.FiveDayGiftsData->Claimed->end());
      std::sort(days.begin(), days.end());
      return days;
    });
  }
  // The same list from the client's own record, which changes once an answer has been applied.
  std::vector<int32_t> Claimed() {
    const auto& claimed = *shell::GameManager::Instance()->User()->FiveDayGiftsData->Claimed;
    std::vector<int32_t> days(claimed.begin(), claimed.end());
    std::sort(days.begin(), days.end());
    return days;
  }
  // Gives an empty text while the message window or its label does not exist, so it can be polled
  // from the first frame.
  static std::string Toast() {
    auto* messages = shell::InfoWindowManager::Instance();
    return messages && messages->SystemMessageText ? messages->SystemMessageText->text() : "";
  }
  // Waits until the overlay is down and the tapped window settled.
  void Settle() { player_.Step(24); }

  // Declared before the scope that points to it, so the scope is built after the store and
  // destroyed before it.
  platform::LocalPurchaseStore store_;
  platform::ScopedPurchaseStore store_scope_;
  platform::LocalBrowser browser_;
};

// One long run in which later parts build on earlier ones: the calendar's prizes move the counters
// the floor is paid from, and the club tier bought on floor 2 is what the restore delivers again.
// Moving a part means taking its counter readings along.
TEST_F(HomePanelsScreenTest, CalendarElevatorSettingsAndClearance) {
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
  shell::GameManager& manager = *shell::GameManager::Instance();
  ASSERT_FALSE(manager.User()->Stats->Tutorial()) << "the stand-in's players are past it";
  // The calendar greets the player on the first "Home" of the run.
  ASSERT_TRUE(player_.StepUntilShown(At(kCalendar, "Content/FiveDayRow/DayCell 5"), 200));
  // Answers replace the player record: its counters are read afresh each time.
  auto stats = [&]() -> const model::Stats& { return *manager.User()->Stats; };
  // With a streak of 3, days 1 to 3 can be claimed, and days 4 and 5 lie one and two days ahead.
  ASSERT_EQ(manager.User()->FiveDayGiftsData->Streak, 3) << "the world's streak";
  ASSERT_TRUE(Claimed().empty());
  const std::string day = At(kCalendar, "Content/FiveDayRow/DayCell ");
  EXPECT_EQ(player_.TextAt(day + "4/DaysLeft"), "1 More Day");
  EXPECT_EQ(player_.TextAt(day + "5/DaysLeft"), "2 More Days");
  EXPECT_EQ(player_.TextAt(day + "1/Prize/PrizeAmount"), "x500");
  EXPECT_EQ(player_.TextAt(day + "2/Prize/PrizeAmount"), "x2");
  // The banners come from the content server.
  auto banner_loaded = [&] {
    // The banner may not be built yet, so a missing object counts as not loaded; the sprite stays
    // null until the picture has arrived.
    engine::GameObject* picture =
        player_.Find(At(kCalendar, "Content/Banners/Content/Banner 0/Mask/Picture"));
    return picture && picture->GetComponent<engine::Image>()->sprite() != nullptr;
  };
  ASSERT_TRUE(player_.StepUntil(banner_loaded, 600, "the first banner's picture"));
  player_.Step(16);
  player_.Screenshot("calendar");

  // One day, then the rest at once.
  int64_t coins = stats().Coins;
  ASSERT_TRUE(player_.Tap(day + "1"));
  ASSERT_TRUE(player_.StepUntil([&] { return Claimed() == std::vector<int32_t>{1}; }, 600,
                                "day 1 claimed"));
  EXPECT_EQ(WorldClaimed(), std::vector<int32_t>{1});
  EXPECT_EQ(stats().Coins, coins + 500);
  EXPECT_EQ(Toast(), "You have successfully collected the reward. Get the next one tomorrow!");
  // The overlay from the claim has to be down before the next tap.
  Settle();
  // Read after day 1, whose prize is coins, so just day 2's two credits are expected on top. The
  // coins are still counted from before day 1: 500 for it and 1500 for day 3.
  int32_t credit = stats().Credit;
  ASSERT_TRUE(player_.Tap(At(kCalendar, "Content/ClaimButton")));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return Claimed() == std::vector<int32_t>{1, 2, 3};
      },
      600, "days 2 and 3 claimed"));
  EXPECT_EQ(WorldClaimed(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(stats().Credit, credit + 2);
  EXPECT_EQ(stats().Coins, coins + 500 + 1500);
  EXPECT_EQ(World([](model::User& u, server::World&) { return u.Stats->Coins; }), stats().Coins);
  Settle();
  // Day 4 is one day past the streak of 3, hence "tomorrow". The text is there right after the
  // tap, with no answer to wait for.
  ASSERT_TRUE(player_.Tap(day + "4"));
  EXPECT_EQ(Toast(),
            "You already collected your bonus today. This one will be available tomorrow!");
  ASSERT_TRUE(player_.Tap(At(kCalendar, "Content/ClaimButton")));
  EXPECT_EQ(Toast(), "You already collected your bonus today.");
  player_.Step(8);
  player_.Screenshot("calendar_claimed");
  ASSERT_TRUE(player_.Tap(At(kCalendar, "CloseButton")));
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return !player_.IsShown("HomeCanvas/Calendar") &&
               !player_.IsShown("HomeCanvas/BlockRaycast");
      },
      120, "the calendar closed"));

  // The elevator: the dial shows floor 1 and the "+" of floor 2.
  ASSERT_TRUE(player_.Tap(At(kElevator, "ExpandButton")));
  ASSERT_TRUE(player_.StepUntilShown(At(kElevator, "Rotator/FloorButton 2"), 60));
  EXPECT_EQ(player_.TextAt(At(kElevator, "Rotator/FloorButton 1")), "1");
  EXPECT_EQ(player_.TextAt(At(kElevator, "Rotator/FloorButton 2")), "+");
  player_.Step(4);
  player_.Screenshot("elevator_open");
  ASSERT_TRUE(player_.Tap(At(kElevator, "Rotator/FloorButton 1")));
  EXPECT_EQ(Toast(), "You are on this Floor at the moment. Scroll to get to another one.");
  ASSERT_TRUE(player_.Tap(At(kElevator, "Rotator/FloorButton 2")));
  ASSERT_TRUE(player_.StepUntilShown("ModalWindowCanvas/Dialog/Frame/Content/ActionButton", 60));
  EXPECT_EQ(player_.TextAt("ModalWindowCanvas/Dialog/Frame/Content/Question"),
            "Unlock and Purchase Floor 2 NOW for 5 Mall Credits");
  player_.Step(8);
  player_.Screenshot("elevator_offer");
  // Read again because the calendar has added credits since the last reading.
  credit = stats().Credit;
  ASSERT_TRUE(player_.Tap("ModalWindowCanvas/Dialog/Frame/Content/ActionButton"));
  // The floor count is the sign that the answer has been applied; the checks below then compare
  // the client's counters with the server's and look for the store of floor 2 there.
  ASSERT_TRUE(
      player_.StepUntil([&] { return manager.User()->Floors == 2; }, 600, "floor 2 bought"));
  EXPECT_EQ(stats().Credit, credit - 5);
  EXPECT_EQ(World([](model::User& u, server::World&) { return u.Floors; }), 2);
  EXPECT_EQ(World([](model::User& u, server::World&) { return u.Stats->Credit; }), stats().Credit);
  EXPECT_TRUE(World(
      [](model::User& u, server::World& w) { return w.FindStore(u.Info->user_id, 2) != nullptr; }));
  EXPECT_EQ(net::Auth::StoreFloor(), 1) << "the floor shown does not change";
  Settle();
  // The dial shows the purchase without being closed: button 2 turns from "+" to a number and the
  // offer moves to button 3.
  EXPECT_EQ(player_.TextAt(At(kElevator, "Rotator/FloorButton 2")), "2");
  EXPECT_EQ(player_.TextAt(At(kElevator, "Rotator/FloorButton 3")), "+");
  player_.Screenshot("elevator_bought");
  // Ride to it: the scene loads floor 2.
  ASSERT_TRUE(player_.Tap(At(kElevator, "Rotator/FloorButton 2")));
  // Waiting for Home to go away comes first, otherwise the old scene would satisfy the next wait
  // at once.
  ASSERT_TRUE(player_.StepUntil([&] { return !OnHome(); }, 200, "the scene change"));
  ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home on floor 2"));
  player_.Step(16);
  EXPECT_EQ(net::Auth::StoreFloor(), 2);
  EXPECT_EQ(player_.TextAt(At(kElevator, "ExpandButton")), "2");
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Calendar")) << "the calendar opens once per run";
  // The calendar had the first "Home"; this one invites the player, who is in no show, to join.
  const std::string lobby = "FashionShowLobbyCanvas/FashionShowLobby/Frame/";
  ASSERT_TRUE(player_.StepUntilShown(lobby + "Content/StartPage/JoinButton", 600));
  EXPECT_TRUE(manager.FashionShowPopupShowed);
  player_.Screenshot("elevator_floor_2");
  ASSERT_TRUE(player_.Tap(lobby + "CloseButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown(lobby + "Content/StartPage"); }, 120,
                                "the invitation closed"));

  // A club tier bought earlier, for the restore below.
  auto* service = shop::InAppPurchaseService::Instance();
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(player_.StepUntil([&] { return service->IsPurchasingInitialized(); }, 200,
                                "the purchase service"));
  service->BuyProduct(manager.GameStoreProducts()->AllSubscriptionProductIds.front());
  // The grant is awaited on the server; the frames after it let the client finish the purchase
  // before the settings open.
  ASSERT_TRUE(player_.StepUntil(
      [&] { return World([](model::User& u, server::World&) { return u.IsVip; }); }, 600,
      "the club tier granted"));
  player_.Step(40);

  // Settings: versions, sound, the ads consent, the player's data and the restore.
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/SettingsButton"));
  ASSERT_TRUE(player_.StepUntilShown(At(kSettings, "Content/SoundButton"), 60));
  player_.Step(8);
  EXPECT_EQ(player_.TextAt(At(kSettings, "Content/UserId")),
            "UID: " + std::to_string(net::Auth::UserId()));
  // The catalogue file's name without its ".mp.gz".
  const std::string& catalogue = manager.Game()->v2CatalogPath;
  // The suffix is checked first because the expected text cuts six characters off the name; on a
  // shorter name the unsigned subtraction would wrap.
  ASSERT_TRUE(catalogue.ends_with(".mp.gz")) << catalogue;
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is kept.
  std::string file = catalogue.substr(catalogue.rfind('/') + 1);
  EXPECT_EQ(player_.TextAt(At(kSettings, "Content/DatabaseVersion")),
            "DB: " + file.substr(0, file.size() - 6));
  EXPECT_TRUE(player_.IsShown(At(kSettings, "Content/IOSRestorePurchasesButton")));
  ASSERT_EQ(player_.TextAt(At(kSettings, "Content/SoundButton")), "On");
  ASSERT_TRUE(player_.Tap(At(kSettings, "Content/SoundButton")));
  // The sound switch takes effect with the tap itself, unlike the consent below, which waits for
  // the server.
  EXPECT_EQ(player_.TextAt(At(kSettings, "Content/SoundButton")), "Off");
  EXPECT_FALSE(shell::SoundManager::SoundOn());
  EXPECT_EQ(net::Auth::Preferences()->GetString(std::string(shell::SoundManager::kSoundOnKey)),
            "0");
  // The home screen recorded an unanswered consent as given.
  ASSERT_EQ(player_.TextAt(At(kSettings, "Content/PersonalizedAdsButton")), "Yes");
  ASSERT_TRUE(player_.Tap(At(kSettings, "Content/PersonalizedAdsButton")));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return player_.TextAt(At(kSettings, "Content/PersonalizedAdsButton")) == "No"; }, 600,
      "the consent withdrawn"));
  EXPECT_EQ(World([](model::User& u, server::World&) { return u.Info->Personalized_Ads; }),
            model::PersonalizedAds::No);
  EXPECT_EQ(manager.User()->Info->Personalized_Ads, model::PersonalizedAds::No);
  Settle();
  ASSERT_TRUE(player_.Tap(At(kSettings, "Content/RequestPlayerDataButton")));
  ASSERT_TRUE(player_.StepUntil([&] { return !browser_.opened().empty(); }, 600, "the data page"));
  // The key is read after the page has opened, when the request has gone through the server, and
  // the expected address is built from it.
  std::string key =
      World([](model::User& u, server::World& w) { return w.Player(u.Info->user_id).export_key; });
  EXPECT_EQ(browser_.opened().back(),
            net::UrlManager::Instance().apiHost() + "/privacy/export/" + key);
  EXPECT_EQ(
      World([](model::User& u, server::World& w) { return w.Player(u.Info->user_id).export_type; }),
      "player");
  Settle();
  player_.Screenshot("settings");
  // Readings from before the restore: one more delivery is expected, but no new transaction and no
  // credits.
  int deliveries = store_.deliveries();
  size_t transactions =
      World([](model::User&, server::World& w) { return w.state().transactions.size(); });
  credit = stats().Credit;
  ASSERT_TRUE(player_.Tap(At(kSettings, "Content/IOSRestorePurchasesButton")));
  ASSERT_TRUE(player_.StepUntil([&] { return Toast() == "Restoration process succeeded"; }, 600,
                                "the restore's outcome"));
  ASSERT_TRUE(player_.StepUntil([&] { return store_.deliveries() == deliveries + 1; }, 600,
                                "the tier delivered again"));
  // A second grant would need some frames to show, so the counts are compared after these.
  player_.Step(40);
  EXPECT_TRUE(World([](model::User& u, server::World&) { return u.IsVip; }));
  EXPECT_EQ(World([](model::User&, server::World& w) { return w.state().transactions.size(); }),
            transactions)
      << "a restored purchase is not granted twice";
  EXPECT_EQ(stats().Credit, credit);
  ASSERT_TRUE(player_.Tap(At(kSettings, "CloseButton")));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("HomeCanvas/AppSettings"); }, 120,
                                "the settings closed"));

  // Clearance from the drop-down menu: the weekly item has two neighbours helping.
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MenuButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/ClearanceButton"));
  const std::string rows = At(kClearance, "Content/List/Content/ClearanceItem ");
  ASSERT_TRUE(player_.StepUntilShown(rows + "1", 600));
  auto world_items =
      World([](model::User& u, server::World& w) { return w.state().clearance[u.Info->user_id]; });
  // world_items is a copy taken from the server, so references into it stay valid while the screen
  // steps on. The size is checked before the second element is read.
  ASSERT_EQ(world_items.size(), 2u);
  const auto& weekly = world_items[1];
  ASSERT_EQ(weekly.helperIds.size(), 2u);
  for (const std::string& helper : weekly.helperIds) {
    // Each helper's cell is named after the helper's id, which ties the shown name to the server's
    // record of that friend.
    std::string cell = rows + "1/RightPanel/FriendsHelping/HelpingFriend " + helper;
    ASSERT_TRUE(player_.StepUntilShown(cell, 600)) << helper;
    std::string name = server_.WithWorld(
        [&](server::World& w) { return w.FindUser(std::stoll(helper))->Info->user_name; });
    EXPECT_EQ(player_.TextAt(cell + "/Name"), name);
    // An address is required as well as a sprite, so a picture without one does not pass as
    // loaded.
    auto picture_loaded = [&] {
      engine::GameObject* picture = player_.Find(cell + "/Picture");
      return picture && !picture->GetComponent<shell::RemoteImage>()->url().empty() &&
             picture->GetComponent<engine::Image>()->sprite() != nullptr;
    };
    ASSERT_TRUE(player_.StepUntil(picture_loaded, 600, "the helping friend's picture"));
  }
  EXPECT_EQ(player_.TextAt(rows + "1/Details"), "2/5 helping\n7 days left");
  // The daily item ends a day after the list was first read, a moment ago.
  std::string daily = player_.TextAt(rows + "0/Details");
  // As soon as fewer than 86400 seconds remain the text drops from "1 day" to "23 hours", and a
  // second may have passed since the list was read, so both are right.
  EXPECT_TRUE(daily == "0/3 helping\n1 day left" || daily == "0/3 helping\n23 hours left") << daily;
  EXPECT_FALSE(player_.IsShown(rows + "0/RightPanel"));
  player_.Step(16);
  player_.Screenshot("clearance");
  // A guest cannot ask for help.
  ASSERT_TRUE(player_.Tap(rows + "0/AskButton"));
  EXPECT_EQ(Toast(), "This option is only available when you connect with Facebook!");
  EXPECT_TRUE(sdk_.feed_shares().empty());
  ASSERT_TRUE(player_.Tap(At(kClearance, "CloseButton")));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("PopupsCanvas/ClearancePopup"); },
                                120, "the clearance closed"));
}

}  // namespace
}  // namespace game::social

// The club's tables: which record is current, what each package row offers, and what the actions
// do on each platform; and a store purchase that fails leaves the window usable.
#include "game/shop/vip_club_popup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/shell/platform/system_message_seam.h"
#include "game/shell/ui/layout.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/persistent_windows.h"
#include "platform/browser/browser.h"
#include "tests/game/shop/shop_test_support.h"

namespace game::shop {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

// Gives a time relative to the engine's own clock in milliseconds since the epoch, so a world must
// exist before it is called. Negative days lie in the past: 10 adds 864,000,000 ms and -1 takes
// off 86,400,000 ms.
int64_t NowMs(int64_t days) {
  auto now = engine::Engine::Current().wall_clock().UtcNow() + std::chrono::hours(24 * days);
  return duration_cast<milliseconds>(now.time_since_epoch()).count();
}

// A web record carries no expiry here: its state lies in two texts, the status and the pending
// cancel. Both can apply at once, so a subscription may still be active while its cancellation
// waits. The package is the "type" value of the product address.
std::shared_ptr<model::FacebookSubscription> Web(const char* package, bool active,
                                                 bool pending_cancel = false) {
  auto record = std::make_shared<model::FacebookSubscription>();
  record->id = "9";
  record->status = active ? "active" : "canceled";
  record->product = std::string("https://x/y?type=") + package;
  record->pendingCancel = pending_cancel ? "true" : "false";
  return record;
}
// Whether this record counts as active is steered by the expiry days. A cancelled subscription
// that is still paid up is made with future days and renewing set to false.
std::shared_ptr<model::GoogleSubscription> Google(const char* package, int64_t expiry_days,
                                                  bool renewing = true) {
  auto record = std::make_shared<model::GoogleSubscription>();
  record->orderId = "GPA.9";
  record->subscriptionId = std::string("quillora.subscription.") + package;
  record->expiryTimeMillis = NowMs(expiry_days);
  record->paymentState = 1;
  record->autoRenewing = renewing ? 1 : 0;
  return record;
}
// Always set to renew, so only the expiry differs between callers. The choice test passes -3 days
// to show that an expired record of this kind is still chosen.
std::shared_ptr<model::AppleSubscription> Apple(const char* package, int64_t expiry_days) {
  auto record = std::make_shared<model::AppleSubscription>();
  record->transaction_id = "1000";
  record->product_id = std::string("quillora.subscription.") + package;
  record->expires_date_ms = NowMs(expiry_days);
  record->auto_renewing = 1;
  return record;
}

// A purchase world with the club window built in it. The message shower and the current browser
// are global and point into this object, so the constructor sets them and the destructor takes
// them away again.
class ClubWorld : public testing::PurchaseWorld {
 public:
  explicit ClubWorld(const char* platform = "android",
                     VipClubPopup::SubscriptionDataProvider provider =
                         VipClubPopup::SubscriptionDataProvider::GraphApi)
      : PurchaseWorld(Config(platform)) {
    net::ClientConfig config = net::testing::TestConfig();
    config.platform = platform;
    // Put in place before the window is built, so that building it and everything it does later
    // see the same platform.
    scoped = std::make_unique<net::ScopedClientConfig>(config);
    // The window hangs under the canvas and this class keeps only a plain pointer to it, so it
    // does not delete it.
    club = BuildVipClubPopup(&shell::ui::ScreenCanvas("Canvas", 0)->transform(), provider);
    // The text arrives as a view, so it is copied into a string that can be checked after the call
    // has ended.
    shell::SystemMessageSeam::SetShower([this](std::string_view message, model::SystemMessageType) {
      messages.emplace_back(message);
    });
    platform::Browser::SetCurrent(&browser);
  }
  ~ClubWorld() {
    // The destructor's body runs before the members are destroyed, so the browser is withdrawn
    // while it still exists.
    platform::Browser::SetCurrent(nullptr);
    shell::SystemMessageSeam::SetShower(nullptr);
  }
  // Opens the club over a server answer.
  void Open(const model::Subscriptions& answer) {
    // The answer is routed before the window is activated, because showing the window starts the
    // read. The four frames give the answer time to reach the rows.
    transport->Route("/subscriptions", engine::FakeHttpAnswer::Ok(model::ToJson(answer)));
    club->game_object().SetActive(true);
    Tick(4);
  }
  // Tells whether a part is switched on by its own flag, whatever its parents are. An unknown part
  // name leaves the button null and gives false, so a misspelt name looks like a hidden part.
  bool Shown(int row, const char* part) const {
    const VipPackageActions& actions = *club->packageActions[row];
    engine::Button* button = nullptr;
    if (std::string(part) == "join") button = actions.joinButton.get();
    if (std::string(part) == "change") button = actions.changeButton.get();
    if (std::string(part) == "reactivate") button = actions.reactivateButton.get();
    if (std::string(part) == "edit") button = actions.editPaymentButton.get();
    if (std::string(part) == "owned") return actions.ownedCation->active_self();
    return button && button->game_object().active_self();
  }
  bool Blocked() const { return club->uiBlocker->active_self(); }

  std::unique_ptr<net::ScopedClientConfig> scoped;
  VipClubPopup* club = nullptr;
  platform::LocalBrowser browser;
  std::vector<std::string> messages;
};

// The order of choice is an active web record, then any Apple record, then an active Google
// record. With all three present the web one wins; once it is inactive the Apple one does, even
// though an active Google record is there too.
TEST(ChooseCurrentSubscriptionTest, WebActiveThenAppleAlwaysThenGoogleActive) {
  shell::testing::ShellWorld world;
  struct Case {
    const char* name;
    bool web, web_active, apple, google, google_active;
    const char* platform;  // of the chosen record; "" for none
  };
  for (const Case& c : {Case{"none", false, false, false, false, false, ""},
                        Case{"web active", true, true, true, true, true, "webgl"},
                        Case{"web inactive falls to apple", true, false, true, true, true, "ios"},
                        Case{"apple even when expired", false, false, true, false, false, "ios"},
                        Case{"google active", true, false, false, true, true, "android"},
                        Case{"google expired", false, false, false, true, false, ""}}) {
    model::Subscriptions subscriptions;
    if (c.web) subscriptions.facebook = Web("gold", c.web_active);
    // Expired by three days in every case that has it, so each "ios" result also shows that the
    // date is not asked for.
    if (c.apple) subscriptions.apple = Apple("pearl", -3);
    // Ten days ahead counts as active and one day ago as expired; with nothing else present, the
    // expired one gives no choice at all.
    if (c.google) subscriptions.google = Google("gold", c.google_active ? 10 : -1);
    const model::ISubscription* chosen =
        ChooseCurrentSubscription(subscriptions, engine::Engine::Current().wall_clock());
    // Null means that no record is current, and it is turned into an empty text to match the
    // table.
    EXPECT_EQ(chosen ? chosen->GetPlatform() : "", c.platform) << c.name;
  }
}

// Compares every part of every row with the table. An empty entry means that none of the five
// parts may be visible, which is how rows look when a change is not allowed.
TEST(VipPackageActionsInitTest, RowsOfferWhatTheSubscriptionAllows) {
  struct Case {
    const char* name;
    const char* platform;
    std::function<void(model::Subscriptions&)> record;
    // Per row silver..diamond: the visible part.
    std::vector<const char*> rows;
    bool cancel;
  };
  // Gold is row 1 and pearl row 3, counted from 0. For a renewing Play Store gold, row 1 is owned
  // and the others offer a change; with renewal off, row 1 stays owned until it expires, but the
  // changes and the cancel button go. A web subscription with a pending cancel offers to
  // reactivate in place of the owned mark.
  const Case cases[] = {
      {"no subscription",
       "android",
       [](model::Subscriptions&) {},
       {"join", "join", "join", "join", "join"},
       false},
      {"play-store gold",
       "android",
       [](model::Subscriptions& s) { s.google = Google("gold", 10); },
       {"change", "owned", "change", "change", "change"},
       true},
      {"play-store gold cancelled",
       "android",
       [](model::Subscriptions& s) { s.google = Google("gold", 10, false); },
       {"", "owned", "", "", ""},
       false},
      {"web gold pending cancel",
       "webgl",
       [](model::Subscriptions& s) { s.facebook = Web("gold", true, true); },
       {"", "reactivate", "", "", ""},
       false},
      {"web gold",
       "webgl",
       [](model::Subscriptions& s) { s.facebook = Web("gold", true); },
       {"change", "owned+edit", "change", "change", "change"},
       true},
      {"app-store pearl",
       "ios",
       [](model::Subscriptions& s) { s.apple = Apple("pearl", 10); },
       {"", "", "", "owned", ""},
       true},
  };
  for (const Case& c : cases) {
    ClubWorld world(c.platform);
    model::Subscriptions answer;
    c.record(answer);
    world.Open(answer);
    // The blocker is down once the read is finished. If it were still up, the rows would not yet
    // show the answer and the comparisons below would mean nothing, so this stops the test.
    ASSERT_FALSE(world.Blocked()) << c.name;
    for (int row = 0; row < 5; ++row) {
      std::string want = c.rows[row];
      // Five parts in five rows make 25 checks for each case, so a part that is visible by mistake
      // fails as well as one that is missing. "owned+edit" is the one entry that stands for two
      // parts.
      for (const char* part : {"join", "change", "reactivate", "owned", "edit"}) {
        bool expected =
            want == part ||
            (want == "owned+edit" && (std::string(part) == "owned" || std::string(part) == "edit"));
        EXPECT_EQ(world.Shown(row, part), expected) << c.name << " row " << row << " " << part;
      }
    }
    EXPECT_EQ(world.club->cancelButton->game_object().active_self(), c.cancel) << c.name;
    // This button depends on the platform alone, not on the subscription.
    EXPECT_EQ(world.club->selectPddButton->game_object().active_self(),
              std::string(c.platform) == "webgl");
  }
}

// The subscription was made on the web while the game runs on Android, so all four actions have to
// stop at a message naming the place where it can be managed.
TEST(VipClubPopupTest, ActionsOnAnotherPlatformsSubscriptionOnlyWarn) {
  ClubWorld world("android");
  model::Subscriptions answer;
  answer.facebook = Web("gold", true);
  world.Open(answer);
  world.club->OnUpgradeDowngradeAction("diamond");
  world.club->OnReactivateAction("gold");
  world.club->OnEditPaymentAction("gold");
  world.club->OnCancelButton();
  EXPECT_EQ(world.messages,
            std::vector<std::string>(4, "Please open Quillora on Facebook to do this"));
  EXPECT_TRUE(world.store.purchases().empty());
  // An action that ends in a warning must not leave the blocker up, or the window could not be
  // used afterwards.
  EXPECT_FALSE(world.Blocked());
  // Cleared so that the next comparison holds only the three direct calls. A platform that is not
  // known still shows a message, but an empty one, hence the third entry.
  world.messages.clear();
  VipClubPopup::ShowDifferentPlatformWarning("ios");
  VipClubPopup::ShowDifferentPlatformWarning("android");
  VipClubPopup::ShowDifferentPlatformWarning("other");
  EXPECT_EQ(world.messages,
            (std::vector<std::string>{"Please open Quillora on iOS device to do this",
                                      "Please open Quillora on Android device to do this", ""}));
}

// Each part has its own block, so the first world withdraws its browser and message shower before
// the second one sets its own.
TEST(VipClubPopupTest, CancellingOnAnIphoneOpensTheStoresPageAndOnTheWebAsksThePage) {
  {
    ClubWorld world("ios");
    model::Subscriptions answer;
    answer.apple = Apple("gold", 10);
    world.Open(answer);
    world.club->OnCancelButton();
    EXPECT_EQ(world.browser.opened(),
              std::vector<std::string>{VipClubPopup::kAppStoreSubscriptionsUrl});
  }
  {
    ClubWorld world("webgl");
    model::Subscriptions answer;
    answer.facebook = Web("gold", true);
    world.Open(answer);
    // Started after the window has opened, so the request found in it comes from the cancel. Its
    // id "9" is the one given to the web record by the helper.
    engine::LogCapture log;
    world.club->OnCancelButton();
    EXPECT_TRUE(
        log.Contains(R"({"method":"pay","action":"cancel_subscription","subscription_id":"9"})"));
  }
}

TEST(VipClubPopupTest, CancellingOnAndroidOnlyShowsTheStoresWay) {
  ClubWorld world("android");
  // The way to cancel is shown in a shared dialog, so the persistent windows must exist before the
  // button is pressed.
  shell::PersistentWindows windows = shell::AddPersistentWindows();
  model::Subscriptions answer;
  answer.google = Google("gold", 10);
  world.Open(answer);
  // Opening the window has already sent its read, so the comparison starts from this count and not
  // from zero.
  size_t sent = world.transport->sent().size();
  // Pressed through the button, so its connection to the action is tested along with the action.
  world.club->cancelButton->Press();
  world.Tick(8);
  ASSERT_NE(windows.dialogs, nullptr);
  EXPECT_EQ(windows.dialogs->Label->text(), "Cancel you membership");
  EXPECT_EQ(world.transport->sent().size(), sent) << "nothing goes to the server";
}

TEST(VipClubPopupTest, AFailedStorePurchaseLeavesTheWindowUsable) {
  ClubWorld world("android");
  ASSERT_TRUE(world.Initialize());
  world.Open(model::Subscriptions());
  // The failure is scripted before the press, for the gold product, because the join button of row
  // 1 buys gold.
  world.store.ScriptNext(
      "quillora.subscription.gold",
      platform::PurchaseOutcome::Failure(platform::PurchaseFailureReason::UserCancelled));
  world.club->packageActions[1]->joinButton->Press();
  // The blocker has to be up before any frame has passed, so that a second press cannot follow
  // while the store is working.
  EXPECT_TRUE(world.Blocked());
  world.Tick(6);
  EXPECT_FALSE(world.Blocked()) << "read again after the store's failure";
  // The routed answer still holds no subscription, so after the new read the row offers to join
  // again.
  EXPECT_TRUE(world.Shown(1, "join"));
}

TEST(VipClubPopupTest, ClosingRaisesTheClubFlagAndHidesTheWindow) {
  ClubWorld world("android");
  world.Open(model::Subscriptions());
  // Set before subscribing, so that the list can hold only what closing the window raises.
  world.manager->User()->IsVip = true;
  std::vector<bool> raised;
  world.manager->UsersVipStatusChanged.Subscribe([&](bool vip) { raised.push_back(vip); });
  world.club->closeButton->Press();
  // Exactly one event is expected, and it carries the user's current flag.
  EXPECT_EQ(raised, std::vector<bool>{true});
  EXPECT_FALSE(world.club->game_object().active_self());
}

}  // namespace
}  // namespace game::shop

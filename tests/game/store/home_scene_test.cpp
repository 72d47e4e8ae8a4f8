// "Home" as the player sees it: the buttons a guest does not get, the consent recorded at start,
// the gift box and badge, the buttons through their named openers, the coin bubble's collection
// and a screenshot of the scene.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/animator_controller.h"
#include "engine/gfx/graphics.h"
#include "engine/input/screen.h"
#include "game/shell/format/number_formatting.h"
#include "game/store/coin_balance_collector.h"
#include "game/store/home_store.h"
#include "tests/game/store/store_test_support.h"
#include "tests/support/scripted_player.h"

namespace game::store {
namespace {

// Loads the real Home scene over a fake HTTP transport and plays it through taps and frame steps.
// The fixture builds the world, the graphics and the player, and registers the scene; each test
// then sets up its user, token and openers before EnterHome, because some of them already take
// effect during loading. Openers are replaced by lambdas that count calls or keep messages, so a
// tap can be checked without the window it would open. Server answers are routed by a part of the
// address, and the results are read from the user's own records.
engine::GraphicsOptions Screen() {
  engine::GraphicsOptions options;
  options.screen_width = 1280;
  options.screen_height = 720;
  return options;
}

class HomeSceneTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, and both the graphics and the player take the engine,
  // so world_ has to stay declared first.
  HomeSceneTest() : graphics_(world_.engine_, Screen()), player_(world_.engine_, &graphics_) {
    engine::Screen::Set(1280, 720, 100);
    // The scene's animators (the counters' icons, the gift box) play the shipped controllers.
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    // The openers are shared by all tests and hold lambdas that refer to a test's locals. They are
    // cleared here and again in the destructor so that none outlives its test.
    StoreOpeners::Reset();
    // Requests without a route of their own get this empty object, so a test routes just the
    // answers it cares about.
    world_.transport->SetFallback(engine::FakeHttpAnswer::Ok("{}"));
    world_.engine_.scenes().Register("Home", [](engine::Scene&) { BuildHomeStoreScene(); });
  }
  // The token is global state and some tests switch it to a guest's, so it is put back for
  // whatever runs next.
  ~HomeSceneTest() override {
    StoreOpeners::Reset();
    net::Auth::SetAccessToken("tok-abc");
  }

  // Waits for the load and then runs three more frames, so the scene has started before a test
  // looks at it.
  void EnterHome() {
    auto load = world_.engine_.scenes().LoadSceneAsync("Home");
    ASSERT_TRUE(player_.StepUntil([&] { return load->is_done(); }, 20, "Home loaded"));
    player_.Step(3);
  }
  // Counts requests since the world was built whose address contains the part; each comparison
  // adds 0 or 1.
  int RequestsTo(std::string_view part) const {
    int n = 0;
    for (const auto& r : world_.transport->sent()) n += r.url.find(part) != std::string::npos;
    return n;
  }

  shell::testing::ShellWorld world_;
  engine::Graphics graphics_;
  tests::ScriptedPlayer player_;
};

TEST_F(HomeSceneTest, AGuestHasNoGiftsOrNeighboursAndConsentIsRecordedAsYes) {
  // The token and the unanswered consent are set before loading, because entering Home decides on
  // the buttons and changes Na to Yes.
  net::Auth::SetAccessToken("mobileguest-1");
  world_.manager->User()->Info->Personalized_Ads = model::PersonalizedAds::Na;
  EnterHome();
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Buttons/GiftsButton"));
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Buttons/NeighborsButton"));
  EXPECT_TRUE(player_.IsShown("HomeCanvas/Buttons/ClosetButton"));
  EXPECT_EQ(world_.manager->User()->Info->Personalized_Ads, model::PersonalizedAds::Yes);
  player_.Step(3);
  // One request exactly: the consent is sent, and the extra frames do not send it again.
  EXPECT_EQ(RequestsTo("personalizedads"), 1);
  // A new record is in the tutorial: no start-up pop-up, but the consent step ran.
  EXPECT_FALSE(world_.manager->FiveDayGiftsPopupShowed);
}

TEST_F(HomeSceneTest, ButtonsOpenThroughTheirOpenersAndTheLookBookAnswersAGuest) {
  int closets = 0, calendars = 0;
  StoreOpeners::Get().OpenOwnCloset = [&](StoreOpeners::Action) { ++closets; };
  // Has to be in place before EnterHome, since the calendar already opens while Home starts.
  StoreOpeners::Get().OpenCalendar = [&] { ++calendars; };
  std::vector<std::string> alerts;
  StoreOpeners::Get().ShowSystemMessage = [&](std::string_view m, model::SystemMessageType) {
    alerts.emplace_back(m);
  };
  // A user still in the tutorial gets no start-up pop-up, and the calendar count below would then
  // stay 0.
  world_.manager->User()->Stats->TutorialStep = 30;  // the tutorial is over
  EnterHome();
  int at_start = calendars;
  EXPECT_EQ(at_start, 1);  // the first visit of the run opens the calendar
  EXPECT_TRUE(world_.manager->FiveDayGiftsPopupShowed);
  // Settings is not there yet: the tap only logs, and nothing covers the floor.
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/SettingsButton"));
  EXPECT_FALSE(player_.IsShown("HomeCanvas/BlockRaycast"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/ClosetButton"));
  EXPECT_EQ(closets, 1);
  EXPECT_TRUE(player_.IsShown("HomeCanvas/BlockRaycast"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/CalendarButton"));
  EXPECT_EQ(calendars, at_start + 1);
  // The user becomes a guest after the scene was built, so the alert shows that the look book
  // checks the token at the tap and not at loading.
  net::Auth::SetAccessToken("mobileguest-2");
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MenuButton"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/LookBookButton"));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "This option is only available when you connect with Facebook!");
}

TEST_F(HomeSceneTest, TheGiftBoxAndBadgeGoWithTheLastGift) {
  // Added before loading so that the box and the badge start in their unopened state.
  world_.manager->User()->ReceivedGifts->push_back(std::make_shared<model::ReceivedGift>());
  EnterHome();
  auto* box = engine::GameObject::Find("GiftBox")->GetComponent<GiftBox>();
  ASSERT_TRUE(box);
  EXPECT_FALSE(box->IsReceived);
  EXPECT_TRUE(player_.IsShown("HomeCanvas/Buttons/GiftsButton/GiftsUnreadCounter"));
  HomeStore::Instance()->CheckReceivedGiftsAmount();  // gifts remain: nothing changes
  EXPECT_FALSE(box->IsReceived);
  world_.manager->User()->ReceivedGifts->clear();
  // The same call that changed nothing with a gift left now finds the list empty, marks the box as
  // received and hides the badge.
  HomeStore::Instance()->CheckReceivedGiftsAmount();
  EXPECT_TRUE(box->IsReceived);
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Buttons/GiftsButton/GiftsUnreadCounter"));
}

TEST_F(HomeSceneTest, TheCoinBubbleShowsRisesAndCollects) {
  EnterHome();
  engine::GameObject* object = engine::GameObject::Create("Register");
  CoinBalanceCollector* collector =
      CoinBalanceCollector::Create(&object->transform(), nullptr, nullptr);
  player_.Step();
  EXPECT_FALSE(collector->shown());
  model::Stats& stats = *world_.manager->User()->Stats;
  // Set through the setter, which makes the bubble appear at once: no frame is stepped before the
  // check.
  stats.SetCoinBalance(250);
  EXPECT_TRUE(collector->shown());
  EXPECT_EQ(collector->amountText->text(), shell::NumberFormatting::ToAlphabetical(250));
  StoreGameObject::Instance()->SetEditMode(true);
  // Hidden is reported at once, although the cross-fade still needs the frames stepped below.
  EXPECT_FALSE(collector->shown());
  player_.Step(20);  // the cross-fade ends
  StoreGameObject::Instance()->SetEditMode(false);
  EXPECT_TRUE(collector->shown());
  // Routed before the claim; otherwise the fallback would answer with an empty object and no coins
  // would change.
  world_.transport->Route("coinbalance", engine::FakeHttpAnswer::Ok(
                                             R"({"ChangeItems":{"Coins":11500,"CoinBalance":0}})"));
  // The bubble goes away before the answer arrives. The four frames then deliver it, and Coins
  // ends at the 11500 it states.
  collector->Claim();
  EXPECT_FALSE(collector->shown());
  player_.Step(4);
  EXPECT_EQ(stats.Coins, 11500);
  EXPECT_EQ(stats.CoinBalance, 0);
  EXPECT_FALSE(collector->shown());
}

TEST_F(HomeSceneTest, Screenshot) {
  EnterHome();
  player_.Step(10);
  EXPECT_TRUE(player_.IsShown("HomeCanvas/ResourceCounters"));
  EXPECT_FALSE(player_.Screenshot("home_store").empty());
}

}  // namespace
}  // namespace game::store

namespace game::store {
namespace {

// The balance of 300 is there before the collector exists, so the tutorial step is what decides
// whether the bubble shows: hidden at 14, shown at 15.
TEST_F(HomeSceneTest, DuringTheTutorialTheBubbleShowsOnlyAtStep15AndItsTapCollects) {
  ASSERT_TRUE(world_.manager->User()->Stats->Tutorial());
  world_.manager->User()->Stats->SetCoinBalance(300);
  EnterHome();
  engine::GameObject* object = engine::GameObject::Create("Register");
  CoinBalanceCollector* collector =
      CoinBalanceCollector::Create(&object->transform(), nullptr, nullptr);
  player_.Step();
  StoreOpeners::TutorialRender().Raise(14);
  EXPECT_FALSE(collector->shown());
  StoreOpeners::TutorialRender().Raise(15);
  EXPECT_TRUE(collector->shown());
  // The stored step must already be 15 when the change is raised, as the collection then moves it
  // on to 16.
  net::Auth::SetTutorialStep(15);
  world_.transport->Route("coinbalance", engine::FakeHttpAnswer::Ok(
                                             R"({"ChangeItems":{"Coins":5300,"CoinBalance":0}})"));
  // Stands for the tap in the tutorial: raising the change for step 15 collects the coins without
  // a call to Claim.
  StoreOpeners::TutorialChange().Raise(15);
  player_.Step(4);
  EXPECT_EQ(world_.manager->User()->Stats->Coins, 5300);
  EXPECT_EQ(net::Auth::TutorialStep(), 16);
  // Gone with the collector: no listener is left behind.
  engine::GameObject::Destroy(object);
  // Lets the destruction finish before the last event. That event has no check after it: a
  // listener left behind would run on a destroyed collector.
  player_.Step();
  StoreOpeners::TutorialRender().Raise(15);
}

}  // namespace
}  // namespace game::store

// The small shared components: dots, the loading circle, the scene, look-book, club and e-mail
// buttons, and the frame-time overlay.
#include "game/shell/widgets/shared_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gfx/graphics.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/rect_transform.h"
#include "game/net/auth.h"
#include "game/net/store_floor_link.h"
#include "game/shell/shop_seams.h"
#include "game/shell/ui/layout.h"
#include "game/shell/widgets/widget_seams.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"

namespace game::shell {
namespace {

// Buttons on a canvas of their own, tapped through the event system.
class SharedWidgetsTest : public ::testing::Test {
 protected:
  SharedWidgetsTest()
      : graphics_(world_.engine_, testing::ReferenceScreen()), player_(world_.engine_, &graphics_) {
    engine::Screen::Set(1280, 720, 100);
    ui::EnsureEventSystem();
    canvas_ = ui::ScreenCanvas("WidgetCanvas", 0);
  }
  // Inactive until the caller has set its component up.
  engine::Button* MakeButton(const char* name) {
    // Each button sits 150 to the right of the last and is 120 wide: the first is centred at -400,
    // the second at -250, which leaves a gap of 30, so a tap cannot hit a neighbour.
    engine::Button* button =
        ui::CaptionedButton(&canvas_->transform(), name, name, ui::PrimaryButton(),
                            ui::Anchor::kCenter, {-400.0f + 150.0f * buttons_++, 0}, {120, 60});
    button->game_object().SetActive(false);
    return button;
  }
  // Buttons are found by name, so two made in one test need different names.
  std::string PathOf(engine::Button* button) { return "WidgetCanvas/" + button->name(); }

  // The order matters: graphics_ is built on this world's engine, and player_ on both.
  testing::ShellWorld world_;
  engine::Graphics graphics_;
  tests::ScriptedPlayer player_;
  engine::Canvas* canvas_ = nullptr;
  int buttons_ = 0;
};

TEST_F(SharedWidgetsTest, ThreeDotsStartAtOneTwoThirdsAndAThirdAndFadeOverASecond) {
  engine::GameObject* root = engine::GameObject::Create("Dots");
  auto* dots = root->AddComponent<DotsIndicator>();
  // The dots are in the list before the first tick, because Start gives each its opening alpha by
  // its place there.
  for (int i = 0; i < 3; ++i) {
    dots->Dots.push_back(engine::RectTransform::Create("Dot", &root->transform())
                             ->game_object()
                             .AddComponent<engine::Image>());
  }
  world_.Tick(1);  // Start, then the first frame's fade
  const float dt = net::testing::kFrame;
  EXPECT_NEAR(dots->Dots[0]->color().a, 1.0f - dt, 1e-5);
  EXPECT_NEAR(dots->Dots[1]->color().a, 2.0f / 3 - dt, 1e-5);
  EXPECT_NEAR(dots->Dots[2]->color().a, 1.0f / 3 - dt, 1e-5);
  world_.Tick(11);  // the third dot went through 0 and starts again
  // Twelve frames of 1/32 s take off 0.375, which would put the third dot at about -0.042; going
  // below 0 adds 1, so it stands near 0.958.
  EXPECT_NEAR(dots->Dots[2]->color().a, 1.0f / 3 - 12 * dt + 1, 1e-4);
}

TEST_F(SharedWidgetsTest, TheLoadingCircleTurnsTwoHundredDegreesASecond) {
  engine::GameObject* circle = engine::GameObject::Create("Circle");
  circle->AddComponent<LoadingCircle>();
  // 32 frames of 1/32 s make one second, hence the full 200 degrees.
  world_.Tick(32);
  EXPECT_NEAR(circle->transform().local_rotation(), 200.0f, 1e-3);
}

TEST_F(SharedWidgetsTest, ATransitionToHomeResetsTheFloorOthersLeaveIt) {
  // Both rounds begin on floor 4, so the 1 after Home is a reset and the 4 after Collection shows
  // that the floor was left alone.
  for (auto [scene, floor] :
       {std::pair{model::GameScene::Home, 1}, std::pair{model::GameScene::Collection, 4}}) {
    net::Auth::SetStoreFloor(4);
    engine::Button* button = MakeButton(scene == model::GameScene::Home ? "Home" : "Other");
    button->game_object().AddComponent<TransitionButton>()->TargetScene = scene;
    button->game_object().SetActive(true);
    // Drops the previous round's load, so the list compared below holds this tap's scene alone.
    world_.scene_controls.loads.clear();
    ASSERT_TRUE(player_.Tap(PathOf(button)));
    EXPECT_EQ(net::Auth::StoreFloor(), floor) << model::EnumName(scene);
    EXPECT_EQ(world_.scene_controls.LoadedScenes(),
              std::vector<std::string>{std::string(model::EnumName(scene))});
  }
}

// A store link that reports a neighbour's store on show; that answer is the one the look-book test
// turns on.
class NeighbourStore : public net::StoreGameObjectLink {
 public:
  bool EditMode() const override { return false; }
  void RemoveSoldItems(const model::Shared<model::List<int64_t>>&) override {}
  bool ShowsNeighborStore() const override { return true; }
};

TEST_F(SharedWidgetsTest, TheLookBookOpensTheVisitedNeighboursElseTheOwn) {
  engine::Button* button = MakeButton("LookBook");
  button->game_object().AddComponent<LookBookIconButton>();
  button->game_object().SetActive(true);
  // The store id is 77 for both taps, yet the first opens the player's own look-book: the id
  // counts only while the link reports a neighbour's store.
  net::Auth::SetStoreId(77);
  ASSERT_TRUE(player_.Tap(PathOf(button)));
  EXPECT_EQ(world_.manager->lookBookLaunchUserId, net::Auth::UserId());
  NeighbourStore neighbour;
  net::StoreGameObjectLink::SetInstance(&neighbour);
  ASSERT_TRUE(player_.Tap(PathOf(button)));
  // The link points at a local object, so it is cleared before that object goes out of scope.
  net::StoreGameObjectLink::SetInstance(nullptr);
  EXPECT_EQ(world_.manager->lookBookLaunchUserId, 77);
  EXPECT_EQ(world_.scene_controls.LoadedScenes(),
            (std::vector<std::string>{"LookBook", "LookBook"}));
}

TEST_F(SharedWidgetsTest, TheClubButtonShowsTheMembershipAndOpensTheClub) {
  auto atlas = std::make_shared<engine::SpriteAtlas>();
  auto on = engine::Sprite::Create(engine::Texture2D::Create(1, 1));
  auto off = engine::Sprite::Create(engine::Texture2D::Create(1, 1));
  atlas->Add("VipClubEnabled", on);
  atlas->Add("VipClubDisabled", off);
  int opened = 0;
  // The opener only counts its calls and returns an empty routine, so no pop-up is needed.
  ShopSeams::SetVipClubPopupOpener([&]() -> engine::Routine {
    ++opened;
    return engine::Routine();
  });
  engine::Button* button = MakeButton("Club");
  // The atlas is set while the button is inactive, because the picture is checked straight after
  // activation, with no tick between.
  button->game_object().AddComponent<VipClubButton>()->iconsSpriteAtlas = atlas;
  button->game_object().SetActive(true);
  auto* image = button->game_object().GetComponent<engine::Image>();
  EXPECT_EQ(image->sprite(), off);
  world_.manager->User()->IsVip = true;
  // Announces the changed membership; the button swaps its picture in answer, again without a
  // tick.
  world_.manager->EmitAfterVipClubChanges();
  EXPECT_EQ(image->sprite(), on);
  ASSERT_TRUE(player_.Tap(PathOf(button)));
  EXPECT_EQ(opened, 1);
  // The opener refers to the local counter, so it must not stay registered after the test.
  ShopSeams::SetVipClubPopupOpener(nullptr);
}

TEST_F(SharedWidgetsTest, TheEmailButtonShowsOnlyOnTheWebBuildWhenThePageSaysSo) {
  // Both rounds end with the button hidden, for different reasons: "android" is not the web build,
  // and on "webgl" the page's answer decides.
  for (const char* platform : {"android", "webgl"}) {
    net::ClientConfig config = net::testing::TestConfig();
    config.platform = platform;
    // Holds for one round only, and has to be in force when the holder is activated below.
    net::ScopedClientConfig scoped(config);
    engine::Button* button = MakeButton(platform);
    // The button starts out active, so its being hidden at the end is the component's doing.
    button->game_object().SetActive(true);
    engine::GameObject* holder = engine::GameObject::Create("Holder");
    // The holder is inactive while the component is added, so its button field is filled before it
    // first wakes.
    holder->SetActive(false);
    holder->AddComponent<EmailSubscriptionButton>()->button = button;
    holder->SetActive(true);
    // The page stand-in answers "testSendingCampaignModal" with false.
    EXPECT_FALSE(button->game_object().active_self()) << platform;
  }
}

TEST_F(SharedWidgetsTest, TheFrameTimeOverlayDrawsASmoothedTimeAtTheTop) {
  engine::GameObject* object = engine::GameObject::Create("FPS");
  auto* fps = object->AddComponent<FPSDebug>();
  world_.Tick(60);
  // The time is smoothed, so it is only expected to come within 0.01 s of the frame's 1/32 s.
  EXPECT_NEAR(fps->smoothed(), net::testing::kFrame, 0.01);
  // The overlay's labels are queued during a GUI pass, so one is run here before the pending
  // labels are read.
  engine::ImmediateGui::RunGuiPasses();
  bool found = false;
  for (const auto& label : engine::ImmediateGui::pending()) {
    // Matches the fixed text around the numbers, so the check does not depend on the digits.
    found |= label.text.find(" ms (") != std::string::npos &&
             label.text.find(" fps)") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace game::shell

namespace game::shell {
namespace {

// The player starts with 2 spins. The round without a free spin must change nothing; the round
// with one adds a spin, gives one notice and sends one request, so the totals after both are 3, 1
// and 1.
TEST_F(SharedWidgetsTest, TheFreeDailySpinIsCollectedOnlyWhenThePlayerHasOne) {
  int notices = 0;
  WidgetSeams::SetFreeSpinNotice([&] { ++notices; });
  world_.transport->Route("/dailyspins", engine::FakeHttpAnswer::Ok("{}"));
  world_.manager->User()->Stats->SetSpins(2);
  for (bool free : {false, true}) {
    world_.manager->User()->FreeDailySpins = free;
    // The flag is set before the object is made, and each round uses a new object, which then gets
    // four frames to act.
    engine::GameObject::Create("DailySpins")->AddComponent<DailySpins>();
    world_.Tick(4);
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(world_.manager->User()->Stats->Spins, 3);
  EXPECT_TRUE(world_.manager->User()->FreeDailySpins);  // the flag is the server's
  int sent = 0;
  for (const auto& request : world_.transport->sent())
    sent += request.url.find("/dailyspins") != std::string::npos;
  EXPECT_EQ(sent, 1);
  WidgetSeams::SetFreeSpinNotice(nullptr);
}

TEST_F(SharedWidgetsTest, TheClosetButtonHidesTheOverlayOnceTheClosetIsOpen) {
  std::function<void()> report_open;
  // Keeps the callback without calling it, so the test decides when the closet counts as open and
  // can look at the overlay before that.
  WidgetSeams::SetOwnClosetOpener(
      [&](std::function<void()> opened) { report_open = std::move(opened); });
  engine::Button* button = MakeButton("Closet");
  button->game_object().AddComponent<ClosetIconButton>();
  button->game_object().SetActive(true);
  ASSERT_TRUE(player_.Tap(PathOf(button)));
  EXPECT_TRUE(world_.scene_controls.overlay_visible);
  ASSERT_TRUE(report_open);
  report_open();
  EXPECT_FALSE(world_.scene_controls.overlay_visible);
  // Without a closet the overlay does not stay.
  WidgetSeams::SetOwnClosetOpener(nullptr);
  ASSERT_TRUE(player_.Tap(PathOf(button)));
  // With no opener there is nobody to report back, so the same tap that shows the overlay also
  // hides it; the count of 2 below proves it was shown both times.
  EXPECT_FALSE(world_.scene_controls.overlay_visible);
  EXPECT_EQ(world_.scene_controls.shown.size(), 2u);
}

// Records the drags handed to it.
class DragRecorder : public engine::Component,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler {
 public:
  void OnBeginDrag(engine::PointerEventData&) override { events.push_back("begin"); }
  // A drag arrives as a run of moves; repeats are folded into one entry, so the expected list does
  // not depend on how many there were.
  void OnDrag(engine::PointerEventData&) override {
    if (events.empty() || events.back() != "drag") events.push_back("drag");
  }
  void OnEndDrag(engine::PointerEventData&) override { events.push_back("end"); }
  std::vector<std::string> events;
};

// The target is no part of the canvas and is never touched itself, so whatever it records came
// through the handle's passer, in order from begin to end.
TEST_F(SharedWidgetsTest, DragsOnAPasserReachItsTarget) {
  engine::GameObject* target = engine::GameObject::Create("Target");
  auto* recorder = target->AddComponent<DragRecorder>();
  engine::Button* handle = MakeButton("Handle");
  handle->game_object().AddComponent<DragEventsPasser>()->Target = target;
  handle->game_object().SetActive(true);
  ASSERT_TRUE(player_.Drag(PathOf(handle), {120, 0}));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "drag", "end"}));
}

}  // namespace
}  // namespace game::shell

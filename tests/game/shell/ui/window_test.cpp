// The pop-up skeleton as a player meets it: opened over a screen, its blocker takes the taps
// behind it, and the close button or the blocker closes it through the "Window" animator.
#include "game/shell/ui/window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "tests/support/scripted_player.h"

namespace game::shell::ui {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() : graphics_(engine_, Options()), player_(engine_, &graphics_) {
    engine::Screen::Set(1280, 720, 100);
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    EnsureEventSystem();
    engine::Canvas* canvas = ScreenCanvas("Screen", 0);
    FullPanel(&canvas->transform(), "Background", Theme::Backdrop());
    engine::Button* behind =
        CaptionedButton(&canvas->transform(), "Behind", "Behind", PrimaryButton(), Anchor::kTopLeft,
                        {20, -20}, {200, 60});
    behind->on_click().AddListener([this] { ++taps_behind_; });
    window_ = BuildWindow(&canvas->transform(), "Window", "A window", {640, 400});
    Label(window_.content, "Body", "Something to read", {Theme::kBodySize, Theme::Ink()});
    player_.Step();
  }
  static engine::GraphicsOptions Options() {
    engine::GraphicsOptions options;
    options.screen_width = 1280;
    options.screen_height = 720;
    return options;
  }

  engine::Engine engine_;
  engine::Graphics graphics_;
  tests::ScriptedPlayer player_;
  WindowParts window_;
  int taps_behind_ = 0;
};

TEST_F(WindowTest, OpensOverTheScreenAndTheCloseButtonClosesIt) {
  EXPECT_FALSE(player_.IsShown("Screen/Window"));
  OpenWindow(window_);
  ASSERT_TRUE(player_.StepUntil([&] { return window_.animator->IsInState("Shown"); }, 20,
                                "the window to open"));
  EXPECT_TRUE(player_.IsShown("Screen/Window/Blocker"));
  player_.Screenshot("window_open");
  EXPECT_FALSE(player_.Tap("Screen/Behind")) << "the blocker takes the taps behind the window";
  EXPECT_EQ(taps_behind_, 0);

  ASSERT_TRUE(player_.Tap("Screen/Window/Frame/CloseButton"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return !window_.root->active_self(); }, 20, "the window to close"));
  EXPECT_FALSE(window_.blocker->game_object().active_self());
  ASSERT_TRUE(player_.Tap("Screen/Behind"));
  EXPECT_EQ(taps_behind_, 1);
}

TEST_F(WindowTest, ATapOnTheBlockerClosesItAndItOpensAgain) {
  engine::LogCapture log;
  OpenWindow(window_);
  ASSERT_TRUE(player_.StepUntil([&] { return window_.animator->IsInState("Shown"); }, 20, "open"));
  EXPECT_FALSE(player_.Tap("Screen/Window/Blocker")) << "its middle is under the frame";
  ASSERT_TRUE(player_.Tap("Screen/Window/Blocker", {-500, 0}));
  ASSERT_TRUE(player_.StepUntil([&] { return !window_.root->active_self(); }, 20, "closed"));
  OpenWindow(window_);
  ASSERT_TRUE(
      player_.StepUntil([&] { return window_.animator->IsInState("Shown"); }, 20, "open again"));
  EXPECT_TRUE(player_.IsShown("Screen/Window/Frame/Title"));
  // Every clip event of opening and closing has its hook.
  EXPECT_EQ(log.Count(engine::LogLevel::kWarning), 0u);
}

// The windows' close hooks leave the frame's fading group at 0; the next opening fades the whole
// frame back in, not only its edge picture.
TEST_F(WindowTest, AReopenedWindowIsSeenAfterItsGroupWasFadedOut) {
  auto* group = window_.frame->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  OpenWindow(window_);
  ASSERT_TRUE(player_.StepUntil([&] { return window_.animator->IsInState("Shown"); }, 20, "open"));
  ASSERT_TRUE(player_.Tap("Screen/Window/Frame/CloseButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return !window_.root->active_self(); }, 20, "closed"));
  group->SetAlpha(0.0f);  // as the windows' close hooks leave it

  OpenWindow(window_);
  ASSERT_TRUE(
      player_.StepUntil([&] { return window_.animator->IsInState("Shown"); }, 20, "open again"));
  player_.Step();
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  player_.Screenshot("window_reopened");
  // Inside the frame's face, left of its middle: the face's own near-white, not the dimmed screen.
  engine::Color32 face = graphics_.RasteriseScreenNow()->GetPixel32(340, 360);
  EXPECT_GT(static_cast<int>(face.r), 230) << "the reopened window is not drawn";
  EXPECT_GT(static_cast<int>(face.g), 220);
}

}  // namespace
}  // namespace game::shell::ui

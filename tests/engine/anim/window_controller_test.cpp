/*
 * Plays the window controller on a pop-up and checks its states, alpha, activation and the order
 * of its open and close events. SetUp builds an inactive window whose handlers write to a log,
 * switch the blocker flag and deactivate the window when closing ends. Open activates it and sets
 * the trigger, and ticks carry the animation on from there. One test swaps in the same controller
 * with its clip lengths set to zero.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/message_handlers.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

using ::testing::ElementsAre;

constexpr float kFrame = 1.0f / 32.0f;

// A pop-up as the window base wires it: the blocker follows the opening and
// closing events, and the end of closing deactivates the window.
class WindowControllerTest : public ::testing::Test {
 protected:
  // The fixture's engine already exists here, as a member. The assets root has to be set before
  // SetController loads by path.
  void SetUp() override {
    AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets");
    window_ = GameObject::Create("Window");
    window_->SetActive(false);
    MessageHandlers& handlers = MessageHandlers::On(*window_);
    handlers.Register("OnOpenClipStarted", [this](int) {
      log_.push_back("opening");
      blocker_ = true;
    });
    handlers.Register("OnOpenClipFinished", [this](int) { log_.push_back("opened"); });
    handlers.Register("OnCloseClipStarted", [this](int) { log_.push_back("click sound"); });
    handlers.Register("OnCloseClipFinished", [this](int) {
      log_.push_back("closed");
      blocker_ = false;
      window_->SetActive(false);
    });
    animator_ = window_->AddComponent<Animator>();
    ASSERT_TRUE(animator_->SetController("Animators/Window"));
    animator_->SetAlphaTarget(
        AlphaTarget([this] { return alpha_; }, [this](float a) { alpha_ = a; }));
  }
  // The order matters: a trigger set before activation is lost, and the window would stay in
  // Hidden.
  void Open() {
    window_->SetActive(true);
    animator_->SetTrigger("Opened");
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.Tick(kFrame);
  }

  Engine engine_;
  GameObject* window_ = nullptr;
  Animator* animator_ = nullptr;
  std::vector<std::string> log_;
  bool blocker_ = false;
  // Starts outside the range of an alpha, so reading 0 proves that the animator wrote it.
  float alpha_ = -1;
};

TEST_F(WindowControllerTest, OpensAndClosesWithItsEvents) {
  Open();
  // No frame has run since Open, so activation itself has to apply the hidden pose; otherwise the
  // window would flash at its old alpha.
  EXPECT_FLOAT_EQ(alpha_, 0) << "hidden from activation on";
  Frames(1);
  EXPECT_EQ(animator_->current_state_name(), "Opening");
  EXPECT_TRUE(blocker_);
  // The opening clip is 0.25 s, or 8 frames, counted after the frame that enters the state.
  Frames(8);
  EXPECT_EQ(animator_->current_state_name(), "Shown");
  EXPECT_FLOAT_EQ(alpha_, 1);
  EXPECT_FLOAT_EQ(window_->transform().local_scale().x, 1);

  animator_->SetTrigger("Closed");
  Frames(1);
  EXPECT_EQ(animator_->current_state_name(), "Closing");
  EXPECT_TRUE(window_->active_self());
  // 0.2 s is 6.4 frames, so the clip ends on the seventh. Its last event then deactivates the
  // window and clears the blocker.
  Frames(7);  // 0.2 s of closing
  EXPECT_FALSE(window_->active_self());
  EXPECT_FALSE(blocker_);
  EXPECT_THAT(log_, ElementsAre("opening", "opened", "click sound", "closed"));
}

TEST_F(WindowControllerTest, ClosedIsAcceptedWhileOpening) {
  Open();
  Frames(3);
  ASSERT_EQ(animator_->current_state_name(), "Opening");
  animator_->SetTrigger("Closed");
  Frames(1);
  EXPECT_EQ(animator_->current_state_name(), "Closing");
  Frames(7);
  EXPECT_FALSE(window_->active_self());
  // "opened" is missing because the opening clip was left before its end; the closing events come
  // in full.
  EXPECT_THAT(log_, ElementsAre("opening", "click sound", "closed"));
}

TEST_F(WindowControllerTest, ReopensFromHiddenAfterClosing) {
  Open();
  Frames(2);
  animator_->SetTrigger("Closed");
  animator_->SetTrigger("Closed");  // a second tap while closing
  // One frame to enter Closing and seven to play it. The two triggers set above must lead to a
  // single close, with nothing left over for the next opening.
  Frames(8);
  ASSERT_FALSE(window_->active_self());
  log_.clear();
  Open();
  EXPECT_EQ(animator_->current_state_name(), "Hidden");
  // More than the nine frames an opening takes, so a leftover Closed trigger would have time to
  // pull the window out of Shown.
  Frames(12);
  EXPECT_EQ(animator_->current_state_name(), "Shown") << "no stale Closed trigger";
  EXPECT_THAT(log_, ElementsAre("opening", "opened"));
}

// With instant clips every event of a clip still fires, in clip order, within
// the one step that enters it.
TEST_F(WindowControllerTest, InstantClipsFireTheirEventsInOrderWithinOneStep) {
  std::ifstream in(std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets/animators/Window.json");
  std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The longer text has to go first: "0.2" is also the beginning of "0.25", so searching for it
  // first could hit that length and leave a stray 5 behind the zero.
  for (const char* length : {"\"length\": 0.25", "\"length\": 0.2"}) {
    size_t at = json.find(length);
    ASSERT_NE(at, std::string::npos) << length;
    json.replace(at, std::string(length).size(), "\"length\": 0");
  }
  std::string error;
  auto instant = AnimatorController::Parse(json, &error);
  ASSERT_TRUE(instant) << error;
  // Replaces the controller set in SetUp. The alpha target is not set again, yet alpha_ must still
  // follow the new clips.
  animator_->SetController(instant);

  Open();
  Frames(1);
  EXPECT_THAT(log_, ElementsAre("opening", "opened"));
  // The events have all fired in the frame before; the state name is checked one frame later.
  Frames(1);
  EXPECT_EQ(animator_->current_state_name(), "Shown");
  EXPECT_FLOAT_EQ(alpha_, 1);
  animator_->SetTrigger("Closed");
  Frames(1);
  EXPECT_THAT(log_, ElementsAre("opening", "opened", "click sound", "closed"));
  EXPECT_FALSE(window_->active_self());
  EXPECT_FALSE(blocker_);
}

// A trigger set while the window is inactive is lost on activation.
TEST_F(WindowControllerTest, TriggerSetWhileInactiveIsLost) {
  animator_->SetTrigger("Opened");
  window_->SetActive(true);
  // An accepted trigger would have reached Opening on the first frame and logged "opening".
  Frames(4);
  EXPECT_EQ(animator_->current_state_name(), "Hidden");
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace engine

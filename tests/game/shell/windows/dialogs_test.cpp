// The confirmation dialog and the toast as a player meets them: taps on the test screen open
// them, the player taps their buttons, and the "Window" animator runs their clips.
#include "game/shell/windows/dialogs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/platform/system_message_seam.h"
#include "game/shell/shop_seams.h"
#include "tests/game/shell/windows/windows_test_support.h"

namespace game::shell {
namespace {

// Opens the confirmation dialog, the notice, the toast and the information window in a simulated
// window world, and checks by path what the player would see. The fixture gives access to the
// dialog manager and records the shop tabs that are asked for. Opening and closing take several
// frames, so a test steps until the animator or frame reports the change before it goes on.
// Further tests watch what closing does to another window's blocker and to the store camera's
// zoom, and what happens when no manager exists.
constexpr const char* kDialog = "ModalWindowCanvas/Dialog";
constexpr const char* kFrame = "ModalWindowCanvas/Dialog/Frame";

class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() {
    ShopSeams::SetStoreTabOpener(
        [this](model::GameResourceType type) { shop_tabs_.push_back(type); });
  }
  // The opener captures this fixture, so it is removed before the fixture is destroyed.
  ~DialogsTest() override { ShopSeams::SetStoreTabOpener(nullptr); }

  ModalWindowManager& dialogs() { return *world_.windows.dialogs; }
  engine::GameObject* frame() { return dialogs().DialogueObject.get(); }
  std::string Title() { return world_.player.TextAt(std::string(kFrame) + "/Title"); }

  testing::WindowsWorld world_;
  std::vector<model::GameResourceType> shop_tabs_;
};

TEST_F(DialogsTest, TwoOpensInOneFrameShowTheSecondOnlyAfterTheFirstHasClosedAndItsClipEnded) {
  // Both calls run in one tap handler, so the second arrives before the first dialog has had a
  // single frame.
  world_.AddScreenButton("OpenTwo", [this] {
    dialogs().Open("First", "One", "OK", [] {});
    dialogs().Open("Second", "Two", "OK", [] {});
  });
  ASSERT_TRUE(world_.player.Tap("TestScreen/OpenTwo"));
  ASSERT_TRUE(world_.StepUntilOpen(dialogs().ModalWindowAnimator.get()));
  EXPECT_EQ(Title(), "First");
  world_.player.Screenshot("confirmation_dialog");
  world_.player.Step(10);
  EXPECT_EQ(Title(), "First") << "the second waits while the first is shown";

  ASSERT_TRUE(world_.player.Tap(std::string(kFrame) + "/CloseButton"));
  // Through the closing clip the dialog keeps the first text; the second comes after its end.
  bool closed_once = false;
  // The condition runs after each step and does two jobs. Until the frame has once been inactive,
  // it insists on the first text, so a swap during the closing clip would fail. It is met only
  // when the frame is active again with the second title, and closed_once then tells whether the
  // dialog really went away in between.
  ASSERT_TRUE(world_.player.StepUntil(
      [&] {
        if (!frame()->active_self()) closed_once = true;
        if (!closed_once) {
          EXPECT_EQ(Title(), "First");
        }
        return frame()->active_self() && Title() == "Second";
      },
      40, "the second dialog"));
  EXPECT_TRUE(closed_once) << "the first dialog ended its closing clip before the second opened";
  EXPECT_EQ(world_.Clicks(), 1) << "the close button clicks once";
}

TEST_F(DialogsTest, NotEnoughDialogByResource) {
  struct Case {
    model::GameResourceType type;
    const char* title;
    bool icon;
    std::optional<model::GameResourceType> shop_tab;
  };
  using R = model::GameResourceType;
  // Five resources lead to the shop tab of the same type. Experience and bundles have no title,
  // icon or tab, yet their dialog still opens, and its action button closes it without calling the
  // shop.
  const Case cases[] = {
      {R::Credit, "Not enough credits", true, R::Credit},
      {R::Coins, "Not enough coins", true, R::Coins},
      {R::Spins, "Not enough spins", true, R::Spins},
      {R::Energy, "Not enough energy", true, R::Energy},
      {R::Tokens, "Not enough tokens", true, R::Tokens},
      {R::Experience, "", false, std::nullopt},
      {R::Bundle, "", false, std::nullopt},
  };
  // The icons are expected only where the client's resource folder exists; without it the same
  // test runs and expects the icon to be hidden.
  bool have_icons = std::filesystem::exists(testing::ClientResources());
  for (const Case& c : cases) {
    SCOPED_TRACE(model::EnumName(c.type));
    // Emptied for each resource, so the comparison below sees only the tab opened by this dialog.
    shop_tabs_.clear();
    // The type is copied into the handler because the button, and the handler with it, stays on
    // the screen after this row of the table is done.
    world_.AddScreenButton(std::string(model::EnumName(c.type)),
                           [this, type = c.type] { dialogs().OpenNotEnough(type); });
    ASSERT_TRUE(world_.player.Tap("TestScreen/" + std::string(model::EnumName(c.type))));
    ASSERT_TRUE(world_.StepUntilOpen(dialogs().ModalWindowAnimator.get()));
    EXPECT_EQ(Title(), c.title);
    EXPECT_FLOAT_EQ(frame()->GetComponent<engine::CanvasGroup>()->alpha(), 1.0f)
        << "a dialog opened again is drawn again";
    EXPECT_EQ(world_.player.TextAt(std::string(kFrame) + "/Content/Question"),
              "Do you want to get more?");
    EXPECT_EQ(world_.player.TextAt(std::string(kFrame) + "/Content/ActionButton"), "Enter Shop");
    EXPECT_EQ(world_.player.IsShown(std::string(kFrame) + "/Content/Icon"), c.icon && have_icons);
    if (c.icon && have_icons) {
      EXPECT_NE(dialogs().Icon->sprite(), nullptr);
    }
    if (c.type == R::Coins) world_.player.Screenshot("not_enough_coins");
    ASSERT_TRUE(world_.player.Tap(std::string(kFrame) + "/Content/ActionButton"));
    // The tab is compared only after the dialog has closed, so the test does not depend on the
    // frame in which the shop is called.
    ASSERT_TRUE(world_.StepUntilClosed(frame()));
    if (c.shop_tab) {
      EXPECT_EQ(shop_tabs_, std::vector<model::GameResourceType>{*c.shop_tab});
    } else {
      EXPECT_TRUE(shop_tabs_.empty());
    }
  }
  EXPECT_EQ(world_.Clicks(), 0) << "the action button closes without the click";
}

TEST_F(DialogsTest, NoticeHasNoActionAndATapOutsideClosesItSilently) {
  world_.AddScreenButton("Notice", [this] { dialogs().OpenNotice("Something to know"); });
  ASSERT_TRUE(world_.player.Tap("TestScreen/Notice"));
  ASSERT_TRUE(world_.StepUntilOpen(dialogs().ModalWindowAnimator.get()));
  EXPECT_EQ(Title(), "Info");
  EXPECT_FALSE(world_.player.IsShown(std::string(kFrame) + "/Content/ActionButton"));
  EXPECT_FALSE(world_.player.Tap("TestScreen/Notice")) << "the blocker takes the taps behind";
  // The tap is moved 560 to the left so that it lands on the blocker beside the frame, not on the
  // dialog.
  ASSERT_TRUE(world_.player.Tap(std::string(kDialog) + "/Blocker", {-560, 0}));
  ASSERT_TRUE(world_.StepUntilClosed(frame()));
  EXPECT_EQ(world_.Clicks(), 0);
  EXPECT_FALSE(world_.player.IsShown(std::string(kDialog) + "/Blocker"));
}

// The home scene's panel blocker, tagged like the dialog's.
TEST_F(DialogsTest, ClosingHidesOnlyTheDialogsOwnBlocker) {
  // A second window with its blocker switched on and tagged "BlockRaycast". If closing the dialog
  // hid whatever carries that tag, this blocker would go too, and taps would reach the screen
  // behind the panel.
  ui::WindowParts panel =
      ui::BuildWindow(&world_.screen->transform(), "Panel", "Panel", {400, 300});
  panel.root->SetActive(true);
  panel.blocker->game_object().SetTag("BlockRaycast");
  panel.blocker->game_object().SetActive(true);
  dialogs().OpenNotice("Over a panel");
  ASSERT_TRUE(world_.StepUntilOpen(dialogs().ModalWindowAnimator.get()));
  ASSERT_TRUE(world_.player.Tap(std::string(kFrame) + "/CloseButton"));
  ASSERT_TRUE(world_.StepUntilClosed(frame()));
  EXPECT_TRUE(panel.blocker->game_object().active_self()) << "another window's blocker stays";
}

// Stands in for the store camera and counts the writes. The value alone could not tell a dialog
// that left the zoom alone from one that wrote false again.
class FakeStoreCamera : public StoreCameraZoom {
 public:
  bool AllowZoom() const override { return allow; }
  void SetAllowZoom(bool value) override {
    allow = value;
    ++writes;
  }
  bool allow = true;
  int writes = 0;
};

TEST_F(DialogsTest, ClosingGivesBackOnlyTheZoomTheDialogWithdrew) {
  FakeStoreCamera camera;
  // The camera is a local object registered by address, so it has to be taken out again before the
  // test ends.
  StoreCameraZoom::SetInstance(&camera);
  // A failed ASSERT in here leaves only the lambda, and the test goes on with its next check.
  auto open_and_close = [this] {
    dialogs().OpenNotice("Zoom");
    ASSERT_TRUE(world_.StepUntilOpen(dialogs().ModalWindowAnimator.get()));
    ASSERT_TRUE(world_.player.Tap(std::string(kFrame) + "/CloseButton"));
    ASSERT_TRUE(world_.StepUntilClosed(frame()));
  };
  // A VIP-only mall withdrew zoom for a player outside the club: a dialog leaves it so.
  camera.allow = false;
  open_and_close();
  EXPECT_FALSE(camera.allow);
  EXPECT_EQ(camera.writes, 0);
  // A caller that withdrew zoom for the dialog gets it back when the dialog closes.
  camera.allow = true;
  // Zoom is withdrawn before the dialog opens, and this withdrawal is the one that closing must
  // undo. In the first round nobody called this, so closing had nothing to give back.
  dialogs().BlockSceneZoom(true);
  EXPECT_FALSE(camera.allow);
  open_and_close();
  EXPECT_TRUE(camera.allow);
  StoreCameraZoom::SetInstance(nullptr);
  open_and_close();  // no store camera: nothing to touch
}

TEST_F(DialogsTest, ToastsReplaceEachOtherAndRestartTheirAnimation) {
  InfoWindowManager& messages = *world_.windows.messages;
  // This toast goes through the seam rather than the manager, which also checks that the seam is
  // connected to the window.
  world_.AddScreenButton(
      "Toast", [] { SystemMessageSeam::Show("Saved", model::SystemMessageType::Success); });
  ASSERT_TRUE(world_.player.Tap("TestScreen/Toast"));
  world_.player.Step(20);
  EXPECT_EQ(world_.player.TextAt("InfoWindowCanvas/SystemMessage/Text"), "Saved");
  EXPECT_EQ(messages.SystemMessageText->color(), SpriteHelper::ColorGreen);
  world_.player.Screenshot("toast");
  // Shows that the first toast's animation is well under way; only then does a time of 0 further
  // down prove a restart.
  float shown_for = messages.SystemMessageAnimator->normalized_time();
  EXPECT_GT(shown_for, 0.1f);

  struct Case {
    model::SystemMessageType type;
    engine::Color colour;
  };
  const Case cases[] = {{model::SystemMessageType::Error, SpriteHelper::ColorRed},
                        {model::SystemMessageType::Alert, SpriteHelper::ColorYellow},
                        {model::SystemMessageType::Info, engine::Color::White()}};
  for (const Case& c : cases) {
    // Each message comes while the one before is still fading, three steps at most after it, and
    // must take over text, colour and time at once instead of waiting in line as a dialog does.
    messages.ShowSystemMessage("Next", c.type);
    EXPECT_EQ(messages.SystemMessageText->text(), "Next");
    EXPECT_EQ(messages.SystemMessageText->color(), c.colour);
    EXPECT_FLOAT_EQ(messages.SystemMessageAnimator->normalized_time(), 0.0f)
        << "the animation starts over";
    world_.player.Step(3);
  }
  // Enough steps for the last toast to run out and its animator to leave the "Showing" state.
  world_.player.Step(120);
  EXPECT_FALSE(messages.SystemMessageAnimator->IsInState("Showing")) << "the toast fades away";
}

TEST_F(DialogsTest, TheInformationWindowShowsAtOnceAndItsCloseButtonClicks) {
  InfoWindowManager& info = *world_.windows.messages;
  world_.AddScreenButton("Info", [&info] { info.Open("A new trophy", nullptr); });
  ASSERT_TRUE(world_.player.Tap("TestScreen/Info"));
  ASSERT_TRUE(world_.StepUntilOpen(info.ModalWindowAnimator.get()));
  EXPECT_EQ(world_.player.TextAt("InfoWindowCanvas/InfoWindow/Frame/Title"), "A new trophy");
  world_.player.Screenshot("info_window");
  ASSERT_TRUE(world_.player.Tap("InfoWindowCanvas/InfoWindow/Frame/CloseButton"));
  ASSERT_TRUE(world_.StepUntilClosed(info.DialogueObject.get()));
  // Closing clears the label and switches the icon off, so nothing of this message is left in the
  // window.
  EXPECT_EQ(info.Label->text(), "");
  EXPECT_FALSE(info.Icon->enabled());
  EXPECT_EQ(world_.Clicks(), 1);
}

// Runs with a bare engine and no window world, so neither manager exists. Instance must then log
// an error and return null.
TEST(DialogsInstanceTest, MissingManagersAreLoggedAndGiveNone) {
  engine::Engine engine;
  engine::LogCapture log;
  EXPECT_EQ(ModalWindowManager::Instance(), nullptr);
  EXPECT_EQ(InfoWindowManager::Instance(), nullptr);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::kError, "ModalWindowManager has not been created yet."));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::kError, "InfoWindowManager has not been created yet."));
  // Nothing is compared after this call: it passes by returning without a manager to show the
  // message.
  ShowSystemMessage("Nobody sees this", model::SystemMessageType::Info);
}

}  // namespace
}  // namespace game::shell

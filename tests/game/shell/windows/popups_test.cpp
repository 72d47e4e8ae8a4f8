// The pop-up framework through the shared item preview: opens that wait for the pop-up to be
// free, the close sound, the blocker, and the routines of windows later subsystems build.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/pictures/item_preview.h"
#include "game/shell/windows/item_preview_popup.h"
#include "game/shell/windows/popups_window_manager.h"
#include "tests/game/shell/windows/windows_test_support.h"

namespace game::shell {
namespace {

// Starts the manager's open routines from a screen and steps the world so that waiting ones get
// their turn. The item preview is a single shared window, so a second open has to wait until the
// first is closed and its object inactive; title, picture id and active state are watched over the
// steps to prove it. Other openers are judged by their log lines or by a plain object put in the
// window's place.
constexpr const char* kPreview = "PopupsCanvas/ItemPreviewPopup";

class PopupsTest : public ::testing::Test {
 protected:
  PopupsWindowManager& popups() { return *world_.windows.popups; }
  ItemPreviewQuilloraPopup& preview() { return *popups().itemPreviewQuilloraPopupWindow; }
  std::string Title() { return world_.player.TextAt(std::string(kPreview) + "/Frame/Title"); }

  testing::WindowsWorld world_;
};

TEST_F(PopupsTest, TwoOpensInOneFrameShowTheSecondOnlyAfterTheFirstClosedCompletely) {
  world_.AddScreenButton("OpenTwo", [this] {
    // Both routines start within one tap, so the second begins before the first item's window has
    // finished opening and has to wait for it.
    world_.StartOnScreen(popups().OpenItemPreviewPopup(
        testing::WindowsWorld::MakeItem(1, "Red Dress"), ItemPreviewPopupMode::None));
    world_.StartOnScreen(popups().OpenItemPreviewPopup(
        testing::WindowsWorld::MakeItem(2, "Blue Hat"), ItemPreviewPopupMode::None));
  });
  ASSERT_TRUE(world_.player.Tap("TestScreen/OpenTwo"));
  ASSERT_TRUE(world_.StepUntilOpen(preview().animator.get()));
  EXPECT_EQ(Title(), "Red Dress");
  // Ten further steps with the window open show that the waiting routine does not swap the content
  // under the player.
  world_.player.Step(10);
  EXPECT_EQ(Title(), "Red Dress");
  ASSERT_TRUE(world_.player.Tap(std::string(kPreview) + "/Frame/CloseButton"));
  bool closed_once = false;
  ASSERT_TRUE(world_.player.StepUntil(
      [&] {
        // The flag is updated before the title is checked. Until the window has been seen inactive
        // the title must still be Red Dress, so a change during the closing animation fails; the
        // wait ends when the window is active again with Blue Hat.
        if (!preview().game_object().active_self()) closed_once = true;
        if (!closed_once) {
          EXPECT_EQ(Title(), "Red Dress");
        }
        return preview().game_object().active_self() && Title() == "Blue Hat";
      },
      40, "the second item's preview"));
  EXPECT_TRUE(closed_once);
  EXPECT_EQ(preview().itemPreview->item_id(), 2) << "the new item's picture is asked for";
  ASSERT_TRUE(world_.StepUntilOpen(preview().animator.get()));
  // A tap outside the window closes it too.
  ASSERT_TRUE(world_.player.Tap(std::string(kPreview) + "/Blocker", {-560, 0}));
  ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
  EXPECT_FALSE(world_.player.IsShown(std::string(kPreview) + "/Blocker"));
}

TEST_F(PopupsTest, CloseSoundEnabledDecidesTheClick) {
  struct Case {
    bool sound_enabled;
    bool sound_manager;
    int clicks;
  };
  // A click needs both the flag and a sound manager, and taking either away gives silence. The
  // last row also shows that closing works without a manager.
  const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
  // Kept aside because a row may set the window's manager to null, and the others need the real
  // one back.
  auto sound = preview().soundManager;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.sound_enabled << " " << c.sound_manager);
    // Cleared for each row, so the count holds just the clicks of that round.
    world_.audio->Clear();
    world_.StartOnScreen(popups().OpenItemPreviewPopup(testing::WindowsWorld::MakeItem(3, "Scarf"),
                                                       ItemPreviewPopupMode::None));
    ASSERT_TRUE(world_.StepUntilOpen(preview().animator.get()));
    // Set while the window is already open and before the close tap, so the pop-up has to read
    // both values at closing time.
    preview().CloseSoundEnabled = c.sound_enabled;
    preview().soundManager = c.sound_manager ? sound : nullptr;
    ASSERT_TRUE(world_.player.Tap(std::string(kPreview) + "/Frame/CloseButton"));
    ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
    EXPECT_EQ(world_.Clicks(), c.clicks);
  }
}

TEST_F(PopupsTest, OnCloseRunsOnceWhenTheWindowCloses) {
  int on_close = 0;
  world_.StartOnScreen(popups().OpenItemPreviewPopup(testing::WindowsWorld::MakeItem(4, "Belt"),
                                                     ItemPreviewPopupMode::None));
  ASSERT_TRUE(world_.StepUntilOpen(preview().animator.get()));
  preview().OnClose = [&] { ++on_close; };
  ASSERT_TRUE(world_.player.Tap(std::string(kPreview) + "/Frame/CloseButton"));
  ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
  EXPECT_EQ(on_close, 1);
  // The callback refers to the local counter, which ends with this test body while the window
  // lives on in the fixture. Clearing it keeps a later close from writing to a dead variable.
  preview().OnClose = nullptr;
}

TEST_F(PopupsTest, WindowsOfLaterSubsystemsLogAndOpenNothing) {
  engine::LogCapture log;
  // The shopper is built now (its own tests open it).
  engine::RoutineHandle routines[] = {
      world_.screen_component->StartRoutine(popups().OpenSingleFriendsSelectorPopup({})),
      world_.screen_component->StartRoutine(popups().OpenMultiFriendsSelectorPopup({})),
      world_.screen_component->StartRoutine(popups().OpenClearancePopup()),
      world_.screen_component->StartRoutine(popups().OpenVipClubPopup()),
  };
  world_.player.Step(2);
  // The routines must end by themselves within two steps, not keep waiting for a window that is
  // not there.
  for (const auto& routine : routines) EXPECT_FALSE(routine.is_running());
  for (const char* what :
       {"single friend selector", "multiple friend selector", "clearance list", "club pop-up"}) {
    EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, what)) << what;
  }
}

TEST_F(PopupsTest, TheClubOpensOnceAndNotWhileItIsShown) {
  // A plain inactive object is enough here, since the test looks just at whether the manager turns
  // it on.
  engine::GameObject* club = engine::GameObject::Create("VipClub");
  club->SetActive(false);
  popups().vipClubPopup = club;
  world_.StartOnScreen(popups().OpenVipClubPopup());
  ASSERT_TRUE(world_.player.StepUntil([&] { return club->active_self(); }, 5, "club shown"));
  // Unlike a second item preview, which waits for its turn, a second club open ends at once. A
  // handle still running after two steps would mean that it was queued.
  auto handle = world_.screen_component->StartRoutine(popups().OpenVipClubPopup());
  world_.player.Step(2);
  EXPECT_FALSE(handle.is_running()) << "a second open while it is shown does nothing";
  EXPECT_TRUE(club->active_self());
}

TEST_F(PopupsTest, AWaitingOpenDiesWithTheComponentThatStartedIt) {
  world_.StartOnScreen(popups().OpenItemPreviewPopup(testing::WindowsWorld::MakeItem(6, "Ring"),
                                                     ItemPreviewPopupMode::None));
  ASSERT_TRUE(world_.StepUntilOpen(preview().animator.get()));
  engine::GameObject* owner = engine::GameObject::Create("Owner", &world_.screen->transform());
  // The component matters just as the owner of the routine; its type plays no part in the test.
  auto* component = owner->AddComponent<engine::RectTransform>();
  component->StartRoutine(popups().OpenItemPreviewPopup(testing::WindowsWorld::MakeItem(7, "Watch"),
                                                        ItemPreviewPopupMode::None));
  // The Watch is still waiting, because the Ring holds the window. Deactivating the owner stops
  // its routine, so nobody is left to open the window once it is free.
  owner->SetActive(false);
  ASSERT_TRUE(world_.player.Tap(std::string(kPreview) + "/Frame/CloseButton"));
  ASSERT_TRUE(world_.StepUntilClosed(&preview().game_object()));
  // Ten steps after the close would give a surviving routine time to open the window again and
  // replace item 6 with item 7.
  world_.player.Step(10);
  EXPECT_FALSE(preview().game_object().active_self());
  EXPECT_EQ(preview().item()->Id, 6);
}

}  // namespace
}  // namespace game::shell

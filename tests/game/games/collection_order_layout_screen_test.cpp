// The collection order panel against the stand-in: opened from a collection just unlocked, its
// title and close button sit below the counters along the top, and the whole panel is on the
// screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "tests/game/games/stand_in_screen.h"

namespace game::games {
namespace {

class CollectionOrderLayoutScreenTest : public testing::StandInScreenTest {
 protected:
  engine::Rect RectOf(const std::string& path) const {
    engine::GameObject* object = player_.Find(path);
    engine::RectTransform* rect = object ? engine::RectTransform::Of(*object) : nullptr;
    return rect ? rect->WorldRect() : engine::Rect();
  }
};

TEST_F(CollectionOrderLayoutScreenTest, TheTitleAndCloseButtonSitBelowTheCounters) {
  ASSERT_TRUE(ReachHome());
  player_.Step(8);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/CollectionsButton"));
  const std::string first = "CollectionCanvas/List/Content/Collection 0";
  ASSERT_TRUE(player_.StepUntil([&] { return OnScene("Collection") && player_.IsShown(first); },
                                600, "the collections"));
  player_.Step(10);
  // The first locked one (the first of all is open to everyone).
  std::string row;
  for (int i = 0; i < 4 && row.empty(); ++i) {
    const std::string each = "CollectionCanvas/List/Content/Collection " + std::to_string(i);
    if (player_.IsShown(each + "/LockBlock")) row = each;
  }
  ASSERT_FALSE(row.empty()) << "a locked collection";
  // Unlocked with the player's free unlock, it opens its order panel.
  ASSERT_TRUE(player_.Tap(row + "/Background"));
  const char* unlock = "ModalWindowCanvas/Dialog/Frame/Content/ActionButton";
  ASSERT_TRUE(player_.StepUntilShown(unlock, 60));
  ASSERT_TRUE(player_.Tap(unlock));
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown(row + "/LockBlock"); }, 600,
                                "the unlock's answer"));
  player_.Step(40);
  ASSERT_TRUE(player_.Tap(row + "/Background"));
  ASSERT_TRUE(player_.StepUntilShown("CollectionCanvas/Order/OrderButton", 60));
  player_.Step(20);
  ASSERT_FALSE(player_.TextAt("CollectionCanvas/Order/Title").empty());

  engine::Rect counters = RectOf("CollectionCanvas/ResourceCounters");
  engine::Rect panel = RectOf("CollectionCanvas/Order");
  ASSERT_GT(counters.height, 0);
  // The screen's origin is its bottom-left corner.
  for (const char* part : {"Title", "CloseButton"}) {
    engine::Rect rect = RectOf(std::string("CollectionCanvas/Order/") + part);
    ASSERT_GT(rect.height, 0) << part;
    EXPECT_LE(rect.y_max(), counters.y_min()) << part << " under the counters";
  }
  EXPECT_GE(panel.y_min(), 0);
  EXPECT_LE(panel.y_max(), counters.y_min());
  // The close button still takes the tap there.
  player_.Screenshot("collection_order_panel_title");
  ASSERT_TRUE(player_.Tap("CollectionCanvas/Order/CloseButton"));
  EXPECT_TRUE(player_.StepUntil([&] { return !player_.IsShown("CollectionCanvas/Order"); }, 60,
                                "the panel closed"));
}

}  // namespace
}  // namespace game::games

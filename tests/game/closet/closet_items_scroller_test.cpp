/*
 * Builds the closet's item list on a canvas and checks how items fall into rows and how a tap
 * reports its item. The fixture fills the data once; each test then picks a row width through
 * Show, and only after that looks up cells by item id.
 */
#include "game/closet/closet_items_scroller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"

namespace game::closet {
namespace {

class ClosetItemsScrollerTest : public ::testing::Test {
 protected:
  ClosetItemsScrollerTest() {
    engine::Screen::Set(1280, 720, 100);
    engine::GameObject* root = engine::GameObject::Create("Canvas");
    auto* canvas = root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>()->SetReferenceResolution({1280, 720});
    engine::RectTransform* panel = engine::RectTransform::Create("Items", &canvas->transform());
    panel->SetSizeDelta({460, 2000});  // every row on screen
    scroller_ = BuildClosetItemsScroller(&panel->transform(), {460, 2000});
    for (int i = 0; i < 7; ++i) scroller_->Data.push_back({100 + i, "Item", i == 2});
  }
  // The new row width takes effect through Reload, and one frame is run before the tests look at
  // the cells.
  void Show(int per_row) {
    scroller_->NumberOfCellsPerRow = per_row;
    scroller_->Reload();
    engine_.Tick(1.0f / 60);
  }
  // As a member it is built before the constructor body, which already creates game objects.
  engine::Engine engine_;
  ClosetItemsScroller* scroller_ = nullptr;
};

TEST_F(ClosetItemsScrollerTest, RowsHoldOneOrThreeItemsAndCellsAreNamedByTheirItem) {
  Show(1);
  EXPECT_EQ(scroller_->list->row_count(), 7);
  ASSERT_NE(scroller_->CellOf(100), nullptr);
  EXPECT_EQ(scroller_->CellOf(106)->name(), "ItemCell 106");
  Show(3);
  // Seven items at three a row make rows of 3, 3 and 1.
  EXPECT_EQ(scroller_->list->row_count(), 3);
  EXPECT_EQ(scroller_->list->active_cell_count(), 7u) << "the last row's two places stay empty";
  EXPECT_EQ(scroller_->CellOf(106)->name(), "ItemCell 106");
}

TEST_F(ClosetItemsScrollerTest, TappedCellsReportTheirItem) {
  Show(3);
  int32_t tapped = 0;
  // Set after the cells were built, so a tap has to use the callback present at that moment.
  scroller_->Callback = [&](int32_t id) { tapped = id; };
  auto* button = scroller_->CellOf(104)->GetComponent<engine::Button>();
  ASSERT_NE(button, nullptr);
  button->on_click().Invoke();
  EXPECT_EQ(tapped, 104);
}

}  // namespace
}  // namespace game::closet

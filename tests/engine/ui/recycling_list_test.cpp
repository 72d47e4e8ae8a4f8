#include "engine/ui/recycling_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_math.h"
#include "tests/engine/ui/ui_world.h"

namespace engine {
namespace {

using testing::UiWorld;

TEST(VisibleRowsTest, Table) {
  struct Row {
    const char* name;
    double offset, viewport;
    float size, spacing, padding;
    int64_t rows;
    bool loop;
    int64_t first, last;
  };
  const Row rows[] = {
      {"top", 0, 100, 40, 0, 0, 100, false, 0, 2},
      {"exact fit", 0, 120, 40, 0, 0, 100, false, 0, 2},
      {"partly scrolled", 50, 100, 40, 0, 0, 100, false, 1, 3},
      {"spacing gap skipped", 45, 30, 40, 10, 0, 100, false, 1, 1},
      {"padding before the first", 0, 50, 40, 0, 20, 100, false, 0, 0},
      {"past the end", 3950, 200, 40, 0, 0, 100, false, 98, 99},
      {"overscrolled above", -80, 100, 40, 0, 0, 100, false, 0, 0},
      {"loop below zero", -80, 100, 40, 0, 0, 100, true, -2, 0},
      {"loop past the end", 3990, 100, 40, 0, 0, 100, true, 99, 102},
      {"no rows", 0, 100, 40, 0, 0, 0, false, 0, -1},
  };
  for (const Row& r : rows) {
    ui_math::RowWindow w =
        ui_math::VisibleRows(r.offset, r.viewport, r.size, r.spacing, r.padding, r.rows, r.loop);
    if (r.first > r.last) {
      EXPECT_TRUE(w.empty()) << r.name;
      continue;
    }
    EXPECT_EQ(w.first, r.first) << r.name;
    EXPECT_EQ(w.last, r.last) << r.name;
  }
  EXPECT_EQ(ui_math::RowCount(10000, 3), 3334);
  EXPECT_EQ(ui_math::RowCount(9, 3), 3);
  EXPECT_EQ(ui_math::RowCount(0, 3), 0);
  EXPECT_EQ(ui_math::WrapIndex(-1, 6), 5);
  EXPECT_EQ(ui_math::WrapIndex(13, 6), 1);
}

// A cell that remembers every index it was given.
class IndexCell : public Component, public RecyclingListCell {
 public:
  std::vector<int> given;
  void ScrollCellIndex(int index) override { given.push_back(index); }
};

class RecyclingListTest : public ::testing::Test {
 protected:
  // A vertical list in a 300x400 viewport centred on the screen: rows of `per_row` cells,
  // 40 tall, 4 apart.
  RecyclingList* MakeList(int count, int per_row, int templates = 1) {
    RectTransform* view = world_.Rect("List", {0, 0}, {300, 400});
    view->game_object().AddComponent<Image>();  // takes the pointer for the list
    RectTransform* content = RectTransform::Create("Content", &view->transform());
    list_ = view->game_object().AddComponent<RecyclingList>();
    list_->SetContent(content);
    list_->cells_per_row = per_row;
    list_->row_size = 40;
    list_->row_spacing = 4;
    list_->scroll_sensitivity = 44;
    for (int t = 0; t < templates; ++t) {
      list_->AddTemplate([this, t](Transform* parent) {
        ++made_[t];
        RectTransform* rt = RectTransform::Create("Cell" + std::to_string(t), parent);
        rt->game_object().AddComponent<IndexCell>();
        return &rt->game_object();
      });
    }
    list_->SetItemCount(count);
    list_->Reload();
    return list_;
  }

  std::vector<int> ShownIndices() const {
    std::vector<int> out;
    for (const auto& cell : list_->active_cells()) out.push_back(cell.data_index);
    return out;
  }

  static std::vector<int> Range(int from, int to_inclusive) {
    std::vector<int> out;
    for (int i = from; i <= to_inclusive; ++i) out.push_back(i);
    return out;
  }

  UiWorld world_;
  RecyclingList* list_ = nullptr;
  int made_[4] = {0, 0, 0, 0};
};

TEST_F(RecyclingListTest, TenThousandItemsOnlyTheVisibleRowsHaveViews) {
  MakeList(10000, 2);
  world_.Tick();
  // 400 px show rows 0..9 (row 9 starts at 396).
  EXPECT_EQ(ShownIndices(), Range(0, 19));
  EXPECT_EQ(made_[0], 20);
  // Every view sits where its row says, children of the content.
  for (const auto& cell : list_->active_cells()) {
    auto* rt = RectTransform::Of(*cell.view);
    Rect content = list_->content()->WorldRect();
    Rect r = rt->WorldRect();
    EXPECT_NEAR(content.y_max() - r.y_max(), cell.row * 44.0f, 0.01f);
    EXPECT_NEAR(r.height, 40, 0.01f);
    EXPECT_NEAR(r.x - content.x, cell.column * 150.0f, 0.01f);
  }
}

TEST_F(RecyclingListTest, ScrollingRecyclesViewsAndGivesTheRightIndices) {
  MakeList(10000, 2);
  world_.Tick();
  // Ten wheel notches down: 440 px, rows 10..19.
  world_.pointer().MoveTo({640, 360});
  for (int i = 0; i < 10; ++i) world_.pointer().Wheel({0, -1});
  world_.pointer().Run();
  EXPECT_NEAR(list_->scroll_offset(), 440, 0.01);
  EXPECT_EQ(ShownIndices(), Range(20, 39));
  // No view beyond what one screen needs was ever made: scrolled-out ones were reused.
  EXPECT_LE(made_[0], 22);
  for (const auto& cell : list_->active_cells()) {
    auto* index_cell = cell.view->GetComponent<IndexCell>();
    ASSERT_FALSE(index_cell->given.empty());
    EXPECT_EQ(index_cell->given.back(), cell.data_index);
  }
  // A drag moves it too: the content follows the pointer from where the drag began (the first
  // move of 22 px crossed the threshold).
  list_->inertia = false;
  world_.pointer().Drag({640, 300}, {640, 388}, 4);
  world_.pointer().Run();
  EXPECT_NEAR(list_->scroll_offset(), 440 + 66, 0.01);
  EXPECT_EQ(ShownIndices().front(), 2 * 11);
}

// A scene builder makes its objects inside a build scope, so the cells' components are not
// awake yet when the list fills itself; they must be given their indices all the same.
TEST_F(RecyclingListTest, CellsMadeWhileASceneIsBuiltAreGivenTheirIndices) {
  {
    Engine::BuildScope scope(world_.engine());
    MakeList(10000, 2);
  }
  world_.Tick();
  ASSERT_EQ(ShownIndices(), Range(0, 19));
  for (const auto& cell : list_->active_cells()) {
    EXPECT_EQ(cell.view->GetComponent<IndexCell>()->given, std::vector<int>{cell.data_index})
        << "item " << cell.data_index;
  }
  // The same views, recycled further down, are told their new items.
  list_->JumpToRow(100);
  ASSERT_EQ(ShownIndices(), Range(200, 219));
  for (const auto& cell : list_->active_cells()) {
    const auto& given = cell.view->GetComponent<IndexCell>()->given;
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(given.back(), cell.data_index);
  }
}

// A disabled cell component is not told; the others on the view still are.
TEST_F(RecyclingListTest, OnlyEnabledCellComponentsAreTold) {
  RectTransform* view = world_.Rect("List", {0, 0}, {300, 400});
  RectTransform* content = RectTransform::Create("Content", &view->transform());
  list_ = view->game_object().AddComponent<RecyclingList>();
  list_->SetContent(content);
  list_->row_size = 40;
  list_->AddTemplate([](Transform* parent) {
    RectTransform* rt = RectTransform::Create("Cell", parent);
    rt->game_object().AddComponent<IndexCell>();
    rt->game_object().AddComponent<IndexCell>()->SetEnabled(false);
    return &rt->game_object();
  });
  list_->SetItemCount(3);
  list_->Reload();
  ASSERT_EQ(ShownIndices(), Range(0, 2));
  for (const auto& cell : list_->active_cells()) {
    std::vector<IndexCell*> parts;
    for (const auto& component : cell.view->components()) {
      if (auto* part = dynamic_cast<IndexCell*>(component.get())) parts.push_back(part);
    }
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->given, std::vector<int>{cell.data_index});
    EXPECT_TRUE(parts[1]->given.empty());
  }
}

TEST_F(RecyclingListTest, JumpRefreshAndReload) {
  MakeList(10000, 2);
  world_.Tick();
  list_->JumpToRow(5000);
  EXPECT_EQ(ShownIndices().front(), 10000 - 2 * 10 + 0);  // clamped: the last screen
  list_->JumpToRow(2500);
  EXPECT_NEAR(list_->scroll_offset(), 2500 * 44.0, 0.5);
  EXPECT_EQ(ShownIndices(), Range(5000, 5019));

  // Refresh keeps the same views in place and tells each its index again.
  std::vector<GameObject*> views;
  for (const auto& cell : list_->active_cells()) views.push_back(cell.view);
  size_t before = views[3]->GetComponent<IndexCell>()->given.size();
  list_->RefreshVisible();
  std::vector<GameObject*> after;
  for (const auto& cell : list_->active_cells()) after.push_back(cell.view);
  EXPECT_EQ(views, after);
  EXPECT_EQ(views[3]->GetComponent<IndexCell>()->given.size(), before + 1);
  EXPECT_EQ(views[3]->GetComponent<IndexCell>()->given.back(), 5003);

  // Reload goes back to the first row.
  list_->Reload();
  EXPECT_EQ(list_->scroll_offset(), 0);
  EXPECT_EQ(ShownIndices(), Range(0, 19));

  list_->ClearCells();
  EXPECT_EQ(list_->active_cell_count(), 0u);
  EXPECT_EQ(list_->item_count(), 0);
}

TEST_F(RecyclingListTest, TheLastRowPartlyFilledShowsNothingPastTheData) {
  MakeList(10, 3);
  world_.Tick();
  EXPECT_EQ(ShownIndices(), Range(0, 9));
  auto cells = list_->active_cells();
  EXPECT_EQ(cells.back().row, 3);
  EXPECT_EQ(cells.back().column, 0);
  // Growing the data fills the hole in that row on refresh; shrinking empties it.
  list_->SetItemCount(11);
  list_->RefreshVisible();
  EXPECT_EQ(ShownIndices(), Range(0, 10));
  list_->SetItemCount(7);
  list_->RefreshVisible();
  EXPECT_EQ(ShownIndices(), Range(0, 6));
}

TEST_F(RecyclingListTest, EachTemplateHasItsOwnPool) {
  MakeList(10000, 1, 2);
  list_->SetTemplateChooser([](int index) { return index % 3 == 0 ? 1 : 0; });
  list_->Reload();
  world_.Tick();
  for (const auto& cell : list_->active_cells()) {
    std::string want = cell.data_index % 3 == 0 ? "Cell1" : "Cell0";
    EXPECT_EQ(cell.view->name(), want) << cell.data_index;
  }
  int made_before[2] = {made_[0], made_[1]};
  list_->JumpToRow(300);
  list_->JumpToRow(0);
  list_->JumpToRow(300);
  for (const auto& cell : list_->active_cells()) {
    std::string want = cell.data_index % 3 == 0 ? "Cell1" : "Cell0";
    EXPECT_EQ(cell.view->name(), want) << cell.data_index;
  }
  // Two pages of each kind at most.
  EXPECT_LE(made_[0], made_before[0] + 7);
  EXPECT_LE(made_[1], made_before[1] + 4);
}

TEST_F(RecyclingListTest, HorizontalListScrollsLeftToLaterItems) {
  RectTransform* view = world_.Rect("Strip", {0, 0}, {300, 120});
  view->game_object().AddComponent<Image>();
  RectTransform* content = RectTransform::Create("Content", &view->transform());
  list_ = view->game_object().AddComponent<RecyclingList>();
  list_->SetContent(content);
  list_->axis = RecyclingList::Axis::kHorizontal;
  list_->row_size = 100;
  list_->inertia = false;
  list_->AddTemplate([](Transform* parent) {
    RectTransform* rt = RectTransform::Create("Cell", parent);
    rt->game_object().AddComponent<IndexCell>();
    return &rt->game_object();
  });
  list_->SetItemCount(50);
  list_->Reload();
  world_.Tick();
  EXPECT_EQ(ShownIndices(), Range(0, 2));
  list_->SetScrollOffset(250);
  world_.Tick();
  EXPECT_EQ(ShownIndices(), Range(2, 5));
  Rect v = view->WorldRect();
  GameObject* second = list_->GetCellView(3);
  ASSERT_NE(second, nullptr);
  Rect r = RectTransform::Of(*second)->WorldRect();
  EXPECT_NEAR(r.x, v.x + 50, 0.01f);
  EXPECT_NEAR(r.height, 120, 0.01f);
  // Dragging to the left shows later items (the first 50 px step crossed the threshold).
  world_.pointer().Drag({700, 360}, {500, 360}, 4);
  world_.pointer().Run();
  EXPECT_NEAR(list_->scroll_offset(), 250 + 150, 0.01);
  EXPECT_EQ(ShownIndices(), Range(4, 6));
}

TEST_F(RecyclingListTest, DisabledListIgnoresDragsHandedToIt) {
  MakeList(100, 1);
  world_.Tick();
  list_->SetEnabled(false);
  world_.pointer().Drag({640, 300}, {640, 400}, 4);
  world_.pointer().Run();
  EXPECT_EQ(list_->scroll_offset(), 0);
}

TEST_F(RecyclingListTest, RowsOfTheirOwnSizes) {
  // Row r is 40 tall, every fifth one 200 (a header): starts 0, 44, 88, 132, 176, 380, ...
  RectTransform* view = world_.Rect("List", {0, 0}, {300, 400});
  RectTransform* content = RectTransform::Create("Content", &view->transform());
  list_ = view->game_object().AddComponent<RecyclingList>();
  list_->SetContent(content);
  list_->row_spacing = 4;
  list_->SetRowSizeProvider([](int64_t row) { return row % 5 == 4 ? 200.0f : 40.0f; });
  list_->AddTemplate([](Transform* parent) {
    RectTransform* rt = RectTransform::Create("Cell", parent);
    rt->game_object().AddComponent<IndexCell>();
    return &rt->game_object();
  });
  list_->SetItemCount(1000);
  list_->Reload();
  world_.Tick();
  // 200 rows of 4 x 40 and 1 x 200 per five, spacing between: 200 * (360 + 20) - 4.
  EXPECT_NEAR(list_->content_length(), 200 * 380.0 - 4, 0.01);
  EXPECT_NEAR(list_->content()->size().y, 200 * 380.0 - 4, 0.5);
  // 400 px show rows 0..5 (row 5 starts at 380).
  EXPECT_EQ(ShownIndices(), Range(0, 5));
  GameObject* header = list_->GetCellView(4);
  ASSERT_NE(header, nullptr);
  Rect v = view->WorldRect();
  Rect r = RectTransform::Of(*header)->WorldRect();
  EXPECT_NEAR(v.y_max() - r.y_max(), 176, 0.01f);
  EXPECT_NEAR(r.height, 200, 0.01f);

  // Row 9 (a header, starts at 5 * 380 - 4 - 200 + ...): put at the top edge at once.
  list_->JumpToRow(9);
  EXPECT_NEAR(list_->scroll_offset(), list_->RowStart(9), 0.01);
  EXPECT_NEAR(list_->RowStart(9), 380 + 176, 0.01);
  // Rows 9 (200), 10..13 (4 x 44) and 14 starting at 380 + 556 past the window's end.
  EXPECT_EQ(ShownIndices(), Range(9, 14));
  // Scrolled into the spacing after a row: that row is gone.
  list_->SetScrollOffset(list_->RowStart(10) - 2);
  world_.Tick();
  EXPECT_EQ(ShownIndices().front(), 10);
  // The last rows: clamped to the range.
  list_->JumpToRow(999);
  EXPECT_NEAR(list_->scroll_offset(), list_->content_length() - 400, 0.01);
  EXPECT_EQ(ShownIndices().back(), 999);
}

TEST_F(RecyclingListTest, ReloadAtAScrollFactor) {
  MakeList(100, 1);  // 100 rows of 40, 4 apart: 4396 long, range 3996
  struct Row {
    float factor;
    double offset;
    int first_shown;
  };
  const Row rows[] = {{0, 0, 0}, {0.5f, 1998, 45}, {1, 3996, 90}, {7, 3996, 90}, {-1, 0, 0}};
  for (const Row& r : rows) {
    list_->Reload(r.factor);
    EXPECT_NEAR(list_->scroll_offset(), r.offset, 0.01) << r.factor;
    ASSERT_FALSE(ShownIndices().empty());
    EXPECT_EQ(ShownIndices().front(), r.first_shown) << r.factor;
  }
  // The strip names do the same things.
  list_->SetCount(3);
  list_->Refill();
  EXPECT_EQ(ShownIndices(), Range(0, 2));
  list_->Clear();
  EXPECT_TRUE(ShownIndices().empty());
  EXPECT_EQ(list_->item_count(), 0);
}

// ---- Reel -------------------------------------------------------------------------------------

class ReelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RectTransform* view = world_.Rect("Reel", {0, 0}, {100, 300});
    RectTransform* content = RectTransform::Create("Content", &view->transform());
    reel_ = view->game_object().AddComponent<ReelList>();
    reel_->SetContent(content);
    reel_->row_size = 100;
    reel_->snap_duration = 0.25f;
    reel_->AddTemplate([](Transform* parent) {
      RectTransform* rt = RectTransform::Create("Symbol", parent);
      rt->game_object().AddComponent<IndexCell>();
      return &rt->game_object();
    });
    reel_->SetItemCount(6);
    reel_->Reload();
    reel_->on_snapped().AddListener([this](int index) { snapped_.push_back(index); });
    world_.Tick();
  }

  // The item whose cell covers the viewport's centre.
  int CentreItem() {
    Rect view = RectTransform::Of(reel_->game_object())->WorldRect();
    for (const auto& cell : reel_->active_cells()) {
      Rect r = RectTransform::Of(*cell.view)->WorldRect();
      if (r.y <= view.center().y && view.center().y < r.y_max()) return cell.data_index;
    }
    return -1;
  }

  UiWorld world_;
  ReelList* reel_ = nullptr;
  std::vector<int> snapped_;
};

TEST_F(ReelTest, GlidesAtConstantSpeed) {
  reel_->Spin(640);
  double start = reel_->scroll_offset();
  world_.Tick(32);
  EXPECT_NEAR(reel_->scroll_offset() - start, 640.0, 0.5);
  EXPECT_FLOAT_EQ(reel_->scroll_velocity(), 640);
  world_.Tick(32);
  EXPECT_NEAR(reel_->scroll_offset() - start, 1280.0, 1.0);
  // It loops: only the visible symbols have views, every one a valid index.
  EXPECT_LE(reel_->active_cell_count(), 4u);
  for (const auto& cell : reel_->active_cells()) {
    EXPECT_GE(cell.data_index, 0);
    EXPECT_LT(cell.data_index, 6);
  }
}

TEST_F(ReelTest, SnapLandsOnTheRequestedItem) {
  struct Row {
    float speed;
    int target;
  };
  const Row rows[] = {{1500, 3}, {1500, 0}, {-900, 5}, {0, 2}, {1300, 4}};
  for (const Row& r : rows) {
    snapped_.clear();
    reel_->Spin(r.speed);
    world_.Tick(20);
    reel_->SnapToItem(r.target);
    EXPECT_TRUE(reel_->snapping() || r.speed == 0);
    world_.Tick(12);
    ASSERT_EQ(snapped_.size(), 1u) << r.target;
    EXPECT_EQ(snapped_[0], r.target);
    EXPECT_EQ(CentreItem(), r.target);
    EXPECT_FLOAT_EQ(reel_->scroll_velocity(), 0);
    // It rests: nothing moves afterwards.
    double rest = reel_->scroll_offset();
    world_.Tick(4);
    EXPECT_EQ(reel_->scroll_offset(), rest);
  }
}

TEST_F(ReelTest, SnapWithoutTargetPicksTheNearestCell) {
  reel_->SetScrollOffset(130);  // item 1 spans 100..200, centre 150 + 150 from the view centre
  reel_->Snap();
  world_.Tick(12);
  ASSERT_EQ(snapped_.size(), 1u);
  EXPECT_EQ(snapped_[0], CentreItem());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(ReelTest, CellsAreMadeInScrollOrderAndThePickPointChoosesTheLastMade) {
  std::vector<int> made;
  reel_->SetCellBinder([&](GameObject&, int index) { made.push_back(index); });
  reel_->snap_pick_point = 1;  // where new cells come in while spinning forward
  reel_->Spin(1500);
  world_.Tick(20);  // 937 units: nine or ten new cells
  ASSERT_GE(made.size(), 9u);
  // Forward: each new cell is the next item, wrapping.
  for (size_t i = 1; i < made.size(); ++i) {
    EXPECT_EQ(made[i], (made[i - 1] + 1) % 6) << i;
  }
  EXPECT_EQ(reel_->last_created_index(), made.back());
  int last = made.back();
  reel_->Snap();
  world_.Tick(12);
  ASSERT_EQ(snapped_.size(), 1u);
  EXPECT_EQ(snapped_[0], last);
  EXPECT_EQ(CentreItem(), last);
}

// The slot-machine way: the reel watches the indices it is asked for while it spins and snaps
// from inside that call when the wanted one comes up.
TEST_F(ReelTest, SnappingFromInsideCellCreationLeavesOneCellPerRow) {
  reel_->snap_duration = 0;
  const int target = 4;
  std::vector<int> asked;
  reel_->SetCellBinder([&](GameObject&, int index) {
    asked.push_back(index);
    if (index == target && snapped_.empty()) reel_->SnapToItem(target);
  });
  // Listeners see the cells already in their snapped places.
  int centre_when_told = -1;
  reel_->on_snapped().AddListener([&](int) { centre_when_told = CentreItem(); });
  reel_->Spin(1500);
  world_.Tick(40);
  ASSERT_EQ(snapped_.size(), 1u);
  EXPECT_EQ(snapped_[0], target);
  EXPECT_EQ(CentreItem(), target);
  EXPECT_EQ(centre_when_told, target);
  EXPECT_FLOAT_EQ(reel_->scroll_velocity(), 0);
  std::set<int64_t> rows;
  for (const auto& cell : reel_->active_cells()) {
    EXPECT_TRUE(rows.insert(cell.row).second) << "two views for row " << cell.row;
    EXPECT_TRUE(cell.view->active_self());
  }
  EXPECT_EQ(reel_->active_cell_count(), rows.size());
  EXPECT_LE(reel_->active_cell_count(), 4u);
}

}  // namespace
}  // namespace engine

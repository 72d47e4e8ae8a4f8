/*
 * Drives a scroll view and a complete demo scene through a scripted pointer, then checks where
 * things came to rest. Pointer actions are queued first and take effect in Run; extra ticks after
 * that give springs, inertia and animations time to act. The scroll cases judge the outcome by the
 * content's anchored y, while the demo cases load the scene by name, tick until loading is done
 * and then inspect its cells, labels and draw items.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/particle_emitter.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "demo/ui_demo_scene.h"
#include "tests/engine/ui/ui_world.h"

namespace engine {
namespace {

using testing::UiWorld;

class ScrollRectTest : public ::testing::Test {
 protected:
  // A 200x200 viewport with a 200x1000 content anchored at its top.
  void SetUp() override {
    RectTransform* view = world_.Rect("View", {0, 0}, {200, 200});
    view->game_object().AddComponent<Image>();
    content_ = RectTransform::Create("Content", &view->transform());
    // The content stretches to the viewport's width and hangs from its top edge, so its height is
    // the 1000 set below. y is 0 at the top and grows as the content moves up, to 1000 - 200 = 800
    // at the bottom.
    content_->SetAnchors({0, 1}, {1, 1});
    content_->SetPivot({0.5f, 1});
    content_->SetSizeDelta({0, 1000});
    content_->SetAnchoredPosition({0, 0});
    scroll_ = view->game_object().AddComponent<ScrollRect>();
    scroll_->SetContent(content_);
  }
  float y() const { return content_->anchored_position().y; }

  UiWorld world_;
  RectTransform* content_ = nullptr;
  ScrollRect* scroll_ = nullptr;
};

TEST_F(ScrollRectTest, ElasticEdgeSpringsBack) {
  // Pull down past the top: the content follows less than the pointer, then returns.
  world_.pointer().Drag({640, 360}, {640, 260}, 4);
  world_.pointer().Run();
  EXPECT_LT(y(), 0);
  // The pointer travels 100 px; less the 8 px drag threshold set by UiWorld, that leaves 92.
  // Content that followed the pointer without resistance would reach -92 and fail here.
  EXPECT_GT(y(), -92);
  world_.Tick(32);
  EXPECT_NEAR(y(), 0, 0.5f);
}

TEST_F(ScrollRectTest, ClampedNeverPassesTheEdge) {
  scroll_->movement_type = ScrollRect::MovementType::kClamped;
  world_.pointer().Drag({640, 360}, {640, 200}, 4);
  world_.pointer().Run();
  EXPECT_EQ(y(), 0);
  // Eight steps of 125 px make 1000 px of travel. Even without the first step the remaining 875
  // exceed the 800 px range, so the clamp decides the result, not the pointer.
  world_.pointer().Drag({640, 300}, {640, 1300}, 8);  // far past the bottom
  world_.pointer().Run();
  world_.Tick(32);
  EXPECT_NEAR(y(), 800, 0.01f);
}

TEST_F(ScrollRectTest, InertiaKeepsItGoingOnlyWhenOn) {
  for (bool inertia : {true, false}) {
    // From 300, a 120 px drag ends at 420 at most, far from the edges at 0 and 800, so no edge
    // handling mixes with the inertia being measured.
    content_->SetAnchoredPosition({0, 300});
    scroll_->inertia = inertia;
    world_.pointer().Drag({640, 300}, {640, 420}, 3);
    world_.pointer().Run();
    float released = y();
    world_.Tick(8);
    if (inertia) {
      EXPECT_GT(y(), released + 20) << "inertia";
    } else {
      EXPECT_EQ(y(), released) << "no inertia";
    }
    // Speed left over from the pass with inertia must not leak into the next one, which expects
    // exactly no movement after release.
    scroll_->StopMovement();
  }
}

TEST_F(ScrollRectTest, NormalizedPosition) {
  world_.Tick();
  EXPECT_NEAR(scroll_->vertical_normalized_position(), 1.0f, 1e-4f);  // at the top
  // The normalized value runs from 1 at the top to 0 at the bottom, so y is (1 - value) * 800:
  // 0.25 gives 600 and 0 gives 800.
  scroll_->SetVerticalNormalizedPosition(0.25f);
  EXPECT_NEAR(y(), 600, 0.01f);
  EXPECT_NEAR(scroll_->vertical_normalized_position(), 0.25f, 1e-4f);
  scroll_->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(y(), 800, 0.01f);
}

// ---- The demo ---------------------------------------------------------------------------------

// Loads the demo scene the way the app does and lets it settle.
class UiDemoSceneTest : public ::testing::Test {
 protected:
  // The scene has to be registered before it can be loaded by name. Loading completes while the
  // engine ticks, hence the loop, and the lookup of the demo component must wait until after it.
  UiDemoSceneTest() : graphics_(engine_, testing::UiWorld::Options(1280, 720)) {
    Screen::Set(1280, 720, 100);
    RegisterUiDemoScene(engine_.scenes());
    auto op = engine_.scenes().LoadSceneAsync("UiDemo");
    while (!op->is_done()) engine_.Tick(1.0f / 32);
    engine_.Tick(1.0f / 32);
    demo_ = GameObject::FindObjectOfType<UiDemo>();
  }

  Engine engine_;
  Graphics graphics_;
  UiDemo* demo_ = nullptr;
};

TEST_F(UiDemoSceneTest, ListRowsAndReelSymbolsShowTheirItemsAsSoonAsTheSceneIsUp) {
  ASSERT_NE(demo_, nullptr);
  auto rows = demo_->list->active_cells();
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows.front().data_index, 0);
  for (const auto& row : rows) {
    Text* label = row.view->GetComponentInChildren<Text>();
    Image* background = row.view->GetComponent<Image>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(label->text(), "Row " + std::to_string(row.data_index));
    // White counts as unpainted here: a row that got its text but not its background colour still
    // fails.
    EXPECT_NE(background->color(), Color::White()) << "row " << row.data_index;
  }
  // Neighbouring rows alternate.
  EXPECT_NE(rows[0].view->GetComponent<Image>()->color(),
            rows[1].view->GetComponent<Image>()->color());
  // Together with the check above this pins a pattern of period two: rows 0 and 1 differ, rows 0
  // and 2 match.
  EXPECT_EQ(rows[0].view->GetComponent<Image>()->color(),
            rows[2].view->GetComponent<Image>()->color());

  auto symbols = demo_->reel->active_cells();
  ASSERT_GE(symbols.size(), 3u);
  for (size_t i = 0; i < symbols.size(); ++i) {
    const auto& symbol = symbols[i];
    Text* label = symbol.view->GetComponentInChildren<Text>();
    Image* background = symbol.view->GetComponent<Image>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(label->text(), std::to_string(symbol.data_index));
    EXPECT_NE(background->color(), Color::White()) << "symbol " << symbol.data_index;
    // The first symbol has no predecessor to compare with.
    if (i > 0) {
      EXPECT_NE(background->color(), symbols[i - 1].view->GetComponent<Image>()->color());
    }
  }
}

TEST(UiDemoTest, DrivenByTheScriptedPointer) {
  Engine engine;
  GraphicsOptions options;
  options.screen_width = 1280;
  options.screen_height = 720;
  Graphics graphics(engine, options);
  Screen::Set(1280, 720, 100);
  ScriptedPointer pointer(engine);
  RegisterUiDemoScene(engine.scenes());
  auto op = engine.scenes().LoadSceneAsync("UiDemo");
  while (!op->is_done()) engine.Tick(1.0f / 32);
  engine.Tick(1.0f / 32);
  UiDemo* demo = GameObject::FindObjectOfType<UiDemo>();
  ASSERT_NE(demo, nullptr);

  // Canvas (0,0) is the screen centre.
  auto at = [](float x, float y) { return Vector2{640 + x, 360 + y}; };
  // Positions are offsets from the centre with y upwards: (-430, 200) becomes screen point (210,
  // 560). Tapping it twice accounts for the two clicks expected below.
  pointer.Tap(at(-430, 200)).Tap(at(-430, 200));
  pointer.Tap(at(-522, 80));  // the box
  // The tap comes first so that the field receives the typed text; Enter then ends the edit, which
  // fills the "Entered" label.
  pointer.Tap(at(-430, 0)).Type("Ada").Key(Key::kEnter);
  pointer.Run();
  EXPECT_EQ(demo->clicks, 2);
  EXPECT_EQ(demo->click_label->text(), "Clicks: 2");
  EXPECT_GT(demo->particles->particle_count(), 0u);
  EXPECT_TRUE(demo->toggle->is_on());
  EXPECT_EQ(demo->toggle_label->text(), "Sound on");
  EXPECT_EQ(demo->input_field->text(), "Ada");
  EXPECT_EQ(demo->end_edit_label->text(), "Entered: Ada");

  // The long list: a screenful of views for 10,000 rows, recycled while scrolling.
  EXPECT_EQ(demo->list->item_count(), UiDemo::kListRows);
  EXPECT_LE(demo->list->active_cell_count(), 13u);
  // The pointer must be over the list before the wheel turns, as the notches go to what lies under
  // it.
  pointer.MoveTo(at(0, 0));
  for (int i = 0; i < 100; ++i) pointer.Wheel({0, -1});
  pointer.Run();
  auto cells = demo->list->active_cells();
  ASSERT_FALSE(cells.empty());
  // 100 notches of 44: row 99 still shows its last 2 px below the 6 px padding.
  EXPECT_EQ(cells.front().data_index, 99);
  // The indices must run on without a gap: with 12 cells starting at 99, the last is 110.
  EXPECT_EQ(cells.back().data_index, 99 + static_cast<int>(cells.size()) - 1);
  EXPECT_LE(demo->list->active_cell_count(), 13u);

  // The reel spins, then stops on the asked symbol.
  pointer.Tap(at(345, -200)).Wait(20).Tap(at(475, -200)).Wait(20);
  pointer.Run();
  EXPECT_EQ(demo->last_snapped, UiDemo::kReelStopIndex);
  EXPECT_EQ(demo->reel_label->text(), "Reel: 3");

  // It draws: the UI pass has the window and its controls.
  DrawList list;
  graphics.BuildDrawList(list);
  // Stays 0 when no pass is called "UI", so a missing pass fails the check as surely as an empty
  // one.
  size_t ui_items = 0;
  for (const DrawPass& pass : list.passes()) {
    if (pass.name == "UI") ui_items = pass.items.size();
  }
  EXPECT_GT(ui_items, 40u);
}

}  // namespace
}  // namespace engine

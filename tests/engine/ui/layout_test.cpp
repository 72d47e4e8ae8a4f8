/*
 * Checks UI layout from bare arithmetic up to whole object trees. The first tests run tables
 * through the ui_math functions, the next set anchors, pivots and offsets on RectTransforms and
 * read the rects back, and the last cover layout groups and size fitters. Groups and fitters are
 * set up through plain fields, so a test fills them in, runs a Tick or a forced rebuild, and reads
 * rects after that. World rects have y up, while the group tests measure down from the panel's
 * top-left corner.
 */
#include "engine/ui/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_math.h"
#include "tests/engine/ui/ui_world.h"

namespace engine {
namespace {

using testing::UiWorld;

// Scaled rects pick up float rounding, so they are compared to a hundredth of a pixel. what tells
// apart the several rects that one test checks.
void ExpectRectNear(const Rect& got, const Rect& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

// The size is the anchor span times the parent's size, plus size_delta. The local position is
// where the pivot lands, measured from the parent's pivot.
TEST(LayoutMathTest, PlaceRectTable) {
  struct Row {
    const char* name;
    Vector2 anchor_min, anchor_max, pivot, anchored, size_delta;
    Vector2 local_position, size;
  };
  // Parent rect 200x100 centred on its pivot.
  const Rect parent{-100, -50, 200, 100};
  // In the bottom-left row the pivot lands at (-100 + 5, -50 + 6) = (-95, -44). In the last row
  // the anchors span the full width and no height, so the size is 200 - 20 = 180 by 0 + 30 = 30,
  // and the left pivot sits at -100 + 10 = -90.
  const Row rows[] = {
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 10}, {0, 0}, {20, 10}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 6}, {20, 10}, {-95, -44}, {20, 10}},
      {"top-right, pivot top-right",
       {1, 1},
       {1, 1},
       {1, 1},
       {-5, -6},
       {20, 10},
       {95, 44},
       {20, 10}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-20, -10},
       {0, 0},
       {180, 90}},
      {"stretched across, pivot left",
       {0, 0.5f},
       {1, 0.5f},
       {0, 0.5f},
       {10, 0},
       {-20, 30},
       {-90, 0},
       {180, 30}},
  };
  for (const Row& r : rows) {
    ui_math::RectPlacement p =
        ui_math::PlaceRect(parent, r.anchor_min, r.anchor_max, r.pivot, r.anchored, r.size_delta);
    EXPECT_NEAR(p.local_position.x, r.local_position.x, 1e-4f) << r.name;
    EXPECT_NEAR(p.local_position.y, r.local_position.y, 1e-4f) << r.name;
    EXPECT_NEAR(p.size.x, r.size.x, 1e-4f) << r.name;
    EXPECT_NEAR(p.size.y, r.size.y, 1e-4f) << r.name;
    // The way back uses the position just computed, so the two functions must stay exact inverses:
    // changing the formula in one of them alone breaks these rows.
    Vector2 back = ui_math::AnchoredPositionFor(parent, r.anchor_min, r.anchor_max, r.pivot,
                                                p.local_position, r.size_delta);
    EXPECT_NEAR(back.x, r.anchored.x, 1e-4f) << r.name;
    EXPECT_NEAR(back.y, r.anchored.y, 1e-4f) << r.name;
  }
}

TEST(LayoutMathTest, CanvasScaleFollowsWidthHeightOrBoth) {
  struct Row {
    Vector2 screen;
    float match;
    float scale;
  };
  // Against 1280x720, a 2560x720 screen has ratios 2 across and 1 up. Match 0 takes the width's,
  // match 1 the height's, and 0.5 their geometric mean, sqrt(2 * 1), not the average 1.5. A screen
  // without width has no usable ratio and falls back to 1.
  const Row rows[] = {{{1280, 720}, 0.5f, 1.0f},
                      {{2560, 1440}, 0.5f, 2.0f},
                      {{2560, 720}, 0.0f, 2.0f},
                      {{2560, 720}, 1.0f, 1.0f},
                      {{2560, 720}, 0.5f, std::sqrt(2.0f)},
                      {{640, 720}, 0.5f, std::sqrt(0.5f)},
                      {{0, 720}, 0.5f, 1.0f}};
  for (const Row& r : rows) {
    EXPECT_NEAR(ui_math::CanvasScaleFactor(r.screen, {1280, 720}, r.match), r.scale, 1e-5f)
        << r.screen.x << "x" << r.screen.y << " match " << r.match;
  }
}

struct ScreenCase {
  int width, height;
};

// Each screen size runs the whole test in a world of its own. The three cover the reference shape,
// a wider one and a portrait one.
class AnchorsOnScreensTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(AnchorsOnScreensTest, AnchorsAndPivotsGiveTheExpectedScreenRects) {
  const ScreenCase sc = GetParam();
  UiWorld world(sc.width, sc.height);
  // The scale is read from the canvas and not written down, so the expected rects below hold for
  // whatever it is on this screen. Margins and sizes are in canvas units; times s they become
  // pixels.
  float s = world.canvas().scale_factor();
  Vector2 canvas = world.canvas().size();
  EXPECT_NEAR(canvas.x * s, static_cast<float>(sc.width), 0.01f);
  EXPECT_NEAR(canvas.y * s, static_cast<float>(sc.height), 0.01f);

  RectTransform* corner = world.Rect("corner", {10, 20}, {100, 50});
  corner->SetAnchors({0, 0}, {0, 0});
  corner->SetPivot({0, 0});
  // Set again after the anchors and pivot, so the expected rect does not depend on what those two
  // calls do to the position.
  corner->SetAnchoredPosition({10, 20});
  ExpectRectNear(corner->WorldRect(), {10 * s, 20 * s, 100 * s, 50 * s}, "bottom-left");

  RectTransform* top_right = world.Rect("top_right", {-10, -10}, {100, 50});
  top_right->SetAnchors({1, 1}, {1, 1});
  top_right->SetPivot({1, 1});
  top_right->SetAnchoredPosition({-10, -10});
  // The pivot is the rect's own top-right corner, so the left edge lies the margin plus the width
  // in from the screen's edge: 10 + 100 = 110 units. The lower edge is 10 + 50 = 60 down.
  ExpectRectNear(top_right->WorldRect(), {sc.width - 110 * s, sc.height - 60 * s, 100 * s, 50 * s},
                 "top-right");

  RectTransform* stretch = world.Rect("stretch", {0, 0}, {0, 0});
  stretch->SetAnchors({0, 0}, {1, 1});
  // Offsets are measured from the anchored corners. 10 on the left and 30 on the right take 40 off
  // the width; 20 below and 40 above take 60 off the height.
  stretch->SetOffsetMin({10, 20});
  stretch->SetOffsetMax({-30, -40});
  ExpectRectNear(stretch->WorldRect(), {10 * s, 20 * s, sc.width - 40 * s, sc.height - 60 * s},
                 "stretched");

  // A child centred in the stretched one, rotated a half turn: same rect, flipped corners.
  RectTransform* child = world.Rect("child", {0, 0}, {40, 20}, &stretch->transform());
  child->SetLocalRotation(180);
  Rect sr = stretch->WorldRect();
  ExpectRectNear(child->WorldRect(),
                 {sr.center().x - 20 * s, sr.center().y - 10 * s, 40 * s, 20 * s}, "child");
  Vector3 corners[4];
  // Corners follow the rect's own axes, with 0 the bottom-left and 2 the top-right before
  // rotation. WorldRect covers the same area after a half turn, so the corners alone show that it
  // turned.
  child->GetWorldCorners(corners);
  EXPECT_GT(corners[0].x, corners[2].x);  // bottom-left went to the right

  // The same objects after the screen changes size keep their anchoring.
  world.graphics().SetScreenSize(sc.height, sc.width);
  world.Tick();
  float s2 = world.canvas().scale_factor();
  ExpectRectNear(top_right->WorldRect(),
                 {sc.height - 110 * s2, sc.width - 60 * s2, 100 * s2, 50 * s2}, "after resize");
}

INSTANTIATE_TEST_SUITE_P(Screens, AnchorsOnScreensTest,
                         ::testing::Values(ScreenCase{1280, 720}, ScreenCase{2560, 1080},
                                           ScreenCase{800, 1280}));

TEST(RectTransformTest, OffsetsSizeAndTransformWritesStayConsistent) {
  UiWorld world;
  RectTransform* rt = world.Rect("r", {30, 40}, {100, 60});
  rt->SetPivot({0.25f, 0.75f});
  // The anchors meet in one point, so offset_min is the position minus pivot times size: (30 -
  // 0.25 * 100, 40 - 0.75 * 60) = (5, -5). offset_max adds what is left of the size: (105, 55).
  EXPECT_EQ(rt->offset_min(), (Vector2{30 - 25, 40 - 45}));
  EXPECT_EQ(rt->offset_max(), (Vector2{30 + 75, 40 + 15}));
  // Moving one offset must leave the other in place, so the size takes up the change: (200 - 5,
  // 100 + 5) = (195, 105).
  rt->SetOffsetMax({200, 100});
  EXPECT_EQ(rt->offset_min(), (Vector2{5, -5}));
  EXPECT_EQ(rt->size(), (Vector2{195, 105}));
  // Moving the Transform moves the anchored position with it.
  Vector3 p = rt->transform().local_position();
  // The Transform and the RectTransform describe the same position, so a write to one must show in
  // the other: (5 + 7, -5 - 3) = (12, -8).
  rt->transform().SetLocalPosition({p.x + 7, p.y - 3, p.z});
  Vector2 before = rt->offset_min();
  EXPECT_EQ(before, (Vector2{12, -8}));
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::kHorizontal, 50);
  EXPECT_EQ(rt->size().x, 50);
}

TEST(RectTransformTest, ReparentedRectsFollowTheirNewParentNextFrame) {
  UiWorld world;
  RectTransform* left = world.Rect("left", {-300, 0}, {200, 200});
  RectTransform* right = world.Rect("right", {300, 0}, {400, 100});
  RectTransform* child = world.Rect("child", {0, 0}, {10, 10}, &left->transform());
  // With anchor, pivot and position all at the top-right corner, the child's corner falls on the
  // parent's, so comparing x_max and y_max shows which parent it follows.
  child->SetAnchors({1, 1}, {1, 1});
  child->SetPivot({1, 1});
  child->SetAnchoredPosition({0, 0});
  EXPECT_NEAR(child->WorldRect().x_max(), left->WorldRect().x_max(), 0.01f);
  child->transform().SetParent(&right->transform(), false);
  child->SetAnchoredPosition({0, 0});
  // The parents differ in size as well as place: the right one's top is at 360 + 50 = 410, the
  // left one's at 460. The y check would therefore catch a child still placed by the old parent's
  // size.
  world.Tick();
  EXPECT_NEAR(child->WorldRect().x_max(), right->WorldRect().x_max(), 0.01f);
  EXPECT_NEAR(child->WorldRect().y_max(), right->WorldRect().y_max(), 0.01f);
}

// ---- Layout groups ------------------------------------------------------------------------------

class LayoutGroupTest : public ::testing::Test {
 protected:
  // Where a group does not control its children, size is also what the group reserves for this
  // child.
  RectTransform* Child(RectTransform* parent, Vector2 size) {
    RectTransform* rt = world_.Rect("c", {0, 0}, size, &parent->transform());
    return rt;
  }
  // The child's rect relative to the parent's top-left corner, y down.
  static Rect FromTopLeft(RectTransform* parent, RectTransform* child) {
    Rect p = parent->WorldRect();
    Rect c = child->WorldRect();
    // Both top edges are measured from below, so their difference is the child's distance down
    // from the panel's top.
    return {c.x - p.x, p.y_max() - c.y_max(), c.width, c.height};
  }
  UiWorld world_;
};

TEST_F(LayoutGroupTest, VerticalStacksWithPaddingSpacingAndAlignment) {
  RectTransform* panel = world_.Rect("panel", {0, 0}, {300, 400});
  auto* group = panel->game_object().AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom: 300 - 10 - 20 leaves the inner width of 270, and the
  // first child starts 5 down.
  group->padding = {10, 20, 5, 0};
  group->spacing = 4;
  group->child_alignment = TextAnchor::kUpperCenter;
  RectTransform* a = Child(panel, {100, 50});
  RectTransform* b = Child(panel, {200, 30});
  RectTransform* hidden = Child(panel, {10, 10});
  // An inactive child takes neither room nor spacing. c therefore follows b directly, at 59 + 30 +
  // 4 = 93.
  hidden->game_object().SetActive(false);
  RectTransform* c = Child(panel, {50, 20});
  world_.Tick();
  // Inner width 270 from x 10: centred children.
  ExpectRectNear(FromTopLeft(panel, a), {10 + 85, 5, 100, 50}, "a");
  ExpectRectNear(FromTopLeft(panel, b), {10 + 35, 59, 200, 30}, "b");
  ExpectRectNear(FromTopLeft(panel, c), {10 + 110, 93, 50, 20}, "c");
  EXPECT_FLOAT_EQ(group->preferred_size(1), 5 + 50 + 4 + 30 + 4 + 20);
}

TEST_F(LayoutGroupTest, HorizontalControlsAndExpandsChildren) {
  RectTransform* panel = world_.Rect("panel", {0, 0}, {400, 100});
  auto* group = panel->game_object().AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  group->child_control_width = true;
  group->child_control_height = true;
  group->child_force_expand_width = true;
  group->child_force_expand_height = true;
  RectTransform* a = Child(panel, {0, 0});
  RectTransform* b = Child(panel, {0, 0});
  // a has no LayoutElement and a zero size, so it asks for no width and lives on its share of the
  // surplus alone.
  auto* fixed = b->game_object().AddComponent<LayoutElement>();
  fixed->preferred_width = 100;
  fixed->flexible_width = 0;
  world_.Tick();
  // b keeps its preferred 100 plus its share of flexible... it was forced to 1 as well.
  float surplus = 400 - (0 + 10 + 100);
  ExpectRectNear(FromTopLeft(panel, a), {0, 0, surplus / 2, 100}, "a");
  ExpectRectNear(FromTopLeft(panel, b), {surplus / 2 + 10, 0, 100 + surplus / 2, 100}, "b");
}

TEST_F(LayoutGroupTest, GridWithFixedColumnsFollowsTheCellSizeSetEachFrame) {
  RectTransform* panel = world_.Rect("panel", {0, 0}, {500, 500});
  auto* grid = panel->game_object().AddComponent<GridLayoutGroup>();
  grid->constraint = GridLayoutGroup::Constraint::kFixedColumnCount;
  grid->constraint_count = 3;
  grid->cell_size = {100, 50};
  grid->spacing = {10, 5};
  grid->padding = {7, 0, 3, 0};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(Child(panel, {1, 1}));
  world_.Tick();
  ExpectRectNear(FromTopLeft(panel, cells[0]), {7, 3, 100, 50}, "0");
  // Cells fill row by row and a step is cell plus spacing, 110 across and 55 down. Cell 2 is the
  // third column, at 7 + 2 * 110; cell 6 opens the third row, at 3 + 2 * 55.
  ExpectRectNear(FromTopLeft(panel, cells[2]), {7 + 220, 3, 100, 50}, "2");
  ExpectRectNear(FromTopLeft(panel, cells[6]), {7, 3 + 110, 100, 50}, "6");
  // Seven cells in three columns need three rows, the last one partly empty, with two gaps between
  // them and 3 of padding at the top.
  EXPECT_FLOAT_EQ(grid->preferred_size(1), 3 + 3 * 50 + 2 * 5);

  // The fields are written directly, with no call to say they changed, so the group has to read
  // them afresh in the next tick. With two columns cell 3 sits in row 1, column 1, and cell 6
  // opens the fourth row at 3 + 3 * 45 = 138.
  grid->cell_size = {80, 40};
  grid->constraint_count = 2;
  world_.Tick();
  ExpectRectNear(FromTopLeft(panel, cells[3]), {7 + 90, 3 + 45, 80, 40}, "3 after");
  ExpectRectNear(FromTopLeft(panel, cells[6]), {7, 3 + 135, 80, 40}, "6 after");
}

TEST_F(LayoutGroupTest, ForceRebuildAppliesAtOnce) {
  RectTransform* panel = world_.Rect("panel", {0, 0}, {500, 500});
  auto* grid = panel->game_object().AddComponent<GridLayoutGroup>();
  grid->constraint = GridLayoutGroup::Constraint::kFixedColumnCount;
  grid->constraint_count = 1;
  grid->cell_size = {100, 50};
  RectTransform* a = Child(panel, {1, 1});
  RectTransform* b = Child(panel, {1, 1});
  // There is no Tick in this test, so the rebuild alone must place b in the second row, one cell
  // height down.
  LayoutRebuilder::ForceRebuildLayoutImmediate(*panel);
  ExpectRectNear(FromTopLeft(panel, b), {0, 50, 100, 50}, "b");
  (void)a;
}

TEST_F(LayoutGroupTest, ContentSizeFitterTakesThePreferredSizeOfNestedGroups) {
  RectTransform* content = world_.Rect("content", {0, 0}, {300, 10});
  content->SetPivot({0.5f, 1});
  auto* outer = content->game_object().AddComponent<VerticalLayoutGroup>();
  outer->spacing = 10;
  outer->padding = {0, 0, 5, 5};
  auto* fitter = content->game_object().AddComponent<ContentSizeFitter>();
  fitter->vertical_fit = ContentSizeFitter::FitMode::kPreferredSize;
  // An inner group that is itself fitted to its two children.
  RectTransform* inner = Child(content, {300, 1});
  auto* inner_group = inner->game_object().AddComponent<VerticalLayoutGroup>();
  inner_group->spacing = 2;
  inner->game_object().AddComponent<ContentSizeFitter>()->vertical_fit =
      ContentSizeFitter::FitMode::kPreferredSize;
  Child(inner, {50, 30});
  Child(inner, {50, 40});
  Child(content, {300, 25});
  world_.Tick();
  // 30 + 2 + 40. Inner started out 1 high, and the outer sum below counts it as 72 after the same
  // tick, so inner sizes have to be settled before outer ones.
  EXPECT_FLOAT_EQ(inner->size().y, 72);
  EXPECT_FLOAT_EQ(content->size().y, 5 + 72 + 10 + 25 + 5);
  // One more child grows it on the next pass.
  Child(content, {300, 15});
  world_.Tick();
  // The new child adds its height and one more gap: 117 + 10 + 15 = 142.
  EXPECT_FLOAT_EQ(content->size().y, 5 + 72 + 10 + 25 + 10 + 15 + 5);
}

TEST_F(LayoutGroupTest, AspectRatioFitterKeepsThePictureShape) {
  using Mode = AspectRatioFitter::AspectMode;
  struct Row {
    const char* name;
    Mode mode;
    Vector2 parent;
    Vector2 start;
    Vector2 expected;
  };
  // Aspect 2 (twice as wide as tall).
  const Row rows[] = {
      {"width controls height", Mode::kWidthControlsHeight, {300, 300}, {120, 10}, {120, 60}},
      {"height controls width", Mode::kHeightControlsWidth, {300, 300}, {10, 50}, {100, 50}},
      {"fit in a tall parent", Mode::kFitInParent, {200, 400}, {10, 10}, {200, 100}},
      {"fit in a wide parent", Mode::kFitInParent, {600, 100}, {10, 10}, {200, 100}},
      {"envelope a tall parent", Mode::kEnvelopeParent, {200, 400}, {10, 10}, {800, 400}},
      {"none leaves it", Mode::kNone, {300, 300}, {10, 10}, {10, 10}},
  };
  // With aspect 2, fitting takes the largest picture that stays inside: 200x400 allows 200x100,
  // limited by the width, and 600x100 also gives 200x100, limited by the height. Enveloping takes
  // the smallest that covers the parent, so a height of 400 asks for a width of 800.
  for (const Row& r : rows) {
    RectTransform* parent = world_.Rect("cell", {0, 0}, r.parent);
    RectTransform* picture = Child(parent, r.start);
    auto* fitter = picture->game_object().AddComponent<AspectRatioFitter>();
    fitter->aspect_mode = r.mode;
    fitter->aspect_ratio = 2;
    world_.Tick();
    EXPECT_NEAR(picture->size().x, r.expected.x, 0.01f) << r.name;
    EXPECT_NEAR(picture->size().y, r.expected.y, 0.01f) << r.name;
    // These two modes work from the parent's rect, so they must centre the picture in it as well
    // as size it. The others are checked for size alone.
    if (r.mode == Mode::kFitInParent || r.mode == Mode::kEnvelopeParent) {
      EXPECT_NEAR(picture->WorldRect().center().x, parent->WorldRect().center().x, 0.01f) << r.name;
      EXPECT_NEAR(picture->WorldRect().center().y, parent->WorldRect().center().y, 0.01f) << r.name;
    }
    // The rows share one world, so a finished cell is switched off before the next one is made.
    parent->game_object().SetActive(false);
  }
}

}  // namespace
}  // namespace engine

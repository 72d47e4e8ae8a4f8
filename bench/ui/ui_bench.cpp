// Per-frame cost of the UI: layout, event routing and draw-list building for a canvas of 500
// controls, and scrolling a 10,000-row recycling list for 600 frames. An engine frame with
// nothing in it is measured alongside as the baseline.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/graphics.h"
#include "engine/input/event_system.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {

// A fixed step handed to Tick in place of measured time, so simulated motion does not depend on
// how fast the machine runs. At this step 600 frames stand for 10 seconds.
constexpr float kDelta = 1.0f / 60.0f;

GraphicsOptions Hd() {
  GraphicsOptions o;
  o.screen_width = 1280;
  o.screen_height = 720;
  o.dpi = 100;
  return o;
}

// The reference resolution equals the 1280x720 screen set up by Hd, which lets the benchmarks use
// the same numbers for canvas units and pointer pixels.
RectTransform* MakeCanvas() {
  GameObject* root = GameObject::Create("Canvas");
  RectTransform* rt = root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->SetReferenceResolution({1280, 720});
  return rt;
}

void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  Graphics graphics(engine, Hd());
  for (auto _ : state) engine.Tick(kDelta);
  // The rate flag multiplies the value by the iteration count and divides by elapsed time; the
  // invert flag flips the result. With a value of 1 and one Tick per iteration, the counter reads
  // as seconds per frame.
  state.counters["per_frame"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyFrame);

// 500 buttons in 5 panels with grid layouts, a mouse sweeping over them every frame.
void BM_Canvas500Controls(benchmark::State& state) {
  Engine engine;
  Graphics graphics(engine, Hd());
  Screen::Set(1280, 720, 100);
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  RectTransform* canvas = MakeCanvas();
  int clicks = 0;
  for (int p = 0; p < 5; ++p) {
    RectTransform* panel = RectTransform::Create("Panel", &canvas->transform());
    // Each panel takes a fifth of the width: p = 2 gets anchors 0.4 to 0.6, or 256 of 1280 units.
    // The zero size delta below makes the panel exactly as large as that anchored area.
    panel->SetAnchors({0.2f * p, 0}, {0.2f * (p + 1), 1});
    panel->SetSizeDelta({0, 0});
    panel->game_object().AddComponent<CanvasGroup>();
    auto* grid = panel->game_object().AddComponent<GridLayoutGroup>();
    // Five cells of 48 plus four gaps of 2 need 248 of the panel's 256 units. The 100 buttons form
    // 20 rows, which need 20 * 30 + 19 * 4 = 676 of 720 units, so the grid fits.
    grid->constraint = GridLayoutGroup::Constraint::kFixedColumnCount;
    grid->constraint_count = 5;
    grid->cell_size = {48, 30};
    grid->spacing = {2, 4};
    for (int i = 0; i < 100; ++i) {
      RectTransform* rt = RectTransform::Create("Button", &panel->transform());
      rt->game_object().AddComponent<Image>();
      rt->game_object().AddComponent<Button>()->on_click().AddListener([&clicks] { ++clicks; });
    }
  }
  // One untimed frame keeps the first-frame work on the newly made controls out of the
  // measurement.
  engine.Tick(kDelta);
  int frame = 0;
  for (auto _ : state) {
    // The sweep wraps on both axes and stays on the screen, with y between 21 and 720. Frame 200
    // gives x = 1400 % 1280 = 120 and y = 720 - 600 = 120.
    float x = static_cast<float>((frame * 7) % 1280);
    float y = static_cast<float>(720 - (frame * 3) % 700);
    PushInputEvent(InputEvent::PointerMove(kMousePointerId, {x, y}));
    // The move is queued first, so a press or release happens where the pointer already is.
    // Presses come at frames 0, 30, 60 and releases five frames later.
    if (frame % 30 == 0) PushInputEvent(InputEvent::PointerDown(kMousePointerId, {x, y}));
    if (frame % 30 == 5) PushInputEvent(InputEvent::PointerUp(kMousePointerId, {x, y}));
    engine.Tick(kDelta);
    ++frame;
  }
  benchmark::DoNotOptimize(clicks);
  state.counters["per_frame"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Canvas500Controls);

class BenchCell : public Component, public RecyclingListCell {
 public:
  Text* label = nullptr;
  // Uses label without a null check, so the template has to assign it before the list binds the
  // cell to a row.
  void ScrollCellIndex(int index) override { label->SetText("Row " + std::to_string(index)); }
};

// A 10,000-row list scrolled by drags for 600 frames (flicks with inertia in between).
void BM_ScrollList600Frames(benchmark::State& state) {
  Engine engine;
  Graphics graphics(engine, Hd());
  Screen::Set(1280, 720, 100);
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  RectTransform* canvas = MakeCanvas();
  RectTransform* view = RectTransform::Create("List", &canvas->transform());
  view->SetSizeDelta({400, 600});
  view->game_object().AddComponent<Image>();
  view->game_object().AddComponent<RectMask>();
  RectTransform* content = RectTransform::Create("Content", &view->transform());
  auto* list = view->game_object().AddComponent<RecyclingList>();
  list->SetContent(content);
  list->row_size = 40;
  list->row_spacing = 2;
  list->AddTemplate([](Transform* parent) {
    RectTransform* rt = RectTransform::Create("Row", parent);
    rt->game_object().AddComponent<Image>();
    RectTransform* text_rt = RectTransform::Create("Text", &rt->transform());
    text_rt->SetAnchors({0, 0}, {1, 1});
    text_rt->SetSizeDelta({0, 0});
    auto* cell = rt->game_object().AddComponent<BenchCell>();
    cell->label = text_rt->game_object().AddComponent<Text>();
    cell->label->SetFontSize(16);
    return &rt->game_object();
  });
  list->SetItemCount(10000);
  list->Reload();
  engine.Tick(kDelta);
  for (auto _ : state) {
    // Rewinds the list, so that an iteration does not begin at the row where the previous one
    // stopped.
    list->JumpToRow(0);
    for (int frame = 0; frame < 600; ++frame) {
      // A 20-frame flick upwards every 40 frames; inertia carries it in between.
      int phase = frame % 40;
      // The pointer goes down at y = 100, reaches 575 in phase 19 and is released at 600 in phase
      // 20. Phases 21 to 39 send no input. An iteration holds 600 / 40 = 15 such flicks.
      float y = 100.0f + static_cast<float>(phase) * 25.0f;
      if (phase == 0) PushInputEvent(InputEvent::PointerDown(kMousePointerId, {640, 100}));
      if (phase > 0 && phase < 20)
        PushInputEvent(InputEvent::PointerMove(kMousePointerId, {640, y}));
      if (phase == 20) PushInputEvent(InputEvent::PointerUp(kMousePointerId, {640, y}));
      engine.Tick(kDelta);
    }
  }
  benchmark::DoNotOptimize(list->scroll_offset());
  // A row occupies 42 units, its size of 40 plus the spacing of 2, so an offset of 4200 means row
  // 100. Change the divisor together with those two settings.
  state.counters["rows_reached"] = static_cast<double>(list->scroll_offset() / 42.0);
  // An iteration runs 600 frames, so the value is 600 here to keep the counter per frame rather
  // than per iteration.
  state.counters["per_frame"] = benchmark::Counter(
      600, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollList600Frames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();

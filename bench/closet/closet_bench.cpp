// Scrolling the closet's items list of 2,000 items, each row with its picture, against the
// engine's plain recycling list of text rows scrolled the same way in the same run: the counter
// is the ratio of the two per-frame times, so it does not depend on the machine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/input/event_system.h"
#include "engine/input/input_events.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "game/closet/closet_items_scroller.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::InputEvent;
using engine::RectTransform;

// Simulated time is fixed at 1/60 s a frame, however long the frame really took, so both lists see
// the same motion on a slow or fast machine.
constexpr float kDelta = 1.0f / 60.0f;
constexpr int kItems = 2000;
// A multiple of the 40-frame flick cycle: 240 frames hold six whole flicks, and the last frame has
// phase 39, so no pass ends with the pointer still pressed.
constexpr int kFrames = 240;

engine::GraphicsOptions Hd() {
  engine::GraphicsOptions o;
  o.screen_width = 1280;
  o.screen_height = 720;
  o.dpi = 100;
  return o;
}

RectTransform* MakeCanvas(const char* name) {
  GameObject* root = GameObject::Create(name);
  RectTransform* rt = root->AddComponent<RectTransform>();
  root->AddComponent<engine::Canvas>()->SetReferenceResolution({1280, 720});
  return rt;
}

// One 20-frame flick every 40 frames over the list, inertia in between.
void Flick(int frame, engine::Vector2 at) {
  int phase = frame % 40;
  // The pointer moves 25 units a frame, so a flick starting at y = 100 is released at phase 20 at
  // y = 600, still inside the 720-high screen.
  float y = at.y + static_cast<float>(phase) * 25.0f;
  if (phase == 0) engine::PushInputEvent(InputEvent::PointerDown(engine::kMousePointerId, at));
  if (phase > 0 && phase < 20)
    engine::PushInputEvent(InputEvent::PointerMove(engine::kMousePointerId, {at.x, y}));
  if (phase == 20)
    engine::PushInputEvent(InputEvent::PointerUp(engine::kMousePointerId, {at.x, y}));
}

// The label must be set before the list first binds the cell, because ScrollCellIndex uses it
// without a null check.
class PlainCell : public engine::Component, public engine::RecyclingListCell {
 public:
  engine::Text* label = nullptr;
  void ScrollCellIndex(int index) override { label->SetText("Row " + std::to_string(index)); }
};

// Both lists live in one engine and take turns being active. The engine is declared before
// graphics, which is constructed from it, and so is also destroyed after it.
struct World {
  Engine engine;
  engine::Graphics graphics{engine, Hd()};
  GameObject* closet_canvas = nullptr;
  GameObject* plain_canvas = nullptr;
  game::closet::ClosetItemsScroller* closet = nullptr;
  engine::RecyclingList* plain = nullptr;
  std::vector<std::shared_ptr<engine::Sprite>> pictures;

  World() {
    // The same 1280 by 720 as in Hd() and the canvases' reference resolution; change them
    // together, since the flick positions are chosen for that size.
    engine::Screen::Set(1280, 720, 100);
    GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    // The closet's list as the closet builds it, the item pictures standing in for the
    // downloaded previews (one of 16 per row, so binding changes the sprite).
    RectTransform* canvas = MakeCanvas("ClosetCanvas");
    closet_canvas = &canvas->game_object();
    RectTransform* panel = RectTransform::Create("Items", &canvas->transform());
    panel->SetSizeDelta({460, 600});
    closet = game::closet::BuildClosetItemsScroller(&panel->transform());
    for (int i = 0; i < 16; ++i) {
      auto texture = engine::Texture2D::Create(64, 64);
      pictures.push_back(engine::Sprite::Create(texture));
    }
    // The lambda captures this, so the World must stay at one address while the closet list can
    // bind rows. The id picks the picture by remainder: 100017 % 16 is 1, so neighbouring ids get
    // different sprites.
    closet->preview_binder = [this](engine::Image& picture, const game::closet::ItemCell& cell) {
      picture.SetSprite(pictures[static_cast<size_t>(cell.ItemId) % pictures.size()]);
    };
    for (int i = 0; i < kItems; ++i) {
      auto item = std::make_shared<game::model::Item>();
      item->Id = 100000 + i;
      item->Name = "Item " + std::to_string(i);
      item->CostInCredits = i % 3;
      item->SetAssets(std::make_shared<game::model::ItemAssetList>());
      closet->Data.push_back(std::make_shared<game::closet::ItemCell>(item, i == 3));
    }
    closet->Reload();

    // The engine's plain list: text rows of the same height.
    RectTransform* plain_root = MakeCanvas("PlainCanvas");
    plain_canvas = &plain_root->game_object();
    RectTransform* view = RectTransform::Create("List", &plain_root->transform());
    // The viewport is 16 units smaller each way than the closet's 460 by 600 panel.
    view->SetSizeDelta({444, 584});
    view->game_object().AddComponent<engine::Image>();
    view->game_object().AddComponent<engine::RectMask>();
    RectTransform* content = RectTransform::Create("Content", &view->transform());
    plain = view->game_object().AddComponent<engine::RecyclingList>();
    plain->SetContent(content);
    // Row and spacing add up to a pitch of 52, so the 584-high view shows about 11 rows at once.
    plain->row_size = 46;
    plain->row_spacing = 6;
    plain->AddTemplate([](engine::Transform* parent) {
      RectTransform* rt = RectTransform::Create("Row", parent);
      rt->game_object().AddComponent<engine::Image>();
      RectTransform* text_rt = RectTransform::Create("Text", &rt->transform());
      // Anchors at opposite corners with a zero size delta stretch the text over the whole row.
      text_rt->SetAnchors({0, 0}, {1, 1});
      text_rt->SetSizeDelta({0, 0});
      auto* cell = rt->game_object().AddComponent<PlainCell>();
      cell->label = text_rt->game_object().AddComponent<engine::Text>();
      cell->label->SetFontSize(16);
      return &rt->game_object();
    });
    plain->SetItemCount(kItems);
    plain->Reload();
    engine.Tick(kDelta);
  }

  // kFrames of flicks over one of the two lists, the other hidden.
  std::chrono::steady_clock::duration Scroll(bool closet_list) {
    // Exactly one canvas is active during a pass, so the hidden list's rows do not add to the
    // other's time.
    closet_canvas->SetActive(closet_list);
    plain_canvas->SetActive(!closet_list);
    if (closet_list) {
      closet->list->JumpToRow(0);
    } else {
      plain->JumpToRow(0);
    }
    // This untimed frame takes in the canvas switch and the jump back to row 0 before the clock
    // starts.
    engine.Tick(kDelta);
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < kFrames; ++frame) {
      Flick(frame, {640, 100});
      engine.Tick(kDelta);
    }
    return std::chrono::steady_clock::now() - start;
  }
};

void BM_ClosetItemsListVsPlainRecyclingList(benchmark::State& state) {
  // Static, because the library may call this function several times while it settles on an
  // iteration count; the 2,000 items are built once and outside the timed loop.
  static World world;
  std::chrono::steady_clock::duration closet{}, plain{};
  for (auto _ : state) {
    closet += world.Scroll(true);
    plain += world.Scroll(false);
  }
  // Each iteration scrolls each list for kFrames, so this one count divides both totals.
  double frames = static_cast<double>(state.iterations()) * kFrames;
  state.counters["items"] = kItems;
  state.counters["closet_frame_us"] =
      std::chrono::duration<double, std::micro>(closet).count() / frames;
  state.counters["plain_frame_us"] =
      std::chrono::duration<double, std::micro>(plain).count() / frames;
  state.counters["ratio_to_plain"] =
      std::chrono::duration<double>(closet).count() / std::chrono::duration<double>(plain).count();
  // Shows that the flicks really moved the list: an offset of 5200 at the 52-unit row pitch reads
  // as 100 rows. The value is where the closet's last pass stopped.
  state.counters["rows_reached"] = world.closet->list->scroll_offset() / 52.0;
}
BENCHMARK(BM_ClosetItemsListVsPlainRecyclingList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

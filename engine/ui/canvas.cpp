/*
 * Sizes UI canvases to the screen, draws their graphics and finds those under a pointer. Enabled
 * canvases register in one shared UiModule, which hooks into the engine's late update, the
 * graphics overlay and the raycaster registry. Each frame it refreshes the root canvases; drawing
 * and raycasting both flatten a canvas's tree through Walk, so they see the same order, clipping
 * and group settings. Nested canvases are handled as part of their root's tree.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/graphics.h"
#include "engine/input/raycaster.h"
#include "engine/input/screen.h"
#include "engine/ui/graphic.h"
#include "engine/ui/immediate_gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_math.h"
#include "engine/ui/object_index.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

constexpr int kUiRaycastPriority = 1 << 20;
constexpr int kUiOverlayOrder = 100;

// One graphic with the group and mask settings of its ancestors already combined, so Draw and
// Raycast need not look at parents again.
struct WalkEntry {
  Graphic* graphic;
  float alpha;
  bool blocks;
  bool clip_enabled;
  Rect clip;
};

// Rectangles that do not meet give an empty result instead of a negative size: x ranges 0 to 10
// and 20 to 30 give 20 to 20.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x_min(), b.x_min());
  float y0 = std::max(a.y_min(), b.y_min());
  float x1 = std::min(a.x_max(), b.x_max());
  float y1 = std::min(a.y_max(), b.y_max());
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  return Rect::MinMax(x0, y0, x1, y1);
}

// Visits parents before children and siblings in order, which is the drawing order. The settings
// are passed by value, so what one branch changes cannot leak into its siblings.
void Walk(Transform& node, float alpha, bool blocks, bool clip_enabled, Rect clip,
          std::vector<WalkEntry>& out) {
  GameObject& object = node.game_object();
  if (!object.active_in_hierarchy() || object.is_destroyed()) return;
  // The index holds a group only while it is enabled, so a disabled one has no effect.
  if (CanvasGroup* group = ObjectIndex<CanvasGroup>::First(&object)) {
    // Under an inherited alpha of 0.5, a group of 0.8 gives 0.4, or 0.8 when it ignores its
    // parents. Clipping is inherited either way.
    if (group->ignore_parent_groups()) {
      alpha = group->alpha();
      blocks = group->blocks_raycasts();
    } else {
      alpha *= group->alpha();
      blocks = blocks && group->blocks_raycasts();
    }
  }
  if (ObjectIndex<RectMask>::First(&object)) {
    if (RectTransform* rt = RectTransform::Of(object)) {
      Rect r = rt->WorldRect();
      // Nested masks can only narrow the clip. It is set before the graphic is added, so a mask
      // also clips a graphic on its own object.
      clip = clip_enabled ? Intersect(clip, r) : r;
      clip_enabled = true;
    }
  }
  if (Graphic* graphic = ObjectIndex<Graphic>::First(&object)) {
    out.push_back({graphic, alpha, blocks, clip_enabled, clip});
  }
  for (Transform* child : node.children()) Walk(*child, alpha, blocks, clip_enabled, clip, out);
}

RectInt ToPixels(const Rect& r) {
  int x0 = static_cast<int>(std::floor(r.x_min() + 0.5f));
  int y0 = static_cast<int>(std::floor(r.y_min() + 0.5f));
  int x1 = static_cast<int>(std::floor(r.x_max() + 0.5f));
  int y1 = static_cast<int>(std::floor(r.y_max() + 0.5f));
  return RectInt{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The canvases of the current engine and the hooks they share.
struct UiModule : Raycaster {
  std::vector<Canvas*> canvases;  // enable order
  Engine* engine = nullptr;
  SystemId system = 0;
  Graphics* graphics = nullptr;
  int overlay = 0;

  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override {
    uint64_t base = 0;
    for (Canvas* canvas : Canvas::RootCanvases()) {
      canvas->Raycast(data.position, results, base);
      // Each canvas gets its own block of 2^32 serials, so hits on a later canvas rank above those
      // on earlier ones.
      base += uint64_t{1} << 32;
    }
  }

  void Attach() {
    // The frame hook is installed once; if no engine is current yet, the next canvas to be enabled
    // tries again.
    if (!engine) {
      engine = Engine::CurrentOrNull();
      if (engine) system = engine->AddSystem(FramePhase::kLateUpdate, [this] { Frame(); });
      RaycasterRegistry::Add(this);
    }
    SyncGraphics();
  }

  void Detach() {
    if (engine && system) engine->RemoveSystem(system);
    engine = nullptr;
    system = 0;
    // The stored pointer is compared with the current one before use, since the graphics it refers
    // to may be gone.
    if (graphics && Graphics::CurrentOrNull() == graphics) graphics->RemoveOverlay(overlay);
    graphics = nullptr;
    overlay = 0;
    RaycasterRegistry::Remove(this);
  }

  // The render module may come and go independently of the canvases.
  void SyncGraphics() {
    Graphics* now = Graphics::CurrentOrNull();
    if (now == graphics) return;
    graphics = now;
    // The callback captures nothing and asks for the root canvases when it runs, so it needs no
    // update as canvases come and go.
    overlay = graphics ? graphics->AddOverlay(kUiOverlayOrder,
                                              [](DrawList& list) {
                                                std::vector<Canvas*> roots = Canvas::RootCanvases();
                                                if (roots.empty()) return;
                                                list.AddPass("UI", nullptr, false, Color::Clear());
                                                for (Canvas* canvas : roots) canvas->Draw(list);
                                                ImmediateGui::DrawPending(list);
                                              })
                       : 0;
  }

  void Frame() {
    SyncGraphics();
    for (Canvas* canvas : Canvas::RootCanvases()) canvas->Refresh();
  }
};

UiModule& Module() {
  static UiModule module;
  return module;
}

bool IsRootCanvas(const Canvas* canvas) {
  // The search starts at the parent, so a canvas does not find itself.
  Transform* parent = canvas->transform().parent();
  return !parent || !parent->game_object().GetComponentInParent<Canvas>();
}

}  // namespace

void Canvas::Awake() {
  // Refresh returns without doing anything when there is no RectTransform, so it has to be added
  // first.
  if (!RectTransform::Of(game_object())) game_object().AddComponent<RectTransform>();
  Refresh();
}

void Canvas::OnEnable() {
  UiModule& module = Module();
  // A canvas listed twice would be drawn and hit twice.
  if (std::find(module.canvases.begin(), module.canvases.end(), this) == module.canvases.end()) {
    module.canvases.push_back(this);
  }
  module.Attach();
}

void Canvas::OnDisable() {
  UiModule& module = Module();
  module.canvases.erase(std::remove(module.canvases.begin(), module.canvases.end(), this),
                        module.canvases.end());
  if (module.canvases.empty()) module.Detach();
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* canvas : Module().canvases) {
    if (canvas->is_active_and_enabled() && IsRootCanvas(canvas)) out.push_back(canvas);
  }
  // A stable sort keeps enable order among equal sort orders. Callers get their own list, so
  // canvases enabled or disabled during a loop do not disturb it.
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sort_order() < b->sort_order(); });
  return out;
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* canvas : RootCanvases()) canvas->Refresh();
}

Vector2 Canvas::size() const {
  RectTransform* rt = RectTransform::Of(game_object());
  return rt ? rt->size() : Vector2{};
}

void Canvas::Refresh() {
  RectTransform* rt = RectTransform::Of(game_object());
  if (!rt) return;
  if (IsRootCanvas(this)) {
    Vector2 screen = Screen::size();
    // A constant scale of zero or less falls back to 1, which also keeps it out of the division
    // below.
    scale_factor_ = scale_with_screen_
                        ? ui_math::CanvasScaleFactor(screen, reference_resolution_, match_)
                        : (constant_scale_ > 0 ? constant_scale_ : 1.0f);
    transform().SetLocalScale({scale_factor_, scale_factor_, 1});
    transform().SetLocalRotation(0);
    // The size is in canvas units: a 1920x1080 screen at scale 2 gives 960x540, which the local
    // scale brings back to the full screen.
    Vector2 canvas_size = screen / scale_factor_;
    if (rt->anchor_min() != Vector2{0.5f, 0.5f} || rt->anchor_max() != Vector2{0.5f, 0.5f}) {
      rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    }
    if (rt->pivot() != Vector2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    if (rt->size_delta() != canvas_size) rt->SetSizeDelta(canvas_size);
    if (rt->anchored_position() != screen * 0.5f) rt->SetAnchoredPosition(screen * 0.5f);
  }
  rt->ApplyTree();
  RunLayouts(*rt);
}

void Canvas::Draw(DrawList& list) {
  std::vector<WalkEntry> entries;
  Walk(transform(), 1.0f, true, false, Rect{}, entries);
  for (const WalkEntry& e : entries) {
    if (!e.graphic->is_active_and_enabled()) continue;
    UiDrawContext context;
    context.list = &list;
    context.alpha = e.alpha;
    context.clip_enabled = e.clip_enabled;
    if (e.clip_enabled) context.clip = ToPixels(e.clip);
    // A clip that rounds to no pixels hides the graphic entirely.
    if (e.clip_enabled && context.clip.empty()) continue;
    e.graphic->Draw(context);
  }
}

void Canvas::Raycast(Vector2 screen_point, std::vector<RaycastResult>& results,
                     uint64_t serial_base) {
  std::vector<WalkEntry> entries;
  Walk(transform(), 1.0f, true, false, Rect{}, entries);
  // Drawn later is in front: the serial grows with the drawing order.
  uint64_t serial = serial_base;
  for (const WalkEntry& e : entries) {
    // Counted before the tests, so a serial reflects the place in the drawing order and not the
    // number of hits.
    ++serial;
    if (!e.blocks || !e.graphic->raycast_target() || !e.graphic->is_active_and_enabled()) continue;
    if (e.clip_enabled && !e.clip.Contains(screen_point)) continue;
    if (!e.graphic->Raycast(screen_point)) continue;
    RaycastResult hit;
    hit.game_object = &e.graphic->game_object();
    hit.priority = kUiRaycastPriority + sort_order_;
    hit.is_ui = true;
    hit.serial = serial;
    hit.screen_position = screen_point;
    hit.world_position = {screen_point.x, screen_point.y, 0};
    results.push_back(hit);
  }
}

void CanvasGroup::OnEnable() { ObjectIndex<CanvasGroup>::Add(&game_object(), this); }
void CanvasGroup::OnDisable() { ObjectIndex<CanvasGroup>::Remove(&game_object(), this); }
void RectMask::OnEnable() { ObjectIndex<RectMask>::Add(&game_object(), this); }
void RectMask::OnDisable() { ObjectIndex<RectMask>::Remove(&game_object(), this); }

// Climbs from the object to the root. The first group that is not interactable refuses; one that
// ignores its parents ends the climb, so groups above it have no say.
bool CanvasGroup::AllowsInteraction(const GameObject& object) {
  for (const GameObject* at = &object; at;
       at = at->transform().parent() ? &at->transform().parent()->game_object() : nullptr) {
    if (CanvasGroup* group = ObjectIndex<CanvasGroup>::First(at)) {
      if (!group->interactable()) return false;
      if (group->ignore_parent_groups()) return true;
    }
  }
  return true;
}

float CanvasGroup::AlphaAt(const GameObject& object) {
  float alpha = 1;
  for (const GameObject* at = &object; at;
       at = at->transform().parent() ? &at->transform().parent()->game_object() : nullptr) {
    if (CanvasGroup* group = ObjectIndex<CanvasGroup>::First(at)) {
      alpha *= group->alpha();
      // The group's own alpha is already multiplied in; only those above it are left out.
      if (group->ignore_parent_groups()) return alpha;
    }
  }
  return alpha;
}

}  // namespace engine

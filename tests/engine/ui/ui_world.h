/*
 * Gives UI tests a running engine with a canvas, an event system and a scripted pointer already in
 * place. Tests add rectangles under the canvas root, queue pointer actions and advance time in
 * fixed steps.
 */
#pragma once

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/graphics.h"
#include "engine/input/event_system.h"
#include "engine/input/screen.h"
#include "engine/input/scripted_pointer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine::testing {

// An engine with a render module, an event system and a canvas of a 1280x720 reference at the
// given screen size.
class UiWorld {
 public:
  explicit UiWorld(int width = 1280, int height = 720)
      : graphics_(engine_, Options(width, height)), pointer_(engine_) {
    Screen::Set(width, height, 100);
    event_system_ = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    event_system_->SetPixelDragThreshold(8);
    GameObject* root = GameObject::Create("Canvas");
    root_ = root->AddComponent<RectTransform>();
    canvas_ = root->AddComponent<Canvas>();
    canvas_->SetReferenceResolution({1280, 720});
    canvas_->SetMatchWidthOrHeight(0.5f);
    // Runs after the resolution and match settings, so that it works from their final values.
    canvas_->Refresh();
  }

  static GraphicsOptions Options(int width, int height) {
    GraphicsOptions o;
    o.screen_width = width;
    o.screen_height = height;
    o.dpi = 100;
    return o;
  }

  RectTransform* Rect(std::string_view name, Vector2 position, Vector2 size,
                      Transform* parent = nullptr) {
    // Without a parent the rectangle goes under the canvas root.
    RectTransform* rt = RectTransform::Create(name, parent ? parent : &root_->transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
  }

  void Tick(int frames = 1) {
    // 32 frames make one second. 1/32 is exact in binary floating point, so the step itself
    // carries no rounding error.
    for (int i = 0; i < frames; ++i) engine_.Tick(1.0f / 32.0f);
  }

  Engine& engine() { return engine_; }
  Graphics& graphics() { return graphics_; }
  ScriptedPointer& pointer() { return pointer_; }
  EventSystem& events() { return *event_system_; }
  Canvas& canvas() { return *canvas_; }
  RectTransform& root() { return *root_; }

 private:
  // Must stay the first member: graphics_ and pointer_ are constructed from it, and members are
  // destroyed in reverse order, so it outlives both.
  Engine engine_;
  Graphics graphics_;
  ScriptedPointer pointer_;
  EventSystem* event_system_ = nullptr;
  Canvas* canvas_ = nullptr;
  RectTransform* root_ = nullptr;
};

}  // namespace engine::testing

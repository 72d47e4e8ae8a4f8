/*
 * Builds a small pointer-input world and turns the events routed through it into strings that a
 * test can compare in order. A test places boxes in the world, scripts moves and presses through
 * the pointer, runs the script and then reads the log. All recorders made by one world share its
 * log, so the entries show the order across objects as well as within one. Handlers keep raw
 * pointers into that log, which therefore has to outlive the engine.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"
#include "engine/input/collider.h"
#include "engine/input/event_handlers.h"
#include "engine/input/event_system.h"
#include "engine/input/pointer_event_data.h"
#include "engine/input/screen.h"
#include "engine/input/scripted_pointer.h"

namespace engine::testing {

struct EventLog {
  std::vector<std::string> entries;
  void Clear() { entries.clear(); }
};

// Writes "tag:event" for every routed event it receives.
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public InitializePotentialDragHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public DropHandler,
                 public ScrollHandler {
 public:
  std::string tag;
  // May stay null: the event is then not logged, but the `after` callback still runs.
  EventLog* log = nullptr;
  // Tells the streams of several fingers apart: tag "BG" entered by pointer 1 logs "BG:enter#1"
  // instead of "BG:enter".
  bool with_pointer_id = false;
  // Runs after an event was logged (a test's reaction, e.g. turning a box off).
  std::function<void(const std::string& event, PointerEventData& data)> after;

  void OnPointerEnter(PointerEventData& d) override { Add("enter", d); }
  void OnPointerExit(PointerEventData& d) override { Add("exit", d); }
  void OnPointerDown(PointerEventData& d) override { Add("down", d); }
  void OnPointerUp(PointerEventData& d) override { Add("up", d); }
  void OnPointerClick(PointerEventData& d) override { Add("click", d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Add("potential", d); }
  void OnBeginDrag(PointerEventData& d) override { Add("begin", d); }
  void OnDrag(PointerEventData& d) override { Add("drag", d); }
  void OnEndDrag(PointerEventData& d) override { Add("end", d); }
  void OnDrop(PointerEventData& d) override { Add("drop", d); }
  void OnScroll(PointerEventData& d) override { Add("scroll", d); }

 private:
  // The entry is pushed before `after` runs, so a callback that throws or turns something off
  // cannot lose the event it reacts to.
  void Add(const std::string& what, PointerEventData& d) {
    if (log) {
      std::string entry = tag + ":" + what;
      if (with_pointer_id) entry += "#" + std::to_string(d.pointer_id);
      log->entries.push_back(entry);
    }
    if (after) after(what, d);
  }
};

// An engine with a render module (1280x720), an event system with an 8 px drag threshold and
// an orthographic camera whose world units are screen pixels.
class PointerWorld {
 public:
  PointerWorld() : graphics_(engine_, Options()), pointer_(engine_) {
    Screen::Set(1280, 720, 100);
    event_system_ = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    event_system_->SetPixelDragThreshold(8);
    GameObject* cam = GameObject::Create("Camera");
    // The orthographic size is half the view height, so 360 gives 720 units for 720 pixels. With
    // the centre at (640, 360), world x and y equal screen x and y, and z -10 leaves room for
    // boxes at z 0 and beyond.
    cam->transform().SetPosition({640, 360, -10});
    camera_ = cam->AddComponent<Camera>();
    camera_->SetOrthographic(true);
    camera_->SetOrthographicSize(360);
  }

  static GraphicsOptions Options() {
    GraphicsOptions o;
    o.screen_width = 1280;
    o.screen_height = 720;
    o.dpi = 100;
    return o;
  }

  // A world box covering `screen_rect` (pixels) at depth z with a recorder.
  Recorder* Box(const std::string& tag, Rect screen_rect, float z = 0, int layer = 0,
                Transform* parent = nullptr) {
    GameObject* object = GameObject::Create(tag, parent);
    object->SetLayer(layer);
    // Position is the centre, not the corner: {100, 100, 200, 200} gives a centre of (200, 200)
    // and covers 100 to 300 on both axes.
    Vector2 c = screen_rect.center();
    object->transform().SetPosition({c.x, c.y, z});
    auto* box = object->AddComponent<BoxCollider>();
    box->SetSize({screen_rect.width, screen_rect.height, 1});
    return Record(object, tag);
  }

  Recorder* Record(GameObject* object, const std::string& tag, bool with_id = false) {
    auto* r = object->AddComponent<Recorder>();
    r->tag = tag;
    r->log = &log_;
    r->with_pointer_id = with_id;
    return r;
  }

  Engine& engine() { return engine_; }
  EventSystem& events() { return *event_system_; }
  Camera& camera() { return *camera_; }
  ScriptedPointer& pointer() { return pointer_; }
  EventLog& log() { return log_; }

 private:
  EventLog log_;  // first: handlers still write to it while the engine shuts down
  // Members are built in this order and destroyed in reverse: the graphics and the pointer take
  // the engine in their constructors, so it must come before them.
  Engine engine_;
  Graphics graphics_;
  ScriptedPointer pointer_;
  EventSystem* event_system_ = nullptr;
  Camera* camera_ = nullptr;
};

}  // namespace engine::testing

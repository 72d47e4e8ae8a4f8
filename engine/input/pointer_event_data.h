#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/input/input_events.h"

namespace engine {

class GameObject;
class Camera;

// One object under a pointer, as a raycaster found it.
struct RaycastResult {
  GameObject* game_object = nullptr;
  // Raycasters with a higher priority are in front (UI canvases above world cameras).
  int priority = 0;
  bool is_ui = false;
  // Within one priority: nearer first (distance along the ray), then the higher sorting layer
  // and order, then the later-made one.
  float distance = 0;
  int sorting_layer = 0;
  int sorting_order = 0;
  uint64_t serial = 0;
  Camera* camera = nullptr;  // the world camera that saw it; nullptr for UI
  Vector3 world_position;    // where the ray met it
  Vector2 screen_position;
  bool valid() const { return game_object != nullptr; }
};

// True when a is in front of b.
bool RaycastInFront(const RaycastResult& a, const RaycastResult& b);

// What handlers receive for every pointer event. Handlers may pass the same object on to other
// handlers (a list cell forwarding a drag to its list).
class PointerEventData {
 public:
  int pointer_id = kMousePointerId;
  PointerKind kind = PointerKind::kMouse;
  Vector2 position;        // pixels, origin bottom-left
  Vector2 press_position;  // where the current press began
  Vector2 delta;           // since the previous event of this pointer
  Vector2 scroll_delta;    // wheel notches (scroll events only)
  bool dragging = false;
  bool eligible_for_click = false;
  // A handler of the potential-drag event may clear it to begin the drag on the first move.
  bool use_drag_threshold = true;
  int click_count = 0;
  double click_time = 0;
  RaycastResult pointer_current_raycast;
  RaycastResult pointer_press_raycast;

  GameObject* pointer_enter() const { return pointer_enter_.get(); }
  GameObject* pointer_press() const { return pointer_press_.get(); }
  GameObject* raw_pointer_press() const { return raw_pointer_press_.get(); }
  GameObject* pointer_drag() const { return pointer_drag_.get(); }
  // Objects the pointer is inside of, innermost first.
  std::vector<GameObject*> hovered() const;
  // The world camera of the press (nullptr over UI).
  Camera* press_event_camera() const { return pointer_press_raycast.camera; }
  Camera* enter_event_camera() const { return pointer_current_raycast.camera; }

  bool used() const { return used_; }
  void Use() { used_ = true; }
  void Reset() { used_ = false; }

  bool IsPointerMoving() const { return delta.sqr_magnitude() > 0.0f; }

 private:
  friend class EventSystem;
  Ref<GameObject> pointer_enter_;
  Ref<GameObject> pointer_press_;
  Ref<GameObject> raw_pointer_press_;
  Ref<GameObject> pointer_drag_;
  Ref<GameObject> last_press_;
  std::vector<Ref<GameObject>> hovered_;
  bool used_ = false;
};

}  // namespace engine

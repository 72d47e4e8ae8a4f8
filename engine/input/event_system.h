#pragma once

#include <deque>
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/input/input_events.h"
#include "engine/input/pointer_event_data.h"

namespace engine {

enum class TouchPhase : uint8_t { kBegan, kMoved, kStationary, kEnded, kCanceled };

// One finger as seen over the last input phase.
struct Touch {
  int finger_id = 0;
  Vector2 position;        // pixels, origin bottom-left
  Vector2 delta_position;  // moved over this frame
  TouchPhase phase = TouchPhase::kStationary;
};

// Routes raw input to objects. Put one on an object of the boot scene; while it is enabled it
// drains the input queue in FramePhase::kInput.
//
// Per pointer: enter/exit whenever the object under it changes (also while pressed or
// dragging), down to the nearest handler up the hierarchy, a potential-drag notice to the
// object that would take the drag, begin drag once the pointer is the drag threshold away from
// the press, drag on every move after; on release up, click (when released over the object
// that took the press and the press was not handed over to a drag of another object), drop on
// the object under the pointer when a drag ran, end drag. Drag events stay with the object
// that began the drag. Touches exist only while pressed: they enter on press and exit on
// release. The wheel scrolls the hovered handler; keys and text go to the selected object.
class EventSystem : public Component {
 public:
  static EventSystem* current();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  int pixel_drag_threshold() const { return pixel_drag_threshold_; }
  void SetPixelDragThreshold(int pixels) { pixel_drag_threshold_ = pixels < 0 ? 0 : pixels; }

  // Queues an event for the next input phase.
  void Push(InputEvent event);
  // Drains the queue now (the input phase does it every frame).
  void Process();

  GameObject* current_selected_game_object() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* object);

  // The pointer is over an object that takes pointer events (UI or world).
  bool IsPointerOverGameObject(int pointer_id = kMousePointerId) const;
  // The pointer is over a UI element that takes the pointer.
  bool IsPointerOverUi(int pointer_id = kMousePointerId) const;

  // nullptr for a pointer that is not known (a touch not pressed now, the mouse before it moved).
  const PointerEventData* GetPointer(int pointer_id) const;
  // Touches down now, in id order.
  std::vector<const PointerEventData*> touches() const;
  int touch_count() const;
  bool any_touch() const { return touch_count() > 0; }
  // This frame's fingers with their phases, in id order: those down now (began, moved or
  // stationary) and those lifted or cancelled this frame (ended, canceled).
  const std::vector<Touch>& frame_touches() const { return frame_touches_; }
  Vector2 mouse_position() const { return mouse_position_; }
  bool mouse_button(MouseButton button) const;
  // Wheel notches this frame.
  Vector2 mouse_scroll_delta() const { return frame_scroll_; }
  // Change of the distance between the first two touches over this frame (0 with fewer).
  float pinch_delta() const { return pinch_delta_; }
  bool pinching() const { return pinching_; }
  Vector2 pinch_center() const { return pinch_center_; }
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;  // went down this frame
  // Whether the selected object wants text typed into it.
  bool WantsTextInput() const;

  // A whole tap (down, up, click) at a screen point now, routed through the raycast like a
  // finger would be: blockers and fading groups in front take it. For headless runs and
  // tests. Returns the object whose click handler ran, or nullptr.
  GameObject* TapAt(Vector2 position);
  // The pointer id TapAt uses; it never shows in touches().
  static constexpr int kTapPointerId = -1000;

  // Everything under the pointer, front first.
  void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);

 private:
  struct PointerRecord {
    PointerEventData data;
    bool pressed = false;
    bool has_position = false;
    uint8_t buttons = 0;  // mouse buttons held, bit per MouseButton
  };

  void Dispatch(const InputEvent& event);
  void RefreshPointers();
  void OnPointerDown(const InputEvent& event);
  void OnPointerMove(const InputEvent& event);
  void OnPointerUp(const InputEvent& event, bool cancelled);
  void OnPointerLeave(const InputEvent& event);
  void OnWheel(const InputEvent& event);
  void OnKey(const InputEvent& event);

  PointerRecord& Record(int id, PointerKind kind);
  // Updates the position and delta, raycasts and sends enter/exit.
  void MoveTo(PointerRecord& record, Vector2 position);
  void RaycastPointer(PointerRecord& record);
  void HandleEnterExit(PointerEventData& data, GameObject* new_target);
  void ExitAll(PointerEventData& data);
  void ProcessPress(PointerRecord& record);
  void ProcessDrag(PointerRecord& record);
  void ProcessRelease(PointerRecord& record, bool cancelled);
  void DeselectIfSelectionChanged(GameObject* target);
  void UpdatePinch();
  void ResetPointers();
  void NoteTouch(const PointerRecord& record, TouchPhase phase);
  void CollectTouches();

  int pixel_drag_threshold_ = 8;
  SystemId system_ = 0;
  Engine* engine_ = nullptr;
  std::deque<InputEvent> queue_;
  std::map<int, PointerRecord> pointers_;
  std::vector<RaycastResult> hits_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
  Vector2 mouse_position_;
  Vector2 frame_scroll_;
  std::vector<Key> keys_held_;
  std::vector<Key> keys_down_;
  float pinch_delta_ = 0;
  float last_pinch_distance_ = -1;
  bool pinching_ = false;
  Vector2 pinch_center_;
  std::map<int, Touch> touch_events_;  // what happened to each finger this frame
  std::vector<Touch> frame_touches_;
  bool processing_ = false;
  bool reset_pending_ = false;
};

// Static queries over the current event system; neutral answers when there is none.
class Input {
 public:
  static bool any_touch();
  static int touch_count();
  static const std::vector<Touch>& touches();
  static Vector2 mouse_position();
  static bool GetMouseButton(MouseButton button);
  static Vector2 mouse_scroll_delta();
  static bool IsPointerOverUi(int pointer_id = kMousePointerId);
  static float pinch_delta();
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
};

}  // namespace engine

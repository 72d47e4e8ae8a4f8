/*
 * Turns raw input events into handler calls on scene objects. PushInputEvent queues an event on
 * the current system, and once per frame Process drains the queue through Dispatch. Pointer events
 * first go through MoveTo, which raycasts and updates hover, and then through ProcessPress,
 * ProcessDrag or ProcessRelease. What a pointer is doing lives in its record in pointers_ across
 * frames, while the per-frame lists are cleared when Process starts. Handlers may disable the
 * system in the middle of this, so processing_ and reset_pending_ put the teardown off until the
 * running event is finished.
 */
#include "engine/input/event_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/input/drag_threshold.h"
#include "engine/input/event_handlers.h"
#include "engine/input/execute_events.h"
#include "engine/input/raycaster.h"
#include "engine/input/screen.h"

namespace engine {
namespace {

// Enabled event systems; the last one enabled is current.
std::vector<EventSystem*>& Enabled() {
  static std::vector<EventSystem*> list;
  return list;
}

// Presses on the same object closer together than this raise click_count; the gap is measured in
// unscaled time.
constexpr double kDoubleClickSeconds = 0.3;

// One bit per button, so held buttons combine in a single byte: a button of value 2 gives 4.
uint8_t ButtonBit(MouseButton button) {
  return static_cast<uint8_t>(1u << static_cast<int>(button));
}

bool IsAncestorOrSelf(GameObject* ancestor, GameObject* object) {
  for (GameObject* at = object; at; at = events::ParentObject(at)) {
    if (at == ancestor) return true;
  }
  return false;
}

// The first object going up from a that also holds b. For siblings A and B under P it is P; if a
// is itself an ancestor of b it is a; null means separate trees, and callers then walk up to the
// root.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (GameObject* at = a; at; at = events::ParentObject(at)) {
    if (IsAncestorOrSelf(at, b)) return at;
  }
  return nullptr;
}

}  // namespace

std::vector<GameObject*> PointerEventData::hovered() const {
  std::vector<GameObject*> out;
  out.reserve(hovered_.size());
  // A ref that yields null is skipped, so the result can be shorter than hovered_.
  for (const auto& ref : hovered_) {
    if (GameObject* object = ref.get()) out.push_back(object);
  }
  return out;
}

Event<bool>& ApplicationEvents::FocusChanged() {
  static Event<bool> changed;
  return changed;
}

Event<bool>& ApplicationEvents::PauseChanged() {
  static Event<bool> changed;
  return changed;
}

void PushInputEvent(InputEvent event) {
  // Applied at once, ahead of the queue, so Screen is up to date before the next frame and even
  // when no event system is enabled.
  if (event.type == InputEventType::kScreenChanged) {
    Screen::Set(event.screen_width, event.screen_height, event.dpi);
  }
  // Focus changes are announced here and also queued, because Dispatch drops the held keys on a
  // loss of focus.
  switch (event.type) {
    case InputEventType::kFocusLost:
    case InputEventType::kFocusGained:
      ApplicationEvents::FocusChanged().RaiseGuarded("application focus",
                                                     event.type == InputEventType::kFocusGained);
      break;
    case InputEventType::kPaused:
    case InputEventType::kResumed:
      ApplicationEvents::PauseChanged().RaiseGuarded("application pause",
                                                     event.type == InputEventType::kPaused);
      return;  // nothing for the pointers and keys
    default:
      break;
  }
  // With no enabled system the event is dropped.
  if (EventSystem* system = EventSystem::current()) system->Push(std::move(event));
}

bool WantsTextInput() {
  EventSystem* system = EventSystem::current();
  return system && system->WantsTextInput();
}

EventSystem* EventSystem::current() {
  auto& list = Enabled();
  return list.empty() ? nullptr : list.back();
}

// The threshold is fixed from the dpi known at this moment: 160 dpi gives 8 * 160 / 100 = 12.8,
// rounded to 13 pixels.
void EventSystem::Awake() { pixel_drag_threshold_ = DragThresholdForDpi(Screen::dpi()); }

void EventSystem::OnEnable() {
  auto& list = Enabled();
  // Erasing first keeps the system in the list once and moves it to the end, which makes it
  // current.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  engine_ = Engine::CurrentOrNull();
  if (engine_)
    system_ = engine_->AddSystem(
        FramePhase::kInput, [this] { Process(); }, "event system");
}

void EventSystem::OnDisable() {
  auto& list = Enabled();
  // Leaving the list comes before ResetPointers, so handlers called from there no longer find this
  // system as current.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (engine_ && system_) engine_->RemoveSystem(system_);
  system_ = 0;
  if (processing_) {
    // A handler turned us off mid-event: finish that event, then let go (Process does it).
    reset_pending_ = true;
    return;
  }
  ResetPointers();
}

void EventSystem::ResetPointers() {
  reset_pending_ = false;
  // Events still waiting are dropped, not delivered after the reset.
  queue_.clear();
  // A press in flight ends without a click; hovered objects see the pointer leave. Handlers
  // run on a list of our own: they may turn us on or off again.
  std::map<int, PointerRecord> pointers = std::move(pointers_);
  pointers_.clear();
  bool was_processing = processing_;
  // While this is set, an OnDisable coming from one of these handlers just raises reset_pending_
  // and does not start a reset inside this one.
  processing_ = true;
  for (auto& [id, record] : pointers) {
    // Release goes first, so a pressed object hears pointer up before pointer exit.
    if (record.pressed) ProcessRelease(record, /*cancelled=*/true);
    ExitAll(record.data);
  }
  processing_ = was_processing;
}

void EventSystem::OnDestroy() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void EventSystem::Push(InputEvent event) { queue_.push_back(std::move(event)); }

void EventSystem::Process() {
  // A handler that gets back here returns at once; the outer loop goes on with the queue.
  if (processing_) return;
  processing_ = true;
  // These three hold one frame's worth of input. keys_held_ is left alone, since a key stays held
  // across frames.
  frame_scroll_ = {};
  keys_down_.clear();
  touch_events_.clear();
  // The queue is read afresh on each turn, so events pushed by a handler are still handled in this
  // frame. A handler that disables the system ends the loop.
  while (!queue_.empty() && !reset_pending_) {
    // Taken off the queue before dispatch, so a failing event is not met again and a handler may
    // push more.
    InputEvent event = std::move(queue_.front());
    queue_.pop_front();
    // Handlers are guarded one by one; this is for the rest (a raycaster, say): that one
    // event is dropped and the others go on.
    GuardedCall("Input event", [&] { Dispatch(event); });
  }
  GuardedCall("Pointer refresh", [&] { RefreshPointers(); });
  processing_ = false;
  // The teardown that OnDisable put off while an event was running.
  if (reset_pending_) ResetPointers();
}

void EventSystem::Dispatch(const InputEvent& event) {
  {
    switch (event.type) {
      case InputEventType::kPointerDown:
        OnPointerDown(event);
        break;
      case InputEventType::kPointerMove:
        OnPointerMove(event);
        break;
      case InputEventType::kPointerUp:
        OnPointerUp(event, /*cancelled=*/false);
        break;
      case InputEventType::kPointerCancel:
        OnPointerUp(event, /*cancelled=*/true);
        break;
      case InputEventType::kPointerLeave:
        OnPointerLeave(event);
        break;
      case InputEventType::kWheel:
        OnWheel(event);
        break;
      case InputEventType::kKeyDown:
      case InputEventType::kKeyUp:
      case InputEventType::kTextInput:
        OnKey(event);
        break;
      // Set again in queue order, so a pointer event queued between two size changes is raycast
      // with the first of them in force.
      case InputEventType::kScreenChanged:
        Screen::Set(event.screen_width, event.screen_height, event.dpi);
        break;
      // The key-up may go to another window while focus is away, which would leave the key held
      // for good.
      case InputEventType::kFocusLost:
        keys_held_.clear();
        break;
      case InputEventType::kFocusGained:
      case InputEventType::kPaused:
      case InputEventType::kResumed:
        break;
    }
  }
}

void EventSystem::RefreshPointers() {
  // Things move under a still pointer: refresh what each pointer is over.
  for (auto& [id, record] : pointers_) {
    if (reset_pending_) break;
    if (!record.has_position) continue;
    // No event moved the pointer here, so handlers called from the refresh must not see the delta
    // of the last move.
    record.data.delta = {};
    RaycastPointer(record);
    HandleEnterExit(record.data, record.data.pointer_current_raycast.game_object);
  }
  UpdatePinch();
  CollectTouches();
}

// Keeps one entry per finger per frame and sums its movement: moves of (3, 0) and (2, 0) are
// reported as one delta of (5, 0).
void EventSystem::NoteTouch(const PointerRecord& record, TouchPhase phase) {
  if (record.data.kind != PointerKind::kTouch) return;
  auto [it, inserted] = touch_events_.try_emplace(record.data.pointer_id);
  Touch& touch = it->second;
  touch.finger_id = record.data.pointer_id;
  touch.position = record.data.position;
  if (phase == TouchPhase::kBegan) {
    touch.delta_position = {};
  } else {
    touch.delta_position += record.data.delta;
  }
  // A finger that went down this frame stays "began" however it moved after.
  if (inserted || phase != TouchPhase::kMoved || touch.phase != TouchPhase::kBegan) {
    // Ended and canceled do replace began, so a finger that goes down and up within one frame is
    // reported as ended.
    touch.phase = phase;
  }
}

// Joins two sources: fingers that are down but had no event this frame, listed as stationary, and
// the noted ones. The noted ones include fingers already lifted, whose records are gone from
// pointers_. Skipping noted ids in the first loop keeps a finger from appearing twice.
void EventSystem::CollectTouches() {
  frame_touches_.clear();
  for (const auto& [id, record] : pointers_) {
    if (record.data.kind != PointerKind::kTouch || !record.pressed) continue;
    if (touch_events_.count(id)) continue;
    frame_touches_.push_back({id, record.data.position, {}, TouchPhase::kStationary});
  }
  for (const auto& [id, touch] : touch_events_) frame_touches_.push_back(touch);
  std::stable_sort(frame_touches_.begin(), frame_touches_.end(),
                   [](const Touch& a, const Touch& b) { return a.finger_id < b.finger_id; });
}

// Id and kind are set when the record is made and then kept. References to it stay good while
// other pointers are added, since std::map does not move its elements.
EventSystem::PointerRecord& EventSystem::Record(int id, PointerKind kind) {
  auto [it, inserted] = pointers_.try_emplace(id);
  if (inserted) {
    it->second.data.pointer_id = id;
    it->second.data.kind = kind;
  }
  return it->second;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
  RaycasterRegistry::RaycastAll(data, results);
}

void EventSystem::RaycastPointer(PointerRecord& record) {
  // hits_ is a member reused as scratch space, so the chosen hit is copied into the record before
  // handlers can cause another raycast.
  RaycasterRegistry::RaycastAll(record.data, hits_);
  record.data.pointer_current_raycast = hits_.empty() ? RaycastResult{} : hits_.front();
  record.data.pointer_current_raycast.screen_position = record.data.position;
}

void EventSystem::MoveTo(PointerRecord& record, Vector2 position) {
  PointerEventData& data = record.data;
  // The first known position gives no delta; otherwise a pointer that comes back after leaving
  // would seem to jump across the screen and could start a drag.
  data.delta = record.has_position ? position - data.position : Vector2{};
  data.position = position;
  record.has_position = true;
  if (data.kind == PointerKind::kMouse) mouse_position_ = position;
  RaycastPointer(record);
  HandleEnterExit(data, data.pointer_current_raycast.game_object);
}

void EventSystem::ExitAll(PointerEventData& data) {
  // The list is moved out first, so handlers that change the hover state do not disturb this loop.
  // pointer_enter_ is cleared last and can still be read by the exit handlers.
  std::vector<Ref<GameObject>> hovered = std::move(data.hovered_);
  data.hovered_.clear();
  for (const auto& ref : hovered) {
    events::Execute<PointerExitHandler>(ref.get(),
                                        [&](PointerExitHandler& h) { h.OnPointerExit(data); });
  }
  data.pointer_enter_ = nullptr;
}

void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* new_target) {
  GameObject* old_target = data.pointer_enter();
  // With one end missing there is no common root to look for. The old target may also have gone
  // while its ancestors are still in hovered_; they get their exit here before the new chain is
  // entered.
  if (!new_target || !old_target) {
    if (!data.hovered_.empty() || data.pointer_enter_.get()) ExitAll(data);
    data.pointer_enter_ = nullptr;
    if (!new_target) return;
    old_target = nullptr;
  }
  if (old_target == new_target) return;
  // Going from A to B under the same parent P, A exits and B enters, while P hears nothing because
  // the pointer never left it. Going from P to its child A, P is the common root and just A
  // enters.
  GameObject* common = FindCommonRoot(old_target, new_target);
  for (GameObject* at = old_target; at && at != common; at = events::ParentObject(at)) {
    events::Execute<PointerExitHandler>(at, [&](PointerExitHandler& h) { h.OnPointerExit(data); });
    auto& hovered = data.hovered_;
    hovered.erase(std::remove_if(hovered.begin(), hovered.end(),
                                 [at](const Ref<GameObject>& r) { return r.get() == at; }),
                  hovered.end());
  }
  // Set before the enter handlers run, so they already see the new target.
  data.pointer_enter_ = new_target;
  for (GameObject* at = new_target; at && at != common; at = events::ParentObject(at)) {
    events::Execute<PointerEnterHandler>(at,
                                         [&](PointerEnterHandler& h) { h.OnPointerEnter(data); });
    data.hovered_.emplace_back(at);
  }
}

void EventSystem::OnPointerDown(const InputEvent& event) {
  bool mouse = event.kind == PointerKind::kMouse;
  // All mouse buttons share one record. The left one makes presses and drags; the others set their
  // bit and refresh the hover.
  PointerRecord& record = Record(mouse ? kMousePointerId : event.pointer_id, event.kind);
  if (mouse) {
    record.buttons |= ButtonBit(event.button);
    if (event.button != MouseButton::kLeft) {
      MoveTo(record, event.position);
      return;
    }
  }
  if (record.pressed) return;  // a repeated down: keep the press we have
  // The move comes first because ProcessPress takes its position and target from the raycast done
  // there.
  MoveTo(record, event.position);
  NoteTouch(record, TouchPhase::kBegan);
  ProcessPress(record);
}

void EventSystem::OnPointerMove(const InputEvent& event) {
  bool mouse = event.kind == PointerKind::kMouse;
  int id = mouse ? kMousePointerId : event.pointer_id;
  if (!mouse && !pointers_.count(id)) return;  // a touch we never saw go down
  PointerRecord& record = Record(id, event.kind);
  MoveTo(record, event.position);
  if (record.pressed) {
    // A move event that goes nowhere is not noted, so the finger can still count as stationary.
    if (record.data.IsPointerMoving()) NoteTouch(record, TouchPhase::kMoved);
    ProcessDrag(record);
  }
}

void EventSystem::OnPointerUp(const InputEvent& event, bool cancelled) {
  bool mouse = event.kind == PointerKind::kMouse;
  int id = mouse ? kMousePointerId : event.pointer_id;
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerRecord& record = it->second;
  if (mouse) {
    record.buttons &= static_cast<uint8_t>(~ButtonBit(event.button));
    // A cancelled mouse press ends whichever button the event names, so that case goes on to the
    // release below.
    if (event.button != MouseButton::kLeft && !cancelled) {
      MoveTo(record, event.position);
      return;
    }
  }
  // A cancel keeps the last position and target. Otherwise the final stretch is handled as a drag
  // first, which may begin one and so take the click away.
  if (!cancelled) {
    MoveTo(record, event.position);
    if (record.pressed) ProcessDrag(record);
  }
  if (record.pressed) {
    NoteTouch(record, cancelled ? TouchPhase::kCanceled : TouchPhase::kEnded);
    ProcessRelease(record, cancelled);
  }
  // A lifted finger is over nothing, so its record goes, and with it the last press: click_count
  // starts at 1 for each new touch. The mouse keeps its record and its hover.
  if (!mouse) {
    ExitAll(record.data);
    pointers_.erase(id);
  }
}

// Ends the hover but not the press: a held button stays pressed, and a drag goes on when the
// pointer returns. Without a position the pointer is passed over by RefreshPointers.
void EventSystem::OnPointerLeave(const InputEvent& event) {
  auto it = pointers_.find(event.kind == PointerKind::kMouse ? kMousePointerId : event.pointer_id);
  if (it == pointers_.end()) return;
  ExitAll(it->second.data);
  it->second.has_position = false;
  it->second.data.pointer_current_raycast = {};
}

void EventSystem::OnWheel(const InputEvent& event) {
  // Summed before the checks, so mouse_scroll_delta works even when no mouse position is known.
  frame_scroll_ += event.wheel;
  auto it = pointers_.find(kMousePointerId);
  if (it == pointers_.end() || !it->second.has_position) return;
  PointerRecord& record = it->second;
  // Cast again, as objects may have moved since the last pointer event. scroll_delta is set just
  // for the time of the handler call.
  RaycastPointer(record);
  PointerEventData& data = record.data;
  data.scroll_delta = event.wheel;
  events::ExecuteHierarchy<ScrollHandler>(data.pointer_current_raycast.game_object,
                                          [&](ScrollHandler& h) { h.OnScroll(data); });
  data.scroll_delta = {};
}

void EventSystem::OnKey(const InputEvent& event) {
  GameObject* target = selected_.get();
  switch (event.type) {
    case InputEventType::kKeyDown:
      // A repeated key-down still reaches the handler, but it counts as newly down just the first
      // time. A key pressed and let go within one frame shows in GetKeyDown and not in GetKey.
      if (std::find(keys_held_.begin(), keys_held_.end(), event.key) == keys_held_.end()) {
        keys_held_.push_back(event.key);
        keys_down_.push_back(event.key);
      }
      events::Execute<KeyboardHandler>(target, [&](KeyboardHandler& h) { h.OnKeyDown(event); });
      break;
    case InputEventType::kKeyUp:
      keys_held_.erase(std::remove(keys_held_.begin(), keys_held_.end(), event.key),
                       keys_held_.end());
      break;
    case InputEventType::kTextInput:
      events::Execute<KeyboardHandler>(target,
                                       [&](KeyboardHandler& h) { h.OnTextInput(event.text); });
      break;
    default:
      break;
  }
}

void EventSystem::ProcessPress(PointerRecord& record) {
  PointerEventData& data = record.data;
  data.eligible_for_click = true;
  data.delta = {};
  data.dragging = false;
  data.use_drag_threshold = true;
  data.press_position = data.position;
  data.pointer_press_raycast = data.pointer_current_raycast;
  data.Reset();
  record.pressed = true;
  GameObject* target = data.pointer_current_raycast.game_object;

  // Done before the down handlers, so one of them can select its own object without having it
  // deselected right after.
  DeselectIfSelectionChanged(target);

  GameObject* pressed = events::ExecuteHierarchy<PointerDownHandler>(
      target, [&](PointerDownHandler& h) { h.OnPointerDown(data); });
  // An object that handles clicks but not pointer down can still be the pressed one and get its
  // click.
  if (!pressed) pressed = events::GetEventHandler<PointerClickHandler>(target);

  double now = engine_ ? engine_->time().unscaled_time() : 0.0;
  // Presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2, 1: the last gap is 0.4. The
  // count is set after OnPointerDown has run, so the new value is there for the later calls of
  // this press.
  if (pressed && pressed == data.last_press_.get() && now - data.click_time < kDoubleClickSeconds) {
    ++data.click_count;
  } else {
    data.click_count = 1;
  }
  data.click_time = now;
  data.pointer_press_ = pressed;
  data.raw_pointer_press_ = target;
  data.last_press_ = pressed;

  // Looked up apart from the pressed object, since the two may differ, as with a button inside a
  // scrolling list. If use_drag_threshold is cleared before the pointer moves, the first movement
  // starts the drag.
  GameObject* drag = events::GetEventHandler<DragHandler>(target);
  data.pointer_drag_ = drag;
  if (drag) {
    events::Execute<InitializePotentialDragHandler>(
        drag, [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
  }
}

void EventSystem::ProcessDrag(PointerRecord& record) {
  PointerEventData& data = record.data;
  if (!data.IsPointerMoving()) return;
  GameObject* drag = data.pointer_drag();
  if (!drag) return;
  // The distance runs from the press position, not from the last move. With a threshold of 13, a
  // pointer 5 right and 12 up starts the drag, as 25 + 144 = 169 = 13 * 13.
  if (!data.dragging &&
      ShouldStartDrag(data.press_position.x, data.press_position.y, data.position.x,
                      data.position.y, pixel_drag_threshold_, data.use_drag_threshold)) {
    // dragging is set after the call, so OnBeginDrag still sees it false.
    events::Execute<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(data); });
    data.dragging = true;
  }
  if (!data.dragging) return;
  // A drag that another object than the pressed one took ends the press without a click.
  GameObject* pressed = data.pointer_press();
  // A button inside a dragged list gets its pointer up here and is forgotten, so the release
  // neither clicks it nor sends a second up.
  if (pressed != drag) {
    events::Execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    data.eligible_for_click = false;
    data.pointer_press_ = nullptr;
    data.raw_pointer_press_ = nullptr;
  }
  // Read again because the handlers above may have removed the object.
  drag = data.pointer_drag();
  events::Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(data); });
}

// The order is up, click, drop, end of drag. A cancelled release leaves out click and drop but
// still ends the drag, so an object that was told of a beginning also hears the end.
void EventSystem::ProcessRelease(PointerRecord& record, bool cancelled) {
  PointerEventData& data = record.data;
  GameObject* target = data.pointer_current_raycast.game_object;
  GameObject* pressed = data.pointer_press();
  events::Execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(data); });
  if (!cancelled) {
    GameObject* click_handler = events::GetEventHandler<PointerClickHandler>(target);
    // Read again because the up handler may have removed the object. A click needs the release to
    // be over the same click handler that was pressed; pressing one button and letting go over
    // another clicks neither.
    pressed = data.pointer_press();
    if (pressed && pressed == click_handler && data.eligible_for_click) {
      events::Execute<PointerClickHandler>(pressed,
                                           [&](PointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (data.pointer_drag() && data.dragging) {
      // The drop goes to what is under the pointer, not to the dragged object, and comes while
      // pointer_drag() is still set, so the receiver can ask what was dropped.
      events::ExecuteHierarchy<DropHandler>(target, [&](DropHandler& h) { h.OnDrop(data); });
    }
  }
  data.eligible_for_click = false;
  data.pointer_press_ = nullptr;
  data.raw_pointer_press_ = nullptr;
  if (GameObject* drag = data.pointer_drag(); drag && data.dragging) {
    events::Execute<EndDragHandler>(drag, [&](EndDragHandler& h) { h.OnEndDrag(data); });
  }
  data.dragging = false;
  data.pointer_drag_ = nullptr;
  record.pressed = false;
}

// Runs a whole press and release at once on a record of its own. It is not in pointers_, so it
// does not show among the touches or disturb a real finger. Returns the object that was clicked,
// or null.
GameObject* EventSystem::TapAt(Vector2 position) {
  PointerRecord record;
  record.data.pointer_id = kTapPointerId;
  record.data.kind = PointerKind::kTouch;
  bool was_processing = processing_;
  processing_ = true;
  MoveTo(record, position);
  ProcessPress(record);
  // What ProcessRelease will decide, read before it clears the press.
  Ref<GameObject> clicked;
  // The same test as in ProcessRelease, made ahead of the up handler. The result is kept as a Ref
  // because the click itself may remove the object.
  GameObject* pressed = record.data.pointer_press();
  if (pressed && record.data.eligible_for_click &&
      pressed == events::GetEventHandler<PointerClickHandler>(
                     record.data.pointer_current_raycast.game_object)) {
    clicked = pressed;
  }
  ProcessRelease(record, /*cancelled=*/false);
  ExitAll(record.data);
  processing_ = was_processing;
  // Inside a running Process the reset is left to that call.
  if (!processing_ && reset_pending_) ResetPointers();
  return clicked.get();
}

void EventSystem::DeselectIfSelectionChanged(GameObject* target) {
  // Pressing the selected object keeps the selection; pressing elsewhere clears it. Nothing is
  // selected here, that is up to the handlers.
  GameObject* handler = events::GetEventHandler<SelectHandler>(target);
  if (handler != selected_.get()) SetSelectedGameObject(nullptr);
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  if (selecting_) return;  // a select or deselect handler asking again
  if (object == selected_.get()) return;
  selecting_ = true;
  GameObject* old = selected_.get();
  // Changed before the handlers run, so both see the new selection. selecting_ keeps them from
  // changing it again from inside.
  selected_ = object;
  events::Execute<DeselectHandler>(old, [](DeselectHandler& h) { h.OnDeselect(); });
  events::Execute<SelectHandler>(object, [](SelectHandler& h) { h.OnSelect(); });
  selecting_ = false;
}

bool EventSystem::WantsTextInput() const {
  GameObject* target = selected_.get();
  if (!target) return false;
  // One willing handler on the object is enough; destroyed and inactive components have no say.
  bool wants = false;
  for (const auto& component : target->components()) {
    if (component->is_destroyed() || !component->is_active_and_enabled()) continue;
    if (auto* handler = dynamic_cast<KeyboardHandler*>(component.get())) {
      wants = wants || handler->WantsTextInput();
    }
  }
  return wants;
}

bool EventSystem::IsPointerOverGameObject(int pointer_id) const {
  auto it = pointers_.find(pointer_id);
  return it != pointers_.end() && it->second.has_position &&
         it->second.data.pointer_current_raycast.valid();
}

bool EventSystem::IsPointerOverUi(int pointer_id) const {
  auto it = pointers_.find(pointer_id);
  return it != pointers_.end() && it->second.has_position &&
         it->second.data.pointer_current_raycast.valid() &&
         it->second.data.pointer_current_raycast.is_ui;
}

// The pointer refers into the record, so for a touch it is good until the finger lifts and the
// record is erased.
const PointerEventData* EventSystem::GetPointer(int pointer_id) const {
  auto it = pointers_.find(pointer_id);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

std::vector<const PointerEventData*> EventSystem::touches() const {
  std::vector<const PointerEventData*> out;
  for (const auto& [id, record] : pointers_) {
    if (record.data.kind == PointerKind::kTouch && record.pressed) out.push_back(&record.data);
  }
  return out;
}

int EventSystem::touch_count() const {
  int count = 0;
  for (const auto& [id, record] : pointers_) {
    if (record.data.kind == PointerKind::kTouch && record.pressed) ++count;
  }
  return count;
}

bool EventSystem::mouse_button(MouseButton button) const {
  auto it = pointers_.find(kMousePointerId);
  return it != pointers_.end() && (it->second.buttons & ButtonBit(button)) != 0;
}

bool EventSystem::GetKey(Key key) const {
  return std::find(keys_held_.begin(), keys_held_.end(), key) != keys_held_.end();
}

// Stays true until the next Process clears the list.
bool EventSystem::GetKeyDown(Key key) const {
  return std::find(keys_down_.begin(), keys_down_.end(), key) != keys_down_.end();
}

// The change in distance between the two pressed touches with the lowest ids. The first frame with
// two fingers gives 0, since there is nothing to compare with; going from 100 to 120 pixels apart
// then gives 20. With fewer than two the state is reset, so a later pinch starts from 0 again.
void EventSystem::UpdatePinch() {
  std::vector<const PointerEventData*> active = touches();
  if (active.size() < 2) {
    pinching_ = false;
    pinch_delta_ = 0;
    last_pinch_distance_ = -1;
    return;
  }
  Vector2 a = active[0]->position;
  Vector2 b = active[1]->position;
  float distance = Vector2::Distance(a, b);
  pinch_delta_ = (pinching_ && last_pinch_distance_ >= 0) ? distance - last_pinch_distance_ : 0.0f;
  pinching_ = true;
  last_pinch_distance_ = distance;
  pinch_center_ = (a + b) * 0.5f;
}

// ---- Input --------------------------------------------------------------------------------

bool Input::any_touch() {
  // Here and below, a missing event system reads as no input: false, zero or empty.
  EventSystem* s = EventSystem::current();
  return s && s->any_touch();
}
int Input::touch_count() {
  EventSystem* s = EventSystem::current();
  return s ? s->touch_count() : 0;
}
Vector2 Input::mouse_position() {
  EventSystem* s = EventSystem::current();
  return s ? s->mouse_position() : Vector2{};
}
const std::vector<Touch>& Input::touches() {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<Touch> kNone;
  EventSystem* s = EventSystem::current();
  return s ? s->frame_touches() : kNone;
}
bool Input::GetMouseButton(MouseButton button) {
  EventSystem* s = EventSystem::current();
  return s && s->mouse_button(button);
}
Vector2 Input::mouse_scroll_delta() {
  EventSystem* s = EventSystem::current();
  return s ? s->mouse_scroll_delta() : Vector2{};
}
bool Input::IsPointerOverUi(int pointer_id) {
  EventSystem* s = EventSystem::current();
  return s && s->IsPointerOverUi(pointer_id);
}
float Input::pinch_delta() {
  EventSystem* s = EventSystem::current();
  return s ? s->pinch_delta() : 0.0f;
}
bool Input::GetKey(Key key) {
  EventSystem* s = EventSystem::current();
  return s && s->GetKey(key);
}
bool Input::GetKeyDown(Key key) {
  EventSystem* s = EventSystem::current();
  return s && s->GetKeyDown(key);
}

}  // namespace engine

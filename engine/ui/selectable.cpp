/*
 * Turns pointer events and interactability into a tint on a target graphic, and builds a click
 * button and an on/off toggle on top. The visual state isn't stored: current_state() derives it
 * from the pointer flags and interactability, and ApplyTransition() pushes the matching colour
 * after each change and in LateUpdate. Toggles in a ToggleGroup switch each other off through
 * NotifyToggleOn, which writes their state directly.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A graphic assigned beforehand is kept; the one on this object is just the fallback.
void Selectable::OnEnable() {
  if (!target_graphic_) target_graphic_ = game_object().GetComponent<Graphic>();
  ApplyTransition();
}

// The pointer flags are dropped so that a control enabled again doesn't come back highlighted or
// pressed from an earlier touch.
void Selectable::OnDisable() {
  pointer_inside_ = false;
  pointer_down_ = false;
  if (Graphic* g = target_graphic_.get()) g->SetTransitionTint(Color::White());
}

// Fading groups above may change at any time.
void Selectable::LateUpdate() { ApplyTransition(); }

void Selectable::SetInteractable(bool on) {
  interactable_ = on;
  // A control switched off lets go of the keyboard focus (a field ends its edit).
  if (!on) {
    // interactable_ is already false here, so code that runs on losing the selection sees the
    // control as off.
    if (EventSystem* es = EventSystem::current();
        es && es->current_selected_game_object() == &game_object()) {
      es->SetSelectedGameObject(nullptr);
    }
  }
  ApplyTransition();
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::AllowsInteraction(game_object());
}

// The order of the tests sets the priority: disabled hides any pointer state. Pressed needs the
// pointer inside too, so sliding off while holding shows normal, and sliding back shows pressed
// again.
Selectable::State Selectable::current_state() const {
  if (!IsInteractable()) return State::kDisabled;
  if (pointer_down_ && pointer_inside_) return State::kPressed;
  if (pointer_inside_) return State::kHighlighted;
  return State::kNormal;
}

void Selectable::ApplyTransition() {
  Graphic* g = target_graphic_.get();
  if (!g || transition_ != Transition::kColorTint) return;
  Color c = colors.normal;
  switch (current_state()) {
    case State::kNormal:
      c = colors.normal;
      break;
    case State::kHighlighted:
      c = colors.highlighted;
      break;
    case State::kPressed:
      c = colors.pressed;
      break;
    case State::kDisabled:
      c = colors.disabled;
      break;
  }
  g->SetTransitionTint(c * colors.color_multiplier);
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointer_inside_ = true;
  ApplyTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointer_inside_ = false;
  ApplyTransition();
}

void Selectable::OnPointerDown(PointerEventData&) {
  pointer_down_ = true;
  ApplyTransition();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pointer_down_ = false;
  ApplyTransition();
}

// ---- Button ---------------------------------------------------------------------------------

void Button::OnPointerClick(PointerEventData&) { Press(); }

// The count goes up before the listeners run, and nothing in the button is touched after them,
// since a listener may destroy it.
void Button::Press() {
  if (!is_active_and_enabled() || !IsInteractable()) return;
  ++clicks_;
  on_click_.Invoke();
}

// Sends a tap through the event system at the button's centre, so a control covering that point
// takes the tap and the result is false. True means the tap landed on this object and Press()
// accepted it.
bool Button::ClickThroughRaycast() {
  EventSystem* system = EventSystem::current();
  RectTransform* rt = RectTransform::Of(game_object());
  if (!system || !rt || !is_active_and_enabled()) return false;
  // Rects made or moved this frame are placed at the end of it; the tap needs them now.
  Canvas::ForceUpdateCanvases();
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  // Corners 0 and 2 are opposite, so their midpoint is the centre even for a rotated rect: (100,
  // 50) and (300, 90) give (200, 70).
  Vector2 center{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
  // The click may destroy this button. The return line tests self first, so clicks_ isn't read
  // from a destroyed object.
  Ref<Button> self(this);
  int clicks_before = clicks_;
  GameObject* clicked = system->TapAt(center);
  return self.get() && clicked == &game_object() && clicks_ != clicks_before;
}

// ---- Toggle ---------------------------------------------------------------------------------

void Toggle::OnEnable() {
  // Register ignores a toggle it already holds, so enabling repeatedly adds it once. The group's
  // other toggles aren't switched off here, even if this one is on.
  Selectable::OnEnable();
  if (ToggleGroup* g = group_.get()) g->Register(this);
  UpdateGraphic();
}

// The group holds plain pointers, so a destroyed toggle has to take itself out of the list.
void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.get()) g->Unregister(this);
}

void Toggle::SetGraphic(Graphic* graphic) {
  graphic_ = graphic;
  UpdateGraphic();
}

// A toggle that is already on when it joins switches the group's others off, and its own value
// doesn't change.
void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = group;
  if (group) {
    group->Register(this);
    if (is_on_) group->NotifyToggleOn(this);
  }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

// The new value is stored before the group is told, so listeners of the toggles being switched off
// already see this one on. With A on, switching B on with notify reports A off first, then B on.
void Toggle::Set(bool on, bool notify) {
  if (is_on_ == on) return;
  ToggleGroup* g = group_.get();
  // In a group that must keep one on, the last one on stays on.
  if (!on && g && !g->allow_switch_off && is_active_and_enabled()) {
    bool another_on = false;
    for (Toggle* t : g->toggles()) another_on = another_on || (t != this && t->is_on_);
    if (!another_on) return;
  }
  is_on_ = on;
  if (on && g) g->NotifyToggleOn(this, notify);
  UpdateGraphic();
  if (notify) on_value_changed_.Invoke(is_on_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic_.get()) g->SetEnabled(is_on_);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!is_active_and_enabled() || !IsInteractable()) return;
  SetIsOn(!is_on_);
}

void ToggleGroup::Register(Toggle* toggle) {
  if (std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) {
    toggles_.push_back(toggle);
  }
}

void ToggleGroup::Unregister(Toggle* toggle) {
  toggles_.erase(std::remove(toggles_.begin(), toggles_.end(), toggle), toggles_.end());
}

// Works on a copy because listeners may register or unregister toggles during the loop. Toggles
// already off are skipped and send no event.
void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  std::vector<Toggle*> copy = toggles_;
  for (Toggle* t : copy) {
    if (t == toggle || !t->is_on_) continue;
    t->is_on_ = false;
    t->UpdateGraphic();
    if (notify) t->on_value_changed_.Invoke(false);
  }
}

// Writing is_on_ directly bypasses the check in Toggle::Set, so this clears the group even when
// allow_switch_off is false.
void ToggleGroup::SetAllTogglesOff(bool notify) {
  std::vector<Toggle*> copy = toggles_;
  for (Toggle* t : copy) {
    if (!t->is_on_) continue;
    t->is_on_ = false;
    t->UpdateGraphic();
    if (notify) t->on_value_changed_.Invoke(false);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->is_on(); });
}

// Active here means on: a registered toggle is listed by its value, whether or not its component
// is enabled, in registration order.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_) {
    if (t->is_on()) out.push_back(t);
  }
  return out;
}

}  // namespace engine

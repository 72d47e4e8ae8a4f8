#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/input/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_event.h"

namespace engine {

// Tints a control's target graphic by its state, at once.
struct ColorBlock {
  Color normal = Color::White();
  Color highlighted = Color::FromBytes(245, 245, 245);
  Color pressed = Color::FromBytes(200, 200, 200);
  Color disabled = Color::FromBytes(200, 200, 200, 128);
  float color_multiplier = 1;
};

// Base of the controls: interactable flag (also switched off by a fading group above), hover
// and press state, colour transitions on the target graphic.
class Selectable : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler {
 public:
  enum class State : uint8_t { kNormal, kHighlighted, kPressed, kDisabled };
  enum class Transition : uint8_t { kNone, kColorTint };

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Interactable, and every fading group above allows interaction.
  bool IsInteractable() const;

  Graphic* target_graphic() const { return target_graphic_.get(); }
  void SetTargetGraphic(Graphic* graphic) { target_graphic_ = graphic; }
  Transition transition() const { return transition_; }
  void SetTransition(Transition t) { transition_ = t; }
  ColorBlock colors;

  State current_state() const;
  bool is_pointer_inside() const { return pointer_inside_; }
  bool is_pointer_down() const { return pointer_down_; }

  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;

 protected:
  void ApplyTransition();

 private:
  bool interactable_ = true;
  bool pointer_inside_ = false;
  bool pointer_down_ = false;
  Ref<Graphic> target_graphic_;
  Transition transition_ = Transition::kColorTint;
};

class Button : public Selectable, public PointerClickHandler {
 public:
  UiEvent<>& on_click() { return on_click_; }
  void OnPointerClick(PointerEventData& data) override;
  // As if clicked (tests, keyboard): only while active and interactable.
  void Press();
  // Taps the centre of the button's rect through the current event system, so a blocker or a
  // group in front takes the tap instead. True when the button itself was clicked.
  bool ClickThroughRaycast();

 private:
  UiEvent<> on_click_;
  int clicks_ = 0;
};

class ToggleGroup;

// An on/off control; its graphic (a check mark) shows while on. In a group only one is on.
class Toggle : public Selectable, public PointerClickHandler {
 public:
  void OnEnable() override;
  void OnDestroy() override;

  bool is_on() const { return is_on_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Graphic* graphic() const { return graphic_.get(); }
  void SetGraphic(Graphic* graphic);
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);
  UiEvent<bool>& on_value_changed() { return on_value_changed_; }

  void OnPointerClick(PointerEventData& data) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void UpdateGraphic();

  bool is_on_ = false;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
  UiEvent<bool> on_value_changed_;
};

class ToggleGroup : public Component {
 public:
  // With it off, a click on the one that is on leaves it on.
  bool allow_switch_off = false;

  void NotifyToggleOn(Toggle* toggle, bool notify = true);
  void SetAllTogglesOff(bool notify = true);
  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  const std::vector<Toggle*>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  std::vector<Toggle*> toggles_;
};

}  // namespace engine

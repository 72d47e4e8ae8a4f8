#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/input/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A content rect moved inside a viewport by drags and the wheel, with inertia and an elastic
// (or clamped) edge. Disabling the component stops it, including events handed to it by other
// components. Positions are the content's anchored position; velocity is in those units per
// second of unscaled time.
class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  enum class MovementType : uint8_t { kUnrestricted, kElastic, kClamped };

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  RectTransform* content() const { return content_.get(); }
  void SetContent(RectTransform* content) { content_ = content; }
  // Defaults to this object's rect.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* viewport) { viewport_ = viewport; }

  bool horizontal = false;
  bool vertical = true;
  MovementType movement_type = MovementType::kElastic;
  float elasticity = 0.1f;
  bool inertia = true;
  // Fraction of the velocity kept after one second; 1 keeps it for ever.
  float deceleration_rate = 0.135f;
  // Content units per wheel notch.
  float scroll_sensitivity = 1.0f;

  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  // 0 = left/bottom, 1 = right/top of the scrollable range.
  Vector2 normalized_position() const;
  void SetNormalizedPosition(Vector2 position);
  float horizontal_normalized_position() const { return normalized_position().x; }
  float vertical_normalized_position() const { return normalized_position().y; }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPositionOnAxis(value, 0); }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPositionOnAxis(value, 1); }

  UiEvent<Vector2>& on_value_changed() { return on_value_changed_; }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

 protected:
  // Moves the content on the enabled axes; true when it moved.
  bool SetContentAnchoredPosition(Vector2 position);
  // Content and view bounds in viewport space, the content grown to the view when smaller.
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetNormalizedPositionOnAxis(float value, int axis);
  float UnscaledDelta() const;
  // Runs after the movement of each LateUpdate.
  virtual void OnContentMoved() {}

  Rect view_bounds_;
  Rect content_bounds_;

 private:
  Vector2 LocalPointer(const PointerEventData& data) const;

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointer_start_;
  Vector2 content_start_;
  Vector2 prev_position_;
  bool has_prev_ = false;
  UiEvent<Vector2> on_value_changed_;
};

}  // namespace engine

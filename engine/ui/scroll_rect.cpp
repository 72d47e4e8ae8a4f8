/*
 * Moves a content rect inside a viewport by writing its anchored position. Drag and wheel events
 * set the position directly, while LateUpdate adds inertia, the elastic pull and clamping, then
 * calls OnContentMoved and reports movement. Edge tests work on view_bounds_ and content_bounds_,
 * a cached pair in the viewport's local space, so UpdateBounds has to run before CalculateOffset.
 * normalized_position() reads the same cache without refreshing it.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/pointer_event_data.h"
#include "engine/ui/layout_math.h"

namespace engine {

// Forgetting the previous position makes the first LateUpdate after enabling report
// on_value_changed, even if the content stands still.
void ScrollRect::OnEnable() { has_prev_ = false; }

// Ending the drag here makes OnDrag ignore later events until a new OnBeginDrag records fresh
// start points.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.get()) return v;
  return RectTransform::Of(game_object());
}

// Without an engine the step is 0, which LateUpdate treats as no time passed, so nothing glides.
float ScrollRect::UnscaledDelta() const {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->time().unscaled_delta_time() : 0.0f;
}

Vector2 ScrollRect::LocalPointer(const PointerEventData& data) const {
  RectTransform* view = viewport();
  if (!view) return data.position;
  Vector3 local = view->transform().InverseTransformPoint({data.position.x, data.position.y, 0});
  return {local.x, local.y};
}

// The content's world corners are brought into the viewport's space and enclosed in an
// axis-aligned box, so scaled or rotated content is measured as the view sees it. Without a
// viewport both cached rects keep their last values.
void ScrollRect::UpdateBounds() {
  RectTransform* view = viewport();
  RectTransform* content = content_.get();
  if (!view) return;
  view_bounds_ = view->rect();
  if (!content) {
    content_bounds_ = {};
    return;
  }
  Vector3 corners[4];
  content->GetWorldCorners(corners);
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  float x1 = -x0, y1 = -x0;
  for (const Vector3& c : corners) {
    Vector3 local = view->transform().InverseTransformPoint(c);
    x0 = std::min(x0, local.x);
    y0 = std::min(y0, local.y);
    x1 = std::max(x1, local.x);
    y1 = std::max(y1, local.y);
  }
  Rect bounds = Rect::MinMax(x0, y0, x1, y1);
  // A content smaller than the view rests where its pivot puts it.
  Vector2 pivot = content->pivot();
  // Growing the box to the view's size stops small content from counting as past an edge. With a
  // view 400 high, content 100 high and pivot y 1, the excess is 300: the box starts 300 lower and
  // becomes 400 high, so its top edge stays put.
  Vector2 excess = view_bounds_.size() - bounds.size();
  if (excess.x > 0) {
    bounds.x -= excess.x * pivot.x;
    bounds.width = view_bounds_.width;
  }
  if (excess.y > 0) {
    bounds.y -= excess.y * pivot.y;
    bounds.height = view_bounds_.height;
  }
  content_bounds_ = bounds;
}

// Returns the correction that brings the content back to the edge it would leave after moving by
// delta, or zero. If the view's top is at 400 and the moved content's top is at 380, offset.y is
// 20. Disabled axes get no correction.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movement_type == MovementType::kUnrestricted) return offset;
  float min_x = content_bounds_.x_min() + delta.x, max_x = content_bounds_.x_max() + delta.x;
  float min_y = content_bounds_.y_min() + delta.y, max_y = content_bounds_.y_max() + delta.y;
  if (horizontal) {
    if (min_x > view_bounds_.x_min()) {
      offset.x = view_bounds_.x_min() - min_x;
    } else if (max_x < view_bounds_.x_max()) {
      offset.x = view_bounds_.x_max() - max_x;
    }
  }
  if (vertical) {
    if (max_y < view_bounds_.y_max()) {
      offset.y = view_bounds_.y_max() - max_y;
    } else if (min_y > view_bounds_.y_min()) {
      offset.y = view_bounds_.y_min() - min_y;
    }
  }
  return offset;
}

// An axis that is switched off keeps its current coordinate, whatever the caller passes. Bounds
// are refreshed after the write so that later reads of the cache match the new position.
bool ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* content = content_.get();
  if (!content) return false;
  Vector2 current = content->anchored_position();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  if (position == current) return false;
  content->SetAnchoredPosition(position);
  UpdateBounds();
  return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
  if (!is_active_and_enabled()) return;
  velocity_ = {};
}

// OnDrag computes each position from these two start points rather than adding up steps, so
// rounding and edge corrections don't accumulate during a drag.
void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (!is_active_and_enabled() || !content_) return;
  UpdateBounds();
  pointer_start_ = LocalPointer(data);
  content_start_ = content_->anchored_position();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || !is_active_and_enabled() || !content_) return;
  UpdateBounds();
  Vector2 pointer_delta = LocalPointer(data) - pointer_start_;
  Vector2 position = content_start_ + pointer_delta;
  // The cached bounds describe where the content is now, so the delta is taken from the current
  // position and not from content_start_.
  Vector2 offset = CalculateOffset(position - content_->anchored_position());
  position += offset;
  // Adding the offset put the content exactly on its edge. Taking RubberDelta back lets it hang
  // past the edge by that amount; kClamped skips this and stops at the edge.
  if (movement_type == MovementType::kElastic) {
    if (offset.x != 0) position.x -= ui_math::RubberDelta(offset.x, view_bounds_.width);
    if (offset.y != 0) position.y -= ui_math::RubberDelta(offset.y, view_bounds_.height);
  }
  SetContentAnchoredPosition(position);
}

// The velocity gathered during the drag is kept, and LateUpdate carries on with it as inertia.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!is_active_and_enabled() || !content_) return;
  UpdateBounds();
  Vector2 delta = data.scroll_delta;
  // Wheel up shows what is above: the content moves down.
  delta.y *= -1;
  // A list with one axis also accepts the wheel's other axis, and the larger movement wins. On a
  // vertical list a delta of (3, -1) becomes (0, 3).
  if (vertical && !horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content_->anchored_position() + delta * scroll_sensitivity;
  // Elastic content may be wheeled past its edge here; LateUpdate then pulls it back.
  if (movement_type == MovementType::kClamped) {
    position += CalculateOffset(position - content_->anchored_position());
  }
  SetContentAnchoredPosition(position);
}

// The order matters: bounds are refreshed before the edge test, the content moves before its
// velocity is sampled, and prev_position_ is stored last, because both the sampling and the moved
// test compare against the previous frame.
void ScrollRect::LateUpdate() {
  RectTransform* content = content_.get();
  if (!content) return;
  UpdateBounds();
  float dt = UnscaledDelta();
  Vector2 offset = CalculateOffset({});
  if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 position = content->anchored_position();
    for (int axis = 0; axis < 2; ++axis) {
      float& pos = axis == 0 ? position.x : position.y;
      float& vel = axis == 0 ? velocity_.x : velocity_.y;
      float off = axis == 0 ? offset.x : offset.y;
      // Past an edge, the spring replaces inertia. It starts from the current velocity and writes
      // the new one back, so a fling runs smoothly into the pull. Speeds below 1 become 0 so that
      // the motion ends.
      if (movement_type == MovementType::kElastic && off != 0) {
        float speed = vel;
        pos = ui_math::SmoothDamp(pos, pos + off, &speed, elasticity,
                                  std::numeric_limits<float>::infinity(), dt);
        if (std::fabs(speed) < 1) speed = 0;
        vel = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the slowdown independent of frame rate. At rate 0.135, a
        // velocity of 1000 falls to about 367 after half a second, however many frames that took.
        vel *= std::pow(deceleration_rate, dt);
        if (std::fabs(vel) < 1) vel = 0;
        pos += vel * dt;
      } else {
        vel = 0;
      }
    }
    if (movement_type == MovementType::kClamped) {
      Vector2 clamp = CalculateOffset(position - content->anchored_position());
      position += clamp;
    }
    SetContentAnchoredPosition(position);
  }
  // Blending towards the measured velocity keeps a single uneven frame from deciding the fling: at
  // dt 0.02 it moves a fifth of the way. The dt test also guards the division.
  if (dragging_ && inertia && dt > 0) {
    Vector2 now = content->anchored_position();
    Vector2 new_velocity = (now - prev_position_) / dt;
    velocity_ = Vector2::Lerp(velocity_, new_velocity, dt * 10);
  }
  Vector2 now = content->anchored_position();
  bool moved = !has_prev_ || now != prev_position_;
  // Stored before OnContentMoved runs, so a shift made by that hook counts as movement in the next
  // LateUpdate.
  prev_position_ = now;
  has_prev_ = true;
  OnContentMoved();
  if (moved) on_value_changed_.Invoke(normalized_position());
}

// The hidden part of the content gives the range. With content 1000 long, a view of 400 and the
// content's lower edge 150 before the view's, the result is 150 / 600 = 0.25. Content no larger
// than the view has no range and gives 0 or 1, which also avoids dividing by zero.
Vector2 ScrollRect::normalized_position() const {
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    float content_size = axis == 0 ? content_bounds_.width : content_bounds_.height;
    float view_size = axis == 0 ? view_bounds_.width : view_bounds_.height;
    float content_min = axis == 0 ? content_bounds_.x_min() : content_bounds_.y_min();
    float view_min = axis == 0 ? view_bounds_.x_min() : view_bounds_.y_min();
    float value;
    if (content_size <= view_size) {
      value = view_min > content_min ? 1.0f : 0.0f;
    } else {
      value = (view_min - content_min) / (content_size - view_size);
    }
    (axis == 0 ? out.x : out.y) = value;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 position) {
  SetNormalizedPositionOnAxis(position.x, 0);
  SetNormalizedPositionOnAxis(position.y, 1);
}

// Inverts normalized_position(): value 0.25 with 600 hidden puts the content's lower edge 150
// before the view's. It writes the anchored position itself, so it also works on an axis closed to
// dragging. The value isn't limited to 0..1 here, and velocity is cleared even when the shift is
// too small to apply.
void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
  RectTransform* content = content_.get();
  if (!content) return;
  UpdateBounds();
  float content_size = axis == 0 ? content_bounds_.width : content_bounds_.height;
  float view_size = axis == 0 ? view_bounds_.width : view_bounds_.height;
  float content_min = axis == 0 ? content_bounds_.x_min() : content_bounds_.y_min();
  float view_min = axis == 0 ? view_bounds_.x_min() : view_bounds_.y_min();
  float hidden = content_size - view_size;
  float target_min = view_min - value * hidden;
  float shift = target_min - content_min;
  Vector2 position = content->anchored_position();
  if (axis == 0) {
    position.x += shift;
  } else {
    position.y += shift;
  }
  if (std::fabs(shift) > 0.001f) {
    content->SetAnchoredPosition(position);
    UpdateBounds();
  }
  velocity_ = {};
}

}  // namespace engine

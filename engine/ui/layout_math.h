#pragma once

// Pure geometry behind RectTransform, the layout groups and the recycling lists. No objects
// involved, so every rule can be checked on its own.

#include <cstdint>

#include "engine/core/math.h"

namespace engine::ui_math {

// Where a rect sits inside its parent's rect. parent_rect is in the parent's local space (its
// pivot at the origin). Returns the child's pivot position in the parent's space (the child's
// local position) and its size.
struct RectPlacement {
  Vector2 local_position;
  Vector2 size;
};
RectPlacement PlaceRect(const Rect& parent_rect, Vector2 anchor_min, Vector2 anchor_max,
                        Vector2 pivot, Vector2 anchored_position, Vector2 size_delta);

// The inverse of PlaceRect for the position: the anchored position that puts the pivot at
// local_position.
Vector2 AnchoredPositionFor(const Rect& parent_rect, Vector2 anchor_min, Vector2 anchor_max,
                            Vector2 pivot, Vector2 local_position, Vector2 size_delta);

// The rect in its own local space: the pivot at the origin.
constexpr Rect LocalRect(Vector2 size, Vector2 pivot) {
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

// Screen-space canvas scale from a reference resolution, matching width (0) or height (1)
// or in between, blended in log space so that a doubled screen always doubles the scale.
float CanvasScaleFactor(Vector2 screen_size, Vector2 reference_resolution, float match);

// ---- Rows of a virtualised list -------------------------------------------------------------

// Rows needed for item_count items at per_row items a row: ceil(count / per_row).
int RowCount(int64_t item_count, int per_row);

// Rows [first, last] (inclusive) that intersect the window [offset, offset + viewport) of a
// list whose rows all have size `row_size`, `spacing` apart, after `padding_start`. Positions
// run from the list's start (top of a vertical list, left of a horizontal one). Without loop,
// rows are clamped to [0, row_count); when nothing is visible first > last.
// With loop, rows repeat forever and the result may be negative or >= row_count: the data
// row is WrapIndex(row, row_count).
struct RowWindow {
  int64_t first = 0;
  int64_t last = -1;
  bool empty() const { return first > last; }
};
RowWindow VisibleRows(double offset, double viewport, float row_size, float spacing,
                      float padding_start, int64_t row_count, bool loop);

// Start position of row `row` (may be any integer with loop).
constexpr double RowStart(int64_t row, float row_size, float spacing, float padding_start) {
  return padding_start + static_cast<double>(row) * (row_size + spacing);
}

// Length of the whole content: padding on both sides and rows with spacing between them.
double ContentLength(int64_t row_count, float row_size, float spacing, float padding_start,
                     float padding_end);

// Non-negative remainder.
constexpr int64_t WrapIndex(int64_t index, int64_t count) {
  if (count <= 0) return 0;
  int64_t r = index % count;
  return r < 0 ? r + count : r;
}

// Distance a ScrollRect-style spring moves back towards `target` for an overshoot; the
// rubber-band formula of the drag (how far content follows the pointer beyond its bounds).
float RubberDelta(float overstretching, float view_size);

// Critically damped spring step (the classic SmoothDamp), used for elastic return.
float SmoothDamp(float current, float target, float* velocity, float smooth_time, float max_speed,
                 float delta_time);

}  // namespace engine::ui_math

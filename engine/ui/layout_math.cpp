/*
 * Does the arithmetic behind anchored rectangles, canvas scaling, scrolling lists and eased
 * motion. The functions work only on their arguments and keep no state between calls; SmoothDamp
 * hands its state back through the caller's velocity.
 */
#include "engine/ui/layout_math.h"

#include <algorithm>
#include <cmath>

namespace engine::ui_math {

// Anchors are fractions of the parent, and local_position is where the pivot lands. A 200 by 100
// parent at the origin, stretched anchors (0,0) to (1,1), a centre pivot and size delta (-20, -10)
// give size 180 by 90 and position (100, 50). With equal anchors the span is 0 and the size is the
// delta itself.
RectPlacement PlaceRect(const Rect& parent_rect, Vector2 anchor_min, Vector2 anchor_max,
                        Vector2 pivot, Vector2 anchored_position, Vector2 size_delta) {
  Vector2 parent_min = parent_rect.position();
  Vector2 parent_size = parent_rect.size();
  Vector2 a_min = parent_min + anchor_min * parent_size;
  Vector2 a_max = parent_min + anchor_max * parent_size;
  Vector2 span = a_max - a_min;
  RectPlacement placement;
  placement.size = span + size_delta;
  placement.local_position = a_min + span * pivot + anchored_position;
  return placement;
}

// Inverts PlaceRect: the anchored position is simply added there, so subtracting the result for
// zero leaves it.
Vector2 AnchoredPositionFor(const Rect& parent_rect, Vector2 anchor_min, Vector2 anchor_max,
                            Vector2 pivot, Vector2 local_position, Vector2 size_delta) {
  RectPlacement at_zero =
      PlaceRect(parent_rect, anchor_min, anchor_max, pivot, Vector2{}, size_delta);
  return local_position - at_zero.local_position;
}

float CanvasScaleFactor(Vector2 screen_size, Vector2 reference_resolution, float match) {
  if (screen_size.x <= 0 || screen_size.y <= 0 || reference_resolution.x <= 0 ||
      reference_resolution.y <= 0) {
    return 1.0f;
  }
  // Blending logarithms weighs doubling and halving equally. Ratios 2 for width and 1 for height
  // at match 0.5 give 2^0.5, about 1.41, not 1.5.
  double log_w = std::log2(static_cast<double>(screen_size.x) / reference_resolution.x);
  double log_h = std::log2(static_cast<double>(screen_size.y) / reference_resolution.y);
  double t = std::clamp(static_cast<double>(match), 0.0, 1.0);
  return static_cast<float>(std::exp2(log_w + (log_h - log_w) * t));
}

int RowCount(int64_t item_count, int per_row) {
  if (item_count <= 0) return 0;
  if (per_row < 1) per_row = 1;
  // Rounds up to count a partly filled last row: 10 items, 4 per row, give 3.
  return static_cast<int>((item_count + per_row - 1) / per_row);
}

RowWindow VisibleRows(double offset, double viewport, float row_size, float spacing,
                      float padding_start, int64_t row_count, bool loop) {
  RowWindow window;
  if (row_count <= 0 || row_size <= 0 || viewport <= 0) return window;
  double pitch = static_cast<double>(row_size) + spacing;
  double rel = offset - padding_start;
  // Row r spans [r * pitch, r * pitch + row_size) relative to the first row.
  int64_t first = static_cast<int64_t>(std::floor((rel - row_size) / pitch)) + 1;
  // Rows merely touching an edge are excluded. With pitch 100, row size 90, rel 95 and viewport
  // 200, first is floor(0.05) + 1 = 1 and last is ceil(2.95) - 1 = 2.
  int64_t last = static_cast<int64_t>(std::ceil((rel + viewport) / pitch)) - 1;
  // Looping leaves indices below 0 or past the end for the caller to wrap. Otherwise, scrolling
  // past the rows can leave first above last, an empty window.
  if (!loop) {
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, row_count - 1);
  }
  window.first = first;
  window.last = last;
  return window;
}

double ContentLength(int64_t row_count, float row_size, float spacing, float padding_start,
                     float padding_end) {
  // There is one gap fewer than rows; without rows only the padding remains.
  double rows = row_count > 0 ? static_cast<double>(row_count) * row_size +
                                    static_cast<double>(row_count - 1) * spacing
                              : 0.0;
  return padding_start + rows + padding_end;
}

float RubberDelta(float overstretching, float view_size) {
  if (view_size <= 0) return 0;
  float magnitude = std::fabs(overstretching);
  // Resistance grows with the pull, and the result levels off towards view_size: a pull of 100 on
  // a view of 100 gives about 35.5.
  float result = (1.0f - (1.0f / ((magnitude * 0.55f / view_size) + 1.0f))) * view_size;
  return overstretching < 0 ? -result : result;
}

// Moves like a critically damped spring, with decay approximating exp(-x). The caller must pass
// the same velocity variable on successive steps.
float SmoothDamp(float current, float target, float* velocity, float smooth_time, float max_speed,
                 float delta_time) {
  if (delta_time <= 0) return current;
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.0f / smooth_time;
  float x = omega * delta_time;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original_target = target;
  float max_change = max_speed * smooth_time;
  // Limits the distance covered to cap the speed; target moves to match, so the real one is kept
  // aside.
  change = std::clamp(change, -max_change, max_change);
  target = current - change;
  float temp = (*velocity + omega * change) * delta_time;
  *velocity = (*velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // On reaching or passing the real target from either side, the value lands exactly on it and the
  // velocity becomes 0.
  if ((original_target - current > 0.0f) == (output > original_target)) {
    output = original_target;
    *velocity = (output - original_target) / delta_time;
  }
  return output;
}

}  // namespace engine::ui_math

/*
 * Decides when a press has moved far enough to be a drag, with the distance scaled to the screen's
 * dpi.
 */
#include "engine/input/drag_threshold.h"

#include <cmath>

namespace engine {

double RoundHalfEven(double value) {
  double floor_value = std::floor(value);
  double fraction = value - floor_value;
  if (fraction > 0.5) return floor_value + 1;
  if (fraction < 0.5) return floor_value;
  // 2.5 has the even floor 2 and stays 2; 3.5 has the odd floor 3 and goes to 4.
  return std::fmod(floor_value, 2.0) == 0.0 ? floor_value : floor_value + 1;
}

int DragThresholdForDpi(float dpi, int reference_pixels, float reference_dpi) {
  // Written as !(x > 0) so that NaN falls back too.
  if (!(dpi > 0) || !(reference_dpi > 0)) return reference_pixels;
  return static_cast<int>(
      RoundHalfEven(static_cast<double>(reference_pixels) * dpi / reference_dpi));
}

bool ShouldStartDrag(float press_x, float press_y, float x, float y, int threshold,
                     bool use_threshold) {
  if (!use_threshold) return true;
  double dx = static_cast<double>(x) - press_x;
  double dy = static_cast<double>(y) - press_y;
  double t = threshold;
  return dx * dx + dy * dy >= t * t;
}

}  // namespace engine

#pragma once

namespace engine {

// Rounds to the nearest integer, exact halves to the even neighbour.
double RoundHalfEven(double value);

// The pixels a pointer must move before a press becomes a drag:
// round-half-even(reference_pixels * dpi / reference_dpi); reference_pixels when the dpi is
// unknown (<= 0).
int DragThresholdForDpi(float dpi, int reference_pixels = 8, float reference_dpi = 100.0f);

// True once the pointer is at least `threshold` pixels from where it was pressed.
bool ShouldStartDrag(float press_x, float press_y, float x, float y, int threshold,
                     bool use_threshold);

}  // namespace engine

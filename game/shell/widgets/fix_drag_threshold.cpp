/*
 * Works out a pixel count from the screen's density when the component wakes and passes it to the
 * EventSystem on the same object.
 */
#include "game/shell/widgets/fix_drag_threshold.h"

#include <cfenv>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/input/screen.h"

namespace game::shell {

int FixDragThreshold::ThresholdFor(float dpi, float reference_dpi, int reference_pixels) {
  // The negated tests also turn away NaN; -1 tells Awake to leave the threshold alone.
  if (!(dpi > 0) || !(reference_dpi > 0)) return -1;
  // 8 pixels at 100 become 12.8 at 160, so 13.
  double pixels = static_cast<double>(reference_pixels) * dpi / reference_dpi;
  // nearbyint follows the rounding mode: to nearest, halves to the even one.
  std::fesetround(FE_TONEAREST);
  return static_cast<int>(std::nearbyint(pixels));
}

void FixDragThreshold::Awake() {
  auto* events = game_object().GetComponent<engine::EventSystem>();
  int pixels = ThresholdFor(engine::Screen::dpi(), _referenceDPI, _referencePixelDrag);
  if (events && pixels >= 0) events->SetPixelDragThreshold(pixels);
}

}  // namespace game::shell

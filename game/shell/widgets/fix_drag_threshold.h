// Scales the event system's drag threshold with the screen's density, so a drag starts after the
// same finger distance on every screen.
#pragma once

#include "engine/core/component.h"

namespace game::shell {

class FixDragThreshold : public engine::Component {
 public:
  float _referenceDPI = 100;
  int _referencePixelDrag = 8;

  // The threshold for a density: the reference drag times dpi over the reference density,
  // rounded half to even; none for a density of 0 or less (unknown: the threshold stays).
  static int ThresholdFor(float dpi, float reference_dpi, int reference_pixels);

  void Awake() override;
};

}  // namespace game::shell

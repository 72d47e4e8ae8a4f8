#pragma once

#include "engine/core/math.h"

namespace engine {

// The size and density of the output the pointer positions refer to. The platform front end
// reports it (InputEventType::kScreenChanged); headless runs and tests set it directly.
class Screen {
 public:
  static int width();
  static int height();
  static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
  // Dots per inch; 0 when the platform doesn't know.
  static float dpi();
  static void Set(int width, int height, float dpi);
  static void SetSize(int width, int height);
};

}  // namespace engine

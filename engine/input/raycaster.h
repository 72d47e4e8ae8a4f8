#pragma once

#include <vector>

#include "engine/input/pointer_event_data.h"

namespace engine {

// Something that finds objects under a screen point: the UI canvases, the world cameras.
// Raycasters register themselves with RaycasterRegistry while enabled.
class Raycaster {
 public:
  virtual ~Raycaster() = default;
  // Appends every object hit at data.position.
  virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;
};

class RaycasterRegistry {
 public:
  static void Add(Raycaster* raycaster);
  static void Remove(Raycaster* raycaster);
  static const std::vector<Raycaster*>& all();
  // Every hit of every raycaster, front first.
  static void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
};

}  // namespace engine

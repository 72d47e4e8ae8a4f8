#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/geometry.h"

namespace engine {

// A hit area for pointer events on a world object. It takes part while it is enabled and its
// object is active, for the cameras whose event mask has the object's layer.
class Collider : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  // The nearest point where the ray meets the area, in front of the ray's origin.
  virtual bool Intersect(const Ray& ray, float* distance, Vector3* point) const = 0;

  // Enabled colliders on active objects, in enable order.
  static const std::vector<Collider*>& active_colliders();

 protected:
  // The ray against a rectangle of `size` centred at `center` (local), lying in the local
  // plane z = center.z. Works with a zero z scale.
  bool IntersectLocalRect(const Ray& ray, Vector3 center, Vector2 size, float* distance,
                          Vector3* point) const;

 private:
  size_t slot_ = kNoSlot;  // place in the list of enabled colliders
  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  friend struct ColliderList;
};

// A box with a centre and a size (local units). The pointer meets its front face (the side
// facing the camera, lower z).
class BoxCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 center) { center_ = center; }
  Vector3 size() const { return size_; }
  void SetSize(Vector3 size) { size_ = size; }

  bool Intersect(const Ray& ray, float* distance, Vector3* point) const override;

 private:
  Vector3 center_;
  Vector3 size_{1, 1, 1};
};

// A flat box in the object's xy plane.
class BoxCollider2D : public Collider {
 public:
  Vector2 offset() const { return offset_; }
  void SetOffset(Vector2 offset) { offset_ = offset; }
  Vector2 size() const { return size_; }
  void SetSize(Vector2 size) { size_ = size; }

  bool Intersect(const Ray& ray, float* distance, Vector3* point) const override;

 private:
  Vector2 offset_;
  Vector2 size_{1, 1};
};

}  // namespace engine

#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;

// 2D affine placement with depth: x/y take rotation about z and scale; z only scale.
struct Affine {
  float m00 = 1, m01 = 0, m10 = 0, m11 = 1;  // x' = m00*x + m01*y + tx
  float tx = 0, ty = 0;
  float sz = 1, tz = 0;

  Vector3 Apply(Vector3 p) const {
    return {m00 * p.x + m01 * p.y + tx, m10 * p.x + m11 * p.y + ty, sz * p.z + tz};
  }
  Vector3 ApplyVector(Vector3 v) const {
    return {m00 * v.x + m01 * v.y, m10 * v.x + m11 * v.y, sz * v.z};
  }
  Vector3 ApplyInverse(Vector3 p) const;
  friend Affine operator*(const Affine& a, const Affine& b);  // a after b
  static Affine Local(Vector3 position, float rotation_degrees, Vector3 scale);
};

// Part of every GameObject: parent, children and placement.
class Transform {
 public:
  explicit Transform(GameObject& owner) : game_object_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& game_object() const { return game_object_; }

  Transform* parent() const { return parent_; }
  // Refuses (logs) a parent below itself. Moves the object to the parent's scene.
  void SetParent(Transform* parent, bool world_position_stays = true);
  Transform* root();
  size_t child_count() const { return children_.size(); }
  Transform* GetChild(size_t index) const;
  const std::vector<Transform*>& children() const { return children_; }
  int sibling_index() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  // "a/b/c" below this transform, by direct-child names, first match.
  Transform* Find(std::string_view path) const;
  void DetachChildren();

  Vector3 local_position() const { return local_position_; }
  void SetLocalPosition(Vector3 position) { local_position_ = position; }
  Vector3 local_scale() const { return local_scale_; }
  void SetLocalScale(Vector3 scale) { local_scale_ = scale; }
  float local_rotation() const { return local_rotation_; }  // degrees about z
  void SetLocalRotation(float degrees) { local_rotation_ = degrees; }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  float rotation() const;  // degrees about z, summed up the chain
  void SetRotation(float world_degrees);
  Vector3 lossy_scale() const;  // product of local scales up the chain

  void Translate(Vector3 by) { local_position_ += by; }
  void Rotate(float degrees) { local_rotation_ += degrees; }

  Affine local_to_world() const;
  Affine local_affine() const;
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformVector(Vector3 local) const;

 private:
  friend class GameObject;
  friend class Engine;
  void RemoveChild(Transform* child);

  GameObject& game_object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 local_position_;
  Vector3 local_scale_{1, 1, 1};
  float local_rotation_ = 0;
};

}  // namespace engine

#pragma once

#include <cstddef>
#include <iterator>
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

class Transform;

// A view of a transform's children that leaves out the ones destroyed this frame (they
// stay linked until the end of the frame, but no walk or look-up sees them).
class ChildList {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Transform*;
    using difference_type = std::ptrdiff_t;
    using pointer = Transform* const*;
    using reference = Transform* const&;

    iterator() = default;
    iterator(Transform* const* at, Transform* const* end) : at_(at), end_(end) { Skip(); }
    reference operator*() const { return *at_; }
    iterator& operator++() {
      ++at_;
      Skip();
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

   private:
    inline void Skip();
    Transform* const* at_ = nullptr;
    Transform* const* end_ = nullptr;
  };
  using const_iterator = iterator;
  using value_type = Transform*;

  ChildList(const std::vector<Transform*>& all, size_t destroyed)
      : all_(all), destroyed_(destroyed) {}
  iterator begin() const { return {all_.data(), all_.data() + all_.size()}; }
  iterator end() const { return {all_.data() + all_.size(), all_.data() + all_.size()}; }
  size_t size() const { return all_.size() - destroyed_; }
  bool empty() const { return size() == 0; }
  Transform* operator[](size_t index) const;  // nullptr past the end

 private:
  const std::vector<Transform*>& all_;
  size_t destroyed_;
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
  // Children, their count and indices leave out the ones destroyed this frame.
  size_t child_count() const { return children_.size() - destroyed_children_; }
  Transform* GetChild(size_t index) const { return children()[index]; }
  ChildList children() const { return ChildList(children_, destroyed_children_); }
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
  friend class ChildList;
  friend class ChildList::iterator;
  void AddChild(Transform* child);
  void RemoveChild(Transform* child);
  // Marks it destroyed for the walks of its parent (once).
  void MarkDestroyed();
  // Unlinks the children that are freed now, in one pass.
  template <class Freed>
  void DropChildren(Freed freed) {
    std::erase_if(children_, freed);
    destroyed_children_ = 0;
    for (const Transform* child : children_) destroyed_children_ += child->destroyed_ ? 1 : 0;
  }

  GameObject& game_object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;  // destroyed ones too, until they are freed
  size_t destroyed_children_ = 0;
  bool destroyed_ = false;
  bool dropping_children_ = false;  // queued for DropChildren while freeing
  Vector3 local_position_;
  Vector3 local_scale_{1, 1, 1};
  float local_rotation_ = 0;
};

inline void ChildList::iterator::Skip() {
  while (at_ != end_ && (*at_)->destroyed_) ++at_;
}

}  // namespace engine

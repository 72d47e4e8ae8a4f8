/*
 * Places objects in a parent tree with 2D rotation, and keeps the order of siblings. Only local
 * position, rotation and scale are stored; world values are worked out on each call by walking up
 * the parents, so there is no cache to refresh but the cost grows with depth. SetParent relinks
 * the tree, moves the object between scene roots and child lists, and can recompute the local
 * values to hold the world placement. Destroyed children stay listed until removed, with a count
 * kept beside them, and sibling indexes pass over them.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

// Exact values at quarter turns so placements stay exact there.
void SinCos(float degrees, float& sin_out, float& cos_out) {
  // fmod keeps the sign, so negative angles are shifted up: -90 becomes 270 and takes the exact
  // branch with sine -1 and cosine 0.
  float turns = std::fmod(degrees, 360.0f);
  if (turns < 0) turns += 360.0f;
  if (turns == 0.0f) {
    sin_out = 0, cos_out = 1;
  } else if (turns == 90.0f) {
    sin_out = 1, cos_out = 0;
  } else if (turns == 180.0f) {
    sin_out = 0, cos_out = -1;
  } else if (turns == 270.0f) {
    sin_out = -1, cos_out = 0;
  } else {
    float radians = degrees * kDeg2Rad;
    sin_out = std::sin(radians);
    cos_out = std::cos(radians);
  }
}

}  // namespace

// Takes off the translation, then applies the inverse of the 2x2 part. With scale 2 and tx 10, x =
// 14 gives dx 4, det 4 and 2 * 4 / 4 = 2. If the matrix is flattened, as by a zero scale, x and y
// come back as 0; z is handled separately in the same way.
Vector3 Affine::ApplyInverse(Vector3 p) const {
  float det = m00 * m11 - m01 * m10;
  Vector3 out;
  if (std::fabs(det) > 1e-12f) {
    float dx = p.x - tx;
    float dy = p.y - ty;
    out.x = (m11 * dx - m01 * dy) / det;
    out.y = (-m10 * dx + m00 * dy) / det;
  }
  out.z = sz != 0.0f ? (p.z - tz) / sz : 0.0f;
  return out;
}

// The product applies b first, then a. If a scales by 2 and moves x by 10, and b moves x by 3, the
// combined tx is 2 * 3 + 10 = 16.
Affine operator*(const Affine& a, const Affine& b) {
  Affine r;
  r.m00 = a.m00 * b.m00 + a.m01 * b.m10;
  r.m01 = a.m00 * b.m01 + a.m01 * b.m11;
  r.m10 = a.m10 * b.m00 + a.m11 * b.m10;
  r.m11 = a.m10 * b.m01 + a.m11 * b.m11;
  r.tx = a.m00 * b.tx + a.m01 * b.ty + a.tx;
  r.ty = a.m10 * b.tx + a.m11 * b.ty + a.ty;
  r.sz = a.sz * b.sz;
  r.tz = a.sz * b.tz + a.tz;
  return r;
}

// Scales first, then rotates, then moves. At 90 degrees with scale (2, 1), the point (1, 0) goes
// to (0, 2) before the position is added.
Affine Affine::Local(Vector3 position, float rotation_degrees, Vector3 scale) {
  float s, c;
  SinCos(rotation_degrees, s, c);
  Affine r;
  r.m00 = c * scale.x;
  r.m01 = -s * scale.y;
  r.m10 = s * scale.x;
  r.m11 = c * scale.y;
  r.tx = position.x;
  r.ty = position.y;
  r.sz = scale.z;
  r.tz = position.z;
  return r;
}

Affine Transform::local_affine() const {
  return Affine::Local(local_position_, local_rotation_, local_scale_);
}

Affine Transform::local_to_world() const {
  Affine world = local_affine();
  // Each parent multiplies from the left, so the innermost transform is applied first.
  for (const Transform* at = parent_; at; at = at->parent_) world = at->local_affine() * world;
  return world;
}

Vector3 Transform::position() const {
  if (!parent_) return local_position_;
  return parent_->TransformPoint(local_position_);
}

void Transform::SetPosition(Vector3 world) {
  local_position_ = parent_ ? parent_->InverseTransformPoint(world) : world;
}

// The sum is not wrapped: 350 under a parent at 20 gives 370.
float Transform::rotation() const {
  float sum = local_rotation_;
  for (const Transform* at = parent_; at; at = at->parent_) sum += at->local_rotation_;
  return sum;
}

void Transform::SetRotation(float world_degrees) {
  local_rotation_ = world_degrees - (parent_ ? parent_->rotation() : 0.0f);
}

Vector3 Transform::lossy_scale() const {
  Vector3 scale = local_scale_;
  for (const Transform* at = parent_; at; at = at->parent_) {
    scale = Vector3::Scale(scale, at->local_scale_);
  }
  return scale;
}

Vector3 Transform::TransformPoint(Vector3 local) const { return local_to_world().Apply(local); }

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  return local_to_world().ApplyInverse(world);
}

Vector3 Transform::TransformVector(Vector3 local) const {
  return local_to_world().ApplyVector(local);
}

Transform* Transform::root() {
  Transform* at = this;
  while (at->parent_) at = at->parent_;
  return at;
}

Transform* ChildList::operator[](size_t index) const {
  // With no destroyed children, the index maps straight onto the stored list. Otherwise the loop
  // below counts down through the children. An index past the end gives null.
  if (destroyed_ == 0) return index < all_.size() ? all_[index] : nullptr;
  for (Transform* child : *this) {
    if (index-- == 0) return child;
  }
  return nullptr;
}

// The walk starts at this transform, so it counts as a child of itself; SetParent relies on that
// to refuse parenting an object to itself. A null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* at = this; at; at = at->parent_) {
    if (at == ancestor) return true;
  }
  return false;
}

void Transform::AddChild(Transform* child) {
  children_.push_back(child);
  if (child->destroyed_) ++destroyed_children_;
}

void Transform::RemoveChild(Transform* child) {
  // The count drops only if the child was really in the list, which keeps destroyed_children_
  // equal to the destroyed entries in children_.
  if (std::erase(children_, child) > 0 && child->destroyed_) --destroyed_children_;
}

void Transform::MarkDestroyed() {
  // A second call must not count the same child twice in the parent.
  if (destroyed_) return;
  destroyed_ = true;
  if (parent_) ++parent_->destroyed_children_;
}

void Transform::SetParent(Transform* parent, bool world_position_stays) {
  if (parent == parent_) return;
  GameObject& object = game_object_;
  if (parent && parent->IsChildOf(this)) {
    LogError("SetParent: '" + object.name() + "' cannot go below itself");
    return;
  }
  // Read before relinking, because these walk the old parent chain.
  Vector3 world_position = position();
  float world_rotation = rotation();
  Vector3 world_scale = lossy_scale();

  Scene* scene = object.scene_;
  if (parent_) {
    parent_->RemoveChild(this);
  } else if (scene) {
    scene->RemoveRoot(&object);
  }
  parent_ = parent;
  if (parent_) {
    parent_->AddChild(this);
    Scene* parent_scene = parent_->game_object_.scene_;
    if (parent_scene != scene) object.SetSceneRecursive(parent_scene);
    // A child of a destroyed object goes with it.
    if (parent_->game_object_.is_destroyed() && !object.is_destroyed()) {
      GameObject::Destroy(&object);
    }
  } else if (scene) {
    scene->AddRoot(&object);
  }

  if (world_position_stays) {
    local_position_ = parent_ ? parent_->InverseTransformPoint(world_position) : world_position;
    local_rotation_ = world_rotation - (parent_ ? parent_->rotation() : 0.0f);
    Vector3 parent_scale = parent_ ? parent_->lossy_scale() : Vector3::One();
    // A zero parent scale can't be undone by division, so the world value is kept as it is.
    // Otherwise world scale 6 under parent scale 2 gives local scale 3.
    auto divide = [](float value, float by) { return by != 0.0f ? value / by : value; };
    local_scale_ = {divide(world_scale.x, parent_scale.x), divide(world_scale.y, parent_scale.y),
                    divide(world_scale.z, parent_scale.z)};
  }
  object.engine_.RefreshActive(object);
}

namespace {

// These two overloads let the templates below serve both child lists and scene root lists.
bool Gone(const Transform* t) { return t->game_object().is_destroyed(); }
bool Gone(const GameObject* o) { return o->is_destroyed(); }

// Position of `item` among the live entries of `list` (destroyed ones are not counted).
template <class T>
int LiveIndex(const std::vector<T*>& list, const T* item) {
  // For live A, destroyed X and live B, the index of B is 1. An item not in the list gives 0, the
  // same as the first entry.
  int index = 0;
  for (const T* entry : list) {
    if (entry == item) return index;
    if (!Gone(entry)) ++index;
  }
  return 0;
}

// Moves `item` to be the index-th live entry.
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  // Removed first, so the index counts only the other entries. Moving A to 1 in A, B, C leaves B,
  // C and inserts before C, giving B, A, C. An index beyond the live entries appends.
  list.erase(it);
  auto at = list.begin();
  for (int live = 0; at != list.end(); ++at) {
    if (Gone(*at)) continue;
    if (live++ == index) break;
  }
  list.insert(at, item);
}

}  // namespace

int Transform::sibling_index() const {
  if (parent_) return LiveIndex(parent_->children_, this);
  Scene* scene = game_object_.scene_;
  return scene ? LiveIndex(scene->roots_, &game_object_) : 0;
}

void Transform::SetSiblingIndex(int index) {
  index = std::max(index, 0);
  if (parent_) {
    MoveTo(parent_->children_, this, index);
  } else if (Scene* scene = game_object_.scene_) {
    MoveTo(scene->roots_, &game_object_, index);
  }
}

void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

// Walks down one name per '/' part and takes the first child with that name, without trying later
// namesakes if the rest of the path fails. Empty parts are skipped, so "a//b" equals "a/b", and a
// path with no names gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* child : at->children()) {
      if (child->game_object_.name() == part) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

// SetParent removes each child from children_, which ends the loop. Working from the back avoids
// shifting the list, and children A, B, C become scene roots in the order C, B, A.
void Transform::DetachChildren() {
  while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

}  // namespace engine

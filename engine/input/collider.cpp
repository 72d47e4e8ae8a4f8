/*
 * Lets world objects with hit areas take part in pointer raycasts. Enabling a collider puts it in
 * a shared list and registers the one world raycaster; when the last collider leaves, the
 * raycaster is unregistered. For a pointer position it casts a ray from each camera that does not
 * draw into a texture, tests the live colliders and appends the hits unsorted. Both box shapes
 * reduce to the same rectangle test.
 */
#include "engine/input/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"
#include "engine/input/raycaster.h"

namespace engine {
namespace {}  // namespace

// Enabled colliders in enable order. One that goes leaves a hole, closed up at the next
// read, so enabling and disabling many stays linear.
struct ColliderList {
  std::vector<Collider*> list;
  size_t holes = 0;

  static ColliderList& Get() {
    static ColliderList colliders;
    return colliders;
  }
  void Add(Collider* c) {
    if (c->slot_ != Collider::kNoSlot) return;
    c->slot_ = list.size();
    list.push_back(c);
  }
  void Remove(Collider* c) {
    // The slot makes removal constant time; the entry is nulled in place, so the other slots stay
    // right until the next Live().
    if (c->slot_ == Collider::kNoSlot) return;
    list[c->slot_] = nullptr;
    c->slot_ = Collider::kNoSlot;
    ++holes;
  }
  bool empty() const { return list.size() == holes; }
  const std::vector<Collider*>& Live() {
    if (holes > 0) {
      std::erase(list, nullptr);
      holes = 0;
      // Closing the holes shifts later entries down, so slots are renumbered; with a stale slot,
      // Remove would null another collider.
      for (size_t i = 0; i < list.size(); ++i) list[i]->slot_ = i;
    }
    return list;
  }
};

namespace {

const std::vector<Collider*>& Colliders() { return ColliderList::Get().Live(); }

// World cameras against the colliders. Cameras drawing into textures take no pointer.
class WorldRaycaster : public Raycaster {
 public:
  void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override {
    const auto& colliders = Colliders();
    if (colliders.empty()) return;
    for (Camera* camera : Camera::AllCameras()) {
      if (camera->target_texture()) continue;
      uint32_t mask = camera->event_mask();
      Ray ray = camera->ScreenPointToRay(data.position);
      // Depth counts in hundredths above a large negative base: depth 1.5 gives -1048576 + 150 =
      // -1048426.
      int priority = -(1 << 20) + static_cast<int>(std::lround(camera->depth() * 100.0f));
      for (Collider* collider : colliders) {
        GameObject& object = collider->game_object();
        int layer = object.layer();
        // The range test comes first because shifting by a negative count or by 32 is undefined.
        if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
        if (!collider->is_active_and_enabled()) continue;
        float distance = 0;
        Vector3 point;
        if (!collider->Intersect(ray, &distance, &point)) continue;
        if (distance < camera->near_clip_plane() || distance > camera->far_clip_plane()) {
          continue;
        }
        RaycastResult hit;
        hit.game_object = &object;
        hit.priority = priority;
        hit.distance = distance;
        if (auto* renderer = object.GetComponent<Renderer>()) {
          hit.sorting_layer = renderer->sorting_layer_index();
          hit.sorting_order = renderer->sorting_order();
        }
        hit.serial = object.creation_index();
        hit.camera = camera;
        hit.world_position = point;
        hit.screen_position = data.position;
        results.push_back(hit);
      }
    }
  }
};

WorldRaycaster& TheWorldRaycaster() {
  static WorldRaycaster raycaster;
  return raycaster;
}

}  // namespace

const std::vector<Collider*>& Collider::active_colliders() { return Colliders(); }

void Collider::OnEnable() {
  ColliderList::Get().Add(this);
  RaycasterRegistry::Add(&TheWorldRaycaster());
}

void Collider::OnDisable() {
  ColliderList& colliders = ColliderList::Get();
  colliders.Remove(this);
  if (colliders.empty()) RaycasterRegistry::Remove(&TheWorldRaycaster());
}

bool Collider::IntersectLocalRect(const Ray& ray, Vector3 center, Vector2 size, float* distance,
                                  Vector3* point) const {
  Affine m = transform().local_to_world();
  Vector3 c = m.Apply(center);
  // The hit is sought on the plane of constant world z through the centre; a ray running along
  // that plane has no single crossing.
  if (std::fabs(ray.direction.z) < 1e-9f) return false;
  float t = (c.z - ray.origin.z) / ray.direction.z;
  if (t < 0) return false;
  Vector3 p = ray.GetPoint(t);
  // Just the xy part of the matrix is inverted, so the z scale may be zero; a zero determinant
  // means the area has collapsed to a line or point. With m00 = 2, m11 = 1 and no shear, dx = 1
  // gives lx = 0.5, right on the edge of a width of 1.
  double det = static_cast<double>(m.m00) * m.m11 - static_cast<double>(m.m01) * m.m10;
  if (std::fabs(det) < 1e-12) return false;
  double dx = p.x - c.x;
  double dy = p.y - c.y;
  double lx = (m.m11 * dx - m.m01 * dy) / det;
  double ly = (-m.m10 * dx + m.m00 * dy) / det;
  double hx = std::fabs(size.x) * 0.5;
  double hy = std::fabs(size.y) * 0.5;
  // A small tolerance so that a point on the edge counts whatever the rounding.
  double eps = 1e-5;
  if (std::fabs(lx) > hx + eps || std::fabs(ly) > hy + eps) return false;
  *distance = t;
  *point = p;
  return true;
}

bool BoxCollider::Intersect(const Ray& ray, float* distance, Vector3* point) const {
  // The face towards the camera: lower world z.
  Affine m = transform().local_to_world();
  float half_z = size_.z * 0.5f;
  Vector3 front = center_;
  // A negative z scale turns the box round, so the lower world z is then on the local + side; fabs
  // gives the same face for a negative size.
  front.z = (m.sz >= 0) ? center_.z - std::fabs(half_z) : center_.z + std::fabs(half_z);
  return IntersectLocalRect(ray, front, {size_.x, size_.y}, distance, point);
}

bool BoxCollider2D::Intersect(const Ray& ray, float* distance, Vector3* point) const {
  return IntersectLocalRect(ray, {offset_.x, offset_.y, 0}, size_, distance, point);
}

}  // namespace engine

/*
 * Converts points between world, view, viewport and screen space, and turns the scene's renderers
 * into sorted draw passes. The conversions chain: world to view undoes the camera's position and z
 * rotation, viewport divides by the half extents at that depth, and screen multiplies by the pixel
 * size. Enabled cameras enter a shared list, which the static look-ups filter and sort on each
 * call. Camera::Render builds a single pass through BuildCameraPass and rasterises it at once.
 */
#include "engine/gfx/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/rasteriser.h"

namespace engine {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

}  // namespace

int Camera::pixel_width() const {
  if (target_texture_) return target_texture_->width();
  Graphics* g = Graphics::CurrentOrNull();
  return g ? g->screen_width() : kDefaultWidth;
}

int Camera::pixel_height() const {
  if (target_texture_) return target_texture_->height();
  Graphics* g = Graphics::CurrentOrNull();
  return g ? g->screen_height() : kDefaultHeight;
}

// A target of zero height gives 1, which avoids a division by zero.
float Camera::aspect() const {
  int h = pixel_height();
  return h > 0 ? float(pixel_width()) / float(h) : 1.0f;
}

// Moves the point relative to the camera, then turns it by the negated angle; the camera's scale
// plays no part. With the camera at the origin turned 90 degrees, world (0, 1) becomes view (1,
// 0).
Vector3 Camera::WorldToView(Vector3 world) const {
  Vector3 p = transform().position();
  float r = -transform().rotation() * kDeg2Rad;
  float cs = std::cos(r), sn = std::sin(r);
  float dx = world.x - p.x, dy = world.y - p.y;
  return {cs * dx - sn * dy, sn * dx + cs * dy, world.z - p.z};
}

Vector3 Camera::ViewToWorld(Vector3 view) const {
  Vector3 p = transform().position();
  float r = transform().rotation() * kDeg2Rad;
  float cs = std::cos(r), sn = std::sin(r);
  return {p.x + cs * view.x - sn * view.y, p.y + sn * view.x + cs * view.y, p.z + view.z};
}

// Orthographic views ignore depth. In perspective the half height grows linearly, about 5.77 at
// depth 10 with a 60 degree field, and is negative behind the camera.
float Camera::HalfHeightAt(float depth) const {
  if (orthographic_) return orthographic_size_;
  return depth * std::tan(field_of_view_ * 0.5f * kDeg2Rad);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = WorldToView(world);
  float half_h = HalfHeightAt(v.z);
  float half_w = half_h * aspect();
  // At depth 0 a perspective view has no extent, so the centre is returned instead of dividing by
  // zero.
  if (half_h == 0 || half_w == 0) return {0.5f, 0.5f, v.z};
  return {v.x / half_w * 0.5f + 0.5f, v.y / half_h * 0.5f + 0.5f, v.z};
}

// viewport.z must hold the wanted depth: in perspective, 0 puts every point at the camera itself.
Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  float half_h = HalfHeightAt(viewport.z);
  float half_w = half_h * aspect();
  return ViewToWorld(
      {(viewport.x - 0.5f) * 2 * half_w, (viewport.y - 0.5f) * 2 * half_h, viewport.z});
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * float(pixel_width()), v.y * float(pixel_height()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  float w = float(pixel_width()), h = float(pixel_height());
  return ViewportToWorldPoint({w > 0 ? screen.x / w : 0, h > 0 ? screen.y / h : 0, screen.z});
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  // Orthographic rays are parallel and start at the near distance. Perspective rays leave the
  // camera's position through a point at depth 1; another positive depth would give the same
  // direction.
  if (orthographic_) {
    Vector3 origin = ScreenToWorldPoint({screen.x, screen.y, near_});
    return {origin, {0, 0, 1}};
  }
  Vector3 origin = transform().position();
  Vector3 at = ScreenToWorldPoint({screen.x, screen.y, 1});
  return {origin, (at - origin).normalized()};
}

CameraView Camera::view() const { return {this, pixel_width(), pixel_height()}; }

void Camera::Render(Texture2D* into) {
  Texture2D* target = into ? into : target_texture_.get();
  if (!target) return;
  DrawList list;
  list.SetScreenSize(target->width(), target->height());
  // Keeps the camera's texture alive should a renderer replace it while the pass is built.
  std::shared_ptr<Texture2D> keep = target_texture_;
  BuildCameraPass(*this, list);
  Rasteriser::RunPass(*target, list.passes().front());
}

namespace {
// Holds plain pointers without ownership, so a camera must leave the list before it dies, hence
// the Unlist in the destructor.
std::vector<Camera*>& CameraList() {
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

Camera::~Camera() { Unlist(); }

void Camera::OnEnable() {
  std::vector<Camera*>& cameras = CameraList();
  // The check keeps a repeated enable from listing the camera twice.
  if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
}

void Camera::OnDisable() { Unlist(); }

void Camera::Unlist() {
  std::vector<Camera*>& cameras = CameraList();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

std::vector<Camera*> Camera::EnabledCameras() {
  std::vector<Camera*> out;
  for (Camera* c : CameraList()) {
    if (c->is_active_and_enabled() && !c->game_object().is_destroyed()) out.push_back(c);
  }
  // The list is in order of enabling, so a camera switched off and on again sits last until this
  // sort.
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    return a->game_object().creation_index() < b->game_object().creation_index();
  });
  return out;
}

Camera* Camera::main() {
  for (Camera* c : EnabledCameras()) {
    if (c->game_object().CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out = EnabledCameras();
  // Stability keeps creation order among equals. A textured camera at depth 5 still precedes a
  // screen camera at depth 0.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    bool ta = a->target_texture_ != nullptr, tb = b->target_texture_ != nullptr;
    if (ta != tb) return ta;
    return a->depth_ < b->depth_;
  });
  return out;
}

void BuildCameraPass(Camera& camera, DrawList& list) {
  // The reference points into the list's vector, so no other pass may be added until the last Draw
  // has returned.
  DrawPass& pass = list.AddPass(camera.game_object().name(), camera.target_texture(),
                                camera.clear_flags() == CameraClearFlags::kSolidColor,
                                camera.background_color());
  struct Keyed {
    Renderer* renderer;
    int layer;
    int32_t order;
    float z;
    uint64_t serial;
  };
  std::vector<Keyed> keyed;
  const uint32_t mask = camera.culling_mask();
  for (Renderer* r : GameObject::FindObjectsOfType<Renderer>()) {
    if (!r->is_active_and_enabled()) continue;
    int layer = r->game_object().layer();
    // The range test comes before the shift, which is undefined for negative counts or for 32 and
    // above.
    if (layer < 0 || layer > 31 || !(mask & (1u << layer))) continue;
    keyed.push_back({r, r->sorting_layer_index(), r->sorting_order(), r->transform().position().z,
                     r->creation_serial()});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    // Larger z is farther away, so it is drawn first and nearer renderers paint over it. The
    // serial settles remaining ties, keeping the order the same between frames.
    if (a.z != b.z) return a.z > b.z;
    return a.serial < b.serial;
  });
  CameraView view = camera.view();
  for (const Keyed& k : keyed) k.renderer->Draw(view, pass.items);
}

}  // namespace engine

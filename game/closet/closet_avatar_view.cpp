/*
 * Turns wheel and pointer input on the avatar's picture into camera zoom, camera panning or
 * movement of the avatar. A press fixes the camera position and picks one target: an adjustable
 * part, then the avatar, then the camera. The drag events that follow act on that choice until the
 * next press. Zoom goes through SetFieldOfView, which keeps the orthographic size in step with the
 * angle, whether it comes from the wheel or from the gradual ZoomCamera.
 */
#include "game/closet/closet_avatar_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/geometry.h"
#include "engine/input/collider.h"
#include "engine/input/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "game/avatar/avatar_draggable_asset.h"

namespace game::closet {
namespace {

// Dividing by 360 halves the angle and converts it to radians in one go: 90 degrees gives tan(45°)
// = 1.
float HalfTan(float fov_degrees) {
  return std::tan(fov_degrees * std::numbers::pi_v<float> / 360.0f);
}

// How far from the avatar a press still takes the avatar, in its world's units.
constexpr float kAvatarHalfWidth = 120;
// The reach is uneven around the avatar's position: at y = 150 a press counts from -120 up to 460.
constexpr float kAvatarBelow = 270;
constexpr float kAvatarAbove = 310;

}  // namespace

// Both limits are exclusive. From 123 the view widens to 124 and stays there, since 125 is not
// below kMaxFov; a view that starts at 125 can narrow but not return to it by wheel.
float FovAfterWheel(float fov, float axis) {
  if (axis < 0 && fov + 1 < kMaxFov) return fov + 1;
  if (axis > 0 && fov - 1 > kMinFov) return fov - 1;
  return fov;
}

// The speed is the distance between the default and the zoomed angle, spread over the duration.
// With 125, 2 and 5 that is 62.5 / 5 = 12.5 degrees a second, or 0.25 in a frame of 0.02 s. The
// last step returns `target` itself, so it cannot overshoot.
float ZoomStep(float fov, float target, float frame_seconds, float default_fov,
               float zoom_multiplier, float zoom_duration) {
  float step =
      frame_seconds * std::fabs(default_fov / zoom_multiplier - default_fov) / zoom_duration;
  if (std::fabs(target - fov) <= step) return target;
  return fov + (target > fov ? step : -step);
}

// The smaller ratio makes the whole picture fit, and the spare room is split evenly. A 480x800
// picture in a 960x800 view keeps scale 1 and starts 240 from the left. An empty size gives the
// view back, which avoids dividing by zero.
engine::Rect DrawnRect(engine::Rect view, float picture_width, float picture_height) {
  if (picture_width <= 0 || picture_height <= 0 || view.width <= 0 || view.height <= 0) return view;
  float scale = std::min(view.width / picture_width, view.height / picture_height);
  float w = picture_width * scale, h = picture_height * scale;
  return {view.x + (view.width - w) / 2, view.y + (view.height - h) / 2, w, h};
}

// ---- AvatarZoom ---------------------------------------------------------------------------------

void AvatarZoom::BeginDrag(engine::Vector3 hit) {
  // Remembers where the avatar was grabbed, so it does not jump to the pointer. `hit` must be in
  // the space of the avatar's parent, like the local position.
  _offset = game_object().transform().local_position() - hit;
}

void AvatarZoom::Drag(engine::Vector3 hit) {
  engine::Transform& transform = game_object().transform();
  engine::Vector3 at = transform.local_position();
  // Only the height follows the pointer. With an offset of 20, a hit at 180 asks for 200 and is
  // held at 190.
  at.y = std::clamp(hit.y + _offset.y, kAvatarMinY, kAvatarMaxY);
  transform.SetLocalPosition(at);
}

// ---- AvatarCameraZoom ---------------------------------------------------------------------------

void AvatarCameraZoom::Start() {
  // Zero means the size has not been captured yet. Without this test, a SetFieldOfView made
  // earlier would have its changed size taken as the base.
  if (camera && base_size_ == 0) {
    base_size_ = camera->orthographic_size();
    camera->SetFieldOfView(defaultFov);
  }
}

void AvatarCameraZoom::ResetView() {
  if (!camera) return;
  // The first call only records the resting places and moves nothing, so it must come before any
  // drag. Later calls restore them.
  if (!rest_known_) {
    rest_known_ = true;
    camera_rest_ = camera->game_object().transform().local_position();
    if (avatar) avatar_rest_ = avatar->local_position();
    return;
  }
  // Stops a running zoom; otherwise Update would carry on from the restored angle.
  zooming_ = false;
  SetFieldOfView(defaultFov);
  camera->game_object().transform().SetLocalPosition(camera_rest_);
  if (avatar) avatar->SetLocalPosition(avatar_rest_);
}

float AvatarCameraZoom::field_of_view() const { return camera ? camera->field_of_view() : 0; }

void AvatarCameraZoom::SetFieldOfView(float fov) {
  if (!camera) return;
  // The base has to be taken before the first resize. The default angle then gives exactly that
  // size, and 75 degrees against a default of 125 gives about 0.4 of it.
  if (base_size_ == 0) base_size_ = camera->orthographic_size();
  camera->SetFieldOfView(fov);
  // The picture's camera is orthographic: its height follows the angle the view would cover.
  camera->SetOrthographicSize(base_size_ * HalfTan(fov) / HalfTan(defaultFov));
}

void AvatarCameraZoom::ZoomCamera(float target) {
  zooming_ = true;
  zoom_target_ = target;
}

void AvatarCameraZoom::Update() {
  if (!zooming_ || !camera) return;
  float fov = ZoomStep(field_of_view(), zoom_target_, engine::Engine::Current().time().delta_time(),
                       defaultFov, zoomMultiplier, zoomDuration);
  SetFieldOfView(fov);
  // An exact comparison works because ZoomStep returns the target itself once it is within one
  // step.
  if (fov == zoom_target_) zooming_ = false;
}

void AvatarCameraZoom::OnScroll(engine::PointerEventData& data) {
  float fov = FovAfterWheel(field_of_view(), data.scroll_delta.y);
  if (fov != field_of_view()) SetFieldOfView(fov);
}

// Maps the position to 0..1 across the drawn picture, then to -1..1 times half the camera's
// extent. With a half height of 400 and a 480x800 picture the half width is 240, so u = 0.75 lies
// 120 right of the camera. Using the camera's place at the press keeps a pan from feeding back
// into its own input.
engine::Vector3 AvatarCameraZoom::WorldAt(engine::Vector2 screen) const {
  auto* rect = engine::RectTransform::Of(game_object());
  if (!camera || !rect) return {};
  engine::Rect drawn = DrawnRect(rect->WorldRect(), picture_size.x, picture_size.y);
  float u = (screen.x - drawn.x) / drawn.width;
  float v = (screen.y - drawn.y) / drawn.height;
  float half_height = camera->orthographic_size();
  float half_width = half_height * picture_size.x / picture_size.y;
  engine::Vector3 depth = avatar ? avatar->position() : engine::Vector3{};
  return {camera_at_press_.x + (u * 2 - 1) * half_width,
          camera_at_press_.y + (v * 2 - 1) * half_height, depth.z};
}

void AvatarCameraZoom::OnPointerDown(engine::PointerEventData& data) {
  engine::Log("On mouse down");
  if (!camera) return;
  // Must be set before WorldAt, which measures from it.
  camera_at_press_ = camera->game_object().transform().position();
  engine::Vector3 hit = WorldAt(data.position);
  dragging_avatar_ = false;
  dragging_part_ = nullptr;
  // A part being adjusted takes the press before the avatar does.
  if (avatar) {
    // The camera is orthographic, so the ray runs straight along z through the hit point. The
    // first part whose box it meets takes the press.
    engine::Ray ray{{hit.x, hit.y, camera_at_press_.z}, {0, 0, 1}};
    for (auto* part :
         avatar->game_object().GetComponentsInChildren<avatar::AvatarDraggableAsset>()) {
      auto* box = part->game_object().GetComponent<engine::BoxCollider2D>();
      float distance = 0;
      engine::Vector3 point;
      if (box && box->Intersect(ray, &distance, &point)) {
        dragging_part_ = part;
        part->BeginDragAt(hit);
        return;
      }
    }
  }
  if (avatar && avatarZoom && avatarZoom->enabled()) {
    engine::Vector3 at = avatar->position();
    dragging_avatar_ = std::fabs(hit.x - at.x) <= kAvatarHalfWidth &&
                       hit.y >= at.y - kAvatarBelow && hit.y <= at.y + kAvatarAbove;
  }
  if (dragging_avatar_) {
    engine::Transform* parent = avatar->parent();
    // BeginDrag works with local positions, so the world point is converted to the parent's space;
    // OnDrag converts the same way.
    avatarZoom->BeginDrag(parent ? parent->InverseTransformPoint(hit) : hit);
  } else {
    _offset = camera_at_press_ - hit;
  }
}

void AvatarCameraZoom::OnDrag(engine::PointerEventData& data) {
  engine::Log("On mouse Drag");
  if (!camera) return;
  engine::Vector3 hit = WorldAt(data.position);
  if (dragging_part_) {
    dragging_part_->DragTo(hit);
    return;
  }
  if (dragging_avatar_) {
    engine::Transform* parent = avatar->parent();
    avatarZoom->Drag(parent ? parent->InverseTransformPoint(hit) : hit);
    return;
  }
  // The world point under the press stays under the pointer: the camera moves against it.
  engine::Vector3 grabbed = camera_at_press_ - _offset;
  // `grabbed` is the world point of the press. With the camera at 100, a press at 130 and the
  // pointer now at 150, the camera goes to 100 - 20 = 80.
  engine::Vector3 moved = camera_at_press_ - (hit - grabbed);
  moved.z = camera_at_press_.z;
  camera->game_object().transform().SetPosition(moved);
}

void AvatarCameraZoom::OnPointerEnter(engine::PointerEventData&) { engine::Log("OnPointerEnter"); }
void AvatarCameraZoom::OnPointerExit(engine::PointerEventData&) { engine::Log("OnPointerExit"); }

}  // namespace game::closet

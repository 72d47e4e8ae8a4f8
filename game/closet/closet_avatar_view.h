// The closet's avatar view: the wheel zooms its camera, a drag on the avatar moves the avatar up
// and down, a drag beside it pans the camera. The avatar is drawn into a picture by its own
// camera, so presses on the picture are turned into points of the avatar's world here.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/event_handlers.h"

namespace engine {
class Camera;
class RectTransform;
class Transform;
}  // namespace engine

namespace game::avatar {
class AvatarDraggableAsset;
}

namespace game::closet {

inline constexpr float kMinFov = 75;
inline constexpr float kMaxFov = 125;
inline constexpr float kAvatarMinY = 115;
inline constexpr float kAvatarMaxY = 190;

// One wheel notch: the field of view widens (axis below 0) or narrows by 1 while it stays inside
// the open range (75, 125).
float FovAfterWheel(float fov, float axis);
// One frame of ZoomCamera: at most the step toward `target`.
float ZoomStep(float fov, float target, float frame_seconds, float default_fov,
               float zoom_multiplier, float zoom_duration);
// Where the picture is drawn inside the view when it keeps its aspect.
engine::Rect DrawnRect(engine::Rect view, float picture_width, float picture_height);

// The vertical drag of the avatar (off while an avatar part is being adjusted).
class AvatarZoom : public engine::Component {
 public:
  void BeginDrag(engine::Vector3 hit);
  void Drag(engine::Vector3 hit);

 private:
  engine::Vector3 _offset;
};

class AvatarCameraZoom : public engine::Component,
                         public engine::PointerDownHandler,
                         public engine::DragHandler,
                         public engine::ScrollHandler,
                         public engine::PointerEnterHandler,
                         public engine::PointerExitHandler {
 public:
  float panSpeed = 0.01f;
  float zoomMultiplier = 2;
  float defaultFov = 125;
  float zoomDuration = 5;
  // Set by the builder: the avatar's camera and its picture's size, the avatar and its drag.
  engine::Camera* camera = nullptr;
  engine::Vector2 picture_size{480, 800};
  engine::Transform* avatar = nullptr;
  AvatarZoom* avatarZoom = nullptr;

  void Start() override;
  void Update() override;
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnScroll(engine::PointerEventData& data) override;
  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;

  // Camera, zoom and avatar back where they stood when the view was made (at each opening).
  void ResetView();
  // Moves the field of view toward `target`, a step each frame.
  void ZoomCamera(float target);
  float field_of_view() const;
  void SetFieldOfView(float fov);

  // The point of the avatar's world under a screen position, on the plane through the avatar
  // at its depth, as the camera stood when the press began.
  engine::Vector3 WorldAt(engine::Vector2 screen) const;

 private:
  bool dragging_avatar_ = false;
  avatar::AvatarDraggableAsset* dragging_part_ = nullptr;
  engine::Vector3 camera_at_press_;
  engine::Vector3 _offset;
  float base_size_ = 0;
  bool rest_known_ = false;
  engine::Vector3 camera_rest_, avatar_rest_;
  bool zooming_ = false;
  float zoom_target_ = 0;
};

}  // namespace game::closet

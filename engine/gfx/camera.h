#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/geometry.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/texture.h"

namespace engine {

enum class CameraClearFlags : uint8_t { kSolidColor, kNothing };

// Looks along +z from its position (objects in front have a larger z); rotation
// about z turns the view. Screen coordinates: pixels of the target (its texture,
// else the screen), origin bottom-left, y up.
class Camera : public Component {
 public:
  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool ortho) { orthographic_ = ortho; }
  // Half the view's height in world units.
  float orthographic_size() const { return orthographic_size_; }
  void SetOrthographicSize(float size) { orthographic_size_ = size; }
  // Vertical, degrees.
  float field_of_view() const { return field_of_view_; }
  void SetFieldOfView(float degrees) { field_of_view_ = degrees; }
  float near_clip_plane() const { return near_; }
  void SetNearClipPlane(float d) { near_ = d; }
  float far_clip_plane() const { return far_; }
  void SetFarClipPlane(float d) { far_ = d; }
  // Cameras draw in increasing depth (targets first, then the screen's).
  float depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }
  // Bit i set: objects on layer i are drawn / hit-tested.
  uint32_t culling_mask() const { return culling_mask_; }
  void SetCullingMask(uint32_t mask) { culling_mask_ = mask; }
  uint32_t event_mask() const { return event_mask_; }
  void SetEventMask(uint32_t mask) { event_mask_ = mask; }
  Color background_color() const { return background_color_; }
  void SetBackgroundColor(Color c) { background_color_ = c; }
  CameraClearFlags clear_flags() const { return clear_flags_; }
  void SetClearFlags(CameraClearFlags flags) { clear_flags_ = flags; }
  const std::shared_ptr<Texture2D>& target_texture() const { return target_texture_; }
  void SetTargetTexture(std::shared_ptr<Texture2D> texture) {
    target_texture_ = std::move(texture);
  }

  int pixel_width() const;
  int pixel_height() const;
  float aspect() const;

  // z of a screen point: distance in front of the camera along its view.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;  // 0..1
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector2 screen) const;

  CameraView view() const;
  // Draws this camera now into its target texture (or `into` when given),
  // with the CPU rasteriser.
  void Render(Texture2D* into = nullptr);

  // The first active, enabled camera tagged "MainCamera", by creation order.
  static Camera* main();
  // Active, enabled cameras in draw order: with a target first, then by depth,
  // then by creation.
  static std::vector<Camera*> AllCameras();

  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Enabled cameras by creation, kept as they are enabled and disabled so the
  // per-frame look-ups need not scan every component.
  static std::vector<Camera*> EnabledCameras();
  void Unlist();

  // View space: x right, y up, depth along +z.
  Vector3 WorldToView(Vector3 world) const;
  Vector3 ViewToWorld(Vector3 view) const;
  float HalfHeightAt(float depth) const;

  bool orthographic_ = true;
  float orthographic_size_ = 5;
  float field_of_view_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  float depth_ = 0;
  uint32_t culling_mask_ = 0xFFFFFFFFu;
  uint32_t event_mask_ = 0xFFFFFFFFu;
  Color background_color_ = Color::Black();
  CameraClearFlags clear_flags_ = CameraClearFlags::kSolidColor;
  std::shared_ptr<Texture2D> target_texture_;
};

// Builds one camera's pass: its renderers in draw order.
void BuildCameraPass(Camera& camera, DrawList& list);

}  // namespace engine

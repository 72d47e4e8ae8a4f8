#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/gfx/geometry.h"
#include "engine/gfx/texture.h"

namespace engine {

// A region of a texture with a normalised pivot and a pixels-per-unit scale.
// Held by std::shared_ptr; Destroy() drops the texture, after which the sprite
// is empty and renderers draw nothing for it.
class Sprite {
 public:
  // rect: texel rectangle, origin lower left; clamped into the texture.
  // pivot: (0,0) bottom-left .. (1,1) top-right of the rect.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                        Vector2 pivot = {0.5f, 0.5f},
                                        float pixels_per_unit = 100.0f);
  // The whole texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture,
                                        Vector2 pivot = {0.5f, 0.5f},
                                        float pixels_per_unit = 100.0f);

  Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixels_per_unit);
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // nullptr once destroyed.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Vector2 pivot() const { return pivot_; }  // normalised
  Vector2 pivot_pixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  float pixels_per_unit() const { return pixels_per_unit_; }
  // Size in world units (pixels / ppu).
  Vector2 size() const { return {rect_.width / pixels_per_unit_, rect_.height / pixels_per_unit_}; }
  // Local bounds in units, offset by the pivot, z size 0.
  Bounds bounds() const;

  void Destroy();
  bool is_destroyed() const { return destroyed_; }

 private:
  std::string name_;
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixels_per_unit_ = 100.0f;
  bool destroyed_ = false;
};

}  // namespace engine

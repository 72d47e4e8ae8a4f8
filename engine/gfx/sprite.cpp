/*
 * Builds a sprite as a clamped texel region of a shared texture and derives its local bounds from
 * pivot and scale.
 */
#include "engine/gfx/sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixels_per_unit) {
  return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixels_per_unit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Vector2 pivot,
                                       float pixels_per_unit) {
  Rect rect;
  // Must read the size before the texture is moved into the next call; a null texture leaves the
  // rect empty.
  if (texture) rect = Rect(0, 0, float(texture->width()), float(texture->height()));
  return Create(std::move(texture), rect, pivot, pixels_per_unit);
}

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixels_per_unit)
    : texture_(std::move(texture)),
      pivot_(pivot),
      pixels_per_unit_(pixels_per_unit > 0 ? pixels_per_unit : 100.0f) {
  if (texture_) {
    float w = float(texture_->width()), h = float(texture_->height());
    float x0 = std::clamp(rect.x, 0.0f, w), y0 = std::clamp(rect.y, 0.0f, h);
    // The lower limit x0 turns a negative width into an empty rect. In a 128-wide texture, x 50
    // with width 100 ends at 128, leaving 78.
    float x1 = std::clamp(rect.x + rect.width, x0, w), y1 = std::clamp(rect.y + rect.height, y0, h);
    rect_ = Rect::MinMax(x0, y0, x1, y1);
    if (!texture_->name().empty()) name_ = texture_->name();
  }
}

Bounds Sprite::bounds() const {
  Vector2 s = size();
  Vector2 centre{(0.5f - pivot_.x) * s.x, (0.5f - pivot_.y) * s.y};
  return {Vector3(centre.x, centre.y, 0), Vector3(s.x, s.y, 0)};
}

// Releases only this sprite's reference; the rect and size remain readable.
void Sprite::Destroy() {
  destroyed_ = true;
  texture_.reset();
}

}  // namespace engine

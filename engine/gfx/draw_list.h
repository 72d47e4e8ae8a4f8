#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/geometry.h"
#include "engine/gfx/texture.h"

namespace engine {

// One textured (or solid) quad. Every drawn thing (sprite, tile, glyph, UI
// image) is one of these.
struct DrawItem {
  // nullptr: a solid quad of `color`.
  std::shared_ptr<Texture2D> texture;
  // Texel rectangle sampled, origin lower left (may be fractional).
  Rect source;
  // Maps the unit square (u right, v up; (0,0) = source's lower-left corner)
  // to target pixels (origin bottom-left, y up). A negative determinant
  // mirrors; any rotation, shear and non-uniform scale is allowed.
  Affine2D transform;
  // Multiplied with the texel; straight alpha.
  Color color = Color::White();
  FilterMode filter = FilterMode::kPoint;
  // Texel luminance instead of its colour (before the tint).
  bool greyscale = false;
  // Pixels outside `clip` (target pixels, origin bottom-left) are kept.
  bool clip_enabled = false;
  RectInt clip;
};

// A run of items drawn into one target, in order, after an optional clear.
struct DrawPass {
  std::string name;  // the camera's object name, "UI", ...
  // nullptr: the screen.
  std::shared_ptr<Texture2D> target;
  bool clear = false;
  Color clear_color = Color::Clear();
  std::vector<DrawItem> items;
};

// What one frame draws: passes in order (off-screen targets first, then the
// screen's cameras, then UI overlays). Built by Graphics each frame; read by the
// CPU rasteriser and by the SDL backend.
class DrawList {
 public:
  int screen_width() const { return screen_width_; }
  int screen_height() const { return screen_height_; }
  void SetScreenSize(int width, int height) {
    screen_width_ = width;
    screen_height_ = height;
  }

  DrawPass& AddPass(std::string name, std::shared_ptr<Texture2D> target, bool clear,
                    Color clear_color);
  // Appends to the last pass; starts a screen pass without clear when there is none.
  void Add(DrawItem item);
  // A solid rectangle in target pixels.
  void AddRect(const Rect& rect, Color color);
  DrawPass* last_pass() { return passes_.empty() ? nullptr : &passes_.back(); }

  const std::vector<DrawPass>& passes() const { return passes_; }
  std::vector<DrawPass>& mutable_passes() { return passes_; }
  size_t item_count() const;
  void Clear() { passes_.clear(); }

 private:
  int screen_width_ = 0;
  int screen_height_ = 0;
  std::vector<DrawPass> passes_;
};

}  // namespace engine

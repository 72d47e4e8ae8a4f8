#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/geometry.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/text.h"

namespace engine {

class Camera;

// How a camera maps the world onto its target at one depth.
struct CameraView {
  const Camera* camera = nullptr;
  int width = 0, height = 0;  // target pixels
  // World (x, y) at `world_z` -> target pixels (origin bottom-left); false when
  // that depth is not in front of the camera.
  bool WorldToTargetAt(float world_z, Affine2D* out) const;
};

// Base of everything drawn in the world: the sort key and the quads.
// Draw order: sorting layer index, sorting order, farther z first, creation order.
class Renderer : public Component {
 public:
  Renderer();

  const std::string& sorting_layer_name() const { return sorting_layer_name_; }
  void SetSortingLayerName(std::string name) { sorting_layer_name_ = std::move(name); }
  // Index in Graphics' sorting layer list; unknown names count as "Default".
  int sorting_layer_index() const;
  int32_t sorting_order() const { return sorting_order_; }
  void SetSortingOrder(int32_t order) { sorting_order_ = order; }
  uint64_t creation_serial() const { return serial_; }

  // World-space axis-aligned bounds (z size 0); empty (size 0) when nothing is drawn.
  virtual Bounds bounds() const = 0;
  // Appends this renderer's quads for a camera.
  virtual void Draw(const CameraView& view, std::vector<DrawItem>& out) = 0;

  // Strict weak order of the draw order above.
  static bool DrawsBefore(const Renderer& a, const Renderer& b);

 private:
  std::string sorting_layer_name_ = "Default";
  int32_t sorting_order_ = 0;
  uint64_t serial_;
};

enum class SpriteDrawMode : uint8_t { kSimple, kTiled };

class SpriteRenderer : public Renderer {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  bool flip_x() const { return flip_x_; }
  void SetFlipX(bool flip) { flip_x_ = flip; }
  bool flip_y() const { return flip_y_; }
  void SetFlipY(bool flip) { flip_y_ = flip; }
  // Draws texel luminance instead of colour (the greyscale material).
  bool greyscale() const { return greyscale_; }
  void SetGreyscale(bool greyscale) { greyscale_ = greyscale; }
  SpriteDrawMode draw_mode() const { return draw_mode_; }
  void SetDrawMode(SpriteDrawMode mode) { draw_mode_ = mode; }
  // Tiled mode: the area covered, in local units, placed by the sprite's pivot.
  // Tiles repeat from the area's lower-left corner; the last ones are cut.
  Vector2 size() const { return size_; }
  void SetSize(Vector2 size) { size_ = size; }

  // Local bounds: the sprite's (simple) or the tiled area's.
  Bounds local_bounds() const;
  Bounds bounds() const override;
  void Draw(const CameraView& view, std::vector<DrawItem>& out) override;

  // True when the sprite is set and not destroyed.
  bool has_drawable_sprite() const;

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::White();
  bool flip_x_ = false;
  bool flip_y_ = false;
  bool greyscale_ = false;
  SpriteDrawMode draw_mode_ = SpriteDrawMode::kSimple;
  Vector2 size_{1, 1};
};

// Text drawn in the world (sorted with the sprites).
class TextRenderer : public Renderer {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> font) { font_ = std::move(font); }
  float font_size() const { return font_size_; }  // font pixels
  void SetFontSize(float size) { font_size_ = size; }
  // World units per font pixel.
  float character_size() const { return character_size_; }
  void SetCharacterSize(float size) { character_size_ = size; }
  // Where the transform's origin sits on the text block; lines align the same way.
  TextAnchor anchor() const { return anchor_; }
  void SetAnchor(TextAnchor anchor) { anchor_ = anchor; }
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  bool rich_text() const { return rich_text_; }
  void SetRichText(bool rich) { rich_text_ = rich; }

  Bounds bounds() const override;
  void Draw(const CameraView& view, std::vector<DrawItem>& out) override;

 private:
  TextSettings Settings(float pixel_size) const;
  Rect Box(Vector2 size) const;

  // The last layout, reused while nothing it depends on changes.
  struct CachedLayout {
    std::string text;
    std::shared_ptr<Font> font;
    float pixel_size = 0;
    TextAnchor anchor = TextAnchor::kMiddleCenter;
    Color color;
    bool rich_text = true;
    TextLayout layout;
  };
  const TextLayout& Layout(float pixel_size);

  CachedLayout cache_;
  std::string text_;
  std::shared_ptr<Font> font_;
  float font_size_ = 14;
  float character_size_ = 1;
  TextAnchor anchor_ = TextAnchor::kMiddleCenter;
  Color color_ = Color::White();
  bool rich_text_ = true;
};

}  // namespace engine

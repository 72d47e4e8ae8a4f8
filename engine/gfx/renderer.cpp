/*
 * Turns sprites and world text into flat textured quads for one camera. Each Draw asks CameraView
 * for a 2D map from world to target pixels at the object's depth, multiplies in the object's own
 * matrices, and appends the quads that can touch the target. Every quad is the unit square pushed
 * through its item's transform. DrawsBefore supplies the sort order, which Draw itself does not
 * apply. Text also keeps its last layout, so a change to any input of that layout has to be part
 * of the cache check.
 */
#include "engine/gfx/renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/graphics.h"

namespace engine {
namespace {

// Atomic, so renderers constructed on different threads still get distinct serials.
std::atomic<uint64_t> next_renderer_serial{1};

// Tiles beyond this many per renderer are not drawn (a size typo must not
// stall the frame).
constexpr int kMaxTiles = 16384;

// Keeps the images of the x and y axes and drops z, so a turn out of the plane shows up as
// foreshortening.
Affine2D To2D(const Affine& a) { return {a.m00, a.m10, a.m01, a.m11, a.tx, a.ty}; }

// Takes the box around the four mapped corners of the unit square. A rotated quad may be kept
// although only its box overlaps the target; one that merely touches an edge is dropped.
bool Offscreen(const Affine2D& m, int width, int height) {
  float xs[4] = {m.tx, m.tx + m.a, m.tx + m.c, m.tx + m.a + m.c};
  float ys[4] = {m.ty, m.ty + m.b, m.ty + m.d, m.ty + m.b + m.d};
  float x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
  float y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
  return x1 <= 0 || y1 <= 0 || x0 >= float(width) || y0 >= float(height);
}

Bounds WorldBounds(const Transform& transform, const Bounds& local) {
  Affine m = transform.local_to_world();
  Vector3 lo = local.min(), hi = local.max();
  // Starts from a real corner, since growing an empty box at the world origin would pull the
  // origin into the result.
  Bounds out(m.Apply(lo), Vector3());
  out.Encapsulate(m.Apply({hi.x, lo.y, lo.z}));
  out.Encapsulate(m.Apply({lo.x, hi.y, lo.z}));
  out.Encapsulate(m.Apply({hi.x, hi.y, lo.z}));
  out.Encapsulate(m.Apply({lo.x, lo.y, hi.z}));
  out.Encapsulate(m.Apply(hi));
  return out;
}

}  // namespace

// Projects the origin and one unit step along x and y; the differences become the matrix columns.
// If the origin lands at x 400 and (1,0) at x 500, one unit is 100 pixels. On false, the output is
// left untouched.
bool CameraView::WorldToTargetAt(float world_z, Affine2D* out) const {
  if (!camera) return false;
  Vector3 o = camera->WorldToScreenPoint({0, 0, world_z});
  if (!camera->orthographic() && o.z < camera->near_clip_plane()) return false;
  Vector3 ex = camera->WorldToScreenPoint({1, 0, world_z});
  Vector3 ey = camera->WorldToScreenPoint({0, 1, world_z});
  *out = {ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y};
  return true;
}

Renderer::Renderer() : serial_(next_renderer_serial.fetch_add(1)) {}

int Renderer::sorting_layer_index() const {
  Graphics* graphics = Graphics::CurrentOrNull();
  return graphics ? graphics->SortingLayerIndex(sorting_layer_name_) : 0;
}

// Positions are compared exactly. The serial settles full ties, so two different renderers never
// compare as equal and the order stays repeatable.
bool Renderer::DrawsBefore(const Renderer& a, const Renderer& b) {
  int la = a.sorting_layer_index(), lb = b.sorting_layer_index();
  if (la != lb) return la < lb;
  if (a.sorting_order_ != b.sorting_order_) return a.sorting_order_ < b.sorting_order_;
  float za = a.transform().position().z, zb = b.transform().position().z;
  if (za != zb) return za > zb;
  return a.serial_ < b.serial_;
}

// ---------------------------------------------------------------- sprites

bool SpriteRenderer::has_drawable_sprite() const {
  // Also asks for a texture and a non-empty rect, because clamping in the Sprite constructor can
  // leave no area.
  return sprite_ && !sprite_->is_destroyed() && sprite_->texture() && sprite_->rect().width > 0 &&
         sprite_->rect().height > 0;
}

Bounds SpriteRenderer::local_bounds() const {
  if (!sprite_ || sprite_->is_destroyed()) return {};
  Bounds b;
  if (draw_mode_ == SpriteDrawMode::kTiled) {
    Vector2 p = sprite_->pivot();
    // The pivot sits at the local origin: pivot (0,0) with size (4,2) puts the centre at (2,1).
    b = Bounds({(0.5f - p.x) * size_.x, (0.5f - p.y) * size_.y, 0}, {size_.x, size_.y, 0});
  } else {
    b = sprite_->bounds();
  }
  // A flip mirrors about the pivot, so the centre changes sign and the size stays.
  if (flip_x_) b.center.x = -b.center.x;
  if (flip_y_) b.center.y = -b.center.y;
  return b;
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite_ || sprite_->is_destroyed()) return Bounds(transform().position(), {});
  return WorldBounds(transform(), local_bounds());
}

void SpriteRenderer::Draw(const CameraView& view, std::vector<DrawItem>& out) {
  if (!has_drawable_sprite()) return;
  Affine world = transform().local_to_world();
  Affine2D world_to_target;
  if (!view.WorldToTargetAt(world.tz, &world_to_target)) return;
  // Reads right to left: flip around the pivot, then object to world, then world to pixels.
  Affine2D local_to_target = world_to_target * To2D(world) *
                             Affine2D::Scale(flip_x_ ? -1.0f : 1.0f, flip_y_ ? -1.0f : 1.0f);
  const Sprite& s = *sprite_;
  const Rect rect = s.rect();
  const float ppu = s.pixels_per_unit();
  DrawItem item;
  item.texture = s.texture();
  item.color = color_;
  item.filter = item.texture->filter_mode();
  item.greyscale = greyscale_;
  if (draw_mode_ == SpriteDrawMode::kSimple) {
    Vector2 pivot = s.pivot_pixels();
    item.source = rect;
    // Maps the unit square onto the sprite in local units. A 200x100 rect at 100 pixels per unit
    // with a centred pivot spans (-1,-0.5) to (1,0.5).
    item.transform =
        local_to_target *
        Affine2D{rect.width / ppu, 0, 0, rect.height / ppu, -pivot.x / ppu, -pivot.y / ppu};
    if (!Offscreen(item.transform, view.width, view.height)) out.push_back(std::move(item));
    return;
  }
  // Tiled: whole tiles from the area's lower-left corner, the last ones cut.
  if (size_.x <= 0 || size_.y <= 0) return;
  const float tile_w = rect.width / ppu, tile_h = rect.height / ppu;
  const Vector2 origin{-s.pivot().x * size_.x, -s.pivot().y * size_.y};
  // The small subtraction stops rounding noise from adding a sliver tile: 3.00001 gives 3 tiles,
  // 3.5 gives 4.
  int cols = int(std::ceil(size_.x / tile_w - 1e-4f)),
      rows = int(std::ceil(size_.y / tile_h - 1e-4f));
  // The product is taken in 64 bits so it cannot wrap. Over the limit nothing is drawn, not a
  // partial area.
  if (cols <= 0 || rows <= 0 || int64_t{cols} * rows > kMaxTiles) return;
  for (int j = 0; j < rows; ++j) {
    float y = j * tile_h, h = std::min(tile_h, size_.y - y);
    for (int i = 0; i < cols; ++i) {
      float x = i * tile_w, w = std::min(tile_w, size_.x - x);
      if (w <= 0 || h <= 0) continue;
      DrawItem tile = item;
      // Cuts the source in proportion to the quad, so texels keep their size: half of a 64-texel
      // tile samples 32.
      tile.source = Rect(rect.x, rect.y, rect.width * (w / tile_w), rect.height * (h / tile_h));
      tile.transform = local_to_target * Affine2D{w, 0, 0, h, origin.x + x, origin.y + y};
      if (!Offscreen(tile.transform, view.width, view.height)) out.push_back(std::move(tile));
    }
  }
}

// ---------------------------------------------------------------- text

TextSettings TextRenderer::Settings(float pixel_size) const {
  TextSettings settings;
  settings.font = font_;
  settings.font_size = pixel_size;
  settings.color = color_;
  settings.alignment = anchor_;
  settings.rich_text = rich_text_;
  return settings;
}

// Places the block around the origin in font pixels, y up. Anchors count row by row from the upper
// left, so a centred 100x20 block starts at (-50,-10).
Rect TextRenderer::Box(Vector2 size) const {
  int column = int(anchor_) % 3, row = int(anchor_) / 3;
  float x = column == 0 ? 0 : column == 1 ? -size.x / 2 : -size.x;
  float y = row == 0 ? -size.y : row == 1 ? -size.y / 2 : 0;
  return {x, y, size.x, size.y};
}

Bounds TextRenderer::bounds() const {
  if (text_.empty()) return Bounds(transform().position(), {});
  // Measured at the nominal font size, so the bounds do not depend on a camera.
  Vector2 size = MeasureText(text_, Settings(font_size_));
  Rect box = Box(size);
  float k = character_size_;
  Bounds local({box.center().x * k, box.center().y * k, 0}, {size.x * k, size.y * k, 0});
  return WorldBounds(transform(), local);
}

const TextLayout& TextRenderer::Layout(float pixel_size) {
  CachedLayout& c = cache_;
  // Colour is part of the key because the laid-out glyph quads carry it. The returned reference
  // points into the cache and its content changes on the next miss.
  if (c.pixel_size != pixel_size || c.text != text_ || c.font != font_ || c.anchor != anchor_ ||
      c.color != color_ || c.rich_text != rich_text_) {
    TextSettings settings = Settings(pixel_size);
    c.layout = LayoutText(text_, settings, Box(MeasureText(text_, settings)));
    c.text = text_;
    c.font = font_;
    c.pixel_size = pixel_size;
    c.anchor = anchor_;
    c.color = color_;
    c.rich_text = rich_text_;
  }
  return c.layout;
}

void TextRenderer::Draw(const CameraView& view, std::vector<DrawItem>& out) {
  if (text_.empty() || font_size_ <= 0) return;
  Affine world = transform().local_to_world();
  Affine2D world_to_target;
  if (!view.WorldToTargetAt(world.tz, &world_to_target)) return;
  Affine2D font_to_target =
      world_to_target * To2D(world) * Affine2D::Scale(character_size_, character_size_);
  // Rasterise at the size the text appears on the target.
  float scale = std::sqrt(std::fabs(font_to_target.Determinant()));
  // Written as a negation so that NaN is rejected along with zero.
  if (!(scale > 0) || !std::isfinite(scale)) return;
  // Size 14 at scale 2.5 is rasterised at 35 pixels. Above 256 the glyphs are enlarged instead.
  float pixel_size = std::clamp(std::round(font_size_ * scale), 1.0f, 256.0f);
  const TextLayout& layout = Layout(pixel_size);
  // Undoes the chosen raster size (14/35 = 0.4 here), so rounding and clamping do not alter the
  // world size of the text.
  Affine2D layout_to_target =
      font_to_target * Affine2D::Scale(font_size_ / pixel_size, font_size_ / pixel_size);
  DrawList glyphs;
  glyphs.SetScreenSize(view.width, view.height);
  AppendText(glyphs, layout, layout_to_target);
  // Text without visible glyphs may add no pass, and front() needs one.
  if (glyphs.passes().empty()) return;
  for (DrawItem& item : glyphs.mutable_passes().front().items) {
    if (!Offscreen(item.transform, view.width, view.height)) out.push_back(std::move(item));
  }
}

}  // namespace engine

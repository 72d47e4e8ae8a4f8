/*
 * Turns images and text blocks into quads on a draw list, and answers pointer hits and preferred
 * sizes for them. Image::Draw picks a local rect and a source rect, cuts them up for the sliced,
 * tiled and filled types, and hands each piece to AddQuad, which maps it to screen pixels and adds
 * the clip. Text::Draw keeps a cached layout instead and appends that. Fades are computed from the
 * clock when read, so drawing picks up their current value.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/object_index.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::OnEnable() { ObjectIndex<Graphic>::Add(&game_object(), this); }
void Graphic::OnDisable() { ObjectIndex<Graphic>::Remove(&game_object(), this); }

RectTransform* Graphic::rect_transform() const { return RectTransform::Of(game_object()); }

Canvas* Graphic::canvas() const { return game_object().GetComponentInParent<Canvas>(); }

// Tests the rect alone; raycast_target, masks and groups are not looked at here.
bool Graphic::Raycast(Vector2 screen_point) const {
  RectTransform* rt = rect_transform();
  return rt && rt->ContainsWorldPoint(screen_point);
}

Affine2D Graphic::LocalRectToScreen(const Rect& local_rect) const {
  Affine m = transform().local_to_world();
  // Affine2D is filled column by column, so m10 comes before m01. In the product below FromRect
  // applies first: unit square to local rect, then to the world.
  Affine2D to_world{m.m00, m.m10, m.m01, m.m11, m.tx, m.ty};
  return to_world * Affine2D::FromRect(local_rect);
}

Color Graphic::FinalColor(const UiDrawContext& context) const {
  Color c = color_ * transition_tint_;
  // Group alpha and fade touch alpha only: with colour alpha 0.8, white tint, group 0.5 and fade
  // 0.5 the quad gets 0.2.
  c.a *= context.alpha * alpha_multiplier();
  return c;
}

namespace {
double FadeClock(bool unscaled) {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return 0;
  return unscaled ? engine->time().unscaled_time() : engine->time().time();
}
}  // namespace

float Graphic::alpha_multiplier() const {
  if (fade_duration_ <= 0) return fade_to_;
  // Subtracting in double keeps small steps when the clock is large. A fade from 1 to 0 over 2 s,
  // begun at 10, reads 0.75 at 10.5.
  double t = (FadeClock(fade_unscaled_) - fade_start_) / fade_duration_;
  if (t >= 1) return fade_to_;
  if (t <= 0) return fade_from_;
  return fade_from_ + (fade_to_ - fade_from_) * static_cast<float>(t);
}

void Graphic::SetAlphaMultiplier(float alpha) {
  // Equal ends and a zero duration also stop a running fade.
  fade_from_ = fade_to_ = Clamp01(alpha);
  fade_duration_ = 0;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignore_time_scale) {
  // Read before the fields below change, since a running fade is computed from them; the new fade
  // then starts without a jump.
  float from = alpha_multiplier();
  if (!(duration > 0)) {
    SetAlphaMultiplier(alpha);
    return;
  }
  fade_from_ = from;
  fade_to_ = Clamp01(alpha);
  fade_unscaled_ = ignore_time_scale;
  fade_start_ = FadeClock(ignore_time_scale);
  fade_duration_ = duration;
}

bool Graphic::cross_fading() const {
  return fade_duration_ > 0 && FadeClock(fade_unscaled_) - fade_start_ < fade_duration_;
}

void Graphic::AddQuad(UiDrawContext& context, const std::shared_ptr<Texture2D>& texture,
                      Rect source, const Rect& local_rect, Color color) const {
  // Empty rects and fully transparent quads are dropped here, so callers may pass collapsed pieces
  // such as a squeezed middle slice.
  if (!context.list || local_rect.width <= 0 || local_rect.height <= 0 || color.a <= 0) return;
  DrawItem item;
  item.texture = texture;
  item.source = source;
  item.transform = LocalRectToScreen(local_rect);
  item.color = color;
  item.greyscale = greyscale_;
  item.filter = texture ? texture->filter_mode() : FilterMode::kPoint;
  item.clip_enabled = context.clip_enabled;
  item.clip = context.clip;
  context.list->Add(std::move(item));
}

// ---- Image ----------------------------------------------------------------------------------

void Image::SetNativeSize() {
  RectTransform* rt = rect_transform();
  if (!rt || !sprite_) return;
  Rect r = sprite_->rect();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::kHorizontal, r.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::kVertical, r.height);
}

Vector2 Image::PreferredSize() const {
  if (!sprite_) return {0, 0};
  Rect r = sprite_->rect();
  return {r.width, r.height};
}

Rect Image::DrawnRect() const {
  RectTransform* rt = rect_transform();
  if (!rt) return {};
  Rect r = rt->rect();
  if (preserve_aspect_ && sprite_ && sprite_->rect().width > 0 && sprite_->rect().height > 0) {
    float sprite_aspect = sprite_->rect().width / sprite_->rect().height;
    float rect_aspect = r.height > 0 ? r.width / r.height : 0;
    Vector2 pivot = rt->pivot();
    // If the sprite is wider in shape than the rect, width limits; otherwise height does. The
    // pivot splits the spare space: a square sprite in a 200 x 100 rect with pivot 0.5 becomes 100
    // wide and moves 50 right.
    if (sprite_aspect > rect_aspect) {
      float h = r.width / sprite_aspect;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      float w = r.height * sprite_aspect;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  return r;
}

void Image::Draw(UiDrawContext& context) {
  Rect local = DrawnRect();
  std::shared_ptr<Texture2D> texture;
  Rect source;
  if (sprite_) {
    if (!sprite_->texture()) return;  // destroyed: nothing
    texture = sprite_->texture();
    source = sprite_->rect();
  }
  // Slicing and tiling need a sprite's texels; without one these types fall through to a single
  // solid quad.
  if (type_ == Type::kSliced && sprite_) {
    DrawSliced(context, texture, source, local);
    return;
  }
  if (type_ == Type::kTiled && sprite_) {
    DrawTiled(context, texture, source, local);
    return;
  }
  // Rect and source are cut by the same share, so the picture is revealed, not squeezed. At 0.25
  // from the end, a 200-wide rect keeps its last 50 (x + 150) and a 64-texel source its last 16 (x
  // + 48).
  if (type_ == Type::kFilled) {
    float amount = fill_amount_;
    if (amount <= 0) return;
    bool from_end = fill_origin_ == kFillOriginEnd;
    if (fill_method_ == FillMethod::kHorizontal) {
      float w = local.width * amount;
      float sw = source.width * amount;
      if (from_end) {
        local.x += local.width - w;
        source.x += source.width - sw;
      }
      local.width = w;
      source.width = sw;
    } else {
      float h = local.height * amount;
      float sh = source.height * amount;
      if (from_end) {
        local.y += local.height - h;
        source.y += source.height - sh;
      }
      local.height = h;
      source.height = sh;
    }
  }
  AddQuad(context, texture, source, local, FinalColor(context));
}

void Image::DrawSliced(UiDrawContext& context, const std::shared_ptr<Texture2D>& texture,
                       Rect source, Rect local) {
  float l = std::max(0.0f, border_.left), r = std::max(0.0f, border_.right);
  float b = std::max(0.0f, border_.bottom), t = std::max(0.0f, border_.top);
  // Edges shrink together when the rect is smaller than both of them.
  float sx = (l + r) > local.width && l + r > 0 ? local.width / (l + r) : 1.0f;
  // Bottom and top of 20 in a 30-high rect scale by 0.75 to 15 each, leaving no middle.
  float sy = (b + t) > local.height && b + t > 0 ? local.height / (b + t) : 1.0f;
  // Four edges per axis bound a 3 x 3 grid. Borders of 10 on a 100-wide rect and a 32-texel sprite
  // give 0, 10, 90, 100 against 0, 10, 22, 32, so 12 texels stretch over 80.
  float dx[4] = {local.x, local.x + l * sx, local.x_max() - r * sx, local.x_max()};
  float dy[4] = {local.y, local.y + b * sy, local.y_max() - t * sy, local.y_max()};
  float ux[4] = {source.x, source.x + l, source.x_max() - r, source.x_max()};
  float uy[4] = {source.y, source.y + b, source.y_max() - t, source.y_max()};
  Color c = FinalColor(context);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      Rect dest = Rect::MinMax(dx[i], dy[j], dx[i + 1], dy[j + 1]);
      Rect src = Rect::MinMax(ux[i], uy[j], ux[i + 1], uy[j + 1]);
      if (src.width <= 0 || src.height <= 0) continue;
      AddQuad(context, texture, src, dest, c);
    }
  }
}

void Image::DrawTiled(UiDrawContext& context, const std::shared_ptr<Texture2D>& texture,
                      Rect source, Rect local) {
  // One texel is one canvas unit; tiles start at the lower-left corner, the last ones are cut.
  float tw = source.width, th = source.height;
  // The loops step by the tile size, so a zero step would never end.
  if (tw <= 0 || th <= 0) return;
  Color c = FinalColor(context);
  for (float y = local.y; y < local.y_max(); y += th) {
    float h = std::min(th, local.y_max() - y);
    for (float x = local.x; x < local.x_max(); x += tw) {
      // A 100-wide rect with 32-unit tiles draws 32, 32, 32 and 4; the source is cut to the same
      // 4, so the last tile keeps its scale.
      float w = std::min(tw, local.x_max() - x);
      AddQuad(context, texture, {source.x, source.y, w, h}, {x, y, w, h}, c);
    }
  }
}

// ---- Text -----------------------------------------------------------------------------------

Text::Text() = default;

void Text::SetText(std::string text) {
  // Equal text keeps the cached layout, so repeating it every frame is cheap. The setters below
  // drop the layout even for an unchanged value.
  if (text == text_) return;
  text_ = std::move(text);
  layout_valid_ = false;
}
void Text::SetFont(std::shared_ptr<Font> font) {
  settings_.font = std::move(font);
  layout_valid_ = false;
}
void Text::SetFontSize(float size) {
  settings_.font_size = size;
  layout_valid_ = false;
}
void Text::SetAlignment(TextAnchor anchor) {
  settings_.alignment = anchor;
  layout_valid_ = false;
}
void Text::SetWrap(bool wrap) {
  settings_.wrap = wrap;
  layout_valid_ = false;
}
void Text::SetRichText(bool rich) {
  settings_.rich_text = rich;
  layout_valid_ = false;
}
void Text::SetLineSpacing(float spacing) {
  settings_.line_spacing = spacing;
  layout_valid_ = false;
}

TextSettings Text::Settings() const {
  TextSettings s = settings_;
  s.color = color();
  return s;
}

void Text::Draw(UiDrawContext& context) {
  if (text_.empty() || !context.list) return;
  RectTransform* rt = rect_transform();
  if (!rt) return;
  Rect box = rt->rect();
  TextSettings s = Settings();
  // The layout carries the text colour, so a colour change rebuilds it, while tint and alpha
  // changes do not.
  if (!layout_valid_ || !(box == layout_box_) || s.color != settings_.color) {
    settings_.color = s.color;
    layout_ = LayoutText(text_, s, box);
    layout_box_ = box;
    layout_valid_ = true;
  }
  Affine m = transform().local_to_world();
  Affine2D to_screen{m.m00, m.m10, m.m01, m.m11, m.tx, m.ty};
  // FinalColor would apply color() a second time, as the layout already holds it.
  Color tint = transition_tint();
  tint.a *= context.alpha * alpha_multiplier();
  AppendText(*context.list, layout_, to_screen, tint,
             context.clip_enabled ? &context.clip : nullptr);
}

Vector2 Text::PreferredSize() const {
  RectTransform* rt = rect_transform();
  float wrap_width = (settings_.wrap && rt) ? rt->rect().width : 0.0f;
  return MeasureText(text_, Settings(), wrap_width);
}

// Cuts by byte, so the count must fall on a UTF-8 boundary; one past the end measures the whole
// text.
float Text::MeasurePrefix(size_t bytes) const {
  return MeasureTextWidth(std::string_view(text_).substr(0, std::min(bytes, text_.size())),
                          Settings());
}

}  // namespace engine

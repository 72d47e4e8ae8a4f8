#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/geometry.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/text.h"

namespace engine {

class RectTransform;
class Canvas;

// What a graphic draws into: the frame's list, the alpha of the fading groups above it and the
// clip of the masks above it (screen pixels).
struct UiDrawContext {
  DrawList* list = nullptr;
  float alpha = 1;
  bool clip_enabled = false;
  RectInt clip;
};

// Base of everything a canvas draws and hit-tests.
class Graphic : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  // Whether the graphic takes the pointer.
  bool raycast_target() const { return raycast_target_; }
  void SetRaycastTarget(bool on) { raycast_target_ = on; }
  // Multiplied with the colour by control transitions (hover, press, disabled).
  Color transition_tint() const { return transition_tint_; }
  void SetTransitionTint(Color tint) { transition_tint_ = tint; }
  // A second alpha, apart from the colour's, that fades tween: the colour keeps what the
  // control wants to show while a fade runs on top of it.
  float alpha_multiplier() const;
  void SetAlphaMultiplier(float alpha);
  // Fades the alpha multiplier linearly from where it is now to `alpha` over `duration`
  // seconds of scaled time (frozen while the time scale is 0) or of unscaled time. A duration
  // of 0 sets it at once. A new fade replaces a running one.
  void CrossFadeAlpha(float alpha, float duration, bool ignore_time_scale);
  bool cross_fading() const;
  // Sprites and solid quads drawn in grey (luma of the texel, alpha kept); text keeps its
  // colours.
  bool greyscale() const { return greyscale_; }
  void SetGreyscale(bool on) { greyscale_ = on; }

  RectTransform* rect_transform() const;
  Canvas* canvas() const;

  // Appends this graphic's quads.
  virtual void Draw(UiDrawContext& context) = 0;
  // The point (world = screen pixels) hits the graphic; by default its rect.
  virtual bool Raycast(Vector2 screen_point) const;
  // The size the graphic would like (its sprite's or its text's), for layouts; (-1, -1) none.
  virtual Vector2 PreferredSize() const { return {-1, -1}; }

 protected:
  // Maps the unit square to `local_rect` of this object, in screen pixels.
  Affine2D LocalRectToScreen(const Rect& local_rect) const;
  Color FinalColor(const UiDrawContext& context) const;
  void AddQuad(UiDrawContext& context, const std::shared_ptr<Texture2D>& texture, Rect source,
               const Rect& local_rect, Color color) const;

 private:
  Color color_ = Color::White();
  Color transition_tint_ = Color::White();
  bool raycast_target_ = true;
  bool greyscale_ = false;
  // The fade, evaluated from the clock when read: no per-frame work for still graphics.
  float fade_from_ = 1;
  float fade_to_ = 1;
  double fade_start_ = 0;
  float fade_duration_ = 0;
  bool fade_unscaled_ = false;
};

// A sprite (or a solid colour without one).
class Image : public Graphic {
 public:
  enum class Type : uint8_t { kSimple, kSliced, kTiled, kFilled };
  enum class FillMethod : uint8_t { kHorizontal, kVertical };
  // kHorizontal: 0 left, 1 right; kVertical: 0 bottom, 1 top.
  enum FillOrigin : int { kFillOriginStart = 0, kFillOriginEnd = 1 };

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  Type type() const { return type_; }
  void SetType(Type type) { type_ = type; }
  FillMethod fill_method() const { return fill_method_; }
  void SetFillMethod(FillMethod method) { fill_method_ = method; }
  int fill_origin() const { return fill_origin_; }
  void SetFillOrigin(int origin) { fill_origin_ = origin; }
  float fill_amount() const { return fill_amount_; }
  void SetFillAmount(float amount) { fill_amount_ = Clamp01(amount); }
  bool preserve_aspect() const { return preserve_aspect_; }
  void SetPreserveAspect(bool on) { preserve_aspect_ = on; }
  // Sliced: the sprite's edges that keep their size (texels: left, bottom, right, top); the
  // middle stretches.
  struct Border {
    float left = 0, bottom = 0, right = 0, top = 0;
  };
  Border slice_border() const { return border_; }
  void SetSliceBorder(Border border) { border_ = border; }
  // Resizes the rect to the sprite's pixel size.
  void SetNativeSize();

  void Draw(UiDrawContext& context) override;
  Vector2 PreferredSize() const override;
  // The local rect actually covered (after preserve-aspect and fill).
  Rect DrawnRect() const;

 private:
  void DrawSliced(UiDrawContext& context, const std::shared_ptr<Texture2D>& texture, Rect source,
                  Rect local);
  void DrawTiled(UiDrawContext& context, const std::shared_ptr<Texture2D>& texture, Rect source,
                 Rect local);

  std::shared_ptr<Sprite> sprite_;
  Type type_ = Type::kSimple;
  FillMethod fill_method_ = FillMethod::kHorizontal;
  int fill_origin_ = kFillOriginStart;
  float fill_amount_ = 1;
  bool preserve_aspect_ = false;
  Border border_;
};

// A text block laid out in the rect with the gfx text engine.
class Text : public Graphic {
 public:
  Text();
  const std::string& text() const { return text_; }
  void SetText(std::string text);
  const std::shared_ptr<Font>& font() const { return settings_.font; }
  void SetFont(std::shared_ptr<Font> font);
  float font_size() const { return settings_.font_size; }
  void SetFontSize(float size);
  TextAnchor alignment() const { return settings_.alignment; }
  void SetAlignment(TextAnchor anchor);
  bool wrap() const { return settings_.wrap; }
  void SetWrap(bool wrap);
  bool rich_text() const { return settings_.rich_text; }
  void SetRichText(bool rich);
  float line_spacing() const { return settings_.line_spacing; }
  void SetLineSpacing(float spacing);

  void Draw(UiDrawContext& context) override;
  Vector2 PreferredSize() const override;
  // Width of the first `bytes` bytes of the text on one line (caret placement).
  float MeasurePrefix(size_t bytes) const;

 private:
  TextSettings Settings() const;
  std::string text_;
  TextSettings settings_;
  // Layout cache: rebuilt when the text, settings or box change.
  TextLayout layout_;
  Rect layout_box_;
  bool layout_valid_ = false;
};

}  // namespace engine

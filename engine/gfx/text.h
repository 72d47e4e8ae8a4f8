#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/draw_list.h"
#include "engine/gfx/geometry.h"
#include "engine/gfx/texture.h"

namespace engine {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A rasterised glyph: its texels in an atlas page (white, alpha = coverage)
// and its box relative to the pen on the baseline (pixels, y up).
struct Glyph {
  std::shared_ptr<Texture2D> page;   // nullptr for blank glyphs (space)
  Rect source;                       // texels in the page, origin lower left
  float x_offset = 0, y_offset = 0;  // the bitmap's lower-left corner
  float width = 0, height = 0;
  float advance = 0;
};

// A TrueType font read with stb_truetype; glyphs are rasterised on first use
// per integer pixel size and kept in atlas pages.
class Font {
 public:
  // nullptr (and a logged error) when the file can't be read or isn't a font.
  static std::shared_ptr<Font> Load(const std::string& path);
  static std::shared_ptr<Font> FromBytes(std::vector<uint8_t> bytes, std::string name);
  // The font at DefaultPath(), loaded once; nullptr when missing (reported once, not
  // retried until the path is set again).
  static std::shared_ptr<Font> Default();
  static std::string DefaultPath();
  // Overrides the default font file (a setting); the next Default() loads it.
  static void SetDefaultPath(std::string path);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  // Metrics in pixels at a pixel size (the em height).
  float Ascent(float pixel_size) const;
  float Descent(float pixel_size) const;  // negative
  float LineHeight(float pixel_size) const;
  float Advance(char32_t codepoint, float pixel_size) const;
  float Kerning(char32_t left, char32_t right, float pixel_size) const;
  const Glyph& GetGlyph(char32_t codepoint, int pixel_size);
  size_t cached_glyph_count() const;
  // The atlas pages of a size (for tests and backends).
  std::vector<std::shared_ptr<Texture2D>> pages(int pixel_size) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl, std::string name);
  std::unique_ptr<Impl> impl_;
  std::string name_;
};

// <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name> ... </color>, nesting; an
// unclosed colour runs to the end. <b>, <i> and their closers are dropped (one
// face only). Anything else (unknown tags, bad colours, a stray </color>)
// stays literal text.
struct ColorSpan {
  size_t begin = 0, end = 0;  // bytes of `plain`
  Color color;
};
struct RichText {
  std::string plain;
  std::vector<ColorSpan> spans;  // cover `plain` completely, in order
};
RichText ParseRichText(std::string_view text, Color base_color);
// "#RGB", "#RRGGBB", "#RRGGBBAA" or a name (red, green, blue, black, white,
// yellow, cyan, magenta, grey/gray, orange, purple, brown, lime, navy, ...).
bool ParseColor(std::string_view text, Color* color);

enum class TextAnchor : uint8_t {
  kUpperLeft,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight,
};

struct TextSettings {
  std::shared_ptr<Font> font;  // nullptr: Font::Default()
  float font_size = 14;        // pixels
  Color color = Color::White();
  TextAnchor alignment = TextAnchor::kUpperLeft;
  bool wrap = false;  // wrap words at the box width
  float line_spacing = 1.0f;
  bool rich_text = true;
};

struct GlyphQuad {
  std::shared_ptr<Texture2D> page;
  Rect rect;    // layout space (pixels, y up)
  Rect source;  // texels of the page
  Color color;
  size_t byte_index = 0;  // into the plain text
};

struct TextLayout {
  std::vector<GlyphQuad> glyphs;
  std::vector<float> line_widths;
  std::string plain;
  float line_height = 0;
  // The laid-out block: widest line by line count x line height.
  Vector2 size;
};

// Lays the text out inside `box` (layout space, y up; box.x/y is its
// bottom-left corner). Lines break at '\n' and, with wrap on, between words
// (a word wider than the box is broken between characters).
TextLayout LayoutText(std::string_view text, const TextSettings& settings, const Rect& box);
// Width of the widest line without wrapping (tags don't count).
float MeasureTextWidth(std::string_view text, const TextSettings& settings);
// Size of the block; wrap_width <= 0 means no wrapping.
Vector2 MeasureText(std::string_view text, const TextSettings& settings, float wrap_width = 0);

// Appends the glyph quads, mapped by `layout_to_target`, tinted by `tint`.
void AppendText(DrawList& list, const TextLayout& layout, const Affine2D& layout_to_target,
                Color tint = Color::White(), const RectInt* clip = nullptr);

}  // namespace engine

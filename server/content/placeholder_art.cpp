/*
 * Draws labelled placeholder pictures for items and malls straight into texture pixels. Each
 * picture starts as a Style, whose colour, shape and pattern come from the category, the piece
 * version or a stream seeded by the item or mall id. DrawShape fills the shape first and DrawLabel
 * then writes over it, both through Blend, so that order decides what stays visible. Pixel rows
 * count from the top here, while text layout counts upwards, and DrawLabel converts between the
 * two.
 */
#include "server/content/placeholder_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/gfx/text.h"
#include "server/content/catalogue_plan.h"

namespace server::content {

namespace model = game::model;
using engine::Color32;
using DisplayType = model::ItemAsset::ItemAssetDisplayType;

namespace {

// kCount must stay last, because the random choice and the clamp in DrawPlaceholder both use
// kCount - 1 as the highest shape. Callers of DrawPlaceholder pass these values as plain numbers,
// so reordering changes their pictures.
enum class Shape { kRoundRect, kCircle, kDiamond, kTriangle, kOctagon, kCount };

// u, v in [-1, 1] over the shape's box, v growing downwards.
bool Inside(Shape shape, float u, float v) {
  switch (shape) {
    // Corners are arcs of radius 0.3 centred at 0.7, hence the limit 0.09. The point (0.9, 0.9)
    // gives 0.04 + 0.04 = 0.08 and is inside; (0.95, 0.95) gives 0.125 and is outside.
    case Shape::kRoundRect: {
      float du = std::max(std::fabs(u) - 0.7f, 0.0f);
      float dv = std::max(std::fabs(v) - 0.7f, 0.0f);
      return std::fabs(u) <= 1 && std::fabs(v) <= 1 && du * du + dv * dv <= 0.09f;
    }
    case Shape::kCircle:
      return u * u + v * v <= 1.0f;
    case Shape::kDiamond:
      return std::fabs(u) + std::fabs(v) <= 1.0f;
    case Shape::kTriangle:
      // The tip is at the top: the half-width grows from 0 at v = -1 through 0.5 at v = 0 to 1 at
      // the bottom edge.
      return v >= -1 && v <= 1 && std::fabs(u) <= (v + 1) / 2;
    case Shape::kOctagon:
    case Shape::kCount:
      break;
  }
  return std::fabs(u) <= 1 && std::fabs(v) <= 1 && std::fabs(u) + std::fabs(v) <= 1.45f;
}

Color32 FromHsv(float h, float s, float v) {
  // Hue is a fraction of a full turn and wraps, so 1.2 and 0.2 give the same colour and callers
  // may pass growing multiples.
  h = h - std::floor(h);
  float r = 0, g = 0, b = 0;
  int i = static_cast<int>(h * 6);
  float f = h * 6 - static_cast<float>(i);
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  // Each sixth of the wheel has its own order of channels. Hue 0.5 with full saturation and value
  // gives i = 3 and f = 0, so red is 0 and green and blue are 1: cyan. The modulo covers a hue
  // that rounds up to exactly 1.
  switch (i % 6) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  auto byte = [](float x) {
    return static_cast<uint8_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255));
  };
  return Color32(byte(r), byte(g), byte(b), 255);
}

// Alpha is kept, so the edge and highlight of a translucent fill are just as translucent. Channels
// saturate: 200 * 1.3 = 260 becomes 255.
Color32 Scale(Color32 c, float k) {
  auto byte = [k](uint8_t x) {
    return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(x * k)), 0, 255));
  };
  return Color32(byte(c.r), byte(c.g), byte(c.b), c.a);
}

// Takes exactly six hex digits without a leading "#", in either case: "FF8000" gives 255, 128, 0.
// Anything else yields the fallback.
Color32 ParseHex(std::string_view hex, Color32 fallback) {
  if (hex.size() != 6) return fallback;
  unsigned value = 0;
  for (char ch : hex) {
    int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                         : -1;
    if (digit < 0) return fallback;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return Color32(static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                 static_cast<uint8_t>(value), 255);
}

// Straight-alpha "over" of one pixel; y counts from the top row.
void Blend(engine::Texture2D& texture, int x, int y, Color32 c) {
  // Pixels outside the texture are dropped, which lets glyphs and their rim hang over the border.
  if (x < 0 || y < 0 || x >= texture.width() || y >= texture.height() || c.a == 0) return;
  Color32& d = texture.row(y)[x];
  // An empty destination takes the source unchanged, alpha included. Otherwise the colours are
  // weighted by alpha and divided by the combined alpha: white at alpha 120 over opaque black
  // gives 120 in each channel, still opaque.
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  float sa = c.a / 255.0f, da = d.a / 255.0f;
  float oa = sa + da * (1 - sa);
  auto mix = [&](uint8_t s, uint8_t t) {
    return static_cast<uint8_t>(std::lround((s * sa + t * da * (1 - sa)) / oa));
  };
  d = Color32(mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b),
              static_cast<uint8_t>(std::lround(oa * 255)));
}

struct Style {
  Shape shape = Shape::kRoundRect;
  Color32 fill;
  int pattern = 0;  // 0 none, 1 stripes, 2 dots, 3 checks
};

void DrawShape(engine::Texture2D& texture, const Style& style, int margin) {
  int w = texture.width(), h = texture.height();
  float half_w = std::max(1.0f, (w - 2 * margin) / 2.0f);
  float half_h = std::max(1.0f, (h - 2 * margin) / 2.0f);
  float rim = std::max(1.5f, std::min(half_w, half_h) * 0.08f);
  Color32 edge = Scale(style.fill, 0.55f);
  Color32 light = Scale(style.fill, 1.3f);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float u = (x + 0.5f - w / 2.0f) / half_w;
      float v = (y + 0.5f - h / 2.0f) / half_h;
      if (!Inside(style.shape, u, v)) continue;
      // Tests the same pixel against a shape shrunk by the rim width; inside the outer but not the
      // inner shape means edge colour. With half-sizes of 46 the rim is 3.68, so u = 0.95 scales
      // to about 1.03 and a rounded rectangle shows its edge there.
      bool inner = Inside(style.shape, u * half_w / (half_w - rim), v * half_h / (half_h - rim));
      Color32 c = inner ? style.fill : edge;
      if (inner) {
        // Patterns use texture pixels, not shape units, so their size is the same in every
        // picture: diagonal bands 6 wide in every 18, 3 by 3 dots every 10, and 8-pixel checks.
        bool marked = style.pattern == 1   ? ((x + y) / 6) % 3 == 0
                      : style.pattern == 2 ? (x % 10 < 3 && y % 10 < 3)
                      : style.pattern == 3 ? ((x / 8) + (y / 8)) % 2 == 0
                                           : false;
        if (marked) c = light;
      }
      Blend(texture, x, y, c);
    }
  }
}

// The category's colour, a little lighter or darker per item; the shape and pattern tell items
// of one category apart.
Style ItemStyle(const model::Item& item, uint64_t seed) {
  // The id passes through uint32_t so that a negative one is not sign-extended into the upper half
  // of the salt. The draws below share one stream, so reordering or adding draws changes the look
  // of existing items.
  Stream stream(MixSeed(seed, 0x40000000u + static_cast<uint64_t>(static_cast<uint32_t>(item.Id))));
  Style style;
  style.shape = static_cast<Shape>(stream.Range(0, static_cast<int32_t>(Shape::kCount) - 1));
  style.fill = Scale(CategoryColour(item.Category), 0.85f + 0.25f * stream.Unit());
  style.pattern = stream.Range(0, 3);
  return style;
}

// The colour a versioned piece shows: the hair colour's own hex, else a hue per version.
Color32 VersionColour(const model::Item& item, const model::ItemAsset& asset, Color32 base) {
  // A matching hair version with a hex wins over the piece rules below, and a malformed hex gives
  // the base colour. Entries without a hex are skipped.
  if (item.HairVersionInfo) {
    for (const auto& version : *item.HairVersionInfo) {
      if (version && version->Version == asset.Version && version->Hex) {
        return ParseHex(*version->Hex, base);
      }
    }
  }
  int32_t piece = static_cast<int32_t>(asset.PieceId);
  if (piece == 101 || piece == 103 || piece == 110) {
    Color32 c = FromHsv(0.13f * static_cast<float>(asset.Version), 0.7f, 0.85f);
    // Version 1 of lipstick and eye shadow is the bare face: barely tinted.
    if (asset.Version == 1 && piece != 103) c.a = 60;
    return c;
  }
  return base;
}

// Skins are skin- or fur-coloured, one tone per item, so the body reads as a body.
Color32 BodyColour(const model::Item& item, Color32 fallback) {
  // The seed is a constant instead of the generator's, so changing the content seed leaves body
  // tones alone.
  Stream stream(MixSeed(0x5eed, static_cast<uint64_t>(static_cast<uint32_t>(item.Id))));
  switch (item.Category) {
    case 605:
    case 606:
      return FromHsv(0.06f + 0.03f * stream.Unit(), 0.3f + 0.3f * stream.Unit(),
                     0.65f + 0.3f * stream.Unit());
    case 901:
    case 1001:
      return FromHsv(0.05f + 0.08f * stream.Unit(), 0.2f + 0.5f * stream.Unit(),
                     0.45f + 0.5f * stream.Unit());
    default:
      return fallback;
  }
}

}  // namespace

Color32 CategoryColour(int32_t category) {
  std::span<const int32_t> all = AllCategoryNumbers();
  auto it = std::find(all.begin(), all.end(), category);
  // The position in the list, not the number itself, picks the colour, so inserting a category
  // recolours those after it. Index 1 gets hue 0.618 and saturation 0.55; index 2 gets 1.236,
  // wrapped to 0.236, and 0.9. An unlisted category uses its absolute value as the index.
  size_t index = it == all.end() ? static_cast<size_t>(std::abs(category)) : it - all.begin();
  // Golden-ratio steps keep neighbouring categories far apart on the colour wheel.
  float hue = static_cast<float>(index) * 0.618034f;
  float saturation = index % 3 == 0 ? 0.75f : index % 3 == 1 ? 0.55f : 0.9f;
  return FromHsv(hue, saturation, 0.88f);
}

std::shared_ptr<engine::Texture2D> DrawPlaceholder(int width, int height, Color32 fill, int shape,
                                                   std::string_view label, float font_size) {
  auto texture = engine::Texture2D::Create(width, height);
  Style style;
  style.shape = static_cast<Shape>(std::clamp(shape, 0, static_cast<int>(Shape::kCount) - 1));
  style.fill = fill;
  DrawShape(*texture, style, std::max(1, std::min(width, height) / 16));
  DrawLabel(*texture, label, true, font_size);
  // Needed even after DrawLabel, which returns before its own MarkChanged when there is no font or
  // the text is empty.
  texture->MarkChanged();
  return texture;
}

void DrawLabel(engine::Texture2D& texture, std::string_view text, bool centred, float font_size) {
  std::shared_ptr<engine::Font> font = engine::Font::Default();
  if (!font || text.empty()) return;
  int w = texture.width(), h = texture.height();
  engine::TextSettings settings;
  settings.font = font;
  settings.rich_text = false;
  settings.wrap = true;
  settings.alignment =
      centred ? engine::TextAnchor::kMiddleCenter : engine::TextAnchor::kLowerCenter;
  // Zero or a negative size means automatic: a 320 by 200 picture gives min(40, 50) and is capped
  // at 18, while 64 by 64 gives 8 and is raised to 9.
  settings.font_size =
      font_size > 0 ? font_size : static_cast<float>(std::clamp(std::min(w / 8, h / 4), 9, 18));
  engine::Rect box(2, 3, static_cast<float>(w - 4), static_cast<float>(h - 6));
  engine::TextLayout layout = engine::LayoutText(text, settings, box);
  auto draw = [&](int dx, int dy, Color32 colour) {
    for (const engine::GlyphQuad& quad : layout.glyphs) {
      int qw = static_cast<int>(std::lround(quad.rect.width));
      int qh = static_cast<int>(std::lround(quad.rect.height));
      int qx = static_cast<int>(std::lround(quad.rect.x)) + dx;
      int qy = static_cast<int>(std::lround(quad.rect.y)) + dy;
      int sx = static_cast<int>(std::lround(quad.source.x));
      int sy = static_cast<int>(std::lround(quad.source.y));
      for (int ty = 0; ty < qh; ++ty) {
        for (int tx = 0; tx < qw; ++tx) {
          // Glyphs are copied pixel for pixel without scaling, and only the page's alpha is used,
          // as coverage that thins the text colour.
          uint8_t coverage = quad.page->GetPixel32(sx + tx, sy + ty).a;
          if (coverage == 0) continue;
          Color32 c = colour;
          c.a = static_cast<uint8_t>(coverage * colour.a / 255);
          // Layout space has y up; the texture's rows count from the top.
          Blend(texture, qx + tx, h - 1 - (qy + ty), c);
        }
      }
    }
  };
  // Eight copies shifted by one pixel form a light outline. They must come before the dark text,
  // which would otherwise be covered, and they keep it readable on any fill.
  const Color32 rim(255, 255, 255, 230);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) draw(dx, dy, rim);
    }
  }
  draw(0, 0, Color32(30, 24, 40, 255));
  texture.MarkChanged();
}

std::shared_ptr<engine::Texture2D> DrawItemPicture(const model::Item& item,
                                                   const model::ItemAsset& asset, uint64_t seed) {
  PictureSize size = PictureSizeFor(item, asset);
  auto texture = engine::Texture2D::Create(size.width, size.height);
  Style style = ItemStyle(item, seed);
  std::string name = item.Name.value_or("Item " + std::to_string(item.Id));
  std::string name_and_id = name + " #" + std::to_string(item.Id);
  switch (asset.DisplayType) {
    case DisplayType::ST:
      DrawShape(*texture, style, 8);
      DrawLabel(*texture, name_and_id, false);
      break;
    case DisplayType::AP: {
      // BodyColour replaces the seeded fill for skins first, and VersionColour may then override
      // that. The glasses' alpha is set afterwards because this assignment replaces the whole
      // colour.
      style.fill = VersionColour(item, asset, BodyColour(item, style.fill));
      style.shape = Shape::kRoundRect;
      style.pattern = 0;
      // Glasses are tinted lenses: the eyes show through.
      if (asset.PieceId == model::ItemAsset::ItemAssetPieceId::GLASSES) style.fill.a = 120;
      DrawShape(*texture, style, 1);
      // The piece id and colour version, so a screenshot tells what was drawn where.
      if (size.height >= 10) {
        // Piece 101 in version 2 reads "101 v2". The size is passed explicitly because the
        // automatic one never goes below 9, and small pieces need 7.
        DrawLabel(*texture,
                  std::to_string(static_cast<int32_t>(asset.PieceId)) + " v" +
                      std::to_string(asset.Version),
                  true, size.height >= 24 && size.width >= 40 ? 10.0f : 7.0f);
      }
      break;
    }
    default: {
      // A store piece; the wallpaper's second version (its scene) is striped.
      if (asset.Version == 3) style.pattern = 1;
      style.shape = item.Category == 201 || item.Category == 202 ? Shape::kRoundRect : style.shape;
      DrawShape(*texture, style, 4);
      DrawLabel(*texture, name_and_id, false);
      break;
    }
  }
  texture->MarkChanged();
  return texture;
}

std::shared_ptr<engine::Texture2D> DrawMallPicture(const model::Mall& mall, uint64_t seed) {
  auto texture = engine::Texture2D::Create(320, 200);
  uint64_t salt = 0x50000000u;
  // Folds the id's bytes into the salt, so the hue follows the id and not the mall's name or
  // position. The unsigned cast gives the same result whether char is signed or not. Malls without
  // an id share one hue.
  for (char c : mall.Id.value_or("")) salt = salt * 31 + static_cast<unsigned char>(c);
  Stream stream(MixSeed(seed, salt));
  Style style;
  style.shape = Shape::kRoundRect;
  style.fill = FromHsv(stream.Unit(), 0.5f, 0.85f);
  style.pattern = 3;
  DrawShape(*texture, style, 6);
  DrawLabel(*texture, mall.Name.value_or("Mall"), true);
  return texture;
}

}  // namespace server::content

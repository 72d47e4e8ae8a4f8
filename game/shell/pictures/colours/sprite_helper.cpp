/*
 * Builds sprites and textures, reads colour codes and maps colour names to swatch names. The
 * functions are static and keep no state between calls, so they need no order among themselves.
 * The watermark and downscale functions write into a new texture, leave their input as it was and
 * call Apply after the last pixel is in place. The colour code and swatch functions report bad
 * input only through the log and a fixed fallback value, so a caller cannot tell a fallback from a
 * real result.
 */
#include "game/shell/pictures/colours/sprite_helper.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "engine/core/log.h"
#include "engine/gfx/rasteriser.h"
#include "game/shell/pictures/colours/swatch_tables.h"

namespace game::shell {
namespace {

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// `part` must not be empty: find would match it at once and erase nothing, so the loop would not
// end. The search goes on from the cut, so a match formed across it stays: removing "0x" from
// "00xx" leaves "0x".
std::string RemoveAll(std::string text, std::string_view part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
  return text;
}

// Walks the table in order, so the first of two equal names wins. The result is a new string that
// does not depend on the table's storage.
std::string Lookup(std::span<const SwatchEntry> table, std::string_view name,
                   std::string_view warning) {
  for (const SwatchEntry& entry : table) {
    if (entry.name == name) return std::string(entry.sprite);
  }
  engine::Log(std::string(warning) + std::string(name));
  return std::string(kDefaultSwatch);
}

}  // namespace

std::shared_ptr<engine::Sprite> SpriteHelper::TextureToSprite(
    std::shared_ptr<engine::Texture2D> texture, engine::Vector2 pivot) {
  return engine::Sprite::Create(std::move(texture), pivot, 100.0f);
}

std::shared_ptr<engine::Texture2D> SpriteHelper::AddWatermark(const engine::Texture2D& background,
                                                              const engine::Texture2D& watermark,
                                                              int start_x, int start_y) {
  auto result =
      engine::Texture2D::Create(background.width(), background.height(), background.format());
  for (int y = 0; y < background.height(); ++y) {
    for (int x = 0; x < background.width(); ++x) {
      engine::Color under = background.GetPixel(x, y);
      // 64-bit sums: offsets from outside may be anything.
      int64_t wx = int64_t{x} - start_x, wy = int64_t{y} - start_y;
      // Background pixels outside the watermark's rectangle are copied unchanged, and watermark
      // parts beyond the background are cut off. With start_x = -2, column 0 of the background
      // takes column 2 of the watermark. The test also keeps wx and wy within int range for the
      // casts below.
      if (wx >= 0 && wy >= 0 && wx < watermark.width() && wy < watermark.height()) {
        engine::Color over = watermark.GetPixel(static_cast<int>(wx), static_cast<int>(wy));
        float t = std::clamp(over.a, 0.0f, 1.0f);
        // Linear mix, alpha included: under 0.8, over 0.4 and t 0.25 give 0.8 - 0.4 * 0.25 = 0.7.
        under = engine::Color(under.r + (over.r - under.r) * t, under.g + (over.g - under.g) * t,
                              under.b + (over.b - under.b) * t, under.a + (over.a - under.a) * t);
      }
      result->SetPixel(x, y, under);
    }
  }
  result->Apply();
  return result;
}

std::shared_ptr<engine::Texture2D> SpriteHelper::TextureToTexture2D(
    const engine::Texture2D& texture) {
  // The cast drops the fraction, so 1000 by 500 becomes 714 by 357.
  int width = static_cast<int>(static_cast<double>(texture.width()) / 1.4);
  int height = static_cast<int>(static_cast<double>(texture.height()) / 1.4);
  auto result = engine::Texture2D::Create(width, height, engine::TextureFormat::kRGBA32);
  engine::Texture2D render_target(width, height, engine::TextureFormat::kRGBA32);
  engine::Rasteriser::Blit(texture, render_target);
  result->ReadPixels(render_target, engine::RectInt{0, 0, width, height}, 0, 0);
  result->Apply();
  return result;
}

engine::Color SpriteHelper::HexToColor(std::string_view hex) {
  std::string digits = RemoveAll(RemoveAll(std::string(hex), "0x"), "#");
  bool valid = digits.size() == 6 || digits.size() == 8;
  // Alpha starts at 255, so six digits give an opaque colour. "#FF8000" fills 255, 128, 0 and
  // leaves 255, which is about (1, 0.502, 0, 1) after the division.
  int bytes[4] = {0, 0, 0, 255};
  // A wrong length skips the loop altogether, which also keeps i / 2 within the four bytes.
  for (size_t i = 0; valid && i + 1 < digits.size(); i += 2) {
    std::optional<int> high = HexDigit(digits[i]), low = HexDigit(digits[i + 1]);
    if (!high || !low) {
      valid = false;
      break;
    }
    bytes[i / 2] = *high * 16 + *low;
  }
  if (!valid) {
    engine::LogWarning("not a colour code: \"" + std::string(hex) + "\"");
    return FallbackColor;
  }
  return engine::Color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
}

std::string SpriteHelper::HairColorPreview(std::string_view name) {
  return Lookup(HairSwatches(), name, "warning: no hair color for: ");
}
std::string SpriteHelper::LipstickColorPreview(std::string_view name) {
  return Lookup(LipstickSwatches(), name, "warning: no lipstick color for: ");
}
std::string SpriteHelper::EyeShadowColorPreview(std::string_view name) {
  return Lookup(EyeShadowSwatches(), name, "warning: no eye shadow color for: ");
}

}  // namespace game::shell

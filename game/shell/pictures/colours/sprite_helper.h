// Pictures and colours used across the game: texture to sprite, the closet snapshot's watermark
// and downscale, colour codes, the swatch names of hair, lipstick and eye-shadow colours, and the
// fixed colours of the user interface.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"

namespace game::shell {

class SpriteHelper {
 public:
  static constexpr engine::Color ColorLocked{0.8f, 0.8f, 0.8f, 0.5f};
  static constexpr engine::Color ColorUnlocked{1.0f, 1.0f, 1.0f, 1.0f};
  static constexpr engine::Color ColorRed{1.0f, 136.0f / 255, 131.0f / 255, 1.0f};
  static constexpr engine::Color ColorGreen{192.0f / 255, 238.0f / 255, 35.0f / 255, 1.0f};
  static constexpr engine::Color ColorYellow{249.0f / 255, 223.0f / 255, 125.0f / 255, 1.0f};
  static constexpr engine::Color ColorGrey{48.0f / 255, 48.0f / 255, 48.0f / 255, 1.0f};
  // What a code that is not a colour gives: opaque white, which leaves a tinted picture as it is.
  static constexpr engine::Color FallbackColor{1.0f, 1.0f, 1.0f, 1.0f};

  // A sprite over the whole texture at 100 pixels per unit.
  static std::shared_ptr<engine::Sprite> TextureToSprite(std::shared_ptr<engine::Texture2D> texture,
                                                         engine::Vector2 pivot);
  // The background with the watermark blended over it by the watermark's alpha, its lower-left
  // corner at (start_x, start_y).
  static std::shared_ptr<engine::Texture2D> AddWatermark(const engine::Texture2D& background,
                                                         const engine::Texture2D& watermark,
                                                         int start_x, int start_y);
  // A readable RGBA copy scaled down by 1.4, drawn through a render target.
  static std::shared_ptr<engine::Texture2D> TextureToTexture2D(const engine::Texture2D& texture);
  // Six hexadecimal digits (red, green, blue; opaque) or eight (alpha last), after every "0x" and
  // "#" is removed. Anything else logs and gives FallbackColor.
  static engine::Color HexToColor(std::string_view hex);

  // The swatch sprite name of a colour name, exact and case-sensitive; "Default" (logged) for a
  // name not in the table.
  static std::string HairColorPreview(std::string_view name);
  static std::string LipstickColorPreview(std::string_view name);
  static std::string EyeShadowColorPreview(std::string_view name);
};

}  // namespace game::shell

// Colour names of the closet and the hair salon and the swatch sprite each is shown with. The
// content generator draws one swatch per sprite name, plus "Default".
#pragma once

#include <span>
#include <string_view>

namespace game::shell {

struct SwatchEntry {
  std::string_view name;
  std::string_view sprite;
};

inline constexpr std::string_view kDefaultSwatch = "Default";

std::span<const SwatchEntry> HairSwatches();       // 26
std::span<const SwatchEntry> LipstickSwatches();   // 77
std::span<const SwatchEntry> EyeShadowSwatches();  // 102

}  // namespace game::shell

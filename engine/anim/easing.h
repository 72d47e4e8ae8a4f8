#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The standard easing equations (Penner's set as commonly published).
enum class Ease {
  kLinear,
  kInSine,
  kOutSine,
  kInOutSine,
  kInQuad,
  kOutQuad,
  kInOutQuad,
  kInCubic,
  kOutCubic,
  kInOutCubic,
  kInQuart,
  kOutQuart,
  kInOutQuart,
  kInExpo,
  kOutExpo,
  kInOutExpo,
  kInBack,
  kOutBack,
  kInOutBack,
  kInElastic,
  kOutElastic,
  kInOutElastic,
  kInBounce,
  kOutBounce,
  kInOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::kInOutBounce) + 1;

// Used by tweens that name no curve: a gentle deceleration that ends exactly at
// the target without overshoot.
inline constexpr Ease kDefaultEase = Ease::kOutQuad;

// Eased progress for t in [0,1]; t is clamped. Back and elastic curves leave
// [0,1] in between; every curve gives 0 at 0 and 1 at 1.
float Evaluate(Ease ease, float t);

// "Linear", "InSine", "OutBack", ...
std::string_view EaseName(Ease ease);

// Accepts the canonical names and the usual spellings of them, without regard
// to case, '-', '_' or ' ', and with an optional "ease" prefix or suffix:
// "OutBack", "easeOutBack", "out_back", "ease-out-back", "outBackEase".
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine

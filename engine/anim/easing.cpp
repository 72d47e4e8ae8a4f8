/*
 * Maps progress through a chosen easing equation and converts between curves and their names.
 * Evaluate settles both ends before its switch, so the formulas see only values strictly between 0
 * and 1. The two name functions share one table indexed by the enum's value, and parsing folds the
 * given text and each table entry the same way before comparing them. Nothing here keeps state
 * between calls.
 */
#include "engine/anim/easing.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBackC1 = 1.70158f;
constexpr float kBackC2 = kBackC1 * 1.525f;
// One more than kBackC1, so that kInBack's cubic term minus its square term comes to 1 at t = 1.
constexpr float kBackC3 = kBackC1 + 1.0f;
constexpr float kElasticC4 = 2.0f * kPiF / 3.0f;
constexpr float kElasticC5 = 2.0f * kPiF / 4.5f;

// Four parabolas of the same steepness, each shifted to its own bounce and raised so that
// neighbours meet. For t = 0.5 the second applies: t becomes 0.5 - 0.5455 = -0.0455, and 7.5625 *
// 0.002066 + 0.75 gives about 0.7656.
float OutBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// Must stay in the order of the Ease enumerators, because the enum value is the index in both
// directions.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",     "InSine",       "OutSine",    "InOutSine", "InQuad",
    "OutQuad",    "InOutQuad",    "InCubic",    "OutCubic",  "InOutCubic",
    "InQuart",    "OutQuart",     "InOutQuart", "InExpo",    "OutExpo",
    "InOutExpo",  "InBack",       "OutBack",    "InOutBack", "InElastic",
    "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce",
};

std::string Fold(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ') continue;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

}  // namespace

float Evaluate(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  // The ends are answered here because some formulas miss them: kInExpo would give 2^-10, about
  // 0.001, at 0, and kOutExpo about 0.999 at 1.
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::kLinear:
      return t;
    case Ease::kInSine:
      return 1.0f - std::cos(t * kPiF / 2.0f);
    case Ease::kOutSine:
      return std::sin(t * kPiF / 2.0f);
    case Ease::kInOutSine:
      return -(std::cos(kPiF * t) - 1.0f) / 2.0f;
    case Ease::kInQuad:
      return t * t;
    case Ease::kOutQuad:
      return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::kInOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
    case Ease::kInCubic:
      return t * t * t;
    case Ease::kOutCubic:
      return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::kInOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
    case Ease::kInQuart:
      return t * t * t * t;
    case Ease::kOutQuart:
      return 1.0f - std::pow(1.0f - t, 4.0f);
    case Ease::kInOutQuart:
      return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
    case Ease::kInExpo:
      return std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::kOutExpo:
      return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::kInOutExpo:
      return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                      : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case Ease::kInBack:
      // Dips below 0 before rising: at t = 0.5 it gives 0.338 - 0.425, about -0.088.
      return kBackC3 * t * t * t - kBackC1 * t * t;
    case Ease::kOutBack:
      return 1.0f + kBackC3 * std::pow(t - 1.0f, 3.0f) + kBackC1 * std::pow(t - 1.0f, 2.0f);
    case Ease::kInOutBack:
      return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((kBackC2 + 1.0f) * 2.0f * t - kBackC2)) / 2.0f
                      : (std::pow(2.0f * t - 2.0f, 2.0f) *
                             ((kBackC2 + 1.0f) * (t * 2.0f - 2.0f) + kBackC2) +
                         2.0f) /
                            2.0f;
    case Ease::kInElastic:
      return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * kElasticC4);
    case Ease::kOutElastic:
      return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * kElasticC4) + 1.0f;
    case Ease::kInOutElastic:
      return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) *
                          std::sin((20.0f * t - 11.125f) * kElasticC5)) /
                            2.0f
                      : (std::pow(2.0f, -20.0f * t + 10.0f) *
                         std::sin((20.0f * t - 11.125f) * kElasticC5)) /
                                2.0f +
                            1.0f;
    case Ease::kInBounce:
      // The bounce run backwards and upside down: at t = 0.5 it gives 1 - 0.7656, about 0.234.
      return 1.0f - OutBounce(1.0f - t);
    case Ease::kOutBounce:
      return OutBounce(t);
    case Ease::kInOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f
                      : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
  }
  return t;
}

std::string_view EaseName(Ease ease) {
  int index = static_cast<int>(ease);
  // A value outside the enum is named as linear, which matches Evaluate's fallback of returning t.
  if (index < 0 || index >= kEaseCount) return "Linear";
  return kNames[static_cast<size_t>(index)];
}

std::optional<Ease> EaseFromName(std::string_view name) {
  std::string folded = Fold(name);
  // Only one "ease" is removed, from the front if it is there, else from the end. "ease-out-back"
  // folds to "easeoutback" and is cut to "outback", which equals the folded table entry. The size
  // test keeps a bare "ease" from becoming empty; it then matches no curve.
  if (folded.size() > 4 && folded.compare(0, 4, "ease") == 0) {
    folded.erase(0, 4);
  } else if (folded.size() > 4 && folded.compare(folded.size() - 4, 4, "ease") == 0) {
    folded.erase(folded.size() - 4);
  }
  for (int i = 0; i < kEaseCount; ++i) {
    if (Fold(kNames[static_cast<size_t>(i)]) == folded) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

}  // namespace engine

/*
 * Compares every easing curve with reference values at five points, then checks clamping and the
 * conversion between curves and their names. A single table of curves feeds all three tests, so a
 * new curve needs one row there. The first test fails if the table leaves a curve out.
 */
#include "engine/anim/easing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace engine {
namespace {

struct EaseCase {
  Ease ease;
  const char* name;
  float at_0, at_quarter, at_half, at_three_quarters, at_1;
};

// Reference values of the published equations, computed independently in double precision.
constexpr EaseCase kCases[] = {
    {Ease::kLinear, "Linear", 0.0f, 0.2500000f, 0.5000000f, 0.7500000f, 1.0f},
    {Ease::kInSine, "InSine", 0.0f, 0.0761205f, 0.2928932f, 0.6173166f, 1.0f},
    {Ease::kOutSine, "OutSine", 0.0f, 0.3826834f, 0.7071068f, 0.9238795f, 1.0f},
    {Ease::kInOutSine, "InOutSine", 0.0f, 0.1464466f, 0.5000000f, 0.8535534f, 1.0f},
    {Ease::kInQuad, "InQuad", 0.0f, 0.0625000f, 0.2500000f, 0.5625000f, 1.0f},
    {Ease::kOutQuad, "OutQuad", 0.0f, 0.4375000f, 0.7500000f, 0.9375000f, 1.0f},
    {Ease::kInOutQuad, "InOutQuad", 0.0f, 0.1250000f, 0.5000000f, 0.8750000f, 1.0f},
    {Ease::kInCubic, "InCubic", 0.0f, 0.0156250f, 0.1250000f, 0.4218750f, 1.0f},
    {Ease::kOutCubic, "OutCubic", 0.0f, 0.5781250f, 0.8750000f, 0.9843750f, 1.0f},
    {Ease::kInOutCubic, "InOutCubic", 0.0f, 0.0625000f, 0.5000000f, 0.9375000f, 1.0f},
    {Ease::kInQuart, "InQuart", 0.0f, 0.0039062f, 0.0625000f, 0.3164062f, 1.0f},
    {Ease::kOutQuart, "OutQuart", 0.0f, 0.6835938f, 0.9375000f, 0.9960938f, 1.0f},
    {Ease::kInOutQuart, "InOutQuart", 0.0f, 0.0312500f, 0.5000000f, 0.9687500f, 1.0f},
    {Ease::kInExpo, "InExpo", 0.0f, 0.0055243f, 0.0312500f, 0.1767767f, 1.0f},
    {Ease::kOutExpo, "OutExpo", 0.0f, 0.8232233f, 0.9687500f, 0.9944757f, 1.0f},
    {Ease::kInOutExpo, "InOutExpo", 0.0f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0f},
    {Ease::kInBack, "InBack", 0.0f, -0.0641366f, -0.0876975f, 0.1825903f, 1.0f},
    {Ease::kOutBack, "OutBack", 0.0f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0f},
    {Ease::kInOutBack, "InOutBack", 0.0f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0f},
    {Ease::kInElastic, "InElastic", 0.0f, -0.0055243f, -0.0156250f, 0.0883883f, 1.0f},
    {Ease::kOutElastic, "OutElastic", 0.0f, 0.9116117f, 1.0156250f, 1.0055243f, 1.0f},
    {Ease::kInOutElastic, "InOutElastic", 0.0f, 0.0119694f, 0.5000000f, 0.9880306f, 1.0f},
    {Ease::kInBounce, "InBounce", 0.0f, 0.0273438f, 0.2343750f, 0.5273438f, 1.0f},
    {Ease::kOutBounce, "OutBounce", 0.0f, 0.4726562f, 0.7656250f, 0.9726562f, 1.0f},
    {Ease::kInOutBounce, "InOutBounce", 0.0f, 0.1171875f, 0.5000000f, 0.8828125f, 1.0f},
};

TEST(EasingTest, MatchesTheStandardEquations) {
  // A set counts each curve once, so a duplicated row can't hide one that was left out when the
  // size is compared with kEaseCount.
  std::set<Ease> covered;
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    covered.insert(c.ease);
    EXPECT_NEAR(Evaluate(c.ease, 0.0f), c.at_0, 1e-6f);
    // The table is rounded to seven decimals and Evaluate works in float, so the inner points are
    // compared with a small tolerance.
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.at_quarter, 2e-6f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.at_half, 2e-6f);
    EXPECT_NEAR(Evaluate(c.ease, 0.75f), c.at_three_quarters, 2e-6f);
    EXPECT_NEAR(Evaluate(c.ease, 1.0f), c.at_1, 1e-6f);
  }
  EXPECT_EQ(covered.size(), static_cast<size_t>(kEaseCount)) << "every curve has a row";
}

TEST(EasingTest, ClampsOutsideTheUnitInterval) {
  for (const EaseCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Only the time is clamped, not the result: InBack is about -0.088 at 0.5 and OutBack about
    // 1.088, and both must stay that way. Outside the interval the result is exactly 0 or 1, with
    // no tolerance.
    EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.5f), 1.0f);
  }
}

TEST(EasingTest, NamesRoundTripAndCommonSpellingsParse) {
  for (const EaseCase& c : kCases) {
    EXPECT_EQ(EaseName(c.ease), c.name);
    // Parsing is the inverse of naming for every row.
    EXPECT_EQ(EaseFromName(c.name), c.ease) << c.name;
  }
  // A spelling other than the one EaseName gives, and the curve it must parse to.
  struct Alias {
    const char* text;
    Ease ease;
  };
  // Case, hyphens and underscores make no difference, and the word "ease" may stand before or
  // after the curve's name.
  const Alias aliases[] = {
      {"easeOutBack", Ease::kOutBack},     {"ease-in-sine", Ease::kInSine},
      {"out_bounce", Ease::kOutBounce},    {"OUTELASTIC", Ease::kOutElastic},
      {"inOutQuadEase", Ease::kInOutQuad}, {"linear", Ease::kLinear},
  };
  for (const Alias& a : aliases) EXPECT_EQ(EaseFromName(a.text), a.ease) << a.text;
  // Nothing is guessed. "ease" alone leaves no curve name, "OutBak" is close but wrong, and
  // "InOutInSine" must not match on the valid name at its end.
  for (const char* bad : {"", "ease", "OutBak", "punch", "InOutInSine"}) {
    EXPECT_FALSE(EaseFromName(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace engine

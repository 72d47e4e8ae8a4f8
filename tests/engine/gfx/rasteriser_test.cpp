/*
 * Draws small items into tiny textures and compares the pixels with values worked out by hand,
 * from placement, clipping, blending and filtering to whole draw lists. Many tests use a texture
 * whose red and green encode each texel's position and turn the target back into text, so a
 * failure shows which texel landed where. The last test draws one crowded scene with different
 * thread counts and needs identical bytes; the thread count is shared by the whole process, so a
 * guard object puts it back.
 */
#include "engine/gfx/rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

// Texture with distinct opaque texels: (x, y) -> (10 + x, 20 + y, 0).
std::shared_ptr<Texture2D> Numbered(int w, int h) {
  // Keep both sizes at 10 or less when the result goes to Dump, which prints each coordinate as a
  // single character counted up from '0'.
  auto t = Texture2D::Create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t->SetPixel32(x, y, Color32(uint8_t(10 + x), uint8_t(20 + y), 0));
  }
  return t;
}

// The transform maps the unit square, not the texture size, onto target pixels: Scale(2, 2) covers
// 2x2 pixels whatever the texture measures.
DrawItem Quad(std::shared_ptr<Texture2D> tex, Affine2D transform) {
  DrawItem item;
  // Has to come before the move below, which leaves tex null.
  item.source = Rect(0, 0, float(tex->width()), float(tex->height()));
  item.texture = std::move(tex);
  item.transform = transform;
  return item;
}

// Rows top to bottom as texel ids "xy" (x = r - 10, y = g - 20), "." for untouched.
std::string Dump(const Texture2D& t) {
  std::string s;
  // Row 0 is the bottom of a texture, so the walk starts at the last row to print the picture the
  // right way up.
  for (int y = t.height() - 1; y >= 0; --y) {
    for (int x = 0; x < t.width(); ++x) {
      Color32 c = t.GetPixel32(x, y);
      // Relies on a new target being fully transparent. A drawn texel with alpha 0 would look
      // untouched too.
      if (c.a == 0) {
        s += " ..";
      } else {
        s += ' ';
        s += char('0' + c.r - 10);
        s += char('0' + c.g - 20);
      }
    }
    s += '\n';
  }
  return s;
}

TEST(RasteriserTest, PlacesTexelsForEachTransform) {
  struct Case {
    const char* name;
    Affine2D transform;
    const char* expected;  // 4x4 target, top row first
  };
  // The first two numbers are where the unit x axis goes, the next two the y axis, the last two
  // the offset. A pixel takes the texel under its centre: in "mirrored x", pixel 1 has its centre
  // at 1.5, (1.5 - 3) / -2 = 0.75 of the way across, which is texel 1, so the columns come out
  // swapped.
  const Case cases[] = {
      {"identity at (1,1)", Affine2D{2, 0, 0, 2, 1, 1},
       " .. .. .. ..\n .. 01 11 ..\n .. 00 10 ..\n .. .. .. ..\n"},
      {"scaled 2x", Affine2D{4, 0, 0, 4, 0, 0},
       " 01 01 11 11\n 01 01 11 11\n 00 00 10 10\n 00 00 10 10\n"},
      {"non-uniform", Affine2D{4, 0, 0, 2, 0, 1},
       " .. .. .. ..\n 01 01 11 11\n 00 00 10 10\n .. .. .. ..\n"},
      {"mirrored x", Affine2D{-2, 0, 0, 2, 3, 1},
       " .. .. .. ..\n .. 11 01 ..\n .. 10 00 ..\n .. .. .. ..\n"},
      // 90 degrees anticlockwise about the origin, then moved into view.
      {"rotated 90", Affine2D::Translate(3, 1) * Affine2D::Rotate(90) * Affine2D::Scale(2, 2),
       " .. .. .. ..\n .. 11 10 ..\n .. 01 00 ..\n .. .. .. ..\n"},
      {"partly outside", Affine2D{2, 0, 0, 2, -1, 3},
       " 10 .. .. ..\n .. .. .. ..\n .. .. .. ..\n .. .. .. ..\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new target for each case, so nothing drawn earlier can fill in for a missing pixel.
    Texture2D target(4, 4);
    Rasteriser::Draw(target, Quad(Numbered(2, 2), c.transform));
    EXPECT_EQ(Dump(target), c.expected);
  }
}

TEST(RasteriserTest, SourceRectAndClipLimitTheDraw) {
  Texture2D target(4, 4);
  // The quad spreads the 2x2 source over 4x4 pixels, two pixels per texel each way. The clip then
  // cuts off the top row and the right column without rescaling: pixel (2, 2) still shows texel
  // (2, 3).
  DrawItem item = Quad(Numbered(4, 4), Affine2D{4, 0, 0, 4, 0, 0});
  item.source = Rect(1, 2, 2, 2);  // texels x 1..2, y 2..3
  item.clip_enabled = true;
  item.clip = RectInt{0, 0, 3, 3};  // bottom-left 3x3
  Rasteriser::Draw(target, item);
  EXPECT_EQ(Dump(target),
            " .. .. .. ..\n"
            " 13 13 23 ..\n"
            " 12 12 22 ..\n"
            " 12 12 22 ..\n");
}

TEST(RasteriserTest, BlendsStraightAlphaWithTint) {
  struct Case {
    const char* name;
    Color32 dst;
    Color32 texel;
    Color tint;
    bool greyscale;
    Color32 expected;
  };
  // Colour channels are not premultiplied by alpha. White at alpha 128 over black gives 255 * 128
  // / 255 = 128, and black at alpha 25 over white leaves 255 * 230 / 255 = 230. In the last case
  // pure red has a grey value of 77, and the tint's green of 0.5 then takes it to 39, which shows
  // that grey comes before the tint.
  const Case cases[] = {
      {"opaque replaces",
       {10, 20, 30, 255},
       {200, 100, 50, 255},
       Color::White(),
       false,
       {200, 100, 50, 255}},
      {"half over opaque",
       {0, 0, 0, 255},
       {255, 255, 255, 128},
       Color::White(),
       false,
       {128, 128, 128, 255}},
      {"tint multiplies",
       {0, 0, 0, 255},
       {255, 200, 100, 255},
       Color(1, 0.5f, 0, 1),
       false,
       {255, 100, 0, 255}},
      {"tint alpha 25/255 over white",
       {255, 255, 255, 255},
       {0, 0, 0, 255},
       Color::FromBytes(255, 255, 255, 25),
       false,
       {230, 230, 230, 255}},
      {"transparent texel keeps",
       {1, 2, 3, 4},
       {255, 0, 0, 0},
       Color::White(),
       false,
       {1, 2, 3, 4}},
      {"zero tint alpha keeps",
       {1, 2, 3, 255},
       {255, 0, 0, 255},
       Color(1, 1, 1, 0),
       false,
       {1, 2, 3, 255}},
      {"over transparent takes source",
       {0, 0, 0, 0},
       {255, 0, 0, 128},
       Color::White(),
       false,
       {255, 0, 0, 128}},
      // 0.5 red over 0.5 blue: alpha 0.75, colour weighted 2:1 towards the source.
      {"over translucent",
       {0, 0, 255, 128},
       {255, 0, 0, 128},
       Color::White(),
       false,
       {170, 0, 85, 192}},
      {"greyscale then tint",
       {0, 0, 0, 255},
       {255, 0, 0, 255},
       Color(1, 0.5f, 1, 1),
       true,
       {77, 39, 77, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D target(1, 1);
    target.SetPixel32(0, 0, c.dst);
    auto tex = Texture2D::Create(1, 1);
    tex->SetPixel32(0, 0, c.texel);
    // Covers the single pixel exactly, so the result is down to blending alone.
    DrawItem item = Quad(tex, Affine2D::Scale(1, 1));
    item.color = c.tint;
    item.greyscale = c.greyscale;
    Rasteriser::Draw(target, item);
    EXPECT_EQ(target.GetPixel32(0, 0), c.expected);
  }
}

TEST(RasteriserTest, SolidQuadsAndClear) {
  Texture2D target(3, 1);
  Rasteriser::Clear(target, Color(0, 0, 1, 1));
  // Without a texture the item is a plain quad in its own colour.
  DrawItem solid;
  // Covers x from 1 to 3, so pixel 0 must keep the clear colour.
  solid.transform = Affine2D::FromRect(Rect(1, 0, 2, 1));
  solid.color = Color(1, 0, 0, 0.5f);
  Rasteriser::Draw(target, solid);
  EXPECT_EQ(target.GetPixel32(0, 0), Color32(0, 0, 255, 255));
  // Half red over blue: 127.5 goes up to 128 for red, while the blue left over is 127, so the two
  // still add up to 255.
  EXPECT_EQ(target.GetPixel32(1, 0), Color32(128, 0, 127, 255));
  EXPECT_EQ(target.GetPixel32(2, 0), Color32(128, 0, 127, 255));
}

TEST(RasteriserTest, BilinearInterpolatesAndStaysInsideTheSource) {
  // Two texels black | white, stretched over 4 pixels: a ramp with clamped ends.
  auto tex = Texture2D::Create(3, 1);
  tex->SetPixel32(0, 0, Color32(0, 0, 0, 255));
  tex->SetPixel32(1, 0, Color32(255, 255, 255, 255));
  tex->SetPixel32(2, 0, Color32(255, 0, 0, 255));  // outside the source: must not bleed
  Texture2D target(4, 1);
  DrawItem item = Quad(tex, Affine2D::Scale(4, 1));
  item.source = Rect(0, 0, 2, 1);
  item.filter = FilterMode::kBilinear;
  Rasteriser::Draw(target, item);
  EXPECT_EQ(target.GetPixel32(0, 0), Color32(0, 0, 0, 255));
  // The pixel centre at 1.5 maps to 0.75 in the source, a quarter of the way from the first
  // texel's centre at 0.5 to the second's at 1.5: 255 / 4 rounds to 64. Pixel 2 mirrors it with
  // 191. The outer pixels lie beyond the texel centres and are clamped to the end texels.
  EXPECT_EQ(target.GetPixel32(1, 0), Color32(64, 64, 64, 255));
  EXPECT_EQ(target.GetPixel32(2, 0), Color32(191, 191, 191, 255));
  EXPECT_EQ(target.GetPixel32(3, 0), Color32(255, 255, 255, 255));
}

TEST(RasteriserTest, BilinearDoesNotDarkenAtTransparentEdges) {
  auto tex = Texture2D::Create(2, 1);
  tex->SetPixel32(0, 0, Color32(255, 0, 0, 255));
  tex->SetPixel32(1, 0, Color32(0, 0, 0, 0));
  Texture2D target(4, 1);
  DrawItem item = Quad(tex, Affine2D::Scale(4, 1));
  item.filter = FilterMode::kBilinear;
  Rasteriser::Draw(target, item);
  // This pixel mixes a quarter of red with three quarters of a transparent texel, so alpha is 255
  // / 4, rounded to 64. Colour has to be weighted by alpha: a plain average would also pull red
  // down to 64 and show as a dark fringe.
  Color32 mid = target.GetPixel32(2, 0);
  EXPECT_EQ(mid.r, 255);
  EXPECT_EQ(mid.a, 64);
}

TEST(RasteriserTest, BlitStretchesTheWholeSourceOverTheTarget) {
  struct Case {
    const char* name;
    int src_w, src_h, dst_w, dst_h;
    FilterMode filter;
    std::string want;  // Dump() of the target
  };
  // In the halving case the first output centre lies midway between texels 0 and 1, so red is
  // 10.5, rounded to 11 and printed as 1; the second gives 12.5, printed as 3. In the widening
  // case the inner pixels have red 10.25 and 10.75, which round to texels 0 and 1, so the ramp
  // prints as one step.
  const Case cases[] = {
      {"same size is a copy", 2, 2, 2, 2, FilterMode::kBilinear, " 01 11\n 00 10\n"},
      {"nearest doubling keeps the lower-left origin", 2, 2, 4, 4, FilterMode::kPoint,
       " 01 01 11 11\n 01 01 11 11\n 00 00 10 10\n 00 00 10 10\n"},
      // Each output centre falls between four texels: their rounded mean.
      {"bilinear halving", 4, 4, 2, 2, FilterMode::kBilinear, " 13 33\n 11 31\n"},
      {"bilinear widening clamps at the edges", 2, 1, 4, 1, FilterMode::kBilinear,
       " 00 00 10 10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = Numbered(c.src_w, c.src_h);
    Texture2D dst(c.dst_w, c.dst_h);
    Rasteriser::Blit(*src, dst, c.filter);
    EXPECT_EQ(Dump(dst), c.want);
  }
}

TEST(RasteriserTest, BlitReplacesTargetPixelsInsteadOfBlending) {
  auto src = Texture2D::Create(2, 1);
  src->SetPixel32(0, 0, Color32(0, 0, 0, 0));
  src->SetPixel32(1, 0, Color32(255, 0, 0, 128));
  Texture2D dst(2, 1);
  // Opaque white would remain visible in both pixels if the source were blended instead of copied.
  dst.Fill(Color32(255, 255, 255, 255));
  // A blit has to raise the version, so code that compares versions can tell that the pixels
  // changed.
  uint64_t version = dst.version();
  Rasteriser::Blit(*src, dst);
  EXPECT_EQ(dst.GetPixel32(0, 0), Color32(0, 0, 0, 0));
  EXPECT_EQ(dst.GetPixel32(1, 0), Color32(255, 0, 0, 128));
  EXPECT_GT(dst.version(), version);

  // An empty source leaves a cleared target; an empty target is left alone.
  Texture2D empty(0, 0);
  Rasteriser::Blit(empty, dst);
  EXPECT_EQ(dst.GetPixels32(), std::vector<Color32>(2, Color32{}));
  Rasteriser::Blit(*src, empty);
  EXPECT_EQ(empty.width(), 0);
}

TEST(RasteriserTest, RenderDrawsTargetsAndScreenPassesInOrder) {
  DrawList list;
  list.SetScreenSize(2, 1);
  auto offscreen = Texture2D::Create(1, 1);
  // A pass with a texture draws into it; a null target means the screen. The flag says whether the
  // pass clears its target first.
  list.AddPass("target", offscreen, true, Color(0, 1, 0, 1));
  list.AddPass("world", nullptr, true, Color(0, 0, 1, 1));
  // Goes into the pass added last, so the order of these calls decides what lands where.
  list.AddRect(Rect(1, 0, 1, 1), Color(1, 0, 0, 1));
  // Does not clear, so the half-transparent white below blends with what the world pass left.
  list.AddPass("ui", nullptr, false, Color::Clear());
  list.AddRect(Rect(0, 0, 2, 1), Color(1, 1, 1, 0.5f));
  // Starts empty: Render has to give it the list's screen size.
  Texture2D screen(0, 0);
  Rasteriser::Render(list, &screen);
  EXPECT_EQ(offscreen->GetPixel32(0, 0), Color32(0, 255, 0, 255));
  ASSERT_EQ(screen.width(), 2);
  // Half white over blue here and over red in the next pixel. With the passes swapped, the world's
  // clear would wipe the white out.
  EXPECT_EQ(screen.GetPixel32(0, 0), Color32(128, 128, 255, 255));
  EXPECT_EQ(screen.GetPixel32(1, 0), Color32(255, 128, 128, 255));
  // Counts the rectangles of all passes together; clears are not items.
  EXPECT_EQ(list.item_count(), 2u);
}

TEST(RasteriserTest, DegenerateItemsDrawNothing) {
  Texture2D target(2, 2);
  const DrawItem items[] = {
      Quad(Numbered(2, 2), Affine2D{0, 0, 0, 2, 0, 0}),      // zero width
      Quad(Numbered(2, 2), Affine2D{2, 0, 0, 2, 100, 100}),  // far away
      Quad(Texture2D::Create(0, 0), Affine2D::Scale(2, 2)),  // empty texture
  };
  // All share one target, which is dumped only after the clipped item as well, so a stray pixel
  // from any of them shows up.
  for (const DrawItem& item : items) Rasteriser::Draw(target, item);
  DrawItem clipped = Quad(Numbered(2, 2), Affine2D::Scale(2, 2));
  clipped.clip_enabled = true;
  // The quad covers the whole target, so only the clip, which lies outside it, keeps the pixels
  // untouched.
  clipped.clip = RectInt{5, 5, 1, 1};
  Rasteriser::Draw(target, clipped);
  EXPECT_EQ(Dump(target), " .. ..\n .. ..\n");
  // Non-finite transforms are skipped.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Covers a NaN in the scale and an infinity of either sign in the offset.
  for (Affine2D bad : {Affine2D{nan, 0, 0, 2, 0, 0}, Affine2D{2, 0, 0, 2, inf, 0},
                       Affine2D{2, 0, 0, 2, 0, -inf}}) {
    Rasteriser::Draw(target, Quad(Numbered(2, 2), bad));
  }
  EXPECT_EQ(Dump(target), " .. ..\n .. ..\n");
}

TEST(RasteriserTest, ExtremeTransformsStayInsideTheTarget) {
  // Each must draw only within the target and texture (checked by the sanitizer build) and
  // leave a sampled texel where one is expected.
  const Affine2D cases[] = {
      Affine2D{1e20f, 0, 0, 1e20f, -5e19f, -5e19f},  // huge: covers everything
      Affine2D{1e-20f, 0, 0, 1e-20f, 1, 1},          // tiny: covers nothing
      Affine2D{1e6f, 1e6f, -1e6f, 1e6f, 0, 0},       // huge and rotated
      Affine2D{3, 1e-7f, 1e-7f, 3, -0.5f, -0.5f},    // nearly axis aligned
  };
  for (const Affine2D& m : cases) {
    for (FilterMode filter : {FilterMode::kPoint, FilterMode::kBilinear}) {
      Texture2D target(5, 3);
      DrawItem item = Quad(Numbered(3, 2), m);
      item.filter = filter;
      // Half transparent, so each draw goes through blending; over an empty target the colour must
      // still come out unweakened.
      item.color = Color(1, 1, 1, 0.5f);
      Rasteriser::Draw(target, item);
      // The texture is 3 wide, so its red values run from 10 to 12 and untouched pixels have 0. A
      // higher value would mean a colour that is not in the texture.
      for (Color32 c : target.pixels()) EXPECT_LE(c.r, 12);
    }
  }
}

}  // namespace
// Restores the rasteriser's thread count when a test ends.
class ThreadCount {
 public:
  // The setting is static and would otherwise leak into tests that run later. The destructor also
  // covers a test that returns early.
  ThreadCount() : saved_(Rasteriser::Threads()) {}
  ~ThreadCount() { Rasteriser::SetThreads(saved_); }

 private:
  int saved_;
};

// A crowded target drawn in bands on several threads is byte for byte the one drawn on one: every
// kind of item, overlapping and crossing band edges, translucent over translucent.
TEST(RasteriserTest, BandsOnThreadsDrawTheSameBytesAsOneThread) {
  ThreadCount restore;
  // A fixed seed makes the same scene on each run, so a mismatch can be reproduced.
  std::mt19937 rng(7);
  auto texture = Texture2D::Create(37, 23);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      // C++ does not fix the order in which these arguments call rng(), so the picture may differ
      // between compilers. That does no harm, since the one-thread and threaded draws share this
      // texture. About two thirds of the texels are opaque and the rest have a random alpha.
      texture->SetPixel32(x, y,
                          Color32(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()),
                                  uint8_t(rng() % 3 ? 255 : rng())));
    }
  }
  auto unit = [&rng] { return float(rng() % 1000) / 1000.0f; };
  std::vector<DrawItem> items;
  for (int i = 0; i < 300; ++i) {
    DrawItem item;
    // Every seventh item keeps no texture and is drawn as a solid quad.
    if (i % 7 != 0) {
      item.texture = texture;
      // Can reach almost x 42 and y 26, past the 37x23 texture, so sources that stick out are part
      // of the mix.
      item.source = Rect(unit() * 10, unit() * 5, 5 + unit() * 27, 3 + unit() * 18);
    }
    // In radians, up to about a full turn. The other two thirds of the items stay axis aligned.
    float angle = i % 3 == 0 ? unit() * 6.28f : 0.0f;
    float w = 5 + unit() * 400, h = 5 + unit() * 300;
    // A w by h rectangle turned about its corner, then moved to a random point of the 640x480
    // target; many hang over the edges and overlap each other.
    item.transform = Affine2D{w * std::cos(angle), w * std::sin(angle), -h * std::sin(angle),
                              h * std::cos(angle), unit() * 640,        unit() * 480};
    item.color =
        Color(0.5f + unit() / 2, 0.5f + unit() / 2, 0.5f + unit() / 2, i % 4 == 0 ? unit() : 1.0f);
    item.filter = i % 2 ? FilterMode::kBilinear : FilterMode::kPoint;
    item.greyscale = i % 11 == 0;
    if (i % 5 == 0) {
      item.clip_enabled = true;
      item.clip = RectInt{int(unit() * 300), int(unit() * 200), 200, 150};
    }
    items.push_back(std::move(item));
  }
  auto draw = [&items](int threads) {
    // Stays in force after the lambda returns; the guard above is what resets it.
    Rasteriser::SetThreads(threads);
    auto target = Texture2D::Create(640, 480);
    // A translucent background lets each blend change alpha as well as colour, so items drawn in a
    // different order would show up in the bytes.
    target->Fill(Color32(10, 20, 30, 128));
    Rasteriser::DrawItems(*target, items);
    return std::vector<Color32>(target->pixels().begin(), target->pixels().end());
  };
  const std::vector<Color32> one = draw(1);
  for (int threads : {2, 3, 6}) {
    // Comparing inside EXPECT_TRUE keeps lists of pixels out of the failure message; the target
    // has 307200 of them.
    EXPECT_TRUE(draw(threads) == one) << threads << " threads";
  }
  // The last count must still be set as given, which shows that the setter accepted it unchanged.
  EXPECT_EQ(Rasteriser::Threads(), 6);
}

}  // namespace engine

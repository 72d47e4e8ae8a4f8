#include "engine/gfx/texture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

std::shared_ptr<Texture2D> Checker(int w, int h) {
  auto t = Texture2D::Create(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      t->SetPixel32(x, y,
                    Color32(uint8_t(x * 40), uint8_t(y * 40), uint8_t(x + y), uint8_t(255 - x)));
    }
  }
  return t;
}

TEST(Texture2DTest, OriginIsLowerLeftAndStorageIsTopRowFirst) {
  Texture2D t(3, 2);
  t.SetPixel32(0, 0, Color32(1, 2, 3, 4));  // bottom-left
  t.SetPixel32(2, 1, Color32(5, 6, 7, 8));  // top-right
  EXPECT_EQ(t.GetPixel32(0, 0), Color32(1, 2, 3, 4));
  EXPECT_EQ(t.row(1)[0], Color32(1, 2, 3, 4));
  EXPECT_EQ(t.row(0)[2], Color32(5, 6, 7, 8));
  // GetPixels32 is bottom row first.
  std::vector<Color32> all = t.GetPixels32();
  EXPECT_EQ(all[0], Color32(1, 2, 3, 4));
  EXPECT_EQ(all[5], Color32(5, 6, 7, 8));
  // Outside reads transparent black, writes nothing.
  EXPECT_EQ(t.GetPixel32(-1, 0), Color32());
  EXPECT_EQ(t.GetPixel32(3, 0), Color32());
  uint64_t v = t.version();
  t.SetPixel32(0, 2, Color32(9, 9, 9, 9));
  EXPECT_EQ(t.version(), v);
}

TEST(Texture2DTest, SetPixelsChecksSizeAndBumpsVersion) {
  Texture2D t(2, 2);
  uint64_t v = t.version();
  EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(3)));
  EXPECT_EQ(t.version(), v);
  std::vector<Color32> px = {Color32(1, 0, 0), Color32(2, 0, 0), Color32(3, 0, 0),
                             Color32(4, 0, 0)};
  EXPECT_TRUE(t.SetPixels32(px));
  EXPECT_GT(t.version(), v);
  EXPECT_EQ(t.GetPixels32(), px);
  EXPECT_EQ(t.GetPixel32(0, 1), Color32(3, 0, 0));
  // Float colours round to the nearest byte and clamp.
  t.SetPixel(1, 1, Color(0.5f, 2.0f, -1.0f, 1.0f));
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(128, 255, 0, 255));
  EXPECT_NE(Texture2D(1, 1).id(), Texture2D(1, 1).id());
}

TEST(Texture2DTest, PngRoundTripKeepsEveryPixel) {
  auto t = Checker(7, 5);
  std::vector<uint8_t> png = t->EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 7);
  EXPECT_EQ(back.height(), 5);
  EXPECT_EQ(back.GetPixels32(), t->GetPixels32());
  EXPECT_EQ(back.GetPixel32(6, 4), t->GetPixel32(6, 4));
}

TEST(Texture2DTest, ReadPixelsCopiesAClippedRegion) {
  struct Case {
    const char* name;
    RectInt rect;
    int dest_x, dest_y;
    std::vector<std::pair<int, int>> from_to;  // source x,y -> dest x,y (as x*10+y)
  };
  const Case cases[] = {
      {"inside", {1, 1, 2, 2}, 0, 0, {{11, 0}, {21, 10}, {12, 1}, {22, 11}}},
      {"clipped by the source", {3, 3, 5, 5}, 0, 0, {{33, 0}, {44, 11}}},
      {"clipped by the destination", {0, 0, 5, 5}, 2, 2, {{0, 22}, {11, 33}}},
      {"negative destination", {0, 0, 5, 5}, -1, 0, {{10, 0}, {21, 11}}},
  };
  auto source = Checker(5, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D dest(4, 4);
    uint64_t v = dest.version();
    dest.ReadPixels(*source, c.rect, c.dest_x, c.dest_y);
    EXPECT_GT(dest.version(), v);
    for (auto [from, to] : c.from_to) {
      EXPECT_EQ(dest.GetPixel32(to / 10, to % 10), source->GetPixel32(from / 10, from % 10))
          << from << " -> " << to;
    }
  }
  Texture2D dest(4, 4);
  dest.ReadPixels(*source, {0, 0, 5, 5}, 0, 0);
  EXPECT_EQ(dest.GetPixel32(3, 3), source->GetPixel32(3, 3));
  EXPECT_EQ(dest.GetPixel32(0, 0), source->GetPixel32(0, 0));
}

// A PNG whose header claims a size: enough for the size check, no pixel data.
std::vector<uint8_t> PngHeaderClaiming(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = Checker(2, 2)->EncodeToPNG();
  // IHDR width and height live at bytes 16..23, big endian.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = uint8_t(w >> (24 - 8 * i));
    png[20 + i] = uint8_t(h >> (24 - 8 * i));
  }
  return png;
}

TEST(Texture2DTest, RefusesBadOrOversizedImagesAndKeepsItsPixels) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ImageLimits limits;
  };
  ImageLimits small;
  small.max_width = 4;
  small.max_height = 4;
  ImageLimits few_pixels;
  few_pixels.max_pixels = 3;
  std::vector<uint8_t> png = Checker(2, 2)->EncodeToPNG();
  std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
  const Case cases[] = {
      {"empty", {}, {}},
      {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
      {"truncated", truncated, {}},
      {"huge header", PngHeaderClaiming(100000, 100000), {}},
      {"wide header", PngHeaderClaiming(9000, 1), {}},
      {"over width limit", Checker(5, 1)->EncodeToPNG(), small},
      {"over pixel limit", png, few_pixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture2D t(1, 1);
    t.SetPixel32(0, 0, Color32(9, 8, 7, 6));
    uint64_t v = t.version();
    EXPECT_FALSE(t.LoadImage(c.bytes, c.limits));
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.GetPixel32(0, 0), Color32(9, 8, 7, 6));
    EXPECT_EQ(t.version(), v);
    EXPECT_EQ(Texture2D::FromImage(c.bytes, c.limits), nullptr);
  }
  int w = 0, h = 0;
  EXPECT_TRUE(ReadImageSize(PngHeaderClaiming(100000, 3), &w, &h));
  EXPECT_EQ(w, 100000);
  EXPECT_EQ(h, 3);
}

}  // namespace
}  // namespace engine

/*
 * Exercises Texture2D and ReadImageSize: pixel addressing, bulk writes, region copies, and the
 * decoding of PNG and JPEG bytes. The inputs are built in memory: Checker makes pixels that depend
 * on their position, and the PNG and JPEG helpers turn pixels into file bytes, some of them with
 * patched size fields. The refusal tests give a 1 x 1 texture a known colour, feed it bytes that
 * must be refused, and check that its size and pixel are unchanged. Two row orders meet here: y
 * counts up from the bottom in the pixel calls, while row() and the raw JPEG buffer count down
 * from the top.
 */
#include "engine/gfx/texture.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

// Red tells columns apart and green tells rows apart, so a flipped, shifted or transposed copy no
// longer matches. Pixel (6, 4) is (240, 160, 10, 249). The casts wrap at 256, so x = 7 gives red
// 280 - 256 = 24; up to width 7 the red values do not wrap.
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
  // Width and height differ so that mixing them up shows. With height 2, y = 0 is stored in row 2
  // - 1 - 0 = 1.
  Texture2D t(3, 2);
  t.SetPixel32(0, 0, Color32(1, 2, 3, 4));  // bottom-left
  t.SetPixel32(2, 1, Color32(5, 6, 7, 8));  // top-right
  EXPECT_EQ(t.GetPixel32(0, 0), Color32(1, 2, 3, 4));
  EXPECT_EQ(t.row(1)[0], Color32(1, 2, 3, 4));
  EXPECT_EQ(t.row(0)[2], Color32(5, 6, 7, 8));
  // GetPixels32 is bottom row first.
  std::vector<Color32> all = t.GetPixels32();
  EXPECT_EQ(all[0], Color32(1, 2, 3, 4));
  // The index is y * width + x, here 1 * 3 + 2 = 5.
  EXPECT_EQ(all[5], Color32(5, 6, 7, 8));
  // Outside reads transparent black, writes nothing.
  EXPECT_EQ(t.GetPixel32(-1, 0), Color32());
  EXPECT_EQ(t.GetPixel32(3, 0), Color32());
  // y = 2 is one past the top row, so the write below is dropped and must not count as a change.
  uint64_t v = t.version();
  t.SetPixel32(0, 2, Color32(9, 9, 9, 9));
  EXPECT_EQ(t.version(), v);
}

TEST(Texture2DTest, SetPixelsChecksSizeAndBumpsVersion) {
  Texture2D t(2, 2);
  uint64_t v = t.version();
  // Three colours cannot fill four pixels; the call is refused as a whole and the version stays.
  EXPECT_FALSE(t.SetPixels32(std::vector<Color32>(3)));
  EXPECT_EQ(t.version(), v);
  std::vector<Color32> px = {Color32(1, 0, 0), Color32(2, 0, 0), Color32(3, 0, 0),
                             Color32(4, 0, 0)};
  EXPECT_TRUE(t.SetPixels32(px));
  EXPECT_GT(t.version(), v);
  EXPECT_EQ(t.GetPixels32(), px);
  // Element 2 is x 0, y 1, since the list starts with the bottom row of two.
  EXPECT_EQ(t.GetPixel32(0, 1), Color32(3, 0, 0));
  // Float colours round to the nearest byte and clamp.
  t.SetPixel(1, 1, Color(0.5f, 2.0f, -1.0f, 1.0f));
  // 0.5 * 255 is 127.5, which rounds up to 128; 2.0 clamps to 255 and -1.0 to 0.
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(128, 255, 0, 255));
  // Both temporaries live until the end of the statement, so this compares the ids of two textures
  // that exist together.
  EXPECT_NE(Texture2D(1, 1).id(), Texture2D(1, 1).id());
}

TEST(Texture2DTest, PngRoundTripKeepsEveryPixel) {
  auto t = Checker(7, 5);
  std::vector<uint8_t> png = t->EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
  // Starts at another size, so a successful load also has to resize the texture.
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 7);
  EXPECT_EQ(back.height(), 5);
  EXPECT_EQ(back.GetPixels32(), t->GetPixels32());
  EXPECT_EQ(back.GetPixel32(6, 4), t->GetPixel32(6, 4));
}

TEST(Texture2DTest, ReadPixelsCopiesAClippedRegion) {
  // Coordinates are packed in decimal, so 21 means x 2, y 1. That works while both stay below 10.
  struct Case {
    const char* name;
    RectInt rect;
    int dest_x, dest_y;
    std::vector<std::pair<int, int>> from_to;  // source x,y -> dest x,y (as x*10+y)
  };
  // Clipping moves both sides together. A 5 x 5 rect at (3, 3) of a 5 x 5 source leaves 2 x 2
  // pixels, so 33 goes to 00 and 44 to 11. With dest_x -1 the first source column falls off the
  // left edge, and source (1, 0) lands on (0, 0).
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

// Writes the most significant byte first, over bytes that must already exist; the vector does not
// grow. For value 300 and size 2 the shifts are 8 and 0, giving bytes 1 and 44.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = uint8_t(value >> (8 * (size - 1 - i)));
}

// A PNG whose header claims a size: enough for the size check, no pixel data to match.
std::vector<uint8_t> PngHeaderClaiming(uint32_t w, uint32_t h) {
  // Starting from a valid file leaves the claimed size as the odd part of it.
  std::vector<uint8_t> png = Checker(2, 2)->EncodeToPNG();
  // IHDR: type at 12, width and height at 16..23, its CRC (over type and data) at 29.
  PutBigEndian(png, 16, w, 4);
  PutBigEndian(png, 20, h, 4);
  // 17 bytes are the 4 of the type and the 13 of the header data. This has to follow both size
  // writes: with a stale CRC a decoder could refuse the file before it looks at the size.
  PutBigEndian(png, 29, uint32_t(crc32(0, png.data() + 12, 17)), 4);
  return png;
}

// A JPEG made by libjpeg-turbo's own compressor: top half red, bottom half blue.
std::vector<uint8_t> MakeJpeg(int w, int h) {
  // The operands are widened before multiplying, so the product is not computed in int.
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      // y counts from the top in this buffer, so the red half ends up at high y in a Texture2D.
      bool top = y < h / 2;
      p[0] = top ? 220 : 10;
      p[1] = 20;
      p[2] = top ? 10 : 230;
      p[3] = 255;
    }
  }
  tjhandle handle = tjInitCompress();
  // With a null buffer, size 0 and no flags, tjCompress2 allocates the output itself. It is copied
  // into the vector and then given back with tjFree.
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  int result =
      tjCompress2(handle, rgba.data(), w, w * 4, h, TJPF_RGBA, &jpeg, &size, TJSAMP_444, 95, 0);
  std::vector<uint8_t> out;
  // A failed compression returns an empty vector, which the callers' own checks then catch.
  if (result == 0) out.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  return out;
}

// The JPEG with its frame header (SOF0) claiming another size.
std::vector<uint8_t> JpegClaiming(uint16_t w, uint16_t h) {
  std::vector<uint8_t> jpeg = MakeJpeg(16, 16);
  // The scan starts behind the two-byte start marker. From the marker at i come 2 bytes of length
  // and 1 of precision, so height is at i + 5 and width at i + 7. The last byte written is i + 8,
  // which the loop bound keeps inside the data.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      PutBigEndian(jpeg, i + 5, h, 2);
      PutBigEndian(jpeg, i + 7, w, 2);
      break;
    }
  }
  return jpeg;
}

// The context is the output vector. It appends, so the encoder may hand over its data in several
// pieces.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A PNG from another encoder, with `channels` per pixel (grey, grey and alpha, RGB).
std::vector<uint8_t> ForeignPng(int channels) {
  // Two pixels in one row take 2 * channels of these bytes. With 2 channels they are (10, 20) and
  // (30, 40): grey 10 with alpha 20, then grey 30 with alpha 40.
  const uint8_t pixels[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  std::vector<uint8_t> png;
  stbi_write_png_to_func(AppendBytes, &png, 2, 1, channels, pixels, 2 * channels);
  return png;
}

TEST(Texture2DTest, DecodesJpegAndPngFromOtherEncoders) {
  auto jpeg = Texture2D::FromImage(MakeJpeg(16, 8));
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->width(), 16);
  EXPECT_EQ(jpeg->height(), 8);
  // JPEG is lossy, so each colour may be off by 6, while alpha must match exactly. The byte
  // differences are computed as int and can go negative before abs.
  auto near = [](Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6 &&
           a.a == b.a;
  };
  // The origin is the lower left: y 7 is the top (red) row.
  EXPECT_TRUE(near(jpeg->GetPixel32(3, 7), Color32(220, 20, 10)));
  EXPECT_TRUE(near(jpeg->GetPixel32(12, 0), Color32(10, 20, 230)));

  struct Case {
    int channels;
    Color32 first, second;
  };
  // Grey is repeated into red, green and blue, and a missing alpha channel reads as 255.
  const Case cases[] = {
      {1, Color32(10, 10, 10, 255), Color32(20, 20, 20, 255)},
      {2, Color32(10, 10, 10, 20), Color32(30, 30, 30, 40)},
      {3, Color32(10, 20, 30, 255), Color32(40, 50, 60, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    auto png = Texture2D::FromImage(ForeignPng(c.channels));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->GetPixel32(0, 0), c.first);
    EXPECT_EQ(png->GetPixel32(1, 0), c.second);
  }
}

// Headers of the formats no caller wants; each would decode (or worse) in a general decoder.
std::vector<uint8_t> Tga19Bytes() {
  // Run-length true colour, 4096 x 4096, 32 bits, one byte of data.
  return {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x10, 32, 8, 0xff};
}

std::vector<uint8_t> TruncatedHdr() {
  // The header is complete and announces 8 x 8 pixels, but the data stops after five bytes.
  std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 8\n";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  for (uint8_t b : {0x02, 0x02, 0x00, 0x08, 0x85}) bytes.push_back(b);
  return bytes;
}

TEST(Texture2DTest, AcceptsOnlyPngAndJpegAndRefusesDamagedOnesCleanly) {
  std::vector<uint8_t> big_jpeg = MakeJpeg(64, 64);
  // Guards the end() - 30 below, and also catches an empty result from the compressor.
  ASSERT_GT(big_jpeg.size(), 100u);
  std::vector<uint8_t> truncated_jpeg(big_jpeg.begin(), big_jpeg.end() - 30);
  std::vector<uint8_t> bad_crc = Checker(4, 4)->EncodeToPNG();
  // A PNG ends with a 12-byte end chunk, preceded by the 4-byte CRC of the chunk before it. The
  // twentieth byte from the end is therefore still chunk data, and flipping one bit there breaks
  // the CRC.
  bad_crc[bad_crc.size() - 20] ^= 0x40;  // inside the image data
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"JPEG Huffman table overflow", {0xff, 0xd8, 0xff, 0xc4, 0x01, 0xa2, 0x00, 0x40, 0xd9}},
      {"JPEG signature alone", {0xff, 0xd8, 0xff}},
      {"truncated JPEG", truncated_jpeg},
      {"JPEG claiming 60000 x 60000", JpegClaiming(60000, 60000)},
      {"19-byte TGA", Tga19Bytes()},
      {"truncated HDR", TruncatedHdr()},
      {"BMP", {'B', 'M', 0x3a, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0,  0x28,
               0,   0,   0,    1, 0, 0, 0, 1, 0, 0, 0,    1, 0, 24, 0}},
      {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0,   0, 0, ',', 0,
               0,   0,   0,   1,   0,   1,   0, 0, 2, 2, 'D', 1, 0, ';'}},
      {"PNM", {'P', '6', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 1, 2, 3}},
      {"PNG with damaged data", bad_crc},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    Texture2D t(1, 1);
    t.SetPixel32(0, 0, Color32(9, 8, 7, 6));
    EXPECT_FALSE(t.LoadImage(bytes));
    EXPECT_EQ(t.width(), 1);
    EXPECT_EQ(t.GetPixel32(0, 0), Color32(9, 8, 7, 6));
  }
  int w = 0, h = 0;
  EXPECT_FALSE(ReadImageSize(Tga19Bytes(), &w, &h));
  EXPECT_FALSE(ReadImageSize(TruncatedHdr(), &w, &h));
  // The size is read from the header with no limit applied. Different values for width and height
  // show up a swap of the two fields.
  ASSERT_TRUE(ReadImageSize(JpegClaiming(60000, 300), &w, &h));
  EXPECT_EQ(w, 60000);
  EXPECT_EQ(h, 300);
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
  // The 2 x 2 image has 4 pixels, one over this limit, while its sides stay within the default
  // limits.
  few_pixels.max_pixels = 3;
  std::vector<uint8_t> png = Checker(2, 2)->EncodeToPNG();
  std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
  // An empty limits entry means the defaults. 100000 x 100000 is ten billion pixels, more than 32
  // bits can count; 9000 x 1 has few pixels but one long side.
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
    // A refused load must not look like a change to code that watches the version.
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

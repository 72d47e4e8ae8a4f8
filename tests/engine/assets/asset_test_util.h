#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/gfx/texture.h"
#include "tests/support/temp_folder.h"

namespace engine::testing_assets {

using test_support::TempFolder;

inline Color32 PatternTexel(int x, int y, uint8_t seed) {
  return Color32(static_cast<uint8_t>(x * 10 + seed), static_cast<uint8_t>(y * 10), seed, 255);
}

// Every texel distinct: (x * 10 + seed, y * 10, seed, 255).
inline std::shared_ptr<Texture2D> PatternTexture(int width, int height, uint8_t seed = 0) {
  auto texture = Texture2D::Create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      texture->SetPixel32(x, y, PatternTexel(x, y, seed));
    }
  }
  return texture;
}

inline std::vector<uint8_t> PatternPng(int width, int height, uint8_t seed = 0) {
  return PatternTexture(width, height, seed)->EncodeToPNG();
}

// A bundle of `count` 4x4 sprites named "a0", "a1", ...
inline std::vector<uint8_t> SmallBundle(std::string kind, std::string id, int count = 2) {
  BundleWriter writer(std::move(kind), std::move(id));
  for (int i = 0; i < count; ++i) {
    writer.AddTexture("a" + std::to_string(i), *PatternTexture(4, 4, static_cast<uint8_t>(i)));
  }
  return writer.Write();
}

// The PNG with its header claiming another size (the chunk checksum is fixed up), so a
// decoder that trusted it would allocate for the claimed size.
inline std::vector<uint8_t> PngClaimingSize(std::vector<uint8_t> png, uint32_t width,
                                            uint32_t height) {
  // 8 signature bytes, then IHDR: length (4), "IHDR" (4), width (4), height (4), ...
  auto put = [&](size_t at, uint32_t v) {
    png[at] = uint8_t(v >> 24);
    png[at + 1] = uint8_t(v >> 16);
    png[at + 2] = uint8_t(v >> 8);
    png[at + 3] = uint8_t(v);
  };
  put(16, width);
  put(20, height);
  uint32_t crc = BundleCrc32(std::span<const uint8_t>(png.data() + 12, 4 + 13));
  put(12 + 4 + 13, crc);
  return png;
}

}  // namespace engine::testing_assets

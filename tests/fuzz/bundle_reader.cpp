// The asset bundle reader on any bytes, then each sprite's picture as the bundle loads it.
#include <cstdint>
#include <string>

#include "engine/assets/bundle_format.h"
#include "engine/gfx/texture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  engine::BundleLimits limits;
  limits.max_sprites = 64;
  limits.image.max_width = limits.image.max_height = 1024;
  limits.image.max_pixels = 1024 * 1024;
  engine::BundleContents contents;
  std::string error;
  if (!engine::ParseBundle(fuzz::Bytes(data, size), limits, &contents, &error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  for (const engine::BundleSpriteEntry& sprite : contents.sprites) {
    if (sprite.image.data() < data || sprite.image.data() + sprite.image.size() > data + size) {
      __builtin_trap();  // entries view the parsed buffer
    }
    (void)engine::Texture2D::FromImage(sprite.image, limits.image);
  }
  return 0;
}

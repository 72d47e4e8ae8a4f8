// Picture bytes as bundles, previews and resources hand them to the texture loader.
#include <cstdint>

#include "engine/gfx/texture.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  auto bytes = fuzz::Bytes(data, size);
  engine::ImageLimits limits;
  limits.max_width = limits.max_height = 2048;
  limits.max_pixels = 2048 * 2048;
  int width = 0;
  int height = 0;
  bool sized = engine::ReadImageSize(bytes, &width, &height);
  auto texture = engine::Texture2D::FromImage(bytes, limits);
  if (texture && (texture->width() > limits.max_width || texture->height() > limits.max_height)) {
    __builtin_trap();  // the limits are checked before any pixel memory is taken
  }
  if (texture && sized && (texture->width() != width || texture->height() != height)) {
    __builtin_trap();  // the header's size is the picture's size
  }
  return 0;
}

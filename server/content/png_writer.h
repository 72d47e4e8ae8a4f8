// A fast PNG encoder for the generator's many small pictures (RGBA8, no interlace), compressed
// with libdeflate. Any PNG reader reads its output; the same pixels always give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/gfx/texture.h"

namespace server::content {

std::vector<uint8_t> EncodePng(const engine::Texture2D& texture);

}  // namespace server::content

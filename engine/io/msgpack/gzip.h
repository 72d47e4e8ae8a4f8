// Whole-buffer gzip (RFC 1952) with libdeflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Largest decompressed size GzipDecompress accepts unless told otherwise.
inline constexpr size_t kDefaultMaxGunzipSize = size_t{256} << 20;

// Decompresses one gzip stream. The output is sized once from the stream's trailer, which must
// not exceed max_size nor what deflate can expand the stream to (about 1032 times its size); the
// stream must then decompress to exactly that size with a good CRC. On failure returns false,
// leaves *out empty and says why in *error.
bool GzipDecompress(std::span<const uint8_t> data, std::vector<uint8_t>* out, std::string* error,
                    size_t max_size = kDefaultMaxGunzipSize);

// One gzip stream of data; level 1 (fast) to 12 (small).
std::vector<uint8_t> GzipCompress(std::span<const uint8_t> data, int level = 6);

}  // namespace engine

/*
 * Turns a texture into a PNG held in memory. The rows are filtered into one buffer, that buffer is
 * deflated into a single zlib stream, and the stream is framed as chunks between the file
 * signature and an end chunk. An empty picture or a failed compression gives an empty vector, so
 * callers have to test for that.
 */
#include "server/content/png_writer.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace server::content {

namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// PNG stores its integers with the high byte first: 300 becomes 0, 0, 1, 44.
void Put32(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value >> 24));
  out->push_back(static_cast<uint8_t>(value >> 16));
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

// The length counts the data alone, while the checksum covers type and data; that is why start is
// taken after the length has been written.
void Chunk(std::vector<uint8_t>* out, std::string_view type, const uint8_t* data, size_t size) {
  Put32(out, static_cast<uint32_t>(size));
  size_t start = out->size();
  out->insert(out->end(), type.begin(), type.end());
  out->insert(out->end(), data, data + size);
  uint32_t crc = libdeflate_crc32(0, out->data() + start, out->size() - start);
  Put32(out, crc);
}

}  // namespace

std::vector<uint8_t> EncodePng(const engine::Texture2D& texture) {
  const int width = texture.width(), height = texture.height();
  if (width <= 0 || height <= 0) return {};
  // Each row: the "sub" filter (byte 1), which turns flat runs of colour into zeros.
  const size_t stride = static_cast<size_t>(width) * 4;
  // One extra byte per row holds the filter number: a picture 2 wide and 3 high needs (8 + 1) * 3
  // = 27 bytes.
  std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = reinterpret_cast<const uint8_t*>(texture.row(y));
    uint8_t* dst = raw.data() + static_cast<size_t>(y) * (stride + 1);
    dst[0] = 1;
    for (size_t i = 0; i < stride; ++i) {
      // The difference wraps modulo 256, so 10 after 250 is stored as 16. The first pixel has no
      // left neighbour and is stored as it is.
      dst[1 + i] = static_cast<uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0));
    }
  }
  // One compressor per thread, kept between calls, because a compressor cannot serve two threads
  // at once.
  thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(6));
  if (!compressor) return {};
  std::vector<uint8_t> packed(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
  size_t packed_size = libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(),
                                                packed.data(), packed.size());
  if (packed_size == 0) return {};

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The last three bytes stay zero: deflate, the standard filter set and no interlace.
  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA
  Chunk(&out, "IHDR", header, sizeof(header));
  Chunk(&out, "IDAT", packed.data(), packed_size);
  Chunk(&out, "IEND", nullptr, 0);
  return out;
}

}  // namespace server::content

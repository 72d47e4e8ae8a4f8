/*
 * Converts whole buffers to and from gzip with libdeflate. Decompression first checks the header
 * bytes and the length held in the trailer, and only then allocates the output, so a few bytes of
 * input cannot ask for a huge buffer. After decoding, the byte counts libdeflate reports must
 * match both the trailer and the input length. Decompressors are kept per thread, while a
 * compressor is made for each call because it is tied to its level.
 */
#include "engine/io/msgpack/gzip.h"

#include <libdeflate.h>

#include <cstdint>
#include <memory>

namespace engine {
namespace {

// 258 bytes in 2 bits is 129 bytes per bit, and 129 * 8 = 1032 per input byte.
constexpr size_t kMaxDeflateRatio = 1032;

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Created on a thread's first call and freed when the thread ends, so callers must not free it. If
// that first allocation fails, the thread keeps getting null.
libdeflate_decompressor* ThreadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

}  // namespace

bool GzipDecompress(std::span<const uint8_t> data, std::vector<uint8_t>* out, std::string* error,
                    size_t max_size) {
  out->clear();
  // Shrinks as well as clears, since a failure after the resize would otherwise leave up to
  // max_size bytes of capacity with the caller. error may be null.
  auto fail = [&](std::string text) {
    out->clear();
    out->shrink_to_fit();
    if (error) *error = std::move(text);
    return false;
  };
  // 10-byte header, at least an empty deflate block, 8-byte trailer.
  if (data.size() < 18) return fail("not a gzip stream: too short");
  if (data[0] != 0x1f || data[1] != 0x8b) return fail("not a gzip stream: bad magic");
  if (data[2] != 8) return fail("not a gzip stream: unknown compression method");
  // The uncompressed length is stored low byte first: 10 27 00 00 is 0x2710, or 10000 bytes.
  const uint8_t* t = data.data() + data.size() - 4;
  size_t expected =
      size_t{t[0]} | (size_t{t[1]} << 8) | (size_t{t[2]} << 16) | (size_t{t[3]} << 24);
  if (expected > max_size) {
    return fail("gzip stream too large: " + std::to_string(expected) + " bytes, limit " +
                std::to_string(max_size));
  }
  // Deflate codes at most 258 bytes in 2 bits, so a stream cannot inflate past 1032 times its
  // compressed size: a larger trailer is a lie, refused before the output is sized from it.
  size_t compressed = data.size() - 18;
  // A 20-byte stream has 2 bytes beyond header and trailer, so its cap is 3 * 1032 = 3096. The
  // comparison keeps the product from wrapping around.
  size_t deflate_cap =
      compressed < SIZE_MAX / kMaxDeflateRatio - 1 ? (compressed + 1) * kMaxDeflateRatio : SIZE_MAX;
  if (expected > deflate_cap) {
    return fail("gzip stream too large for its size: its trailer says " + std::to_string(expected) +
                " bytes, more than " + std::to_string(data.size()) + " bytes can inflate to");
  }
  libdeflate_decompressor* decompressor = ThreadDecompressor();
  if (decompressor == nullptr) return fail("gzip: out of memory");
  out->resize(expected);
  size_t in_used = 0;
  size_t out_size = 0;
  libdeflate_result result = libdeflate_gzip_decompress_ex(
      decompressor, data.data(), data.size(), out->data(), out->size(), &in_used, &out_size);
  switch (result) {
    case LIBDEFLATE_SUCCESS:
      break;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return fail("gzip stream does not decompress: larger than its trailer says");
    default:
      return fail("gzip stream does not decompress: corrupt data");
  }
  // Because out_size is passed, libdeflate reports a short output as success, so the length has to
  // be compared here.
  if (out_size != expected) return fail("gzip stream does not decompress: size mismatch");
  // Decoding stops at the end of the first gzip member, so a second member or padding shows up as
  // unused input.
  if (in_used != data.size()) return fail("gzip stream does not decompress: data after the stream");
  return true;
}

// Returns an empty vector if libdeflate gives no compressor, as for a level it does not support.
// Even empty input yields a header and trailer, so an empty result means failure.
std::vector<uint8_t> GzipCompress(std::span<const uint8_t> data, int level) {
  std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
      libdeflate_alloc_compressor(level));
  if (!compressor) return {};
  // The bound covers the worst case for this size, so the output fits; the resize below trims it
  // to what was written.
  std::vector<uint8_t> out(libdeflate_gzip_compress_bound(compressor.get(), data.size()));
  size_t size =
      libdeflate_gzip_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
  out.resize(size);
  return out;
}

}  // namespace engine

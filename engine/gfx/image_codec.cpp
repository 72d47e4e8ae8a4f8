/*
 * Turns PNG and JPEG bytes into a size or RGBA8 pixels, and RGBA8 pixels back into a PNG. Both
 * read paths choose a decoder from the leading bytes, then open it through a helper that returns
 * it with the header already parsed. ReadSize stops there; DecodeRgba opens a fresh decoder and
 * checks the header again against the caller's size before writing pixels. No state outlives a
 * call, and the library handles sit in unique_ptrs so early returns release them.
 */
#include "engine/gfx/image_codec.h"

#include <spng.h>
#include <turbojpeg.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine::image {
namespace {

constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t kJpegSignature[] = {0xff, 0xd8, 0xff};

// Beyond what any picture of ours carries: ancillary chunks are buffered, so they are bounded.
constexpr size_t kPngChunkLimit = size_t{16} << 20;
constexpr size_t kPngChunkCacheLimit = size_t{32} << 20;

struct SpngDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngDeleter>;

struct TurboDeleter {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using TurboHandle = std::unique_ptr<void, TurboDeleter>;

// The constant false lets a bool function report and return in one statement; the Open helpers
// ignore it and return null. A null `error` drops the text.
bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// A decoder over the bytes, with its header read.
SpngContext OpenPng(std::span<const uint8_t> bytes, spng_ihdr* ihdr, std::string* error) {
  SpngContext ctx(spng_ctx_new(0));
  if (!ctx) {
    Fail(error, "PNG: out of memory");
    return nullptr;
  }
  // The limits go in before the buffer, so they already hold when the header is parsed.
  spng_set_chunk_limits(ctx.get(), kPngChunkLimit, kPngChunkCacheLimit);
  // libspng reads from the caller's memory without copying it, so `bytes` must outlive the
  // returned context.
  int result = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  if (result == 0) result = spng_get_ihdr(ctx.get(), ihdr);
  if (result != 0) {
    Fail(error, std::string("PNG: ") + spng_strerror(result));
    return nullptr;
  }
  return ctx;
}

// `width` and `height` may be written even when the result is null, so use them only on success.
TurboHandle OpenJpeg(std::span<const uint8_t> bytes, int* width, int* height, std::string* error) {
  TurboHandle handle(tjInitDecompress());
  if (!handle) {
    Fail(error, "JPEG: out of memory");
    return nullptr;
  }
  int subsampling = 0, colorspace = 0;
  // unsigned long is 32 bits on some platforms; testing the size first keeps the cast from cutting
  // the length short.
  if (bytes.size() > ULONG_MAX ||
      tjDecompressHeader3(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                          width, height, &subsampling, &colorspace) != 0) {
    Fail(error, std::string("JPEG: ") + tjGetErrorStr2(handle.get()));
    return nullptr;
  }
  if (*width <= 0 || *height <= 0) {
    Fail(error, "JPEG: no frame header");
    return nullptr;
  }
  return handle;
}

// The sign test comes first because a negative int would turn into a huge size_t. Widening before
// multiplying matters too: 40000 x 40000 x 4 is 6.4 billion, beyond a 32-bit int.
bool SizeFits(int width, int height, std::span<uint8_t> rgba) {
  return width > 0 && height > 0 &&
         rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

ImageFormat DetectFormat(std::span<const uint8_t> bytes) {
  // The length test guards the memcmp, so empty or very short input falls through to kUnknown.
  if (bytes.size() >= sizeof kPngSignature &&
      std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0) {
    return ImageFormat::kPng;
  }
  if (bytes.size() >= sizeof kJpegSignature &&
      std::memcmp(bytes.data(), kJpegSignature, sizeof kJpegSignature) == 0) {
    return ImageFormat::kJpeg;
  }
  return ImageFormat::kUnknown;
}

bool ReadSize(std::span<const uint8_t> bytes, int* width, int* height, std::string* error) {
  switch (DetectFormat(bytes)) {
    case ImageFormat::kPng: {
      spng_ihdr ihdr{};
      // The decoder is a temporary freed within this condition; `ihdr` is a plain copy and stays
      // usable.
      if (!OpenPng(bytes, &ihdr, error)) return false;
      *width = static_cast<int>(ihdr.width);
      *height = static_cast<int>(ihdr.height);
      return true;
    }
    case ImageFormat::kJpeg:
      return OpenJpeg(bytes, width, height, error) != nullptr;
    case ImageFormat::kUnknown:
      break;
  }
  return Fail(error, "not a PNG or JPEG image");
}

bool DecodeRgba(std::span<const uint8_t> bytes, int width, int height, std::span<uint8_t> rgba,
                std::string* error) {
  if (!SizeFits(width, height, rgba)) return Fail(error, "the pixel buffer does not fit");
  switch (DetectFormat(bytes)) {
    case ImageFormat::kPng: {
      spng_ihdr ihdr{};
      SpngContext ctx = OpenPng(bytes, &ihdr, error);
      if (!ctx) return false;
      size_t size = 0;
      // Three sizes must agree: the header's, the caller's and libspng's own output size. A 2 x 3
      // picture needs 24 bytes.
      if (ihdr.width != static_cast<uint32_t>(width) ||
          ihdr.height != static_cast<uint32_t>(height) ||
          spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0 || size != rgba.size()) {
        return Fail(error, "PNG: header and size disagree");
      }
      // SPNG_DECODE_TRNS carries a tRNS chunk's transparency into alpha; without it such pictures
      // would come out opaque.
      int result =
          spng_decode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
      if (result != 0) return Fail(error, std::string("PNG: ") + spng_strerror(result));
      return true;
    }
    case ImageFormat::kJpeg: {
      int w = 0, h = 0;
      TurboHandle handle = OpenJpeg(bytes, &w, &h, error);
      if (!handle) return false;
      if (w != width || h != height) return Fail(error, "JPEG: header and size disagree");
      // A damaged picture is refused rather than shown half grey.
      int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
      // The pitch of width * 4 means rows without padding. JPEG stores no alpha, so TurboJPEG
      // fills it with 255. On failure `rgba` may already be partly overwritten.
      if (tjDecompress2(handle.get(), bytes.data(), static_cast<unsigned long>(bytes.size()),
                        rgba.data(), width, width * 4, height, TJPF_RGBA, flags) != 0) {
        return Fail(error, std::string("JPEG: ") + tjGetErrorStr2(handle.get()));
      }
      return true;
    }
    case ImageFormat::kUnknown:
      break;
  }
  return Fail(error, "not a PNG or JPEG image");
}

std::vector<uint8_t> EncodePng(std::span<const uint8_t> rgba, int width, int height) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return {};
  }
  SpngContext ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) return {};
  // Must be set before encoding: it makes libspng collect the output in memory, for
  // spng_get_png_buffer to hand over below.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<uint32_t>(width);
  ihdr.height = static_cast<uint32_t>(height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  // SPNG_FMT_PNG takes the pixels as already laid out the way `ihdr` describes, 8-bit RGBA, and
  // FINALIZE completes the file with its end chunk.
  if (spng_set_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) !=
          0) {
    return {};
  }
  size_t size = 0;
  int result = 0;
  // Ownership of the buffer passes to this function, so it is released with free here rather than
  // by the context.
  void* png = spng_get_png_buffer(ctx.get(), &size, &result);
  if (png == nullptr || result != 0) {
    std::free(png);
    return {};
  }
  const auto* begin = static_cast<const uint8_t*>(png);
  std::vector<uint8_t> out(begin, begin + size);
  std::free(png);
  return out;
}

}  // namespace engine::image

/*
 * Keeps RGBA8 pixels in CPU memory and moves them to and from image bytes, other textures and
 * plain arrays. Callers count y from the bottom while storage starts at the top row, so the
 * coordinate-based methods turn y into storage row height - 1 - y. Loading checks the header's
 * size against the limits, decodes into a separate buffer and only then replaces the pixels.
 * Writes that take effect end in MarkChanged, so a changed version() tells a backend its copy is
 * stale.
 */
#include "engine/gfx/texture.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "engine/core/log.h"
#include "engine/gfx/image_codec.h"

namespace engine {
namespace {

// fetch_add returns the value before the addition, so the first texture gets id 1. Being atomic,
// it gives textures built on different threads different ids.
std::atomic<uint64_t> next_texture_id{1};

uint8_t ToByte(float v) {
  v = Clamp01(v);
  // The cast truncates, so adding 0.5 first rounds to nearest: 0.5 becomes 127.5, then 128. An
  // input of 1.0 gives 255.5 and still lands on 255.
  return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// Size checks happen on the header alone so a hostile file can't make us
// allocate before it is refused.
bool CheckImage(std::span<const uint8_t> bytes, const ImageLimits& limits, int* width,
                int* height) {
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) {
    LogWarning("Texture2D: no image data");
    return false;
  }
  std::string error;
  if (!image::ReadSize(bytes, width, height, &error)) {
    LogWarning("Texture2D: data is not a readable PNG or JPEG image (" + error + ")");
    return false;
  }
  // The product is taken in 64 bits so two large sides can't overflow int. With the default limits
  // 8192x2048 is exactly 16,777,216 pixels and passes, while 8192x8192 passes both side tests but
  // fails this one.
  if (*width <= 0 || *height <= 0 || *width > limits.max_width || *height > limits.max_height ||
      int64_t{*width} * int64_t{*height} > limits.max_pixels) {
    LogWarning("Texture2D: image of " + std::to_string(*width) + "x" + std::to_string(*height) +
               " exceeds the size limit");
    return false;
  }
  return true;
}

}  // namespace

Color32 Color32::FromColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool ReadImageSize(std::span<const uint8_t> bytes, int* width, int* height) {
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return false;
  // Read into locals so the caller's values stay untouched on failure.
  int w = 0, h = 0;
  if (!image::ReadSize(bytes, &w, &h, nullptr)) return false;
  *width = w;
  *height = h;
  return true;
}

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : id_(next_texture_id.fetch_add(1)), format_(format) {
  // This counts as a change too, so a new texture already reports version 2.
  Reinitialize(width, height);
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format) {
  return std::make_shared<Texture2D>(width, height, format);
}

std::shared_ptr<Texture2D> Texture2D::FromImage(std::span<const uint8_t> bytes,
                                                const ImageLimits& limits) {
  auto texture = Create(0, 0);
  if (!texture->LoadImage(bytes, limits)) return nullptr;
  return texture;
}

void Texture2D::Reinitialize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // assign overwrites every pixel even when the size stays the same, so no old content survives.
  pixels_.assign(size_t(width_) * size_t(height_), Color32{});
  MarkChanged();
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return row(height_ - 1 - y)[x];
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  row(height_ - 1 - y)[x] = c;
  MarkChanged();
}

std::vector<Color32> Texture2D::GetPixels32() const {
  std::vector<Color32> out(pixels_.size());
  for (int y = 0; y < height_; ++y) {
    std::memcpy(out.data() + size_t(y) * width_, row(height_ - 1 - y), sizeof(Color32) * width_);
  }
  return out;
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out;
  out.reserve(pixels_.size());
  for (const Color32& c : GetPixels32()) out.push_back(c.ToColor());
  return out;
}

bool Texture2D::SetPixels32(std::span<const Color32> pixels) {
  // Only the count is compared: a 4x4 texture also takes 16 pixels meant as 2x8.
  if (pixels.size() != pixels_.size()) return false;
  for (int y = 0; y < height_; ++y) {
    std::memcpy(row(height_ - 1 - y), pixels.data() + size_t(y) * width_, sizeof(Color32) * width_);
  }
  MarkChanged();
  return true;
}

bool Texture2D::SetPixels(std::span<const Color> pixels) {
  if (pixels.size() != pixels_.size()) return false;
  std::vector<Color32> bytes;
  bytes.reserve(pixels.size());
  for (const Color& c : pixels) bytes.push_back(Color32::FromColor(c));
  return SetPixels32(bytes);
}

void Texture2D::Fill(Color32 c) {
  std::fill(pixels_.begin(), pixels_.end(), c);
  MarkChanged();
}

void Texture2D::ReadPixels(const Texture2D& source, RectInt rect, int dest_x, int dest_y) {
  // Clip against the source, then against this texture.
  RectInt src = RectInt::Intersect(rect, RectInt{0, 0, source.width_, source.height_});
  // Whatever was cut off the source's left or bottom shifts the destination equally. A rect at x =
  // -3, 10 wide, keeps 7 columns, and dest_x 0 becomes 3.
  dest_x += src.x - rect.x;
  dest_y += src.y - rect.y;
  RectInt dst = RectInt::Intersect(RectInt{dest_x, dest_y, src.width, src.height},
                                   RectInt{0, 0, width_, height_});
  if (dst.empty()) return;
  // The same shift the other way: with dest_x = -2, dst.x is 0 and reading starts two columns
  // further in.
  src.x += dst.x - dest_x;
  src.y += dst.y - dest_y;
  for (int y = 0; y < dst.height; ++y) {
    const Color32* from = source.row(source.height_ - 1 - (src.y + y)) + src.x;
    Color32* to = row(height_ - 1 - (dst.y + y)) + dst.x;
    std::memmove(to, from, sizeof(Color32) * size_t(dst.width));
  }
  MarkChanged();
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, const ImageLimits& limits) {
  int width = 0, height = 0;
  if (!CheckImage(bytes, limits, &width, &height)) return false;
  // Sized from the checked header; decoded aside so a failure leaves this texture as it was.
  std::vector<Color32> decoded(size_t(width) * size_t(height));
  std::span<uint8_t> bytes_out(reinterpret_cast<uint8_t*>(decoded.data()),
                               decoded.size() * sizeof(Color32));
  std::string error;
  if (!image::DecodeRgba(bytes, width, height, bytes_out, &error)) {
    LogWarning("Texture2D: image does not decode: " + error);
    return false;
  }
  // Nothing below can fail, so size and pixels change together. Pointers and spans taken earlier
  // from row() or pixels() no longer refer to this texture's storage.
  width_ = width;
  height_ = height;
  pixels_ = std::move(decoded);
  MarkChanged();
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  if (width_ == 0 || height_ == 0) return {};
  // Storage is already top row first, so the bytes go to the encoder without a flip.
  return image::EncodePng(
      {reinterpret_cast<const uint8_t*>(pixels_.data()), pixels_.size() * sizeof(Color32)}, width_,
      height_);
}

}  // namespace engine

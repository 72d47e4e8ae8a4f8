#include "engine/gfx/texture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "engine/core/log.h"

namespace engine {
namespace {

std::atomic<uint64_t> next_texture_id{1};

uint8_t ToByte(float v) {
  v = Clamp01(v);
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
  if (!ReadImageSize(bytes, width, height)) {
    LogWarning("Texture2D: data is not a PNG or JPEG image");
    return false;
  }
  if (*width <= 0 || *height <= 0 || *width > limits.max_width || *height > limits.max_height ||
      int64_t{*width} * int64_t{*height} > limits.max_pixels) {
    LogWarning("Texture2D: image of " + std::to_string(*width) + "x" + std::to_string(*height) +
               " exceeds the size limit");
    return false;
  }
  return true;
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

Color32 Color32::FromColor(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool ReadImageSize(std::span<const uint8_t> bytes, int* width, int* height) {
  if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return false;
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp)) {
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : id_(next_texture_id.fetch_add(1)), format_(format) {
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
  dest_x += src.x - rect.x;
  dest_y += src.y - rect.y;
  RectInt dst = RectInt::Intersect(RectInt{dest_x, dest_y, src.width, src.height},
                                   RectInt{0, 0, width_, height_});
  if (dst.empty()) return;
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
  int w = 0, h = 0, comp = 0;
  stbi_uc* data =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
  if (data == nullptr) {
    LogWarning(std::string("Texture2D: image does not decode: ") + stbi_failure_reason());
    return false;
  }
  if (w != width || h != height) {
    stbi_image_free(data);
    LogWarning("Texture2D: image header and data disagree");
    return false;
  }
  width_ = w;
  height_ = h;
  pixels_.resize(size_t(w) * size_t(h));
  std::memcpy(pixels_.data(), data, pixels_.size() * sizeof(Color32));
  stbi_image_free(data);
  MarkChanged();
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (width_ == 0 || height_ == 0) return out;
  stbi_write_png_to_func(AppendBytes, &out, width_, height_, 4, pixels_.data(),
                         width_ * int(sizeof(Color32)));
  return out;
}

}  // namespace engine

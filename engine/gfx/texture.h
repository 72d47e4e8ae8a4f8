#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/geometry.h"

namespace engine {

// One RGBA8 pixel, straight alpha.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
      : r(red), g(green), b(blue), a(alpha) {}
  static Color32 FromColor(Color c);  // clamps to [0,1], rounds to nearest
  Color ToColor() const { return Color::FromBytes(r, g, b, a); }
  friend constexpr bool operator==(Color32 x, Color32 y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
  friend constexpr bool operator!=(Color32 x, Color32 y) { return !(x == y); }
};
static_assert(sizeof(Color32) == 4);

enum class FilterMode : uint8_t { kPoint, kBilinear };

// The pixel format a texture was asked for. Pixels are always held as RGBA8;
// ARGB32 only differs in the byte order a GPU would use, so it is recorded
// (copies keep it) but stored the same way. No texture has mipmaps.
enum class TextureFormat : uint8_t { kRGBA32, kARGB32 };

// Decoded images larger than this are refused before any pixel memory is taken.
struct ImageLimits {
  int max_width = 8192;
  int max_height = 8192;
  int64_t max_pixels = int64_t{4096} * 4096;
};

// CPU pixels. Coordinates have their origin at the lower left (x right, y up);
// storage is image order (top row first) so PNG files and GPU uploads copy
// straight. Every change bumps version(), which backends use to re-upload.
class Texture2D {
 public:
  // Starts transparent black. Sizes below 0 are taken as 0.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::kRGBA32);
  static std::shared_ptr<Texture2D> Create(int width, int height,
                                           TextureFormat format = TextureFormat::kRGBA32);
  // Decodes PNG or JPEG bytes; nullptr (and a logged warning) when the bytes are
  // not an image or exceed the limits.
  static std::shared_ptr<Texture2D> FromImage(std::span<const uint8_t> bytes,
                                              const ImageLimits& limits = {});

  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // Unique for the life of the process; never reused.
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }
  TextureFormat format() const { return format_; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  FilterMode filter_mode() const { return filter_mode_; }
  void SetFilterMode(FilterMode mode) { filter_mode_ = mode; }

  // Outside the texture: transparent black (get) or nothing (set).
  Color32 GetPixel32(int x, int y) const;
  Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
  void SetPixel32(int x, int y, Color32 c);
  void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::FromColor(c)); }
  // Whole texture, rows bottom to top (index = y * width + x). SetPixels
  // ignores a span of the wrong size and returns false.
  std::vector<Color32> GetPixels32() const;
  std::vector<Color> GetPixels() const;
  bool SetPixels32(std::span<const Color32> pixels);
  bool SetPixels(std::span<const Color> pixels);
  void Fill(Color32 c);
  // Resizes and clears to transparent black.
  void Reinitialize(int width, int height);

  // Copies `rect` of `source` (origin lower left, clipped to both textures)
  // to (dest_x, dest_y) here: the read-back of a rendered target.
  void ReadPixels(const Texture2D& source, RectInt rect, int dest_x, int dest_y);
  // Marks the pixels changed (for code that writes pixels, then applies).
  void Apply() { MarkChanged(); }

  // Replaces size and pixels with the decoded image; false (texture unchanged)
  // when the bytes are not PNG/JPEG or exceed the limits.
  bool LoadImage(std::span<const uint8_t> bytes, const ImageLimits& limits = {});
  std::vector<uint8_t> EncodeToPNG() const;

  // Raw storage, image order: row 0 is the TOP row. After writing through
  // mutable_pixels() call MarkChanged().
  std::span<const Color32> pixels() const { return pixels_; }
  std::span<Color32> mutable_pixels() { return pixels_; }
  Color32* row(int storage_row) { return pixels_.data() + size_t(storage_row) * size_t(width_); }
  const Color32* row(int storage_row) const {
    return pixels_.data() + size_t(storage_row) * size_t(width_);
  }
  void MarkChanged() { ++version_; }

 private:
  int width_ = 0;
  int height_ = 0;
  uint64_t id_ = 0;
  uint64_t version_ = 1;
  FilterMode filter_mode_ = FilterMode::kBilinear;
  TextureFormat format_ = TextureFormat::kRGBA32;
  std::string name_;
  std::vector<Color32> pixels_;
};

// Reads only the header: the image's size, or false when it is not an image.
bool ReadImageSize(std::span<const uint8_t> bytes, int* width, int* height);

}  // namespace engine

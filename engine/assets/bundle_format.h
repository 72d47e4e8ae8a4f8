// Our asset-bundle file: one MessagePack map
//
//   {"format": "quillora-bundle", "format_version": 1, "kind": str, "id": str,
//    "sprites": {name: {"png": bin, "crc32": uint, "pivot": [x, y], "ppu": float,
//                       "rect": [x, y, w, h]  (optional, texels, origin lower left)}}}
//
// Keys may come in any order; each must appear once, unknown keys are refused, and nothing may
// follow the map. The same file form serves downloaded bundles, sprite atlases and single
// sprites shipped with the client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/texture.h"

namespace engine {

inline constexpr std::string_view kBundleFormatTag = "quillora-bundle";
inline constexpr uint32_t kBundleFormatVersion = 1;

struct BundleLimits {
  size_t max_bytes = size_t{64} << 20;  // the whole file
  uint32_t max_sprites = 4096;
  size_t max_name_bytes = 256;  // sprite names, kind and id
  ImageLimits image;            // checked when a sprite is decoded
};

// One sprite entry as read: `image` views the buffer that was parsed.
struct BundleSpriteEntry {
  std::string name;
  std::span<const uint8_t> image;
  uint32_t crc32 = 0;
  Vector2 pivot{0.5f, 0.5f};
  float pixels_per_unit = 100.0f;
  std::optional<Rect> rect;
  int image_width = 0;  // from the image header
  int image_height = 0;
};

struct BundleContents {
  std::string kind;
  std::string id;
  std::vector<BundleSpriteEntry> sprites;  // file order

  const BundleSpriteEntry* Find(std::string_view name) const;
};

// Strict read of a whole buffer. On failure returns false and says why in *error; *out is
// then unspecified.
bool ParseBundle(std::span<const uint8_t> bytes, const BundleLimits& limits, BundleContents* out,
                 std::string* error = nullptr);

// Builds bundle files (the content generator and tests). Entries keep the order they were
// added in, so the same input gives the same bytes.
class BundleWriter {
 public:
  BundleWriter(std::string kind, std::string id) : kind_(std::move(kind)), id_(std::move(id)) {}

  // Image bytes as they go into the file (PNG or JPEG).
  void AddSprite(std::string name, std::vector<uint8_t> image, Vector2 pivot = {0.5f, 0.5f},
                 float pixels_per_unit = 100.0f, std::optional<Rect> rect = std::nullopt);
  // Encodes the texture as PNG.
  void AddTexture(std::string name, const Texture2D& texture, Vector2 pivot = {0.5f, 0.5f},
                  float pixels_per_unit = 100.0f, std::optional<Rect> rect = std::nullopt);

  size_t sprite_count() const { return entries_.size(); }
  std::vector<uint8_t> Write() const;
  // Atomic replace of the file.
  bool WriteFile(const std::filesystem::path& path, std::string* error = nullptr) const;

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> image;
    Vector2 pivot;
    float pixels_per_unit;
    std::optional<Rect> rect;
  };
  std::string kind_;
  std::string id_;
  std::vector<Entry> entries_;
};

uint32_t BundleCrc32(std::span<const uint8_t> bytes);

}  // namespace engine

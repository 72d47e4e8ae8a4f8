/*
 * Reads and writes the bundle format, a MessagePack map holding a format tag, version, kind, id
 * and a nested map of sprites. ParseBundle checks the size, then runs a one-pass Parser that fills
 * the output as it goes and stops at the first error, after which the output is cleared.
 * BundleWriter collects sprites and emits the same keys. The two sides must change together,
 * because the parser rejects unknown, missing and repeated keys.
 */
#include "engine/assets/bundle_format.h"

#include <libdeflate.h>

#include <cmath>
#include <unordered_set>

#include "engine/io/file_util.h"
#include "engine/io/msgpack/reader.h"
#include "engine/io/msgpack/writer.h"

namespace engine {

namespace {

// Sprite pivots beyond this many rects from the corner are surely damage, not art.
constexpr float kMaxPivot = 64.0f;
constexpr float kMaxPixelsPerUnit = 1e6f;

// Each reading step returns false once Fail has recorded a reason, so callers just pass the false
// upwards. On failure *out may be half filled; ParseBundle clears it.
class Parser {
 public:
  Parser(std::span<const uint8_t> bytes, const BundleLimits& limits, BundleContents* out)
      : reader_(bytes), limits_(limits), out_(out) {}

  bool Run() {
    uint32_t count = 0;
    if (!reader_.ReadMapHeader(&count)) return Fail("not a map");
    // Keys may come in any order, so these flags carry both the duplicate check and the
    // missing-key check after the loop.
    bool have_format = false, have_version = false, have_kind = false, have_id = false,
         have_sprites = false;
    for (uint32_t i = 0; i < count; ++i) {
      std::string_view key;
      if (!reader_.ReadStr(&key)) return Fail("key is not text");
      if (key == "format") {
        if (!Once(&have_format, key)) return false;
        std::string_view tag;
        if (!reader_.ReadStr(&tag)) return Fail("format is not text");
        if (tag != kBundleFormatTag) return Fail("not a bundle (format tag)");
      } else if (key == "format_version") {
        if (!Once(&have_version, key)) return false;
        uint32_t version = 0;
        if (!reader_.ReadUint32(&version)) return Fail("format_version is not a number");
        if (version != kBundleFormatVersion) {
          return Fail("unsupported format_version " + std::to_string(version));
        }
      } else if (key == "kind") {
        if (!Once(&have_kind, key) || !ReadName(&out_->kind, "kind", true)) return false;
      } else if (key == "id") {
        if (!Once(&have_id, key) || !ReadName(&out_->id, "id", true)) return false;
      } else if (key == "sprites") {
        if (!Once(&have_sprites, key) || !ReadSprites()) return false;
      } else {
        // Strict on purpose of the format: a key added to the writer alone makes its files
        // unreadable here.
        return Fail("unknown key \"" + std::string(key) + "\"");
      }
    }
    if (!have_format) return Fail("format tag missing");
    if (!have_version) return Fail("format_version missing");
    if (!have_kind) return Fail("kind missing");
    if (!have_id) return Fail("id missing");
    if (!have_sprites) return Fail("sprites missing");
    if (!reader_.ExpectEnd()) return Fail("trailing bytes");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // Keeps the first reason only. The reader's own text is appended when the reader itself failed,
  // not when a well-formed value broke a rule here. Returning false allows "return Fail(...)".
  bool Fail(std::string what) {
    if (error_.empty()) {
      error_ = std::move(what);
      if (!reader_.ok()) error_ += " (" + reader_.ErrorText() + ")";
    }
    return false;
  }

  bool Once(bool* seen, std::string_view key) {
    if (*seen) return Fail("duplicate key \"" + std::string(key) + "\"");
    *seen = true;
    return true;
  }

  bool ReadName(std::string* out, std::string_view what, bool allow_empty) {
    std::string_view text;
    if (!reader_.ReadStr(&text)) return Fail(std::string(what) + " is not text");
    // Measured in bytes, not characters, and checked before the text is copied.
    if (text.size() > limits_.max_name_bytes) return Fail(std::string(what) + " too long");
    if (!allow_empty && text.empty()) return Fail(std::string(what) + " is empty");
    out->assign(text);
    return true;
  }

  // Demands exactly n numbers. MessagePack floats can carry NaN or infinity, which would slip
  // through later range comparisons, so they are refused here.
  bool ReadFloats(float* values, uint32_t n, std::string_view what) {
    uint32_t count = 0;
    if (!reader_.ReadArrayHeader(&count)) return Fail(std::string(what) + " is not an array");
    if (count != n) return Fail(std::string(what) + " has the wrong length");
    for (uint32_t i = 0; i < n; ++i) {
      if (!reader_.ReadFloat32(&values[i])) return Fail(std::string(what) + " is not numbers");
      if (!std::isfinite(values[i])) return Fail(std::string(what) + " is not finite");
    }
    return true;
  }

  bool ReadSprites() {
    uint32_t count = 0;
    if (!reader_.ReadMapHeader(&count)) return Fail("sprites is not a map");
    // Must precede the reserve: a map header of five bytes can claim over four billion entries,
    // and memory would be requested for them.
    if (count > limits_.max_sprites) return Fail("too many sprites");
    out_->sprites.reserve(count);
    std::unordered_set<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
      BundleSpriteEntry entry;
      // The sprite's name is the map key, so it is read before the entry's own map.
      if (!ReadName(&entry.name, "sprite name", false)) return false;
      if (!names.insert(entry.name).second) return Fail("duplicate sprite \"" + entry.name + "\"");
      if (!ReadEntry(&entry)) return false;
      out_->sprites.push_back(std::move(entry));
    }
    return true;
  }

  bool ReadEntry(BundleSpriteEntry* entry) {
    const std::string where = "sprite \"" + entry->name + "\": ";
    uint32_t count = 0;
    if (!reader_.ReadMapHeader(&count)) return Fail(where + "not a map");
    bool have_image = false, have_crc = false, have_pivot = false, have_ppu = false,
         have_rect = false;
    for (uint32_t i = 0; i < count; ++i) {
      std::string_view key;
      if (!reader_.ReadStr(&key)) return Fail(where + "key is not text");
      if (key == "png") {
        if (!Once(&have_image, key)) return false;
        if (!reader_.ReadBin(&entry->image)) return Fail(where + "png is not binary");
      } else if (key == "crc32") {
        if (!Once(&have_crc, key)) return false;
        if (!reader_.ReadUint32(&entry->crc32)) return Fail(where + "crc32 is not a number");
      } else if (key == "pivot") {
        if (!Once(&have_pivot, key)) return false;
        float v[2];
        if (!ReadFloats(v, 2, where + "pivot")) return false;
        // Both ends are inclusive: 64 and -64 pass, 64.5 fails.
        if (std::fabs(v[0]) > kMaxPivot || std::fabs(v[1]) > kMaxPivot) {
          return Fail(where + "pivot out of range");
        }
        entry->pivot = {v[0], v[1]};
      } else if (key == "ppu") {
        if (!Once(&have_ppu, key)) return false;
        if (!reader_.ReadFloat32(&entry->pixels_per_unit)) return Fail(where + "ppu not a number");
        // Written as a negated "in range" test so that NaN, for which both comparisons are false,
        // is rejected as well. Zero fails and exactly 1e6 passes.
        if (!(entry->pixels_per_unit > 0.0f && entry->pixels_per_unit <= kMaxPixelsPerUnit)) {
          return Fail(where + "ppu out of range");
        }
      } else if (key == "rect") {
        if (!Once(&have_rect, key)) return false;
        float v[4];
        if (!ReadFloats(v, 4, where + "rect")) return false;
        entry->rect = Rect(v[0], v[1], v[2], v[3]);
      } else {
        return Fail(where + "unknown key \"" + std::string(key) + "\"");
      }
    }
    // rect is the one optional key, so its absence is not an error.
    if (!have_image) return Fail(where + "png missing");
    if (!have_crc) return Fail(where + "crc32 missing");
    if (!have_pivot) return Fail(where + "pivot missing");
    if (!have_ppu) return Fail(where + "ppu missing");
    // Waits until the loop is over because crc32 may precede png in the map. The image header is
    // read only once the checksum matches.
    if (BundleCrc32(entry->image) != entry->crc32) return Fail(where + "checksum mismatch");
    if (!ReadImageSize(entry->image, &entry->image_width, &entry->image_height)) {
      return Fail(where + "not an image");
    }
    if (entry->rect) {
      const Rect& r = *entry->rect;
      // A rect may touch the image's edge but not cross it: in a 64 wide image, x 56 with width 8
      // passes and x 60 with width 8 fails. The sums are made in double because float would round
      // 16777216 + 1 back to 16777216.
      if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 ||
          double(r.x) + r.width > entry->image_width ||
          double(r.y) + r.height > entry->image_height) {
        return Fail(where + "rect outside the image");
      }
    }
    return true;
  }

  msgpack::Reader reader_;
  // A reference, so the caller's limits must outlive the parser.
  const BundleLimits& limits_;
  BundleContents* out_;
  std::string error_;
};

void WriteFloats(msgpack::Writer& w, std::initializer_list<float> values) {
  w.WriteArrayHeader(static_cast<uint32_t>(values.size()));
  for (float v : values) w.WriteFloat32(v);
}

}  // namespace

// The writer stores this value and the parser recomputes it, so both must keep using this one
// function.
uint32_t BundleCrc32(std::span<const uint8_t> bytes) {
  return libdeflate_crc32(0, bytes.data(), bytes.size());
}

// Linear search returning the first match, or nullptr. The pointer goes into sprites and is
// invalid once that vector reallocates.
const BundleSpriteEntry* BundleContents::Find(std::string_view name) const {
  for (const auto& entry : sprites) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Leaves *out empty on every failure and writes *error only then; error may be null. Data of
// exactly max_bytes is still accepted.
bool ParseBundle(std::span<const uint8_t> bytes, const BundleLimits& limits, BundleContents* out,
                 std::string* error) {
  *out = BundleContents{};
  std::string why;
  bool ok = false;
  if (bytes.size() > limits.max_bytes) {
    why = "bundle of " + std::to_string(bytes.size()) + " bytes exceeds the limit";
  } else if (bytes.empty()) {
    why = "empty data";
  } else {
    Parser parser(bytes, limits, out);
    ok = parser.Run();
    why = parser.error();
  }
  if (!ok) {
    *out = BundleContents{};
    if (error) *error = why;
  }
  return ok;
}

// Entries keep the order of these calls, and Write emits them in it.
void BundleWriter::AddSprite(std::string name, std::vector<uint8_t> image, Vector2 pivot,
                             float pixels_per_unit, std::optional<Rect> rect) {
  entries_.push_back({std::move(name), std::move(image), pivot, pixels_per_unit, rect});
}

void BundleWriter::AddTexture(std::string name, const Texture2D& texture, Vector2 pivot,
                              float pixels_per_unit, std::optional<Rect> rect) {
  // The texture is encoded now, so later changes to it do not reach the bundle.
  AddSprite(std::move(name), texture.EncodeToPNG(), pivot, pixels_per_unit, rect);
}

std::vector<uint8_t> BundleWriter::Write() const {
  size_t reserve = 128;
  // An estimate of the output size: one sprite with a 1000 byte image and a 4 byte name gives 128
  // + 1000 + 4 + 64 = 1196.
  for (const auto& e : entries_) reserve += e.image.size() + e.name.size() + 64;
  msgpack::Writer w(reserve);
  // Must equal the number of key and value pairs written below, since MessagePack maps have no end
  // marker.
  w.WriteMapHeader(5);
  w.WriteStr("format");
  w.WriteStr(kBundleFormatTag);
  w.WriteStr("format_version");
  w.WriteUint(kBundleFormatVersion);
  w.WriteStr("kind");
  w.WriteStr(kind_);
  w.WriteStr("id");
  w.WriteStr(id_);
  w.WriteStr("sprites");
  w.WriteMapHeader(static_cast<uint32_t>(entries_.size()));
  for (const auto& e : entries_) {
    w.WriteStr(e.name);
    // Four fixed keys, plus rect when present. With a wrong count the reader would take the next
    // sprite's name for a key, or a key for a sprite's name.
    w.WriteMapHeader(e.rect ? 5 : 4);
    w.WriteStr("png");
    w.WriteBin(e.image);
    w.WriteStr("crc32");
    w.WriteUint(BundleCrc32(e.image));
    w.WriteStr("pivot");
    WriteFloats(w, {e.pivot.x, e.pivot.y});
    w.WriteStr("ppu");
    w.WriteFloat32(e.pixels_per_unit);
    if (e.rect) {
      w.WriteStr("rect");
      WriteFloats(w, {e.rect->x, e.rect->y, e.rect->width, e.rect->height});
    }
  }
  return w.Take();
}

bool BundleWriter::WriteFile(const std::filesystem::path& path, std::string* error) const {
  std::vector<uint8_t> bytes = Write();
  // A bare file name such as "a.bundle" has no parent, so no folder is made. If making the folder
  // fails, nothing is written.
  if (path.has_parent_path() && !CreateFolders(path.parent_path(), false, error)) return false;
  return WriteFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

}  // namespace engine

/*
 * Loads bundles from memory or disk, decodes their sprites on demand and unloads them.
 * LoadFromFile checks the size, reads the file and hands the bytes to LoadFromMemory, which parses
 * them and records the bundle in a process-wide list. That list and each bundle's table of sprites
 * hold weak pointers, so callers own both bundles and sprites. The list has no lock, so calls must
 * not overlap between threads.
 */
#include "engine/assets/asset_bundle.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace engine {

namespace {

std::vector<std::weak_ptr<AssetBundle>>& LoadedBundles() {
  // Never destroyed: bundles held by other static tables are released after this one would be.
  static auto* bundles = new std::vector<std::weak_ptr<AssetBundle>>();
  return *bundles;
}

// In the destructor the weak pointers to the bundle have already expired, so the failed lock finds
// the entry; in Unload the bundle is alive and the address comparison finds it.
void ForgetLoaded(const AssetBundle* bundle) {
  auto& all = LoadedBundles();
  std::erase_if(all, [bundle](const std::weak_ptr<AssetBundle>& weak) {
    auto live = weak.lock();
    return !live || live.get() == bundle;
  });
}

}  // namespace

// Requested in frame 10, it answers false throughout frame 10 and loads on the first poll in frame
// 11. A request made without an engine, or polled once the engine is gone, loads on the first
// poll.
bool SpriteLoadRequest::State::Poll() {
  if (done) return true;
  Engine* engine = Engine::CurrentOrNull();
  if (has_engine && engine && engine->time().frame_count() <= made_in_frame) return false;
  if (bundle) sprite = bundle->LoadSprite(name);
  bundle.reset();
  done = true;
  return true;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes,
                                                         const BundleLimits& limits,
                                                         std::string* error) {
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  // The bytes move in before parsing because the parsed contents point into this buffer.
  bundle->bytes_ = std::move(bytes);
  bundle->limits_ = limits;
  if (!ParseBundle(bundle->bytes_, limits, &bundle->contents_, error)) return nullptr;
  LoadedBundles().push_back(bundle);
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path,
                                                       const BundleLimits& limits,
                                                       std::string* error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    if (error) *error = "cannot read " + path.string() + ": " + ec.message();
    return nullptr;
  }
  // Checked before reading, so an oversized file is not pulled into memory.
  if (size > limits.max_bytes) {
    if (error) *error = "bundle file " + path.string() + " exceeds the limit";
    return nullptr;
  }
  auto text = ReadFileToString(path, error);
  if (!text) return nullptr;
  auto bundle = LoadFromMemory(std::vector<uint8_t>(text->begin(), text->end()), limits, error);
  if (bundle) bundle->SetName(path.filename().string());
  return bundle;
}

AssetBundle::~AssetBundle() { ForgetLoaded(this); }

bool AssetBundle::Contains(std::string_view sprite_name) const {
  return !unloaded_ && contents_.Find(sprite_name) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  if (unloaded_) return names;
  names.reserve(contents_.sprites.size());
  for (const auto& entry : contents_.sprites) names.push_back(entry.name);
  return names;
}

std::shared_ptr<Sprite> AssetBundle::LoadSprite(std::string_view sprite_name) {
  if (unloaded_) return nullptr;
  const BundleSpriteEntry* entry = contents_.Find(sprite_name);
  if (!entry) return nullptr;
  std::string key(sprite_name);
  if (auto it = made_.find(key); it != made_.end()) {
    // A sprite that was destroyed but is still held somewhere is not handed out again: it is
    // decoded afresh and replaces the old entry.
    if (auto live = it->second.lock(); live && !live->is_destroyed()) return live;
  }
  // The header was read when the bundle was parsed: refuse before decoding.
  const ImageLimits& image = limits_.image;
  // The product is taken in 64 bits: 65536 x 65536 is 4294967296, which a 32-bit int cannot hold.
  if (entry->image_width > image.max_width || entry->image_height > image.max_height ||
      int64_t{entry->image_width} * entry->image_height > image.max_pixels) {
    LogWarning("sprite \"" + key + "\" in bundle " + RedactUrl(name_) + " is too large (" +
               std::to_string(entry->image_width) + "x" + std::to_string(entry->image_height) +
               ")");
    return nullptr;
  }
  auto texture = Texture2D::FromImage(entry->image, image);
  if (!texture) {
    LogWarning("sprite \"" + key + "\" in bundle " + RedactUrl(name_) + " cannot be decoded");
    return nullptr;
  }
  texture->SetName(key);
  Rect rect = entry->rect.value_or(
      Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())));
  auto sprite = Sprite::Create(std::move(texture), rect, entry->pivot, entry->pixels_per_unit);
  sprite->SetName(key);
  made_[key] = sprite;
  return sprite;
}

SpriteLoadRequest AssetBundle::LoadSpriteAsync(std::string_view sprite_name) {
  auto state = std::make_shared<SpriteLoadRequest::State>();
  // Keeps the bundle alive until the request is done. If it is unloaded in the meantime, the
  // request still completes, with no sprite.
  state->bundle = shared_from_this();
  state->name = std::string(sprite_name);
  if (Engine* engine = Engine::CurrentOrNull()) {
    state->has_engine = true;
    state->made_in_frame = engine->time().frame_count();
  }
  return SpriteLoadRequest(std::move(state));
}

// Sprites can be destroyed only while made_ lists them, so Unload(true) after Unload(false) leaves
// the earlier sprites alone. contents_ is reset before bytes_ because it views them.
void AssetBundle::Unload(bool unload_all_loaded_objects) {
  if (unload_all_loaded_objects) {
    for (auto& [name, weak] : made_) {
      if (auto live = weak.lock()) live->Destroy();
    }
  }
  made_.clear();
  contents_ = BundleContents{};
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(bytes_);
  if (!unloaded_) {
    unloaded_ = true;
    ForgetLoaded(this);
  }
}

size_t AssetBundle::PruneReleasedSprites() {
  return std::erase_if(made_, [](const auto& pair) { return pair.second.expired(); });
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<std::shared_ptr<AssetBundle>> out;
  for (const auto& weak : LoadedBundles()) {
    if (auto live = weak.lock(); live && !live->unloaded_) out.push_back(std::move(live));
  }
  return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unload_all_loaded_objects) {
  // Works on a copied list, since Unload erases from the registry while this loop runs.
  for (auto& bundle : GetAllLoadedAssetBundles()) bundle->Unload(unload_all_loaded_objects);
}

}  // namespace engine

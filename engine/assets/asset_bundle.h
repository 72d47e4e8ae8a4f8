#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/gfx/sprite.h"
#include "engine/routine/routine.h"

namespace engine {

class AssetBundle;

// An asynchronous sprite load. It completes no earlier than the frame after it was made and
// only when asked (a routine awaiting it asks once per frame), so the result is frame-exact.
class SpriteLoadRequest {
 public:
  struct State {
    std::shared_ptr<AssetBundle> bundle;  // dropped once done
    std::string name;
    uint64_t made_in_frame = 0;
    bool has_engine = false;
    bool done = false;
    std::shared_ptr<Sprite> sprite;

    bool Poll();
  };

  class Awaiter : public PollAwaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool IsReady() override { return !state_ || state_->Poll(); }

   private:
    std::shared_ptr<State> state_;
  };

  SpriteLoadRequest() = default;
  explicit SpriteLoadRequest(std::shared_ptr<State> state) : state_(std::move(state)) {}

  Awaiter operator co_await() const { return Awaiter(state_); }
  bool is_done() const { return !state_ || state_->Poll(); }
  // nullptr until done, and when the bundle had no such sprite or was unloaded.
  std::shared_ptr<Sprite> sprite() const { return is_done() && state_ ? state_->sprite : nullptr; }

 private:
  std::shared_ptr<State> state_;
};

// A loaded bundle: the file's bytes and its entries. Sprites are decoded on demand; the bundle
// remembers every sprite it made so that Unload(true) can destroy them.
class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
 public:
  // nullptr (and the reason in *error) when the bytes are not a valid bundle.
  static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes,
                                                     const BundleLimits& limits = {},
                                                     std::string* error = nullptr);
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path,
                                                   const BundleLimits& limits = {},
                                                   std::string* error = nullptr);

  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;
  ~AssetBundle();

  const std::string& kind() const { return contents_.kind; }
  const std::string& id() const { return contents_.id; }
  // The name given by whoever loaded it (the download uses the address); for log lines.
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool Contains(std::string_view sprite_name) const;
  std::vector<std::string> GetAllAssetNames() const;
  // The file as loaded; empty after Unload.
  std::span<const uint8_t> bytes() const { return bytes_; }
  size_t byte_size() const { return bytes_.size(); }

  // Decodes at once. The same live sprite is handed out again for the same name. nullptr when
  // the name is absent, the image is refused (too large, undecodable) or the bundle is unloaded.
  std::shared_ptr<Sprite> LoadSprite(std::string_view sprite_name);
  SpriteLoadRequest LoadSpriteAsync(std::string_view sprite_name);

  // Frees the bundle's data. With `unload_all_loaded_objects` every sprite made from it is
  // destroyed too (it then draws nothing); without, those sprites stay valid.
  void Unload(bool unload_all_loaded_objects);
  bool is_unloaded() const { return unloaded_; }

  // Forgets sprites nobody holds any more; returns how many.
  size_t PruneReleasedSprites();

  // Every bundle still loaded, in load order.
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  // Unloads every loaded bundle.
  static void UnloadAllAssetBundles(bool unload_all_loaded_objects);

 private:
  AssetBundle() = default;

  std::vector<uint8_t> bytes_;
  BundleContents contents_;  // views bytes_
  BundleLimits limits_;
  std::string name_;
  std::unordered_map<std::string, std::weak_ptr<Sprite>> made_;
  bool unloaded_ = false;
};

}  // namespace engine

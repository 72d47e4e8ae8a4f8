#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/assets/sprite_atlas.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/routine/routine.h"

namespace engine {

// The bytes of a text or data file shipped with the client.
struct TextAsset {
  std::string name;
  std::string text;
  std::span<const uint8_t> bytes() const {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
};

// A release of unreferenced assets that a routine can wait for. The work runs when the engine
// drains its main-thread queue at the start of the next frame (after the deferred destroys of
// this one), so it completes a frame later whether or not anybody waits; without an engine it
// runs at once.
class UnloadUnusedAssetsOperation {
 public:
  struct State {
    bool done = false;
    size_t released = 0;
  };

  class Awaiter : public PollAwaiter {
   public:
    explicit Awaiter(std::shared_ptr<const State> state) : state_(std::move(state)) {}
    bool IsReady() override { return !state_ || state_->done; }

   private:
    std::shared_ptr<const State> state_;
  };

  UnloadUnusedAssetsOperation() = default;
  explicit UnloadUnusedAssetsOperation(std::shared_ptr<const State> state)
      : state_(std::move(state)) {}

  Awaiter operator co_await() const { return Awaiter(state_); }
  bool is_done() const { return !state_ || state_->done; }
  // How many kept assets went; 0 until done.
  size_t released() const { return state_ && state_->done ? state_->released : 0; }

 private:
  std::shared_ptr<const State> state_;
};

// Assets by resource path ("Sprites/Trophy/trophy-3": '/'-separated, no extension) over a list
// of mounted folders (the shipped assets/ folder, the generated built-in sprites) and over
// objects registered in memory. Files are looked for in mount order; a folder or file name that
// is not found exactly is matched without regard to case. Per path:
//   Sprite      <path>.sprite (a bundle file: the entry named like the last segment, or its one
//               entry), else <path>.png / .jpg (centre pivot, 100 pixels per unit)
//   SpriteAtlas <path>.atlas (a bundle file; pictures named by entry)
//   Texture2D   <path>.png / .jpg / .jpeg
//   TextAsset   <path>.txt / .json / .bytes
// What was loaded is kept and handed out again until UnloadUnusedAssets finds nobody else
// holding it. A path that is not found is not remembered, so a later load looks again. Paths
// with "..", ".", empty segments, backslashes or a leading '/' are refused.
//
// The newest live library is current (Resources uses it); without one, a default library over
// $QUILLORA_ASSETS_DIR (else "assets") serves.
class ResourceLibrary {
 public:
  ResourceLibrary();
  explicit ResourceLibrary(std::vector<std::filesystem::path> roots);
  ~ResourceLibrary();
  ResourceLibrary(const ResourceLibrary&) = delete;
  ResourceLibrary& operator=(const ResourceLibrary&) = delete;

  static ResourceLibrary& Current();
  static ResourceLibrary* CurrentOrNull();  // a live library, not the default
  static std::filesystem::path DefaultAssetsRoot();

  void Mount(std::filesystem::path root);
  bool Unmount(const std::filesystem::path& root);
  const std::vector<std::filesystem::path>& roots() const { return roots_; }

  // In-memory assets; found before any file and never released by UnloadUnusedAssets.
  bool RegisterSprite(std::string_view path, std::shared_ptr<Sprite> sprite);
  bool RegisterAtlas(std::string_view path, std::shared_ptr<SpriteAtlas> atlas);
  bool RegisterTexture(std::string_view path, std::shared_ptr<Texture2D> texture);
  bool RegisterText(std::string_view path, std::shared_ptr<TextAsset> text);
  // Any kind: the four above go to their own tables; every other type (templates, scene data)
  // is held per type and path, so the same path may name a template and a sprite.
  template <class T>
  bool Register(std::string_view path, std::shared_ptr<T> object);
  void ClearRegistered();

  // Sprite, SpriteAtlas, Texture2D and TextAsset come from the registered objects, else from
  // files; any other type only from what was registered. nullptr when not found or not readable.
  template <class T>
  std::shared_ptr<T> Load(std::string_view path);

  // Drops kept assets that nobody else holds and forgets released sprites of loaded bundles.
  // Returns how many kept assets went.
  size_t UnloadUnusedAssets();
  UnloadUnusedAssetsOperation UnloadUnusedAssetsAsync();
  size_t kept_count() const;

  const BundleLimits& limits() const { return limits_; }
  void SetLimits(const BundleLimits& limits) { limits_ = limits; }

  static bool IsValidPath(std::string_view path);
  // The first file for the path with one of the extensions (".png"), over the roots in order.
  std::optional<std::filesystem::path> FindFile(
      std::string_view path, std::initializer_list<std::string_view> extensions) const;

 private:
  struct DefaultTag {};
  explicit ResourceLibrary(DefaultTag);

  std::shared_ptr<Sprite> LoadSpriteFile(std::string_view path);
  std::shared_ptr<SpriteAtlas> LoadAtlasFile(std::string_view path);
  std::shared_ptr<Texture2D> LoadTextureFile(std::string_view path);
  std::shared_ptr<TextAsset> LoadTextFile(std::string_view path);
  bool RegisterObject(std::type_index type, std::string_view path, std::shared_ptr<void> object);
  std::shared_ptr<void> FindObject(std::type_index type, std::string_view path) const;

  std::vector<std::filesystem::path> roots_;
  BundleLimits limits_;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> registered_sprites_;
  std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> registered_atlases_;
  std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> registered_textures_;
  std::map<std::string, std::shared_ptr<TextAsset>, std::less<>> registered_texts_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> registered_objects_;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
  std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases_;
  std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
  std::map<std::string, std::shared_ptr<TextAsset>, std::less<>> texts_;
  ResourceLibrary* previous_ = nullptr;
  bool is_default_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T>
bool ResourceLibrary::Register(std::string_view path, std::shared_ptr<T> object) {
  if constexpr (std::is_same_v<T, Sprite>) {
    return RegisterSprite(path, std::move(object));
  } else if constexpr (std::is_same_v<T, SpriteAtlas>) {
    return RegisterAtlas(path, std::move(object));
  } else if constexpr (std::is_same_v<T, Texture2D>) {
    return RegisterTexture(path, std::move(object));
  } else if constexpr (std::is_same_v<T, TextAsset>) {
    return RegisterText(path, std::move(object));
  } else {
    return RegisterObject(std::type_index(typeid(T)), path, std::move(object));
  }
}

template <class T>
std::shared_ptr<T> ResourceLibrary::Load(std::string_view path) {
  return std::static_pointer_cast<T>(FindObject(std::type_index(typeid(T)), path));
}

template <>
std::shared_ptr<Sprite> ResourceLibrary::Load<Sprite>(std::string_view path);
template <>
std::shared_ptr<SpriteAtlas> ResourceLibrary::Load<SpriteAtlas>(std::string_view path);
template <>
std::shared_ptr<Texture2D> ResourceLibrary::Load<Texture2D>(std::string_view path);
template <>
std::shared_ptr<TextAsset> ResourceLibrary::Load<TextAsset>(std::string_view path);

// Static access to the current library.
class Resources {
 public:
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return ResourceLibrary::Current().Load<T>(path);
  }
  template <class T>
  static bool Register(std::string_view path, std::shared_ptr<T> object) {
    return ResourceLibrary::Current().Register<T>(path, std::move(object));
  }
  static size_t UnloadUnusedAssets() { return ResourceLibrary::Current().UnloadUnusedAssets(); }
  static UnloadUnusedAssetsOperation UnloadUnusedAssetsAsync() {
    return ResourceLibrary::Current().UnloadUnusedAssetsAsync();
  }
  static void Mount(std::filesystem::path root) {
    ResourceLibrary::Current().Mount(std::move(root));
  }
};

}  // namespace engine

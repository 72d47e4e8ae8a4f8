/*
 * Turns a resource path into a shared asset. A load looks first among the objects registered in
 * memory, then among the assets kept from earlier loads, and only then in files under the mounted
 * roots; a file that loads is kept, a failure is not. The four file loaders share FindFile for the
 * path check and the folder walk, and the sprite and atlas loaders open a bundle only long enough
 * to build their asset. Libraries made with a public constructor link back through previous_ from
 * g_current_library.
 */
#include "engine/assets/resources.h"

#include <algorithm>
#include <cstdlib>

#include "engine/assets/asset_bundle.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// 64 MiB (67,108,864 bytes), for text files only; images and bundles go by limits_ instead.
constexpr uintmax_t kMaxTextBytes = uintmax_t{64} << 20;

ResourceLibrary* g_current_library = nullptr;

// Empty pieces are kept so that IsValidPath can refuse them: "a//b" gives "a", "", "b" and "a/"
// gives "a", "". The views point into `path`, which must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    out.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, so the result does not depend on the locale; bytes of non-ASCII
    // characters must match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `dir/name` as it exists, the exact spelling first, else the first match without regard to
// case in name order.
std::optional<fs::path> Child(const fs::path& dir, std::string_view name, bool want_directory) {
  std::error_code ec;
  fs::path exact = dir / std::string(name);
  auto status = fs::status(exact, ec);
  if (!ec && (want_directory ? fs::is_directory(status) : fs::is_regular_file(status))) {
    return exact;
  }
  std::vector<fs::path> matches;
  // A folder that cannot be opened or read further ends the loop through `ec` without throwing;
  // matches found up to then still count.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    bool kind_ok = want_directory ? it->is_directory(entry_ec) : it->is_regular_file(entry_ec);
    if (kind_ok && EqualsIgnoreCase(it->path().filename().string(), name)) {
      matches.push_back(it->path());
    }
  }
  if (matches.empty()) return std::nullopt;
  // Directory order is unspecified, so sorting makes the choice repeatable: of "Hero.png" and
  // "HERO.png", a request for "hero.png" takes "HERO.png", as 'E' sorts before 'e'.
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

std::string_view LastSegment(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

template <class T>
size_t DropUnheld(std::map<std::string, std::shared_ptr<T>, std::less<>>& kept) {
  // A count of 1 is the map's own reference, so nobody else holds the asset.
  return std::erase_if(kept, [](const auto& pair) { return pair.second.use_count() <= 1; });
}

template <class T>
std::shared_ptr<T> Find(const std::map<std::string, std::shared_ptr<T>, std::less<>>& map,
                        std::string_view path) {
  auto it = map.find(path);
  return it == map.end() ? nullptr : it->second;
}

}  // namespace

ResourceLibrary::ResourceLibrary() : ResourceLibrary(std::vector<fs::path>{}) {}

ResourceLibrary::ResourceLibrary(std::vector<fs::path> roots) : roots_(std::move(roots)) {
  previous_ = g_current_library;
  g_current_library = this;
}

// Leaves g_current_library alone, so CurrentOrNull still returns nullptr while the default library
// serves.
ResourceLibrary::ResourceLibrary(DefaultTag) : is_default_(true) {
  roots_.push_back(DefaultAssetsRoot());
}

ResourceLibrary::~ResourceLibrary() {
  *alive_ = false;
  // Steps back to the library that was current before this one, but only if no newer library has
  // taken over.
  if (!is_default_ && g_current_library == this) g_current_library = previous_;
}

ResourceLibrary& ResourceLibrary::Current() {
  if (g_current_library) return *g_current_library;
  // Made on first use and never deleted, so it stays usable during static destruction. The
  // environment variable is therefore read for it just once.
  static ResourceLibrary* fallback = new ResourceLibrary(DefaultTag{});
  return *fallback;
}

ResourceLibrary* ResourceLibrary::CurrentOrNull() { return g_current_library; }

fs::path ResourceLibrary::DefaultAssetsRoot() {
  const char* dir = std::getenv("QUILLORA_ASSETS_DIR");
  return (dir && *dir) ? fs::path(dir) : fs::path("assets");
}

void ResourceLibrary::Mount(fs::path root) {
  // Paths are compared as written, so "assets" and "./assets" count as two roots. Mounting a root
  // again keeps its old place in the search order.
  if (std::find(roots_.begin(), roots_.end(), root) == roots_.end()) {
    roots_.push_back(std::move(root));
  }
}

// Assets already loaded from the root stay kept and are still handed out until they are released.
bool ResourceLibrary::Unmount(const fs::path& root) { return std::erase(roots_, root) > 0; }

bool ResourceLibrary::IsValidPath(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return false;
  }
  for (std::string_view segment : Segments(path)) {
    if (segment.empty() || segment == "." || segment == "..") return false;
  }
  return true;
}

std::optional<fs::path> ResourceLibrary::FindFile(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
  if (!IsValidPath(path)) return std::nullopt;
  std::vector<std::string_view> segments = Segments(path);
  for (const fs::path& root : roots_) {
    // Each root is walked on its own. Child settles on one folder per segment and the walk never
    // goes back to try another spelling of it.
    std::optional<fs::path> dir = root;
    // Covers all segments but the last: "Sprites/Trophy/trophy-3" enters two folders, then looks
    // for "trophy-3" plus each extension. A one-segment path is looked for in the root itself.
    for (size_t i = 0; dir && i + 1 < segments.size(); ++i) {
      dir = Child(*dir, segments[i], true);
    }
    if (!dir) continue;
    // Extensions are tried within one root before the next root, so a .jpg in the first root wins
    // over a .png in the second.
    for (std::string_view extension : extensions) {
      std::string file_name(segments.back());
      file_name += extension;
      if (auto file = Child(*dir, file_name, false)) return file;
    }
  }
  return std::nullopt;
}

bool ResourceLibrary::RegisterSprite(std::string_view path, std::shared_ptr<Sprite> sprite) {
  if (!IsValidPath(path) || !sprite) return false;
  // Replaces an earlier registration of the same path. A kept file asset under that path is
  // hidden, not dropped, and shows again after ClearRegistered.
  registered_sprites_[std::string(path)] = std::move(sprite);
  return true;
}

bool ResourceLibrary::RegisterAtlas(std::string_view path, std::shared_ptr<SpriteAtlas> atlas) {
  if (!IsValidPath(path) || !atlas) return false;
  registered_atlases_[std::string(path)] = std::move(atlas);
  return true;
}

bool ResourceLibrary::RegisterTexture(std::string_view path, std::shared_ptr<Texture2D> texture) {
  if (!IsValidPath(path) || !texture) return false;
  registered_textures_[std::string(path)] = std::move(texture);
  return true;
}

bool ResourceLibrary::RegisterText(std::string_view path, std::shared_ptr<TextAsset> text) {
  if (!IsValidPath(path) || !text) return false;
  registered_texts_[std::string(path)] = std::move(text);
  return true;
}

// The type is part of the key, which is what makes the static cast back from void in the generic
// Load valid.
bool ResourceLibrary::RegisterObject(std::type_index type, std::string_view path,
                                     std::shared_ptr<void> object) {
  if (!IsValidPath(path) || !object) return false;
  registered_objects_[{type, std::string(path)}] = std::move(object);
  return true;
}

std::shared_ptr<void> ResourceLibrary::FindObject(std::type_index type,
                                                  std::string_view path) const {
  auto it = registered_objects_.find({type, std::string(path)});
  return it == registered_objects_.end() ? nullptr : it->second;
}

void ResourceLibrary::ClearRegistered() {
  registered_sprites_.clear();
  registered_atlases_.clear();
  registered_textures_.clear();
  registered_texts_.clear();
  registered_objects_.clear();
}

// The key is the path as spelled: "UI/hero" and "ui/hero" may reach the same file yet give two
// separate sprites. The path is not validated here, since an invalid one cannot be registered and
// FindFile refuses it.
template <>
std::shared_ptr<Sprite> ResourceLibrary::Load<Sprite>(std::string_view path) {
  if (auto sprite = Find(registered_sprites_, path)) return sprite;
  if (auto sprite = Find(sprites_, path)) return sprite;
  auto sprite = LoadSpriteFile(path);
  if (sprite) sprites_[std::string(path)] = sprite;
  return sprite;
}

template <>
std::shared_ptr<SpriteAtlas> ResourceLibrary::Load<SpriteAtlas>(std::string_view path) {
  if (auto atlas = Find(registered_atlases_, path)) return atlas;
  if (auto atlas = Find(atlases_, path)) return atlas;
  auto atlas = LoadAtlasFile(path);
  if (atlas) atlases_[std::string(path)] = atlas;
  return atlas;
}

template <>
std::shared_ptr<Texture2D> ResourceLibrary::Load<Texture2D>(std::string_view path) {
  if (auto texture = Find(registered_textures_, path)) return texture;
  if (auto texture = Find(textures_, path)) return texture;
  auto texture = LoadTextureFile(path);
  if (texture) textures_[std::string(path)] = texture;
  return texture;
}

template <>
std::shared_ptr<TextAsset> ResourceLibrary::Load<TextAsset>(std::string_view path) {
  if (auto text = Find(registered_texts_, path)) return text;
  if (auto text = Find(texts_, path)) return text;
  auto text = LoadTextFile(path);
  if (text) texts_[std::string(path)] = text;
  return text;
}

std::shared_ptr<Sprite> ResourceLibrary::LoadSpriteFile(std::string_view path) {
  std::string_view leaf = LastSegment(path);
  // Once a .sprite file is found it decides the result: if it cannot be read or has no fitting
  // entry, the load fails without trying an image file.
  if (auto file = FindFile(path, {".sprite"})) {
    std::string error;
    auto bundle = AssetBundle::LoadFromFile(*file, limits_, &error);
    if (!bundle) {
      LogWarning("resource " + std::string(path) + ": " + error);
      return nullptr;
    }
    std::shared_ptr<Sprite> sprite;
    if (bundle->Contains(leaf)) {
      sprite = bundle->LoadSprite(leaf);
    } else if (auto names = bundle->GetAllAssetNames(); names.size() == 1) {
      sprite = bundle->LoadSprite(names.front());
    }
    // Comes after the sprite is taken and before both returns, so the bundle is unloaded whether
    // or not an entry fitted.
    bundle->Unload(false);
    if (sprite) return sprite;
    LogWarning("resource " + std::string(path) + ": no sprite in " + file->string());
    return nullptr;
  }
  // Goes past the kept textures, so this texture is the sprite's own and a Texture2D load of the
  // same path decodes another.
  auto texture = LoadTextureFile(path);
  if (!texture) return nullptr;
  auto sprite = Sprite::Create(std::move(texture));
  sprite->SetName(std::string(leaf));
  return sprite;
}

std::shared_ptr<SpriteAtlas> ResourceLibrary::LoadAtlasFile(std::string_view path) {
  auto file = FindFile(path, {".atlas"});
  if (!file) return nullptr;
  std::string error;
  auto bundle = AssetBundle::LoadFromFile(*file, limits_, &error);
  if (!bundle) {
    LogWarning("resource " + std::string(path) + ": " + error);
    return nullptr;
  }
  // Named after the path's last segment, which is never empty here, so the bundle's own id is not
  // used.
  auto atlas = SpriteAtlas::FromBundle(*bundle, std::string(LastSegment(path)));
  bundle->Unload(false);
  return atlas;
}

std::shared_ptr<Texture2D> ResourceLibrary::LoadTextureFile(std::string_view path) {
  auto file = FindFile(path, {".png", ".jpg", ".jpeg"});
  if (!file) return nullptr;
  std::error_code ec;
  auto size = fs::file_size(*file, ec);
  // Checked before reading, so an oversized file is never pulled into memory. The decoder gets its
  // own limits, since a small file can hold a large picture.
  if (ec || size > limits_.max_bytes) {
    LogWarning("resource " + std::string(path) + ": unreadable or too large");
    return nullptr;
  }
  std::string error;
  auto bytes = ReadFileToString(*file, &error);
  if (!bytes) {
    LogWarning("resource " + std::string(path) + ": " + error);
    return nullptr;
  }
  auto texture = Texture2D::FromImage(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()),
      limits_.image);
  if (!texture) return nullptr;
  texture->SetName(std::string(LastSegment(path)));
  return texture;
}

std::shared_ptr<TextAsset> ResourceLibrary::LoadTextFile(std::string_view path) {
  // If several files share the name in one folder, .txt wins over .json and .json over .bytes.
  auto file = FindFile(path, {".txt", ".json", ".bytes"});
  if (!file) return nullptr;
  std::error_code ec;
  auto size = fs::file_size(*file, ec);
  if (ec || size > kMaxTextBytes) {
    LogWarning("resource " + std::string(path) + ": unreadable or too large");
    return nullptr;
  }
  std::string error;
  auto text = ReadFileToString(*file, &error);
  if (!text) {
    LogWarning("resource " + std::string(path) + ": " + error);
    return nullptr;
  }
  auto asset = std::make_shared<TextAsset>();
  asset->name = std::string(LastSegment(path));
  asset->text = std::move(*text);
  return asset;
}

size_t ResourceLibrary::UnloadUnusedAssets() {
  size_t released =
      DropUnheld(sprites_) + DropUnheld(atlases_) + DropUnheld(textures_) + DropUnheld(texts_);
  // Runs after the maps have let go, as a sprite still held there would not count as released.
  for (auto& bundle : AssetBundle::GetAllLoadedAssetBundles()) bundle->PruneReleasedSprites();
  return released;
}

UnloadUnusedAssetsOperation ResourceLibrary::UnloadUnusedAssetsAsync() {
  auto state = std::make_shared<UnloadUnusedAssetsOperation::State>();
  // Holds the flag weakly because the library may be destroyed before the queue runs. The task
  // then skips the sweep but still sets `done`, so a waiting routine resumes with a count of 0.
  auto run = [state, library = this, alive = std::weak_ptr<bool>(alive_)] {
    auto live = alive.lock();
    if (live && *live) state->released = library->UnloadUnusedAssets();
    state->done = true;
  };
  if (Engine* engine = Engine::CurrentOrNull()) {
    engine->main_thread().Post(std::move(run));
  } else {
    run();
  }
  return UnloadUnusedAssetsOperation(std::move(state));
}

// Registered objects are not counted.
size_t ResourceLibrary::kept_count() const {
  return sprites_.size() + atlases_.size() + textures_.size() + texts_.size();
}

}  // namespace engine

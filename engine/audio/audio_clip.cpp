/*
 * Turns encoded sound bytes into shared read-only clips and keeps them in one process-wide map
 * behind a mutex. Registering and loading both pass the name through Key, so different spellings
 * of a name meet at one entry. Load looks in the map first, then on disk, and stores what it finds
 * there. The lock is not held while a file is read or parsed.
 */
#include "engine/audio/audio_clip.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include "engine/audio/wav.h"
#include "engine/core/log.h"

namespace engine {

std::shared_ptr<const AudioClip> AudioClip::FromBytes(std::string name,
                                                      std::vector<uint8_t> bytes) {
  // The bytes are moved only after a format has matched, so the Ogg test below still sees them
  // intact. The size test there keeps memcmp inside the buffer.
  if (auto wav = ReadWavInfo(bytes)) {
    return std::make_shared<AudioClip>(std::move(name), std::move(bytes), AudioFormat::kWav,
                                       wav->length_seconds);
  }
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    return std::make_shared<AudioClip>(std::move(name), std::move(bytes), AudioFormat::kOgg, 0.0f);
  }
  return nullptr;
}

namespace {

struct ClipStore {
  std::mutex mutex;
  std::optional<std::filesystem::path> root;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
};

ClipStore& Store() {
  static ClipStore store;
  return store;
}

// "Sounds/click.wav" becomes "click". The prefix matches in any letter case, the extensions only
// in lower case. The strict size tests keep a name from being cut down to nothing: "sounds/" stays
// as it is.
std::string Key(std::string_view name) {
  std::string key(name);
  constexpr std::string_view kPrefix = "sounds/";
  if (key.size() > kPrefix.size()) {
    bool prefixed = true;
    for (size_t i = 0; i < kPrefix.size(); ++i) {
      // The cast matters because tolower is undefined for negative values, which a plain char can
      // hold.
      if (std::tolower(static_cast<unsigned char>(key[i])) != kPrefix[i]) prefixed = false;
    }
    if (prefixed) key.erase(0, kPrefix.size());
  }
  for (std::string_view ext : {".wav", ".ogg"}) {
    if (key.size() > ext.size() && key.compare(key.size() - ext.size(), ext.size(), ext) == 0) {
      key.resize(key.size() - ext.size());
    }
  }
  return key;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void AudioClips::SetAssetsRoot(std::filesystem::path root) {
  ClipStore& store = Store();
  std::lock_guard lock(store.mutex);
  store.root = std::move(root);
}

std::filesystem::path AudioClips::assets_root() {
  ClipStore& store = Store();
  std::lock_guard lock(store.mutex);
  if (store.root) return *store.root;
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("QUILLORA_ASSETS_DIR"); env && *env) return env;
  return "assets";
}

bool AudioClips::Register(std::string_view name, std::vector<uint8_t> bytes) {
  std::string key = Key(name);
  auto clip = AudioClip::FromBytes(key, std::move(bytes));
  if (!clip) {
    LogWarning("Audio clip \"" + key + "\" is neither WAV nor Ogg");
    return false;
  }
  ClipStore& store = Store();
  std::lock_guard lock(store.mutex);
  // Replaces an earlier clip of the same key; holders of the old pointer keep their clip alive.
  store.clips[key] = std::move(clip);
  return true;
}

std::shared_ptr<const AudioClip> AudioClips::Load(std::string_view name) {
  std::string key = Key(name);
  ClipStore& store = Store();
  {
    std::lock_guard lock(store.mutex);
    auto it = store.clips.find(key);
    if (it != store.clips.end()) return it->second;
  }
  // assets_root takes the same non-recursive mutex, so the block above must have released it by
  // now.
  std::filesystem::path dir = assets_root() / "sounds";
  // A .wav wins over an .ogg of the same name, but a .wav that cannot be parsed still lets the
  // .ogg be tried.
  for (const char* ext : {".wav", ".ogg"}) {
    auto bytes = ReadFile(dir / (key + ext));
    if (!bytes) continue;
    auto clip = AudioClip::FromBytes(key, std::move(*bytes));
    if (!clip) {
      LogWarning("Audio clip \"" + key + ext + "\" is not a readable sound");
      continue;
    }
    std::lock_guard lock(store.mutex);
    store.clips[key] = clip;
    return clip;
  }
  // Failures are not stored, so a later Load looks on disk again.
  LogWarning("Audio clip \"" + key + "\" not found");
  return nullptr;
}

void AudioClips::Clear() {
  ClipStore& store = Store();
  std::lock_guard lock(store.mutex);
  store.clips.clear();
}

}  // namespace engine

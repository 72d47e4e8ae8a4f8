#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AudioFormat { kWav, kOgg };

// Encoded sound bytes (WAV or Ogg Vorbis); the backend decodes them.
class AudioClip {
 public:
  // nullptr when the bytes are neither WAV nor Ogg.
  static std::shared_ptr<const AudioClip> FromBytes(std::string name, std::vector<uint8_t> bytes);

  const std::string& name() const { return name_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  AudioFormat format() const { return format_; }
  // Seconds; 0 when not known without decoding (Ogg).
  float length() const { return length_; }

  AudioClip(std::string name, std::vector<uint8_t> bytes, AudioFormat format, float length)
      : name_(std::move(name)), bytes_(std::move(bytes)), format_(format), length_(length) {}

 private:
  std::string name_;
  std::vector<uint8_t> bytes_;
  AudioFormat format_;
  float length_;
};

// Clips by name: registered ones first (generated placeholders, tests), then
// <assets root>/sounds/<name>.wav or .ogg. "Sounds/click" and "click" are the
// same clip. Loaded clips are cached. The root defaults to $QUILLORA_ASSETS_DIR,
// else "assets".
class AudioClips {
 public:
  static void SetAssetsRoot(std::filesystem::path root);
  static std::filesystem::path assets_root();
  // False (logged) when the bytes are not a sound.
  static bool Register(std::string_view name, std::vector<uint8_t> bytes);
  // nullptr, with a warning, when there is no such clip.
  static std::shared_ptr<const AudioClip> Load(std::string_view name);
  // Forgets registered and cached clips.
  static void Clear();
};

}  // namespace engine

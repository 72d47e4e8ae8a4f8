#pragma once

#include <memory>

#include "engine/audio/audio_backend.h"

namespace platform {

// Sound through SDL_mixer: a music source streams one clip as mixer music, other
// clips and every one-shot go to mixing channels. One may be open at a time.
class SdlAudioBackend : public engine::AudioBackend {
 public:
  // nullptr (logged) when the mixer cannot open a device, or one is already open.
  static std::unique_ptr<SdlAudioBackend> Open(int mixing_channels = 16);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void Play(engine::AudioSourceId source, engine::AudioChannel channel,
            const std::shared_ptr<const engine::AudioClip>& clip, bool loop, float volume) override;
  void PlayOneShot(engine::AudioSourceId source, engine::AudioChannel channel,
                   const std::shared_ptr<const engine::AudioClip>& clip, float volume) override;
  void Stop(engine::AudioSourceId source) override;
  void SetVolume(engine::AudioSourceId source, float volume) override;
  bool IsPlaying(engine::AudioSourceId source) const override;

  // Mixing channels sounding now (tests, diagnostics).
  int channels_playing() const;

 private:
  struct Impl;
  explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Makes SDL_mixer the engine's audio backend; headless, or when no device opens,
// the silent one. Returns whether sound is live.
bool InstallAudioBackend(bool headless);

}  // namespace platform

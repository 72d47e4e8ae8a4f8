#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

using AudioSourceId = uint64_t;

// Music streams one clip at a time; effects mix any number of one-shots.
enum class AudioChannel { kMusic, kEffects };

// Where sound goes: SDL_mixer in the front end, silence headless, a recorder in
// tests. Volumes are effective values in [0, 1] (a muted source sends 0).
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Replaces the clip the source plays (its one-shots go on).
  virtual void Play(AudioSourceId source, AudioChannel channel,
                    const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) = 0;
  // Mixes a clip over whatever plays; `volume` already includes the source's.
  virtual void PlayOneShot(AudioSourceId source, AudioChannel channel,
                           const std::shared_ptr<const AudioClip>& clip, float volume) = 0;
  // Stops the source's clip and its one-shots.
  virtual void Stop(AudioSourceId source) = 0;
  // The source's new volume, for its clip and its one-shots still sounding.
  virtual void SetVolume(AudioSourceId source, float volume) = 0;
  // Whether the source still sounds: its clip or any of its one-shots.
  virtual bool IsPlaying(AudioSourceId source) const = 0;
};

// Plays nothing (headless, no audio device).
class SilentAudioBackend : public AudioBackend {
 public:
  void Play(AudioSourceId, AudioChannel, const std::shared_ptr<const AudioClip>&, bool,
            float) override {}
  void PlayOneShot(AudioSourceId, AudioChannel, const std::shared_ptr<const AudioClip>&,
                   float) override {}
  void Stop(AudioSourceId) override {}
  void SetVolume(AudioSourceId, float) override {}
  bool IsPlaying(AudioSourceId) const override { return false; }
};

struct AudioRecord {
  enum class Kind { kPlay, kPlayOneShot, kStop, kSetVolume };
  Kind kind = Kind::kPlay;
  AudioSourceId source = 0;
  AudioChannel channel = AudioChannel::kEffects;
  std::string clip;  // kPlay, kPlayOneShot
  bool loop = false;
  float volume = 0;  // kPlay, kPlayOneShot, kSetVolume

  friend bool operator==(const AudioRecord&, const AudioRecord&) = default;
};

// Keeps every call in order (tests). A played clip counts as playing until
// stopped or FinishClip, a one-shot until stopped or FinishOneShots.
class RecordingAudioBackend : public AudioBackend {
 public:
  void Play(AudioSourceId source, AudioChannel channel,
            const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
  void PlayOneShot(AudioSourceId source, AudioChannel channel,
                   const std::shared_ptr<const AudioClip>& clip, float volume) override;
  void Stop(AudioSourceId source) override;
  void SetVolume(AudioSourceId source, float volume) override;
  bool IsPlaying(AudioSourceId source) const override;

  // The source's clip ended by itself.
  void FinishClip(AudioSourceId source);
  // The source's one-shots ended by themselves.
  void FinishOneShots(AudioSourceId source);
  const std::vector<AudioRecord>& records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  std::vector<AudioRecord> records_;
  std::vector<AudioSourceId> playing_;
  std::vector<AudioSourceId> one_shots_;  // one entry per one-shot sounding
};

// The process's backend; silent until one is set.
class AudioSystem {
 public:
  static AudioBackend& backend();
  // nullptr restores the silent backend. Returns the previous one.
  static std::shared_ptr<AudioBackend> SetBackend(std::shared_ptr<AudioBackend> backend);
  static AudioSourceId NewSourceId();
};

// Sets a backend for a scope (tests), restoring the previous one after.
class ScopedAudioBackend {
 public:
  explicit ScopedAudioBackend(std::shared_ptr<AudioBackend> backend)
      : previous_(AudioSystem::SetBackend(std::move(backend))) {}
  ~ScopedAudioBackend() { AudioSystem::SetBackend(std::move(previous_)); }
  ScopedAudioBackend(const ScopedAudioBackend&) = delete;
  ScopedAudioBackend& operator=(const ScopedAudioBackend&) = delete;

 private:
  std::shared_ptr<AudioBackend> previous_;
};

}  // namespace engine

#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

// A sound emitter on an object: a clip (looping or not) plus one-shots mixed over
// it, with a volume and a mute that apply to both. The game keeps one music
// source and one effects source. Disabling or destroying it stops its sound.
class AudioSource : public Component {
 public:
  explicit AudioSource(AudioChannel channel = AudioChannel::kEffects);

  AudioChannel channel() const { return channel_; }
  AudioSourceId id() const { return id_; }

  void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
  // By name (AudioClips); a missing clip logs and leaves the source without a clip.
  bool SetClip(std::string_view name);
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

  void SetLoop(bool loop) { loop_ = loop; }
  bool loop() const { return loop_; }
  void SetVolume(float volume);  // clamped to [0, 1]
  float volume() const { return volume_; }
  void SetMute(bool mute);
  bool mute() const { return mute_; }

  // Plays the clip from its start (nothing without a clip or while inactive).
  void Play();
  // Stops the clip and every one-shot.
  void Stop();
  // While the clip or any one-shot still sounds.
  bool is_playing() const;

  // Mixes `clip` at volume x volume_scale; nothing for a missing clip.
  void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume_scale = 1.0f);
  void PlayOneShot(std::string_view clip_name, float volume_scale = 1.0f);

  void OnDisable() override;

 private:
  float effective_volume() const { return mute_ ? 0.0f : volume_; }

  AudioChannel channel_;
  AudioSourceId id_;
  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool started_ = false;
};

}  // namespace engine

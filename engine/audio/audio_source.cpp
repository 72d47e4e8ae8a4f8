/*
 * Passes play, stop and volume calls to the audio backend under this source's id. started_ is set
 * by Play and PlayOneShot and cleared by Stop; while it is false, volume changes are only stored
 * and Stop does nothing.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

AudioSource::AudioSource(AudioChannel channel)
    : channel_(channel), id_(AudioSystem::NewSourceId()) {}

bool AudioSource::SetClip(std::string_view name) {
  clip_ = AudioClips::Load(name);
  return clip_ != nullptr;
}

void AudioSource::SetVolume(float volume) {
  // NaN is tested first because clamp would return it unchanged.
  float clamped = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  if (clamped == volume_) return;
  volume_ = clamped;
  // While muted the new volume is only stored; SetMute(false) sends it later.
  if (!mute_ && started_) AudioSystem::backend().SetVolume(id_, effective_volume());
}

void AudioSource::SetMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  if (started_) AudioSystem::backend().SetVolume(id_, effective_volume());
}

void AudioSource::Play() {
  if (!clip_ || !is_active_and_enabled()) return;
  started_ = true;
  AudioSystem::backend().Play(id_, channel_, clip_, loop_, effective_volume());
}

void AudioSource::Stop() {
  if (!started_) return;
  started_ = false;
  AudioSystem::backend().Stop(id_);
}

// started_ stays true when a sound ends by itself, so the backend has the last word.
bool AudioSource::is_playing() const { return started_ && AudioSystem::backend().IsPlaying(id_); }

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume_scale) {
  if (!clip) {
    LogWarning("PlayOneShot without a clip on \"" + name() + "\"");
    return;
  }
  if (!is_active_and_enabled()) return;
  started_ = true;
  // A scale above 1 may boost a quiet source, but the product is capped: volume 0.5 with scale 3
  // gives 1.5, sent as 1.
  float scale = std::isnan(volume_scale) ? 0.0f : std::max(volume_scale, 0.0f);
  AudioSystem::backend().PlayOneShot(id_, channel_, clip,
                                     std::min(effective_volume() * scale, 1.0f));
}

void AudioSource::PlayOneShot(std::string_view clip_name, float volume_scale) {
  auto clip = AudioClips::Load(clip_name);
  if (!clip) return;  // Load logged it
  PlayOneShot(clip, volume_scale);
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

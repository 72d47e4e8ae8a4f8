/*
 * Records audio calls for tests and holds the process-wide backend. The recorder logs each call
 * and separately tracks which sources sound, which is what IsPlaying reads; the two Finish methods
 * change only that second part.
 */
#include "engine/audio/audio_backend.h"

#include <algorithm>
#include <atomic>

namespace engine {

void RecordingAudioBackend::Play(AudioSourceId source, AudioChannel channel,
                                 const std::shared_ptr<const AudioClip>& clip, bool loop,
                                 float volume) {
  records_.push_back(
      {AudioRecord::Kind::kPlay, source, channel, clip ? clip->name() : "", loop, volume});
  // A source has at most one clip, so it is listed once however often Play is called.
  if (std::find(playing_.begin(), playing_.end(), source) == playing_.end()) {
    playing_.push_back(source);
  }
}

void RecordingAudioBackend::PlayOneShot(AudioSourceId source, AudioChannel channel,
                                        const std::shared_ptr<const AudioClip>& clip,
                                        float volume) {
  records_.push_back(
      {AudioRecord::Kind::kPlayOneShot, source, channel, clip ? clip->name() : "", false, volume});
  // One entry per one-shot, so a source may appear several times. A null clip is logged with an
  // empty name but does not sound.
  if (clip) one_shots_.push_back(source);
}

void RecordingAudioBackend::Stop(AudioSourceId source) {
  // The call carries no channel, so kEffects is a filler here and in SetVolume, even for a music
  // source.
  records_.push_back({AudioRecord::Kind::kStop, source, AudioChannel::kEffects, "", false, 0});
  FinishClip(source);
  FinishOneShots(source);
}

void RecordingAudioBackend::SetVolume(AudioSourceId source, float volume) {
  records_.push_back(
      {AudioRecord::Kind::kSetVolume, source, AudioChannel::kEffects, "", false, volume});
}

bool RecordingAudioBackend::IsPlaying(AudioSourceId source) const {
  return std::find(playing_.begin(), playing_.end(), source) != playing_.end() ||
         std::find(one_shots_.begin(), one_shots_.end(), source) != one_shots_.end();
}

void RecordingAudioBackend::FinishClip(AudioSourceId source) { std::erase(playing_, source); }

void RecordingAudioBackend::FinishOneShots(AudioSourceId source) { std::erase(one_shots_, source); }

namespace {

std::shared_ptr<AudioBackend>& Current() {
  static std::shared_ptr<AudioBackend> backend = std::make_shared<SilentAudioBackend>();
  return backend;
}

}  // namespace

AudioBackend& AudioSystem::backend() { return *Current(); }

std::shared_ptr<AudioBackend> AudioSystem::SetBackend(std::shared_ptr<AudioBackend> backend) {
  // Keeps the held pointer non-null, which backend() relies on when it dereferences it.
  if (!backend) backend = std::make_shared<SilentAudioBackend>();
  std::shared_ptr<AudioBackend> previous = std::move(Current());
  Current() = std::move(backend);
  return previous;
}

AudioSourceId AudioSystem::NewSourceId() {
  // Starts at 1, so 0, the default in AudioRecord, is not given to the first source; the atomic
  // keeps ids distinct across threads.
  static std::atomic<AudioSourceId> next{1};
  return next++;
}

}  // namespace engine

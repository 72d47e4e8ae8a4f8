/*
 * Plays engine audio clips through SDL_mixer, with short sounds on mixer channels and music on its
 * single stream. Open starts SDL audio, then the mixer, and Impl's destructor undoes both, even
 * after a partial start. Play and PlayOneShot record which source holds each channel, and Stop,
 * SetVolume and IsPlaying search those records. A record outlives its sound until the channel is
 * reused or stopped, so it does not prove that anything is playing.
 */
#include "platform/sdl/audio/sdl_audio_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace platform {
namespace {

// SDL_mixer's state is global to the process, so only one backend may be open. Open sets this and
// ~Impl clears it.
bool g_open = false;

int MixVolume(float volume) {
  // Out-of-range volumes are clamped before scaling to SDL_mixer's 0 to 128, so 0.5 gives 64 and
  // 1.5 gives 128.
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

struct SdlAudioBackend::Impl {
  struct Channel {
    engine::AudioSourceId source = 0;
    bool main = false;  // the source's clip rather than a one-shot
    float scale = 1;    // one-shot volume relative to its source's
  };
  struct Decoded {
    // Holding the clip keeps its address from being reused by another clip, which would then find
    // the wrong chunk in the map.
    std::shared_ptr<const engine::AudioClip> clip;
    Mix_Chunk* chunk = nullptr;
  };

  // Indexed by mixer channel number.
  std::vector<Channel> channels;
  std::map<const engine::AudioClip*, Decoded> chunks;
  std::map<engine::AudioSourceId, float> volumes;
  Mix_Music* music = nullptr;
  std::shared_ptr<const engine::AudioClip> music_clip;  // music streams from its bytes
  engine::AudioSourceId music_source = 0;
  bool mix_inited_ogg = false;

  // Playback stops before the chunks are freed, and the chunks go before the mixer closes, because
  // channels read from chunk memory.
  ~Impl() {
    Mix_HaltChannel(-1);
    FreeMusic();
    for (auto& [key, decoded] : chunks) Mix_FreeChunk(decoded.chunk);
    chunks.clear();
    Mix_CloseAudio();
    if (mix_inited_ogg) Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
  }

  void FreeMusic() {
    if (music) {
      Mix_HaltMusic();
      Mix_FreeMusic(music);
      music = nullptr;
    }
    // The bytes may be released only after the music that streams from them has been freed.
    music_clip.reset();
    music_source = 0;
  }

  Mix_Chunk* Chunk(const std::shared_ptr<const engine::AudioClip>& clip) {
    auto it = chunks.find(clip.get());
    if (it != chunks.end()) return it->second.chunk;
    SDL_RWops* rw =
        SDL_RWFromConstMem(clip->bytes().data(), static_cast<int>(clip->bytes().size()));
    // The 1 makes SDL_mixer close the stream, also when decoding fails. Failures are not cached,
    // so the next play tries again.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
      engine::LogWarning("Audio clip \"" + clip->name() + "\" not decoded: " + Mix_GetError());
      return nullptr;
    }
    chunks.emplace(clip.get(), Decoded{clip, chunk});
    return chunk;
  }

  float SourceVolume(engine::AudioSourceId source) const {
    auto it = volumes.find(source);
    return it == volumes.end() ? 1.0f : it->second;
  }

  // Leaves the source's one-shots running, unlike Stop.
  void StopMain(engine::AudioSourceId source) {
    for (size_t i = 0; i < channels.size(); ++i) {
      if (channels[i].source == source && channels[i].main) {
        Mix_HaltChannel(static_cast<int>(i));
        channels[i] = {};
      }
    }
    if (music_source == source) FreeMusic();
  }

  int PlayChunk(Mix_Chunk* chunk, int loops, const std::string& name) {
    // Channel -1 asks for the first free one. When all are busy the call fails and the new sound
    // is dropped, so nothing already playing is cut off.
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0 || channel >= static_cast<int>(channels.size())) {
      engine::LogWarning("Audio clip \"" + name + "\" not played: " + Mix_GetError());
      return -1;
    }
    return channel;
  }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(int mixing_channels) {
  if (g_open) {
    engine::LogWarning("SDL audio is already open");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::LogWarning(std::string("SDL audio unavailable: ") + SDL_GetError());
    return nullptr;
  }
  // Created only after SDL audio has started, so that its destructor never shuts down a subsystem
  // this call did not start.
  auto impl = std::make_unique<Impl>();
  g_open = true;
  impl->mix_inited_ogg = (Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) != 0;
  if (!impl->mix_inited_ogg) engine::LogWarning("SDL_mixer has no Ogg support");
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::LogWarning(std::string("SDL_mixer cannot open audio: ") + Mix_GetError());
    // ~Impl closes what was opened.
    return nullptr;
  }
  // At least one channel is requested, because asking SDL_mixer for 0 would free them all. The
  // records are sized by the count it actually returns.
  int count = Mix_AllocateChannels(std::max(mixing_channels, 1));
  impl->channels.resize(static_cast<size_t>(std::max(count, 0)));
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlAudioBackend::~SdlAudioBackend() = default;

void SdlAudioBackend::Play(engine::AudioSourceId source, engine::AudioChannel channel,
                           const std::shared_ptr<const engine::AudioClip>& clip, bool loop,
                           float volume) {
  impl_->StopMain(source);
  // Stored even when the clip is null, since later one-shots of this source are scaled against it.
  impl_->volumes[source] = volume;
  if (!clip) return;
  if (channel == engine::AudioChannel::kMusic) {
    // There is one music stream, so new music ends that of any other source, even if the new clip
    // then fails to decode.
    impl_->FreeMusic();
    SDL_RWops* rw =
        SDL_RWFromConstMem(clip->bytes().data(), static_cast<int>(clip->bytes().size()));
    Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (!music) {
      engine::LogWarning("Music \"" + clip->name() + "\" not decoded: " + Mix_GetError());
      return;
    }
    Mix_VolumeMusic(MixVolume(volume));
    // Music counts plays, so 1 means once, whereas the channel call below counts repeats and uses
    // 0 for once. In both, -1 loops forever.
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
      engine::LogWarning("Music \"" + clip->name() + "\" not played: " + Mix_GetError());
      Mix_FreeMusic(music);
      return;
    }
    impl_->music = music;
    impl_->music_clip = clip;
    impl_->music_source = source;
    return;
  }
  Mix_Chunk* chunk = impl_->Chunk(clip);
  if (!chunk) return;
  int ch = impl_->PlayChunk(chunk, loop ? -1 : 0, clip->name());
  if (ch < 0) return;
  Mix_Volume(ch, MixVolume(volume));
  impl_->channels[static_cast<size_t>(ch)] = {source, true, 1.0f};
}

void SdlAudioBackend::PlayOneShot(engine::AudioSourceId source, engine::AudioChannel,
                                  const std::shared_ptr<const engine::AudioClip>& clip,
                                  float volume) {
  if (!clip) return;
  Mix_Chunk* chunk = impl_->Chunk(clip);
  if (!chunk) return;
  int ch = impl_->PlayChunk(chunk, 0, clip->name());
  if (ch < 0) return;
  Mix_Volume(ch, MixVolume(volume));
  // The given volume is absolute, and the ratio lets later SetVolume calls carry the one-shot
  // along. At 0.4 with the source at 0.8 the scale is 0.5, so setting the source to 0.5 plays it
  // at 0.25. A silent source would divide by zero, hence 1.
  float source_volume = impl_->SourceVolume(source);
  float scale = source_volume > 0 ? volume / source_volume : 1.0f;
  impl_->channels[static_cast<size_t>(ch)] = {source, false, scale};
}

void SdlAudioBackend::Stop(engine::AudioSourceId source) {
  for (size_t i = 0; i < impl_->channels.size(); ++i) {
    if (impl_->channels[i].source == source) {
      Mix_HaltChannel(static_cast<int>(i));
      impl_->channels[i] = {};
    }
  }
  if (impl_->music_source == source) impl_->FreeMusic();
}

void SdlAudioBackend::SetVolume(engine::AudioSourceId source, float volume) {
  impl_->volumes[source] = volume;
  if (impl_->music_source == source) Mix_VolumeMusic(MixVolume(volume));
  for (size_t i = 0; i < impl_->channels.size(); ++i) {
    const Impl::Channel& c = impl_->channels[i];
    // The source's main clip has scale 1 and takes the volume unchanged.
    if (c.source == source) Mix_Volume(static_cast<int>(i), MixVolume(volume * c.scale));
  }
}

bool SdlAudioBackend::IsPlaying(engine::AudioSourceId source) const {
  if (impl_->music_source == source && Mix_PlayingMusic()) return true;
  for (size_t i = 0; i < impl_->channels.size(); ++i) {
    const Impl::Channel& c = impl_->channels[i];
    // The mixer is asked as well, because a finished sound leaves its record behind.
    if (c.source == source && Mix_Playing(static_cast<int>(i))) return true;
  }
  return false;
}

// Counts mixer channels over all sources; music is not included.
int SdlAudioBackend::channels_playing() const { return Mix_Playing(-1); }

bool InstallAudioBackend(bool headless) {
  if (!headless) {
    if (auto backend = SdlAudioBackend::Open()) {
      engine::AudioSystem::SetBackend(std::shared_ptr<engine::AudioBackend>(std::move(backend)));
      return true;
    }
    engine::LogWarning("No audio device: playing silently");
  }
  // Reached when headless or when opening failed. The null backend replaces any earlier one, and
  // false tells the caller that there is no sound.
  engine::AudioSystem::SetBackend(nullptr);
  return false;
}

}  // namespace platform

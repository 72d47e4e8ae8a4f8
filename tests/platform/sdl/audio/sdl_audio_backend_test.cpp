/*
 * Checks the SDL audio backend against the dummy driver, so no sound hardware is needed. Clips are
 * synthesised, encoded as WAV and played under small source numbers, and the tests then read
 * IsPlaying and the count of busy channels. The mixer can be open only once in the process, so
 * each fixture test opens its own and must release it before the next begins.
 */
#include "platform/sdl/audio/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/wav.h"
#include "engine/core/log.h"

namespace platform {
namespace {

using engine::AudioChannel;

// Long enough to be still sounding when checked (the dummy driver plays in real time).
std::shared_ptr<const engine::AudioClip> Clip(const char* name, int seconds = 5) {
  std::vector<int16_t> pcm(static_cast<size_t>(22050 * seconds));
  // A sawtooth from -5000 to 4800 that repeats every 50 samples, about 441 Hz at this rate, well
  // inside the 16-bit range.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 50) * 200 - 5000);
  return engine::AudioClip::FromBytes(name, engine::EncodeWav(pcm, 22050, 1));
}

class SdlAudioBackendTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already chosen in the environment. It has to be set before
  // the first Open.
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  void SetUp() override {
    backend_ = SdlAudioBackend::Open();
    ASSERT_TRUE(backend_) << "the dummy audio driver must open";
  }

  // Destroyed with the fixture after each test, which frees the mixer for the next SetUp.
  std::unique_ptr<SdlAudioBackend> backend_;
};

TEST_F(SdlAudioBackendTest, PlaysStopsAndMixesOneShots) {
  auto click = Clip("click");
  backend_->Play(1, AudioChannel::kEffects, click, /*loop=*/true, 0.5f);
  EXPECT_TRUE(backend_->IsPlaying(1));
  backend_->PlayOneShot(2, AudioChannel::kEffects, click, 1.0f);
  backend_->PlayOneShot(2, AudioChannel::kEffects, click, 0.3f);
  // One loop on source 1 plus two overlapping one-shots on source 2.
  EXPECT_EQ(backend_->channels_playing(), 3);
  EXPECT_TRUE(backend_->IsPlaying(2)) << "a source sounding only one-shots is playing";
  backend_->SetVolume(2, 0.5f);
  backend_->Stop(2);
  EXPECT_FALSE(backend_->IsPlaying(2));
  // Stop ended both one-shots of source 2 and left the loop of source 1 alone.
  EXPECT_EQ(backend_->channels_playing(), 1);
  backend_->Play(1, AudioChannel::kEffects, click, true, 0.5f);  // replaces, not adds
  EXPECT_EQ(backend_->channels_playing(), 1);
  backend_->Stop(1);
  EXPECT_FALSE(backend_->IsPlaying(1));
  EXPECT_EQ(backend_->channels_playing(), 0);
}

TEST_F(SdlAudioBackendTest, OneMusicStreamAtATime) {
  auto theme = Clip("theme");
  backend_->Play(1, AudioChannel::kMusic, theme, true, 0.7f);
  EXPECT_TRUE(backend_->IsPlaying(1));
  backend_->SetVolume(1, 0.0f);
  EXPECT_TRUE(backend_->IsPlaying(1)) << "muted music keeps playing";
  // A different source number still takes over the music stream, so source 1 stops without a Stop
  // call.
  backend_->Play(2, AudioChannel::kMusic, theme, false, 1.0f);
  EXPECT_FALSE(backend_->IsPlaying(1));
  EXPECT_TRUE(backend_->IsPlaying(2));
  backend_->Stop(2);
  EXPECT_FALSE(backend_->IsPlaying(2));
}

TEST_F(SdlAudioBackendTest, UndecodableClipIsLoggedAndSkipped) {
  // The bytes are labelled Ogg but hold no Ogg stream, so the clip can be built and fails only
  // when it is decoded for playing.
  auto junk = std::make_shared<engine::AudioClip>("junk", std::vector<uint8_t>(64, 7),
                                                  engine::AudioFormat::kOgg, 0.0f);
  engine::LogCapture log;
  backend_->Play(1, AudioChannel::kEffects, junk, false, 1.0f);
  backend_->PlayOneShot(1, AudioChannel::kEffects, junk, 1.0f);
  // Music is tried as well as effects, since a bad clip must leave both kinds of channel idle.
  backend_->Play(2, AudioChannel::kMusic, junk, false, 1.0f);
  EXPECT_FALSE(backend_->IsPlaying(1));
  EXPECT_FALSE(backend_->IsPlaying(2));
  EXPECT_EQ(backend_->channels_playing(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "junk"));
}

TEST_F(SdlAudioBackendTest, OnlyOneMixerOpenAtATime) {
  engine::LogCapture log;
  // The fixture's backend is still open, so a second Open returns null.
  EXPECT_EQ(SdlAudioBackend::Open(), nullptr);
  backend_.reset();
  // The backend opened here is a temporary and closes again at the end of the statement.
  EXPECT_NE(SdlAudioBackend::Open(), nullptr) << "closing frees the device";
}

TEST(InstallAudioBackendTest, HeadlessIsSilentElseSdl) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The return value tells whether real audio was installed, so the silent choice reports false.
  EXPECT_FALSE(InstallAudioBackend(/*headless=*/true));
  EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(&engine::AudioSystem::backend()), nullptr);
  EXPECT_TRUE(InstallAudioBackend(/*headless=*/false));
  EXPECT_NE(dynamic_cast<SdlAudioBackend*>(&engine::AudioSystem::backend()), nullptr);
  // The audio system owns the installed backend, so it must let go before the Open below can
  // succeed.
  engine::AudioSystem::SetBackend(nullptr);  // closes the mixer
  EXPECT_NE(SdlAudioBackend::Open(), nullptr);
}

}  // namespace
}  // namespace platform

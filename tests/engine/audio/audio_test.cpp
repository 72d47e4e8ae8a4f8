/*
 * Checks what audio sources ask of their backend, how clips are found, and how WAV headers are
 * read. Sources are components driven directly by the tests, and a recording backend keeps their
 * requests as a list that is compared in order. Clips sit in the static AudioClips store, which
 * outlives a single test, so both fixtures clear it before and after. The file tests load from a
 * temporary folder, and the WAV test damages a generated file at chosen offsets.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using Kind = AudioRecord::Kind;
using ::testing::ElementsAre;

// The sample count is per channel. The defaults give 441 / 44100 = 0.01 seconds of sound.
std::vector<uint8_t> TinyWav(int samples = 441, int rate = 44100, int channels = 1) {
  std::vector<int16_t> pcm(static_cast<size_t>(samples * channels));
  // A ramp from -10000 to 9000 in steps of 1000 that repeats every 20 values. The sum is unsigned
  // and wraps for the first ten, and the cast to 16 bits brings back the negative value, as with
  // -10000 for i = 0.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 20) * 1000 - 10000);
  return EncodeWav(pcm, rate, channels);
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioClips::Clear();
    ASSERT_TRUE(AudioClips::Register("theme", TinyWav()));
    ASSERT_TRUE(AudioClips::Register("click", TinyWav()));
    GameObject* manager = GameObject::Create("SoundManager");
    music_ = manager->AddComponent<AudioSource>(AudioChannel::kMusic);
    effects_ = manager->AddComponent<AudioSource>(AudioChannel::kEffects);
  }
  void TearDown() override { AudioClips::Clear(); }

  // The engine is a member, so it exists before SetUp creates the game object and its sources.
  Engine engine_;
  std::shared_ptr<RecordingAudioBackend> backend_ = std::make_shared<RecordingAudioBackend>();
  // Must stay below backend_, because it is initialised from that pointer and members are built in
  // declaration order.
  ScopedAudioBackend scope_{backend_};
  AudioSource* music_ = nullptr;
  AudioSource* effects_ = nullptr;
};

TEST_F(AudioTest, MusicAndOneShotsAreRecordedInOrderWithVolumeAndMute) {
  const AudioSourceId m = music_->id();
  const AudioSourceId e = effects_->id();
  ASSERT_NE(m, e);

  // The folder prefix is dropped: the play record names the clip just "theme". Setting clip, loop
  // and volume before Play adds no records of its own.
  ASSERT_TRUE(music_->SetClip("Sounds/theme"));
  music_->SetLoop(true);
  music_->SetVolume(0.5f);
  music_->Play();
  EXPECT_TRUE(music_->is_playing());
  effects_->SetVolume(0.8f);
  effects_->PlayOneShot("click");
  // The one-shot's scale multiplies the source volume: 0.8 * 0.5 = 0.4. In the next call 0.8 * 4 =
  // 3.2, which is capped at 1.
  effects_->PlayOneShot("click", 0.5f);
  effects_->PlayOneShot("click", 4.0f);  // never louder than full
  music_->SetMute(true);
  music_->Play();            // restarted while muted: silent
  music_->SetVolume(0.25f);  // muted: nothing to send
  // Unmuting sends 0.25, the volume set while muted, not the 0.5 in force before the mute.
  music_->SetMute(false);
  effects_->SetMute(true);
  effects_->PlayOneShot("click");
  music_->Stop();
  EXPECT_FALSE(music_->is_playing());

  // Volume and stop records carry kEffects even for the music source; it is only a filler there,
  // and the loop below does not compare it.
  const std::vector<AudioRecord> expected = {
      {Kind::kPlay, m, AudioChannel::kMusic, "theme", true, 0.5f},
      {Kind::kPlayOneShot, e, AudioChannel::kEffects, "click", false, 0.8f},
      {Kind::kPlayOneShot, e, AudioChannel::kEffects, "click", false, 0.4f},
      {Kind::kPlayOneShot, e, AudioChannel::kEffects, "click", false, 1.0f},
      {Kind::kSetVolume, m, AudioChannel::kEffects, "", false, 0.0f},
      {Kind::kPlay, m, AudioChannel::kMusic, "theme", true, 0.0f},
      {Kind::kSetVolume, m, AudioChannel::kEffects, "", false, 0.25f},
      {Kind::kSetVolume, e, AudioChannel::kEffects, "", false, 0.0f},
      {Kind::kPlayOneShot, e, AudioChannel::kEffects, "click", false, 0.0f},
      {Kind::kStop, m, AudioChannel::kEffects, "", false, 0.0f},
  };
  // This must be an ASSERT: the loop indexes the recorded list by the expected size, so a shorter
  // list would be read past its end.
  ASSERT_EQ(backend_->records().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const AudioRecord& got = backend_->records()[i];
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(got.kind, expected[i].kind);
    EXPECT_EQ(got.source, expected[i].source);
    EXPECT_EQ(got.clip, expected[i].clip);
    EXPECT_EQ(got.loop, expected[i].loop);
    EXPECT_FLOAT_EQ(got.volume, expected[i].volume);
    if (got.kind == Kind::kPlay || got.kind == Kind::kPlayOneShot) {
      EXPECT_EQ(got.channel, expected[i].channel);
    }
  }
}

TEST_F(AudioTest, MissingClipLogsAndPlaysNothing) {
  LogCapture log;
  effects_->PlayOneShot("no_such_sound");
  EXPECT_FALSE(music_->SetClip("no_such_music"));
  // No clip was ever set successfully, so Play has nothing to send and the source stays silent.
  music_->Play();
  EXPECT_TRUE(backend_->records().empty());
  EXPECT_TRUE(log.Contains(LogLevel::kWarning, "no_such_sound"));
  EXPECT_TRUE(log.Contains(LogLevel::kWarning, "no_such_music"));
  EXPECT_FALSE(music_->is_playing());
}

TEST_F(AudioTest, DisablingOrDeactivatingStopsAndSilencesASource) {
  ASSERT_TRUE(music_->SetClip("theme"));
  music_->Play();
  music_->SetEnabled(false);
  EXPECT_FALSE(music_->is_playing());
  music_->Play();
  effects_->game_object().SetActive(false);
  effects_->PlayOneShot("click");
  // The two records are the first Play and the Stop caused by disabling. Play on the disabled
  // source, deactivating the silent effects source and its one-shot add none.
  ASSERT_EQ(backend_->records().size(), 2u);
  EXPECT_EQ(backend_->records()[1].kind, Kind::kStop);
}

TEST_F(AudioTest, ClipEndingByItselfIsNoLongerPlaying) {
  ASSERT_TRUE(effects_->SetClip("click"));
  effects_->Play();
  EXPECT_TRUE(effects_->is_playing());
  // The backend reports the end and the source makes no Stop call, so is_playing has to follow the
  // backend and not just the source's own calls.
  backend_->FinishClip(effects_->id());
  EXPECT_FALSE(effects_->is_playing());
}

// A sound switch turned off stops the effects source when it "is playing": a
// one-shot sounding on its own must count.
TEST_F(AudioTest, OneShotsCountAsPlayingUntilTheyEndOrAreStopped) {
  EXPECT_FALSE(effects_->is_playing());
  effects_->PlayOneShot("click");
  EXPECT_TRUE(effects_->is_playing());
  backend_->FinishOneShots(effects_->id());
  EXPECT_FALSE(effects_->is_playing());

  effects_->PlayOneShot("click");
  // Two one-shots overlap, and the single Stop below must end both.
  effects_->PlayOneShot("click");
  ASSERT_TRUE(effects_->is_playing());
  effects_->Stop();
  EXPECT_FALSE(effects_->is_playing());
  EXPECT_EQ(backend_->records().back().kind, Kind::kStop);

  // The clip ending leaves a one-shot still sounding.
  ASSERT_TRUE(effects_->SetClip("click"));
  effects_->Play();
  effects_->PlayOneShot("click");
  backend_->FinishClip(effects_->id());
  EXPECT_TRUE(effects_->is_playing());
  backend_->FinishOneShots(effects_->id());
  EXPECT_FALSE(effects_->is_playing());
}

class AudioClipFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    root_ =
        std::filesystem::temp_directory_path() / ("quillora_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "sounds");
    AudioClips::SetAssetsRoot(root_);
    AudioClips::Clear();
  }
  void TearDown() override {
    AudioClips::Clear();
    std::filesystem::remove_all(root_);
  }
  void Write(const std::string& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(root_ / "sounds" / file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path root_;
};

TEST_F(AudioClipFilesTest, LoadsWavAndOggFromTheSoundsFolder) {
  // 4410 samples per channel at 44100 give the 0.1 seconds expected below; the second channel
  // doubles the data but not the length.
  Write("click.wav", TinyWav(4410, 44100, 2));
  // Eight bytes starting with the OggS mark hold no playable sound, yet the clip loads, so loading
  // does not decode the whole stream.
  std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
  Write("theme.ogg", ogg);
  Write("broken.wav", {'n', 'o', 'p', 'e'});

  auto click = AudioClips::Load("Sounds/click");
  ASSERT_TRUE(click);
  EXPECT_EQ(click->name(), "click");
  EXPECT_EQ(click->format(), AudioFormat::kWav);
  EXPECT_FLOAT_EQ(click->length(), 0.1f);
  // Prefix and extension are both dropped from the name, so "Sounds/click" and "click.wav" lead to
  // the same cached clip.
  EXPECT_EQ(AudioClips::Load("click.wav"), click) << "cached, one clip per name";

  auto theme = AudioClips::Load("theme");
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->format(), AudioFormat::kOgg);

  LogCapture log;
  EXPECT_EQ(AudioClips::Load("broken"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::kWarning, "broken"));
  EXPECT_FALSE(AudioClips::Register("junk", {1, 2, 3}));
}

TEST_F(AudioClipFilesTest, RegisteredClipsWinOverFiles) {
  Write("click.wav", TinyWav(4410));
  // The file lasts 0.1 seconds and the registered clip 0.01, so the length alone tells which one
  // was loaded.
  ASSERT_TRUE(AudioClips::Register("click", TinyWav(441)));
  auto click = AudioClips::Load("click");
  ASSERT_TRUE(click);
  EXPECT_FLOAT_EQ(click->length(), 0.01f);
}

TEST(WavTest, ReadsHeadersAndRejectsDamagedOnes) {
  // 8000 mono samples of 16 bits make 16000 data bytes, one second at a rate of 8000.
  std::vector<uint8_t> good = TinyWav(8000, 8000, 1);
  auto info = ReadWavInfo(good);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->channels, 1);
  EXPECT_EQ(info->sample_rate, 8000);
  EXPECT_EQ(info->bits_per_sample, 16);
  EXPECT_EQ(info->data_bytes, 16000u);
  EXPECT_FLOAT_EQ(info->length_seconds, 1.0f);

  // Keeps the 44 header bytes and 800 of the 16000 data bytes. The header still states the full
  // size, so the reader must limit it to what is present.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 44 + 800);
  auto partial = ReadWavInfo(truncated);
  ASSERT_TRUE(partial) << "a cut data chunk plays what is there";
  EXPECT_EQ(partial->data_bytes, 800u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Twelve bytes end right after the WAVE mark, before any chunk. Thirty bytes end inside the
  // format chunk, whose fields run up to byte 36.
  std::vector<Case> bad = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"cut format chunk", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
  };
  std::vector<uint8_t> not_wave = good;
  // Bytes 8 to 11 hold the WAVE mark.
  not_wave[8] = 'X';
  bad.push_back({"not WAVE", not_wave});
  std::vector<uint8_t> compressed = good;
  // Offset 20 is the low byte of the format tag, which is 1 for plain PCM.
  compressed[20] = 2;  // ADPCM
  bad.push_back({"compressed", compressed});
  std::vector<uint8_t> no_rate = good;
  // Bytes 28 to 31 hold the byte rate. Seconds are data bytes divided by it, 16000 / 16000 in the
  // good file, so a zero leaves no usable length.
  no_rate[28] = no_rate[29] = no_rate[30] = no_rate[31] = 0;
  bad.push_back({"zero byte rate", no_rate});
  for (const Case& c : bad) EXPECT_FALSE(ReadWavInfo(c.bytes).has_value()) << c.what;
}

}  // namespace
}  // namespace engine

// The music and effects switches: stored values, silencing within a frame, disabled sources.
#include "game/shell/sound/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/wav.h"
#include "engine/core/engine.h"
#include "engine/io/preference_store.h"
#include "game/net/auth.h"
#include "tests/support/net_world.h"

namespace game::shell {
namespace {

using Kind = engine::AudioRecord::Kind;

// Runs the sound manager against a backend that records what it is told, and checks the switches
// by counting records for a source and clip. The switches are static and live in the preference
// store, so a test may set them before Make, but the sources exist only after it. A changed switch
// reaches a playing source on the next engine tick, which is why tests tick between setting and
// checking.
class SoundManagerTest : public ::testing::Test {
 protected:
  SoundManagerTest() : audio_(std::make_shared<engine::RecordingAudioBackend>()), scope_(audio_) {
    // 2205 samples at 22050 per second make a clip of 0.1 seconds.
    std::vector<int16_t> samples(2205, 1000);
    for (const char* name :
         {"backgroundMusic", "clickSound", "winPrizeSound", "putOnClothesSound"}) {
      engine::AudioClips::Register(name, engine::EncodeWav(samples, 22050, 1));
    }
    // Removes stored switches, so each test starts as a first run with both on.
    SoundManager::ForgetSoundOn();
    SoundManager::ForgetMusicOn();
  }
  // The members are still alive here, so the preferences can be cleared. The clip registry is
  // static and would otherwise keep its entries for later tests.
  ~SoundManagerTest() override {
    SoundManager::ForgetSoundOn();
    SoundManager::ForgetMusicOn();
    engine::AudioClips::Clear();
  }

  SoundManager* Make() {
    manager_ = AddSoundManager();
    // This first tick decides whether the music plays, so a switch meant to affect the start must
    // be set before Make.
    engine_.Tick(net::testing::kFrame);  // Start
    return manager_;
  }
  int Count(Kind kind, engine::AudioSourceId source, std::string_view clip = {}) const {
    int count = 0;
    for (const auto& record : audio_->records()) {
      // An empty clip matches any record of that kind and source, which suits stops.
      count +=
          record.kind == kind && record.source == source && (clip.empty() || record.clip == clip);
    }
    return count;
  }
  engine::AudioSourceId music() const { return manager_->musicSource->id(); }
  engine::AudioSourceId effects() const { return manager_->efxSource->id(); }

  engine::Engine engine_;
  net::testing::AuthStores stores_;
  std::shared_ptr<engine::RecordingAudioBackend> audio_;
  // Declared after audio_, which it is built from; the other order would hand it an empty pointer.
  engine::ScopedAudioBackend scope_;
  SoundManager* manager_ = nullptr;
};

TEST_F(SoundManagerTest, AFirstRunPlaysMusicAndEffects) {
  Make();
  EXPECT_EQ(SoundManager::Instance(), manager_);
  EXPECT_TRUE(manager_->clickSound && manager_->backgroundMusic);
  EXPECT_EQ(Count(Kind::kPlay, music(), "backgroundMusic"), 1);
  EXPECT_TRUE(manager_->musicSource->loop());
  manager_->PlayClickSound();
  EXPECT_EQ(Count(Kind::kPlayOneShot, effects(), "clickSound"), 1);
  // The player's switches are kept in the preference store.
  SoundManager::SetSoundOn(false);
  EXPECT_EQ(net::Auth::Preferences()->GetString("ql_sound_on"), "0");
  SoundManager::SetMusicOn(true);
  EXPECT_EQ(net::Auth::Preferences()->GetString("ql_music_on"), "1");
}

TEST_F(SoundManagerTest, TurningEffectsOffStopsAPlayingOneShotAtTheNextFrame) {
  Make();
  manager_->PlaySingle(manager_->winPrizeSound);
  ASSERT_TRUE(manager_->efxSource->is_playing());
  SoundManager::SetSoundOn(false);
  // Setting the switch does not touch the source; the tick stops it.
  engine_.Tick(net::testing::kFrame);
  EXPECT_FALSE(manager_->efxSource->is_playing());
  EXPECT_EQ(Count(Kind::kStop, effects()), 1);
  manager_->PlaySingle(manager_->winPrizeSound);
  // Still 1, from the call made before the switch went off.
  EXPECT_EQ(Count(Kind::kPlayOneShot, effects()), 1);
  SoundManager::SetSoundOn(true);
  manager_->PlayPutOnClothesSound();
  EXPECT_EQ(Count(Kind::kPlayOneShot, effects(), "putOnClothesSound"), 1);
}

TEST_F(SoundManagerTest, ADisabledEffectsSourcePlaysNothing) {
  Make();
  manager_->efxSource->SetEnabled(false);
  manager_->PlayClickSound();
  EXPECT_EQ(Count(Kind::kPlayOneShot, effects()), 0);
}

TEST_F(SoundManagerTest, MusicStopsWhenOffAndStartsAgainWhenOn) {
  // Set before Make, so the start itself must stay silent.
  SoundManager::SetMusicOn(false);
  Make();
  EXPECT_EQ(Count(Kind::kPlay, music()), 0);
  SoundManager::SetMusicOn(true);
  engine_.Tick(net::testing::kFrame);
  EXPECT_EQ(Count(Kind::kPlay, music()), 1);
  SoundManager::SetMusicOn(false);
  engine_.Tick(net::testing::kFrame);
  EXPECT_FALSE(manager_->musicSource->is_playing());
  // A disabled music source stays silent even with music on.
  manager_->musicSource->SetEnabled(false);
  SoundManager::SetMusicOn(true);
  engine_.Tick(net::testing::kFrame);
  EXPECT_EQ(Count(Kind::kPlay, music()), 1);
}

TEST_F(SoundManagerTest, StoredValuesReadAsOnOnlyForNothingOrTheNumberOne) {
  // The whole text has to be the number one: "01" reads as 1, while "1x" is off despite its first
  // digit. Empty text counts as nothing stored.
  const std::pair<const char*, bool> cases[] = {{"", true},   {"1", true},  {"01", true},
                                                {"0", false}, {"2", false}, {"abc", false},
                                                {"1x", false}};
  for (const auto& [text, on] : cases) {
    // Written past the setters, which shows that the switches are read from the store and not from
    // a kept copy.
    net::Auth::Preferences()->SetString("ql_sound_on", text);
    net::Auth::Preferences()->SetString("ql_music_on", text);
    EXPECT_EQ(SoundManager::SoundOn(), on) << text;
    EXPECT_EQ(SoundManager::MusicOn(), on) << text;
  }
  // The last case left the switch off, so reading on afterwards proves that the key is gone.
  SoundManager::ForgetSoundOn();
  EXPECT_TRUE(SoundManager::SoundOn());
  EXPECT_FALSE(net::Auth::Preferences()->HasKey("ql_sound_on"));
}

}  // namespace
}  // namespace game::shell

/*
 * Plays looping music and one-shot effects through two sources and keeps their switches as text in
 * the preference store. The switches are not cached: Update reads them each frame and starts or
 * stops the sources to match, so the settings only need to write the store. AddSoundManager builds
 * the object and fills in the sources and clips.
 */
#include "game/shell/sound/sound_manager.h"

#include <charconv>
#include <string>
#include <system_error>

#include "engine/io/preference_store.h"
#include "game/net/auth.h"

namespace game::shell {
namespace {

SoundManager* instance = nullptr;

bool ReadSwitch(std::string_view key) {
  engine::PreferenceStore* preferences = net::Auth::Preferences();
  // Without a preference store the switch also reads as on.
  if (!preferences || !preferences->HasKey(key)) return true;
  std::string text = preferences->GetString(key);
  if (text.empty()) return true;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be the number: "1" and "01" are on, while "0", "1x" and a number too
  // large for an int are off.
  return error == std::errc() && end == text.data() + text.size() && value == 1;
}

void WriteSwitch(std::string_view key, bool on) {
  engine::PreferenceStore* preferences = net::Auth::Preferences();
  if (!preferences) return;
  preferences->SetString(key, on ? "1" : "0");
  // Saved at once, so the choice does not depend on a later save.
  preferences->Save();
}

// With its key gone, a switch reads as on again.
void Forget(std::string_view key) {
  engine::PreferenceStore* preferences = net::Auth::Preferences();
  if (!preferences) return;
  preferences->DeleteKey(key);
  preferences->Save();
}

bool Usable(const engine::Ref<engine::AudioSource>& source) {
  return source && source->is_active_and_enabled();
}

}  // namespace

SoundManager* SoundManager::Instance() { return instance; }

bool SoundManager::SoundOn() { return ReadSwitch(kSoundOnKey); }
void SoundManager::SetSoundOn(bool on) { WriteSwitch(kSoundOnKey, on); }
bool SoundManager::MusicOn() { return ReadSwitch(kMusicOnKey); }
void SoundManager::SetMusicOn(bool on) { WriteSwitch(kMusicOnKey, on); }
void SoundManager::ForgetSoundOn() { Forget(kSoundOnKey); }
void SoundManager::ForgetMusicOn() { Forget(kMusicOnKey); }

void SoundManager::Awake() { instance = this; }

void SoundManager::OnDestroy() {
  // A manager that has been replaced must not clear the link to the newer one.
  if (instance == this) instance = nullptr;
}

void SoundManager::Start() {
  if (!musicSource) return;
  musicSource->SetClip(backgroundMusic);
  musicSource->SetLoop(true);
  if (MusicOn() && Usable(musicSource)) musicSource->Play();
}

void SoundManager::Update() {
  if (musicSource) {
    bool music_on = MusicOn();
    // Also restarts music that has stopped for another reason while the switch is on. A disabled
    // source is left alone until it can play again.
    if (music_on && !musicSource->is_playing() && Usable(musicSource)) {
      musicSource->Play();
    } else if (!music_on && musicSource->is_playing()) {
      musicSource->Stop();
    }
  }
  // Switching effects off cuts short one that is already playing; PlaySingle only keeps new ones
  // from starting.
  if (efxSource && !SoundOn() && efxSource->is_playing()) efxSource->Stop();
}

void SoundManager::PlaySingle(const Clip& clip) {
  if (!clip || !SoundOn() || !Usable(efxSource)) return;
  efxSource->PlayOneShot(clip);
}

SoundManager* AddSoundManager(engine::Transform* parent) {
  engine::GameObject* object = engine::GameObject::Create("SoundManager", parent);
  auto* music = object->AddComponent<engine::AudioSource>(engine::AudioChannel::kMusic);
  auto* effects = object->AddComponent<engine::AudioSource>(engine::AudioChannel::kEffects);
  auto* manager = object->AddComponent<SoundManager>();
  manager->musicSource = music;
  manager->efxSource = effects;
  // Pairs a clip field with the name it is loaded by. A new clip needs both a field and a row
  // below; without the row the field stays null and PlaySingle ignores it.
  struct Named {
    SoundManager::Clip SoundManager::*clip;
    std::string_view name;
  };
  static constexpr Named kClips[] = {
      {&SoundManager::backgroundMusic, "backgroundMusic"},
      {&SoundManager::clickSound, "clickSound"},
      {&SoundManager::clickMenuSound, "clickMenuSound"},
      {&SoundManager::storeShelfClickSound, "storeShelfClickSound"},
      {&SoundManager::storeItemClickSound, "storeItemClickSound"},
      {&SoundManager::resourceValueChangeSound, "resourceValueChangeSound"},
      {&SoundManager::putOnClothesSound, "putOnClothesSound"},
      {&SoundManager::removeClothesSound, "removeClothesSound"},
      {&SoundManager::storeStartDragSound, "storeStartDragSound"},
      {&SoundManager::storeEndDragSound, "storeEndDragSound"},
      {&SoundManager::orderItemSound, "orderItemSound"},
      {&SoundManager::levelUpSound, "levelUpSound"},
      {&SoundManager::winPrizeSound, "winPrizeSound"},
  };
  for (const Named& named : kClips) manager->*named.clip = engine::AudioClips::Load(named.name);
  return manager;
}

}  // namespace game::shell

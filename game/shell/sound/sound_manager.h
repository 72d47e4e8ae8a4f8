// The one place that plays sound: a looping music and one-shot effects, each behind a switch the
// player sets in the settings panel and the preference store keeps across runs.
#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game::shell {

class SoundManager : public engine::Component {
 public:
  static constexpr std::string_view kSoundOnKey = "ql_sound_on";
  static constexpr std::string_view kMusicOnKey = "ql_music_on";

  // The last one made.
  static SoundManager* Instance();

  // Set in the boot scene.
  engine::Ref<engine::AudioSource> musicSource;
  engine::Ref<engine::AudioSource> efxSource;
  using Clip = std::shared_ptr<const engine::AudioClip>;
  Clip backgroundMusic;
  Clip clickSound;
  Clip clickMenuSound;
  Clip storeShelfClickSound;
  Clip storeItemClickSound;
  Clip resourceValueChangeSound;
  Clip putOnClothesSound;
  Clip removeClothesSound;
  Clip storeStartDragSound;
  Clip storeEndDragSound;
  Clip orderItemSound;
  Clip levelUpSound;
  Clip winPrizeSound;

  // Missing or empty reads as on; any other text is on exactly when it is the number 1.
  static bool SoundOn();
  static void SetSoundOn(bool on);
  static bool MusicOn();
  static void SetMusicOn(bool on);
  static void ForgetSoundOn();
  static void ForgetMusicOn();

  // Once on the effects source, while effects are on and the source is enabled.
  void PlaySingle(const Clip& clip);
  void PlayClickSound() { PlaySingle(clickSound); }
  void PlayPutOnClothesSound() { PlaySingle(putOnClothesSound); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
};

// What the boot scene "Persistent" holds of sound: an object "SoundManager" with the music and
// effects sources and the manager with its clips, loaded by name from the shipped sounds. Returns
// the manager.
SoundManager* AddSoundManager(engine::Transform* parent = nullptr);

}  // namespace game::shell

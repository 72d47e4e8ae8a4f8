// Settings from Home: the sound switched off and on again, then closed.
#include "game/net/auth.h"
#include "game/shell/sound/sound_manager.h"
#include "tests/game/e2e/game_tour.h"

namespace game::e2e {
namespace tour {

void GameTourTest::Settings() {
  const std::string settings = "HomeCanvas/AppSettings/Frame/";
  const std::string sound = settings + "Content/SoundButton";
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before settings"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/SettingsButton"));
  ASSERT_TRUE(ReachShown("settings", sound, 120));
  EXPECT_EQ(player_.TextAt(settings + "Content/UserId"),
            "UID: " + std::to_string(net::Auth::UserId()));
  const bool was_on = shell::SoundManager::SoundOn();
  EXPECT_EQ(player_.TextAt(sound), was_on ? "On" : "Off");
  ASSERT_TRUE(player_.Tap(sound));
  EXPECT_EQ(shell::SoundManager::SoundOn(), !was_on);
  EXPECT_EQ(player_.TextAt(sound), was_on ? "Off" : "On");
  EXPECT_EQ(net::Auth::Preferences()->GetString(std::string(shell::SoundManager::kSoundOnKey)),
            was_on ? "0" : "1");
  player_.Step(4);
  Shot("settings_sound_toggled");
  // Back as it was, so no later leg plays in silence.
  ASSERT_TRUE(player_.Tap(sound));
  EXPECT_EQ(shell::SoundManager::SoundOn(), was_on);
  ASSERT_TRUE(player_.Tap(settings + "CloseButton"));
  ASSERT_TRUE(Gone("settings", "HomeCanvas/AppSettings"));
  ASSERT_TRUE(Reach("home_after_settings", [&] { return HomeSettled(); }));
}

}  // namespace tour
}  // namespace game::e2e

// The settings panel of the "Home" screen: the player's id and the versions, the sound, music and
// personalised-ads switches, the help and legal pages, the player's data and account deletion,
// log-out and, on Apple devices, restoring purchases.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/model/enums.h"
#include "game/shell/ui/window.h"
#include "game/social/common/social_common.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace game::social {

// The pages the panel links to.
struct AppSettingsPages {
  std::string help = "https://www.quillora.example/support";
  std::string privacy = "https://www.quillora.example/privacy";
  std::string terms = "https://www.quillora.example/terms";
  static AppSettingsPages& Current();
};

// "DB: " and the catalogue file's name without its 6-character extension; a name too short to
// have one is shown whole.
std::string DatabaseVersionText(std::string_view catalogue_path);
// The API host followed by a server-given page path, only for a path beginning with exactly one
// "/" whose address stays on the API host.
std::optional<std::string> PageOnApiHost(std::string_view api_host, std::string_view path);
// The buttons a platform hides.
struct SettingsButtonsShown {
  bool links = true;  // help, privacy, terms, both data requests, log-out, deletion
  bool restore = true;
};
SettingsButtonsShown ButtonsShownOn(std::optional<std::string_view> platform);

class AppSettings : public engine::Component {
 public:
  static AppSettings* Instance();

  // Set in the scene.
  engine::Ref<engine::Text> userIdText, buildVersionText, databaseVersionText;
  engine::Ref<engine::Button> soundButton, musicButton, personalizedAdsButton, helpAndSupportButton,
      privacyPolicyButton, termsOfServiceButton, requestPlayerDataButton, requestGameDataButton,
      iOSRestorePurchasesButton, logOutButton, deleteAccountButton, closeButton, blockRaycastButton;
  engine::Color _redButtonSprite{0.86f, 0.3f, 0.3f, 1};
  engine::Color _greenButtonSprite{0.36f, 0.72f, 0.32f, 1};
  shell::ui::WindowParts window;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open();
  void Close();
  void TurnOn(engine::Button* button, std::string text);
  void TurnOff(engine::Button* button, std::string text);
  void OnRequestDataClick(std::string type);
  bool IsOn(const engine::Button* button) const;

 private:
  void OnSoundClick();
  void OnMusicClick();
  void OnPersonalizedAdsClick();
  void OpenPage(const std::string& address);
  void OnDeleteAccountClick();
  ButtonListeners listeners_;
};

// Builds the panel into the home screen's canvas, hidden.
AppSettings* BuildAppSettings(engine::Transform* canvas);
// Makes the home screen's settings button open the panel, built on first use.
void InstallAppSettings();

}  // namespace game::social

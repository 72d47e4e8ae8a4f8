// The log-in scene: which panel to show from the run's flags and the stored identity, the first
// run's guest account, the three log-ins, the start-up load and the choice of the first scene.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "game/shell/platform/login_controller_link.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace platform {
class AppleSignIn;
struct AppleCredential;
}  // namespace platform

namespace game::shell {

class GameManager;

// Shows the text of the current loading step in the loading panel's first text line.
class LoadingMode : public engine::Component {
 public:
  static constexpr std::string_view DefaultText = "Loading";
  // Written by the loading steps; "Loading" when the run starts.
  static std::string CurrentTaskText;
  static void SetCurrentTaskText(std::string_view text);
  // Raised on every write, also of texts replaced within one frame.
  static engine::Event<const std::string&>& TaskTextWritten();

  void Start() override;
  void Update() override;

 private:
  engine::Text* line_ = nullptr;
};

class LoginController : public engine::Component, public LoginControllerLink {
 public:
  static LoginController* Instance();

  // Set by the scene.
  engine::Button* ButtonFacebookLogin = nullptr;
  engine::Button* ButtonPlayAsGuest = nullptr;
  engine::Button* buttonContinueWithApple = nullptr;
  engine::GameObject* TransitionModePanel = nullptr;
  engine::GameObject* MaintenanceModePanel = nullptr;
  engine::GameObject* ForceUpdateModePanel = nullptr;
  engine::GameObject* LoginModePanel = nullptr;
  engine::GameObject* LoadingModePanel = nullptr;
  engine::Button* ReloadApplicationButton = nullptr;
  engine::Button* UpdateApplicationButton = nullptr;
  // The line that tells the player a step failed, with its retry button; above every panel.
  engine::GameObject* MessagePanel = nullptr;
  engine::Text* MessageText = nullptr;
  engine::Button* RetryButton = nullptr;
  // The app-store pages the update button opens in the browser.
  std::string ios_store_page;
  std::string android_store_page;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void AuthorizeUser();
  void LogInViaFacebook();
  void PlayAsGuest();
  void ContinueWithApple();
  void OnReloadApplication();
  void OnUpdateApplication();
  // Loads the player's data and the catalogue, then changes to the first scene.
  void PreloadData() override;

  void TransitionMode();
  void MaintenanceMode();
  void ForceUpdateMode();
  void LoginMode();
  void LoadingMode();

  // The message line; `retry` runs when the player taps its button.
  void ShowMessage(std::string text, std::function<void()> retry);
  void HideMessage();

  // A first-run registration of this run ended without an account: the next start of the scene
  // shows the choices instead of registering again at once.
  static bool RegistrationFailedThisRun();
  static void ResetRunState();

 private:
  void ShowOnly(engine::GameObject* panel);
  void StartSocialNetwork();
  void OnSocialNetworkReady();
  void CommonLogInStart(std::string_view method);
  void StartGuestRegistration(bool first_run);
  void StartEmailLogIn();
  void Route();
  // A log-out or other change already under way makes this scene's own next step moot.
  bool SceneChangeUnderWay() const;

  engine::Routine RunGuestRegistration(bool first_run);
  engine::Routine RunEmailLogIn();
  engine::Routine RunAppleRegistration(std::string email, std::string name, std::string token,
                                       std::string user);
  engine::Routine RunPreload();
  engine::Routine RunReadyNotice();
  void OnAppleCredential(const platform::AppleCredential& credential);

  GameManager* game_manager_ = nullptr;
  platform::AppleSignIn* apple_auth_manager_ = nullptr;
  engine::EventToken reload_token_{};
  engine::EventToken update_token_{};
  engine::EventToken retry_token_{};
  std::function<void()> retry_;
  bool listening_ = false;
};

}  // namespace game::shell

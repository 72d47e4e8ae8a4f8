/*
 * Drives the log-in scene from its first panel to the change into the first scene of play. Awake
 * picks a panel from the run's flags or starts the social network, whose answer leads to
 * AuthorizeUser; that registers a guest, shows the choices or goes straight to PreloadData. A
 * successful log-in also ends in PreloadData, which loads the game data, then the catalogue, and
 * hands over to Route. Requests run as routines that learn of success through a flag set by a
 * callback, and they stay silent on failure when a scene change is already under way.
 */
#include "game/shell/scenes/login_controller.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/enums.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/shell/platform/firebase_analytics_manager.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "platform/apple/apple_sign_in.h"
#include "platform/browser/browser.h"

namespace game::shell {
namespace {

LoginController* instance = nullptr;
// Lives outside the controller because the scene is reloaded after a failed registration. Once
// set, it stays set until ResetRunState, even if a later attempt succeeds.
bool registration_failed_this_run = false;

constexpr char kRegistrationFailed[] =
    "We could not make your guest account. Check your connection and try again.";
constexpr char kFirstRunFailed[] =
    "We could not make your guest account. Choose how you want to play to try again.";
constexpr char kLogInFailed[] = "We could not log you in. Check your connection and try again.";
constexpr char kLoadFailed[] = "We could not load your game. Check your connection and try again.";
constexpr char kCatalogueFailed[] =
    "We could not load the catalogue. Check your connection and try again.";
constexpr char kSocialFailed[] = "The social network is not available right now.";

void SetLoadingText(std::string_view text) { shell::LoadingMode::SetCurrentTaskText(text); }

bool IsWebBuild() { return net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform; }

}  // namespace

std::string LoadingMode::CurrentTaskText = std::string(LoadingMode::DefaultText);

// The text is stored before the event is raised, so a listener that reads CurrentTaskText sees the
// same value it was handed.
void LoadingMode::SetCurrentTaskText(std::string_view text) {
  CurrentTaskText = std::string(text);
  TaskTextWritten().Raise(CurrentTaskText);
}

engine::Event<const std::string&>& LoadingMode::TaskTextWritten() {
  // Created on the first call, so a listener may register at any point of start-up without
  // depending on the order of static initialisation.
  static engine::Event<const std::string&> written;
  return written;
}

void LoadingMode::Start() {
  engine::GameObject* object = engine::GameObject::Find("LoadingMode");
  if (!object) {
    engine::LogError("No active object named LoadingMode for the loading text");
    return;
  }
  // Takes the first text below the object, so the order in which the scene adds the panel's labels
  // decides which one is written. If none is found, line_ stays null and Update does nothing.
  line_ = object->GetComponentInChildren<engine::Text>();
  if (line_) line_->SetText(std::string(DefaultText));
}

void LoadingMode::Update() {
  // Polls the shared text, so a step announced before Start ran still appears after the default.
  // Of several texts set within one frame, only the last is shown.
  if (line_ && line_->text() != CurrentTaskText) line_->SetText(CurrentTaskText);
}

LoginController* LoginController::Instance() { return instance; }
bool LoginController::RegistrationFailedThisRun() { return registration_failed_this_run; }
void LoginController::ResetRunState() {
  registration_failed_this_run = false;
  shell::LoadingMode::CurrentTaskText = std::string(LoadingMode::DefaultText);
}

void LoginController::Awake() {
  // Both registrations come before the early returns, so the controller can be reached even when
  // the scene stops at the maintenance or update panel.
  instance = this;
  LoginControllerLink::SetInstance(this);
  game_manager_ = GameManager::Instance();
  HideMessage();
  if (!game_manager_) {
    engine::LogError("The log-in scene needs the run-long object of the boot scene");
    return;
  }
  // Maintenance is tested before the forced update: with both flags set, the player sees the
  // maintenance panel. Either one ends the start here, before any log-in or request begins.
  if (game_manager_->Maintenance()) {
    MaintenanceMode();
    return;
  }
  if (game_manager_->ForceBuildUpdate()) {
    ForceUpdateMode();
    return;
  }
  if (IsWebBuild()) {
    // The host page hands over the user id and then the access token.
    TransitionMode();
    return;
  }
  StartSocialNetwork();
}

void LoginController::Start() {
  platform::AppleSignIn* apple = platform::AppleSignIn::Current();
  if (apple && apple->IsSupported()) apple_auth_manager_ = apple;
  // Awake may already have shown the choices, when the social network was initialised earlier. In
  // the other cases LoginMode sets this button when it opens the panel.
  if (buttonContinueWithApple && LoginModePanel && LoginModePanel->active_self()) {
    buttonContinueWithApple->game_object().SetActive(apple_auth_manager_ != nullptr);
  }
  StartRoutine(RunReadyNotice());
}

void LoginController::Update() {
  if (apple_auth_manager_) apple_auth_manager_->Update();
}

void LoginController::OnEnable() {
  // A second call without a disable between would add the listeners twice and overwrite the
  // tokens, leaving the first pair impossible to remove.
  if (listening_) return;
  listening_ = true;
  if (ReloadApplicationButton) {
    reload_token_ =
        ReloadApplicationButton->on_click().AddListener([this] { OnReloadApplication(); });
  }
  if (UpdateApplicationButton) {
    update_token_ =
        UpdateApplicationButton->on_click().AddListener([this] { OnUpdateApplication(); });
  }
}

void LoginController::OnDisable() {
  if (!listening_) return;
  listening_ = false;
  if (ReloadApplicationButton) ReloadApplicationButton->on_click().RemoveListener(reload_token_);
  if (UpdateApplicationButton) UpdateApplicationButton->on_click().RemoveListener(update_token_);
}

void LoginController::OnDestroy() {
  // A newer controller may have registered before this one is destroyed, so each registration is
  // cleared only if it still points here.
  if (instance == this) instance = nullptr;
  if (LoginControllerLink::Instance() == this) LoginControllerLink::SetInstance(nullptr);
}

engine::Routine LoginController::RunReadyNotice() {
  co_await engine::NextFrame();
  co_await engine::NextFrame();
  co_await engine::WaitForEndOfFrame();
  // The page takes no action on it.
  if (IsWebBuild()) engine::Log("calling WebglOnLoginControllerReady method in javascript");
}

// ---- panels ----------------------------------------------------------------------------------

void LoginController::ShowOnly(engine::GameObject* panel) {
  // Switches all five panels in one pass, so the chosen one is the only one left on. Panels the
  // scene did not set are skipped, and the message line is not in the list, so it keeps its state
  // across panel changes.
  for (engine::GameObject* each : {TransitionModePanel, MaintenanceModePanel, ForceUpdateModePanel,
                                   LoginModePanel, LoadingModePanel}) {
    if (each) each->SetActive(each == panel);
  }
}

void LoginController::TransitionMode() { ShowOnly(TransitionModePanel); }
void LoginController::MaintenanceMode() { ShowOnly(MaintenanceModePanel); }
void LoginController::ForceUpdateMode() { ShowOnly(ForceUpdateModePanel); }
void LoginController::LoadingMode() { ShowOnly(LoadingModePanel); }
void LoginController::LoginMode() {
  ShowOnly(LoginModePanel);
  // Asks for Apple sign-in again instead of using apple_auth_manager_, because this can run from
  // within Awake, before Start has filled that field.
  platform::AppleSignIn* apple = platform::AppleSignIn::Current();
  if (buttonContinueWithApple) {
    buttonContinueWithApple->game_object().SetActive(apple && apple->IsSupported());
  }
}

void LoginController::ShowMessage(std::string text, std::function<void()> retry) {
  if (!MessagePanel) return;
  MessagePanel->SetActive(true);
  if (MessageText) MessageText->SetText(std::move(text));
  // An empty retry hides the button and leaves a plain notice. Without a message panel the method
  // has returned by now and the retry is dropped.
  retry_ = std::move(retry);
  if (RetryButton) {
    RetryButton->game_object().SetActive(static_cast<bool>(retry_));
    // The previous listener goes first; otherwise each message would add another and one tap would
    // run the handler several times.
    RetryButton->on_click().RemoveListener(retry_token_);
    retry_token_ = RetryButton->on_click().AddListener([this] {
      // Moved to a local before HideMessage, which clears retry_. The retry can then show a new
      // message with its own retry without the two getting mixed up.
      std::function<void()> retry = std::move(retry_);
      HideMessage();
      if (retry) retry();
    });
  }
}

void LoginController::HideMessage() {
  if (MessagePanel) MessagePanel->SetActive(false);
  retry_ = nullptr;
}

bool LoginController::SceneChangeUnderWay() const {
  // The manager hands out the plain interface, which cannot tell whether a change is running,
  // hence the cast. Without a manager, or with another implementation, the answer is false. A
  // scene that is still pending counts as a change too.
  auto* controls = game_manager_
                       ? dynamic_cast<SceneControlsManager*>(game_manager_->sceneControlsManager())
                       : nullptr;
  return controls && (controls->IsChanging() || controls->PendingScene().has_value());
}

// ---- the social network and the choice of the road -------------------------------------------

void LoginController::StartSocialNetwork() {
  if (FacebookManager::IsInitialized()) {
    OnSocialNetworkReady();
    return;
  }
  // The answer may arrive after the scene has been left. The Ref then tests false and the callback
  // does nothing, where a captured raw pointer would dangle.
  engine::Ref<LoginController> self(this);
  FacebookManager::Init([self] {
    if (self) self->OnSocialNetworkReady();
  });
}

void LoginController::OnSocialNetworkReady() {
  // The Init callback carries no result, so success is read from the manager's state.
  if (!FacebookManager::IsInitialized()) {
    // Nothing would move the scene on: the player gets a way forward.
    TransitionMode();
    ShowMessage(kSocialFailed, [this] { StartSocialNetwork(); });
    return;
  }
  FacebookManager::ActivateApp();
  AuthorizeUser();
}

void LoginController::AuthorizeUser() {
  // A first run means that nothing at all is stored. With an email and password but no access
  // token it is not one, and the choices are shown; with a token and user id 42, both tests fail
  // and loading starts at once.
  bool first_run = net::Auth::Email().empty() && net::Auth::Password().empty() &&
                   net::Auth::AccessToken().empty() && net::Auth::UserId() == 0;
  if (first_run) {
    if (registration_failed_this_run) {
      // Registering again at once would loop through log-outs.
      LoginMode();
      ShowMessage(kFirstRunFailed, nullptr);
      return;
    }
    net::Auth::SetPlayedGame(true);
    TransitionMode();
    StartGuestRegistration(true);
    return;
  }
  if (net::Auth::AccessToken().empty() || net::Auth::UserId() == 0) {
    LoginMode();
    return;
  }
  PreloadData();
}

// ---- the three log-ins --------------------------------------------------------------------------

void LoginController::CommonLogInStart(std::string_view method) {
  // Also drops the retry of an earlier failure, so it cannot be tapped while this log-in is
  // running.
  HideMessage();
  FirebaseAnalyticsManager::AnalyticsLogin();
  FirebaseAnalyticsManager::SetSignUpMethod(method);
  if (!net::Auth::PlayedGame()) {
    net::Auth::ForgetPlayedGame();
    net::Auth::SetVisitedHomeScene(true);
  }
}

void LoginController::LogInViaFacebook() {
  CommonLogInStart(FirebaseAnalyticsManager::SignupMethodFacebook);
  engine::Ref<LoginController> self(this);
  // One body serves both cases: called directly when the network is ready, or handed to Init. It
  // checks for the controller again at each step that may run later, and skips the permission
  // request if the player is already logged in.
  auto after_init = [self] {
    if (!self) return;
    if (!FacebookManager::IsInitialized()) {
      // The log-in ends without effect; the choices stay, with a word why.
      self->ShowMessage(kSocialFailed, nullptr);
      return;
    }
    FacebookManager::ActivateApp();
    if (FacebookManager::IsLoggedIn()) {
      self->PreloadData();
      return;
    }
    FacebookManager::LogInWithReadPermissions([self] {
      if (!self) return;
      if (FacebookManager::IsLoggedIn()) {
        self->PreloadData();
      } else if (GameManager* manager = GameManager::Instance();
                 manager && manager->sceneControlsManager()) {
        // Cancelled or failed: the scene starts again and shows the choices.
        manager->sceneControlsManager()->FadeAndLoadScene("Login", {});
      }
    });
  };
  if (FacebookManager::IsInitialized()) {
    after_init();
  } else {
    FacebookManager::Init(after_init);
  }
}

void LoginController::PlayAsGuest() {
  CommonLogInStart(FirebaseAnalyticsManager::SignupMethodGuest);
  // A new account is registered only if half of the stored pair is missing; otherwise the existing
  // guest is logged in again. Passing false keeps a failure here from setting the first-run flag.
  if (net::Auth::Email().empty() || net::Auth::Password().empty()) {
    StartGuestRegistration(false);
  } else {
    StartEmailLogIn();
  }
}

void LoginController::ContinueWithApple() {
  CommonLogInStart(FirebaseAnalyticsManager::SignupMethodApple);
  engine::Log("Continue with Apple");
  if (!apple_auth_manager_) {
    engine::LogWarning("Sign in with Apple is not available on this platform");
    return;
  }
  engine::Ref<LoginController> self(this);
  // A refusal or error is only logged, so the choices stay on screen for another try.
  apple_auth_manager_->SignIn(
      true, true,
      [self](const platform::AppleCredential& credential) {
        if (self) self->OnAppleCredential(credential);
      },
      [](platform::AppleAuthorizationErrorCode code) {
        engine::Log("authorizationErrorCode: " +
                    std::string(platform::AuthorizationErrorName(code)));
      });
}

void LoginController::OnAppleCredential(const platform::AppleCredential& credential) {
  if (!credential.apple_id) return;  // a credential of another kind
  const platform::AppleIdCredential& apple = *credential.apple_id;
  // The token arrives as bytes and is copied unchanged into a string. A missing full name is sent
  // as an empty one.
  std::string token(apple.identity_token.begin(), apple.identity_token.end());
  StartRoutine(RunAppleRegistration(apple.email, apple.full_name.value_or(""), std::move(token),
                                    apple.user_id));
}

engine::Routine LoginController::RunAppleRegistration(std::string email, std::string name,
                                                      std::string token, std::string user) {
  // Lives in the routine's frame, so the callback can write to it by reference while the routine
  // is suspended. The text parameters are taken by value for a similar reason: the caller has
  // returned before the request ends.
  bool registered = false;
  engine::Routine request =
      net::Net::RequestAppleRegister(std::move(email), std::move(name), std::move(token),
                                     std::move(user), [&registered] { registered = true; });
  co_await request;
  if (!registered) {
    // The retry starts over with ContinueWithApple and so asks for a new credential instead of
    // sending the old token again.
    if (!SceneChangeUnderWay()) ShowMessage(kRegistrationFailed, [this] { ContinueWithApple(); });
    co_return;
  }
  StartEmailLogIn();
}

void LoginController::StartGuestRegistration(bool first_run) {
  StartRoutine(RunGuestRegistration(first_run));
}

engine::Routine LoginController::RunGuestRegistration(bool first_run) {
  bool registered = false;
  engine::Routine request = net::Net::RequestUserRegister([&registered] { registered = true; });
  co_await request;
  if (!registered) {
    // Set even when a scene change is already under way, because the reloaded scene reads it in
    // AuthorizeUser to avoid registering again at once.
    if (first_run) registration_failed_this_run = true;
    // An error answer logs out and reloads the scene, which then shows the choices.
    if (!SceneChangeUnderWay()) {
      ShowMessage(kRegistrationFailed, [this, first_run] { StartGuestRegistration(first_run); });
    }
    co_return;
  }
  // Registering does not open the game by itself: the new account goes through the normal log-in
  // next.
  StartEmailLogIn();
}

void LoginController::StartEmailLogIn() { StartRoutine(RunEmailLogIn()); }

engine::Routine LoginController::RunEmailLogIn() {
  bool logged_in = false;
  engine::Routine request = net::Net::RequestUserLogin([&logged_in] { logged_in = true; });
  co_await request;
  if (!logged_in) {
    // Repeats only the log-in. Going back to registration would make a second account for the same
    // player.
    if (!SceneChangeUnderWay()) ShowMessage(kLogInFailed, [this] { StartEmailLogIn(); });
    co_return;
  }
  PreloadData();
}

// ---- loading and routing ------------------------------------------------------------------------

void LoginController::PreloadData() {
  HideMessage();
  // Inside this class the plain name means the method that shows the panel, which hides the text
  // component of the same name; that one needs the shell:: prefix.
  LoadingMode();
  net::Auth::SetStoreFloor(1);
  SetLoadingText("Loading Closet");
  StartRoutine(RunPreload());
}

engine::Routine LoginController::RunPreload() {
  bool loaded = false;
  bool failed = false;
  engine::Routine batch = net::Net::RequestGameAndUserAndStore([&loaded] { loaded = true; },
                                                               [&failed] { failed = true; });
  co_await batch;
  // An error code's own reaction (maintenance, update, log-out) has asked for "Login" already.
  if (SceneChangeUnderWay()) co_return;
  // Tests for success and not for the failure flag, so a request that ends without calling either
  // callback also counts as failed.
  if (!loaded) {
    ShowMessage(kLoadFailed, [this] { PreloadData(); });
    co_return;
  }
  GameManager* manager = GameManager::Instance();
  if (!manager) co_return;
  bool catalogue_ready = false;
  std::string catalogue_error;
  // Has to wait for the batch above, because the catalogue path is read from the game record.
  engine::Routine catalogue = manager->CatalogueController()->GetCatalogue(
      manager->Game()->v2CatalogPath, [&catalogue_ready] { catalogue_ready = true; },
      [&catalogue_error](const std::string& error) { catalogue_error = error; });
  co_await catalogue;
  // Checked again after the second wait, since a log-out may have been asked for while the
  // catalogue was loading.
  if (SceneChangeUnderWay()) co_return;
  if (!catalogue_ready) {
    // The retry repeats the whole load, game data included, not just the catalogue.
    ShowMessage(kCatalogueFailed, [this] { PreloadData(); });
    co_return;
  }
  Route();
}

void LoginController::Route() {
  GameManager* manager = GameManager::Instance();
  SceneControls* controls = manager ? manager->sceneControlsManager() : nullptr;
  if (!controls) {
    engine::LogError("No scene change component to leave the log-in scene");
    return;
  }
  DeepLinksManager* kept = DeepLinksManager::Instance();
  // The order of the tests is the priority: store, fashion show, look book, then home. With store
  // id "123" and show id 7 both kept, the store is opened.
  if (kept && !kept->gameLaunchStoreId.empty()) {
    SetLoadingText("Loading Store");
    std::string store_id = std::move(kept->gameLaunchStoreId);
    // A moved-from string has no guaranteed content, so it is cleared explicitly; the link is then
    // used once and does not steer the next log-in.
    kept->gameLaunchStoreId.clear();
    // On false, control leaves the branches and reaches the change to "Home" at the end.
    if (manager->OpenStoreView(store_id)) return;
    // Links give numeric ids; anything else cannot be opened, and the player still gets in.
    engine::LogWarning("The launch store id is not a number; opening the home store");
  } else if (kept && kept->gameLaunchFashionShowId != 0) {
    SetLoadingText("Loading Fashion Show");
    // Stored before the scene change is requested, as the request itself carries no parameters.
    net::Auth::SetFashionShowId(kept->gameLaunchFashionShowId);
    controls->FadeAndLoadScene("FashionShow", {});
    kept->gameLaunchFashionShowId = 0;
    return;
  } else if (kept && kept->gameLaunchLookBookId != 0) {
    SetLoadingText("Loading Look Book");
    controls->FadeAndLoadScene("LookBook", {});
    return;
  } else {
    SetLoadingText("Loading Home Store");
  }
  controls->FadeAndLoadScene("Home",
                             {std::string(SceneControlsManager::SceneParamSkipUserRequest)});
}

// ---- the two buttons of the final panels --------------------------------------------------------

void LoginController::OnReloadApplication() {
  if (!game_manager_) return;
  // Cleared before the log-out; with the flag still set, the next Awake would stop at the
  // maintenance panel again.
  game_manager_->SetMaintenance(false);
  game_manager_->LogOut();
}

void LoginController::OnUpdateApplication() {
  if (!game_manager_) return;
  game_manager_->SetForceBuildUpdate(false);
  game_manager_->LogOut();
  // The platform may be absent, and an empty optional equals neither constant. The page then stays
  // empty and no browser opens.
  std::optional<std::string_view> platform = net::Settings::RuntimePlatform();
  std::string page;
  if (platform == net::Settings::IosPlatform) page = ios_store_page;
  if (platform == net::Settings::AndroidPlatform) page = android_store_page;
  if (!page.empty()) platform::Browser::Current().OpenUrl(page);
}

}  // namespace game::shell

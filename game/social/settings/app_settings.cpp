/*
 * Builds and runs the settings panel, from its version texts and switches to web pages, data
 * requests, log-out and account deletion. BuildAppSettings creates the window and fills the
 * component's references, which Start and OnEnable then read to set texts, hide buttons and attach
 * handlers. The sound and music switches keep their shown state in the button's colour and pass
 * changes to SoundManager, while the ads switch follows the user record and changes only after its
 * request succeeds. Page paths returned by the server go through PageOnApiHost before the browser
 * opens them.
 */
#include "game/social/settings/app_settings.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/uri.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/dialogs.h"
#include "game/shop/store_popup.h"
#include "game/social/common/social_common.h"
#include "game/store/store_openers.h"
#include "platform/browser/browser.h"

namespace game::social {

namespace {

// Does not own the panel. It is null until BuildAppSettings runs and again after the panel is
// destroyed, so users of Instance() have to check it.
AppSettings* g_settings = nullptr;

}  // namespace

AppSettingsPages& AppSettingsPages::Current() {
  // One shared set, created on first use and returned by mutable reference. The click handlers
  // read it at each click, so a changed address takes effect without rebuilding the panel.
  static AppSettingsPages pages;
  return pages;
}

std::string DatabaseVersionText(std::string_view catalogue_path) {
  // With no slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole text is taken as
  // the name. For "data/v12.mp.gz" the name is "v12.mp.gz", and cutting six characters gives "DB:
  // v12".
  std::string_view name = catalogue_path.substr(catalogue_path.find_last_of('/') + 1);
  constexpr size_t kExtension = 6;  // ".mp.gz"
  if (name.size() >= kExtension) name.remove_suffix(kExtension);
  return "DB: " + std::string(name);
}

std::optional<std::string> PageOnApiHost(std::string_view api_host, std::string_view path) {
  // "@other/x", "//other/x" or ".other/x" after the host would name another host.
  if (path.size() < 2 || path[0] != '/' || path[1] == '/' || path[1] == '\\') return std::nullopt;
  std::optional<engine::Uri> host = engine::ParseUri(api_host);
  // The joined address is parsed again and compared with the host by scheme, host name and port,
  // so a path that changes one of them is refused even if it passed the test above. A failed parse
  // of either address also gives nullopt.
  std::optional<engine::Uri> page = engine::ParseUri(std::string(api_host) + std::string(path));
  if (!host || !page || page->scheme != host->scheme || page->host != host->host ||
      page->port != host->port) {
    return std::nullopt;
  }
  // Returns the parsed form rather than the joined text, so the address that gets opened is the
  // one that was compared.
  return page->ToString();
}

SettingsButtonsShown ButtonsShownOn(std::optional<std::string_view> platform) {
  SettingsButtonsShown shown;
  // An empty platform equals neither constant, so it keeps both groups shown, as does a platform
  // not named here. WebGL hides both groups and Android only the restore button.
  if (platform == net::Settings::WebGLPlatform) {
    shown.links = false;
    shown.restore = false;
  } else if (platform == net::Settings::AndroidPlatform) {
    shown.restore = false;
  }
  return shown;
}

// ---- AppSettings ------------------------------------------------------------------------------

AppSettings* AppSettings::Instance() { return g_settings; }

void AppSettings::OnDestroy() {
  // The check keeps a panel that is destroyed late from clearing the pointer to a newer one.
  if (g_settings == this) g_settings = nullptr;
}

void AppSettings::Start() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (userIdText) userIdText->SetText("UID: " + std::to_string(net::Auth::UserId()));
  if (buildVersionText)
    buildVersionText->SetText("Version: " + net::Settings::ApplicationVersion());
  if (databaseVersionText) {
    // Without a game manager there is no catalogue path to read, so a fixed text stands in; the
    // ads switch below likewise falls back to "No".
    databaseVersionText->SetText(manager ? DatabaseVersionText(manager->Game()->v2CatalogPath)
                                         : "DB: undefined");
  }
  // Sets colour as well as caption. The click handlers later read the colour back through IsOn, so
  // the first click depends on this matching SoundManager.
  if (shell::SoundManager::SoundOn()) {
    TurnOn(soundButton.get(), "On");
  } else {
    TurnOff(soundButton.get(), "Off");
  }
  if (shell::SoundManager::MusicOn()) {
    TurnOn(musicButton.get(), "On");
  } else {
    TurnOff(musicButton.get(), "Off");
  }
  if (manager && manager->User()->Info->Personalized_Ads == model::PersonalizedAds::Yes) {
    TurnOn(personalizedAdsButton.get(), "Yes");
  } else {
    TurnOff(personalizedAdsButton.get(), "No");
  }
  SettingsButtonsShown shown = ButtonsShownOn(net::Settings::RuntimePlatform());
  // Buttons are only hidden here, never shown again, and the others do not move up, so a hidden
  // one leaves a gap in the grid.
  for (engine::Button* button :
       {privacyPolicyButton.get(), termsOfServiceButton.get(), helpAndSupportButton.get(),
        requestPlayerDataButton.get(), requestGameDataButton.get(), logOutButton.get(),
        deleteAccountButton.get()}) {
    if (button && !shown.links) button->game_object().SetActive(false);
  }
  if (iOSRestorePurchasesButton && !shown.restore) {
    iOSRestorePurchasesButton->game_object().SetActive(false);
  }
}

void AppSettings::OnEnable() {
  // Handlers are attached on each enabling and removed together in OnDisable, so a button added
  // here needs no removal code of its own.
  listeners_.AddClose(closeButton.get(), blockRaycastButton.get(), [this] { Close(); });
  auto add = [this](engine::Button* button, std::function<void()> action) {
    listeners_.Add(button, std::move(action));
  };
  add(soundButton.get(), [this] { OnSoundClick(); });
  add(musicButton.get(), [this] { OnMusicClick(); });
  add(personalizedAdsButton.get(), [this] { OnPersonalizedAdsClick(); });
  add(helpAndSupportButton.get(), [this] { OpenPage(AppSettingsPages::Current().help); });
  add(privacyPolicyButton.get(), [this] { OpenPage(AppSettingsPages::Current().privacy); });
  add(termsOfServiceButton.get(), [this] { OpenPage(AppSettingsPages::Current().terms); });
  add(requestPlayerDataButton.get(), [this] { OnRequestDataClick("player"); });
  add(requestGameDataButton.get(), [this] { OnRequestDataClick("game"); });
  add(deleteAccountButton.get(), [this] { OnDeleteAccountClick(); });
  // Captures nothing, as logging out goes through the game manager and does not touch the panel.
  add(logOutButton.get(), [] {
    PlayClick();
    if (auto* manager = shell::GameManager::Instance()) manager->LogOut();
  });
  add(iOSRestorePurchasesButton.get(), [] {
    if (shop::StorePopup* shop = shop::StorePopup::Instance()) {
      shop->RestoreAppleTransactions();
    } else {
      engine::Log("StorePopup.RestoreAppleTransactions: not available yet");
    }
  });
}

void AppSettings::OnDisable() { listeners_.Clear(); }

void AppSettings::Open() { shell::ui::OpenWindow(window); }

void AppSettings::Close() { shell::ui::CloseWindow(window); }

void AppSettings::TurnOn(engine::Button* button, std::string text) {
  if (!button) return;
  if (auto* image = button->game_object().GetComponent<engine::Image>()) {
    // The colour is more than decoration: IsOn compares it with _greenButtonSprite to tell whether
    // the switch is on.
    image->SetColor(_greenButtonSprite);
  }
  if (engine::Text* label = shell::ui::CaptionOf(*button)) label->SetText(std::move(text));
}

void AppSettings::TurnOff(engine::Button* button, std::string text) {
  if (!button) return;
  if (auto* image = button->game_object().GetComponent<engine::Image>()) {
    image->SetColor(_redButtonSprite);
  }
  if (engine::Text* label = shell::ui::CaptionOf(*button)) label->SetText(std::move(text));
}

bool AppSettings::IsOn(const engine::Button* button) const {
  const auto* image = button ? button->game_object().GetComponent<engine::Image>() : nullptr;
  // An exact colour match, so only the colour set by TurnOn counts as on. A null button or one
  // without an Image counts as off.
  return image && image->color() == _greenButtonSprite;
}

void AppSettings::OnSoundClick() {
  PlayClick();
  // The shown state decides the direction: green goes to "Off" and SetSoundOn(false), any other
  // colour to "On" and SetSoundOn(true).
  if (IsOn(soundButton.get())) {
    TurnOff(soundButton.get(), "Off");
    shell::SoundManager::SetSoundOn(false);
  } else {
    TurnOn(soundButton.get(), "On");
    shell::SoundManager::SetSoundOn(true);
  }
}

void AppSettings::OnMusicClick() {
  PlayClick();
  if (IsOn(musicButton.get())) {
    TurnOff(musicButton.get(), "Off");
    shell::SoundManager::SetMusicOn(false);
  } else {
    TurnOn(musicButton.get(), "On");
    shell::SoundManager::SetMusicOn(true);
  }
}

void AppSettings::OnPersonalizedAdsClick() {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  ShowOverlay();
  // The new value is the opposite of the user record, not of the button's colour. Yes sends No,
  // and any value other than Yes sends Yes.
  model::PersonalizedAds value =
      manager->User()->Info->Personalized_Ads == model::PersonalizedAds::Yes
          ? model::PersonalizedAds::No
          : model::PersonalizedAds::Yes;
  // The reply can come after the panel is gone. The user record is then still updated, and only
  // the button is skipped.
  engine::Ref<AppSettings> self(this);
  auto success = [self](model::PersonalizedAds sent) {
    if (shell::GameManager* gm = shell::GameManager::Instance()) {
      gm->User()->Info->Personalized_Ads = sent;
    }
    if (self) {
      if (sent == model::PersonalizedAds::No) {
        self->TurnOff(self->personalizedAdsButton.get(), "No");
      } else {
        self->TurnOn(self->personalizedAdsButton.get(), "Yes");
      }
    }
    HideOverlay();
  };
  // Until success neither the record nor the button has changed, so the error path only has to
  // lift the overlay.
  StartRoutine(net::Net::RequestPersonalizedAds(value, success, [] { HideOverlay(); }));
}

void AppSettings::OpenPage(const std::string& address) {
  PlayClick();
  platform::Browser::Current().OpenUrl(address);
}

void AppSettings::OnRequestDataClick(std::string type) {
  PlayClick();
  ShowOverlay();
  // Neither callback captures the panel, and both lift the overlay first, so it is gone before a
  // page or a message is shown.
  auto success = [](const std::string& data_url) {
    HideOverlay();
    std::optional<std::string> page =
        PageOnApiHost(net::UrlManager::Instance().apiHost(), data_url);
    if (!page) {
      engine::LogError("The prepared data is not on the API host: " + data_url);
      ShowMessage("Something went wrong", model::SystemMessageType::Error);
      return;
    }
    platform::Browser::Current().OpenUrl(*page);
  };
  auto error = [] {
    HideOverlay();
    ShowMessage("Something went wrong", model::SystemMessageType::Error);
  };
  // The type, "player" or "game" from the two buttons, travels as a form field; everything else
  // about the two requests is the same.
  StartRoutine(
      net::Net::RequestCollectingUserData(engine::HttpForm{{"type", type}}, success, error));
}

void AppSettings::OnDeleteAccountClick() {
  PlayClick();
  shell::ModalWindowManager* dialogs = shell::ModalWindowManager::Instance();
  if (!dialogs) return;
  // The answer to the dialog comes later, when the panel may be gone. The request is started on
  // the panel, so in that case confirming sends nothing.
  engine::Ref<AppSettings> self(this);
  dialogs->Open(
      "Account deletion!",
      "Are you sure you want to erase all personal data, including progress and purchases? All "
      "your game progress and purchases will be lost. Once complete, this can not be undone",
      "Yes i'm sure", [self] {
        if (!self) return;
        ShowOverlay();
        auto success = [](const std::string& status_url) {
          HideOverlay();
          std::optional<std::string> page =
              PageOnApiHost(net::UrlManager::Instance().apiHost(), status_url);
          if (!page) {
            engine::LogError("The deletion status page is not on the API host: " + status_url);
            return;
          }
          platform::Browser::Current().OpenUrl(*page);
        };
        self->StartRoutine(net::Net::RequestUserDeletion(success, [] { HideOverlay(); }));
      });
}

// ---- the window -------------------------------------------------------------------------------

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// Shared look of the panel's switches and links; only the links pass secondary. The offset is
// measured from the top left, so rows further down have a more negative y.
engine::Button* SettingsButton(engine::Transform* at, std::string_view name, std::string caption,
                               engine::Vector2 offset, engine::Vector2 size,
                               bool secondary = false) {
  shell::ui::ButtonStyle style =
      secondary ? shell::ui::SecondaryButton() : shell::ui::PrimaryButton();
  style.click_sound = false;  // the handlers click, the restore does not
  style.font_size = Theme::kBodySize;
  return shell::ui::CaptionedButton(at, name, std::move(caption), style, Anchor::kTopLeft, offset,
                                    size);
}

}  // namespace

AppSettings* BuildAppSettings(engine::Transform* canvas) {
  shell::ui::WindowParts parts = BuildPanelWindow(canvas, "AppSettings", "Settings", {1000, 640});
  auto* settings = parts.root->AddComponent<AppSettings>();
  // Makes the panel reachable through Instance(). A second build replaces the pointer, and
  // OnDestroy of the first panel then leaves it alone.
  g_settings = settings;
  settings->window = parts;
  settings->closeButton = parts.close_button;
  settings->blockRaycastButton = parts.blocker_button;
  engine::Transform* at = parts.content;

  shell::ui::LabelStyle info{Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kMiddleLeft};
  settings->userIdText =
      shell::ui::Label(at, "UserId", "", info, Anchor::kTopLeft, {0, 0}, {420, 32});
  settings->buildVersionText =
      shell::ui::Label(at, "BuildVersion", "", info, Anchor::kTopLeft, {400, 0}, {240, 32});
  settings->databaseVersionText =
      shell::ui::Label(at, "DatabaseVersion", "", info, Anchor::kTopLeft, {660, 0}, {292, 32});

  shell::ui::LabelStyle caption{Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft};
  // The member pointer lets one loop create a button and store it in the matching field, so a new
  // switch needs a table line here besides its field and handler.
  struct Toggle {
    const char* label;
    const char* name;
    engine::Ref<engine::Button> AppSettings::*field;
  };
  const Toggle toggles[] = {
      {"Sound", "SoundButton", &AppSettings::soundButton},
      {"Music", "MusicButton", &AppSettings::musicButton},
      {"Personalized ads", "PersonalizedAdsButton", &AppSettings::personalizedAdsButton}};
  float y = -48;
  for (const Toggle& toggle : toggles) {
    // The label is 40 high and the button 60, so starting it 10 lower centres it on the button.
    // Rows are 72 apart, at -48, -120 and -192, which leaves 12 between buttons.
    shell::ui::Label(at, std::string(toggle.name) + "Label", toggle.label, caption,
                     Anchor::kTopLeft, {0, y - 10}, {220, 40});
    // The caption is left empty because Start writes "On", "Off", "Yes" or "No" into it through
    // TurnOn and TurnOff.
    settings->*toggle.field = SettingsButton(at, toggle.name, "", {230, y}, {150, 60});
    y -= 72;
  }

  struct Link {
    const char* caption;
    const char* name;
    engine::Ref<engine::Button> AppSettings::*field;
  };
  const Link links[] = {
      {"Help & Support", "HelpAndSupportButton", &AppSettings::helpAndSupportButton},
      {"Privacy Policy", "PrivacyPolicyButton", &AppSettings::privacyPolicyButton},
      {"Terms of Service", "TermsOfServiceButton", &AppSettings::termsOfServiceButton},
      {"Request my data", "RequestPlayerDataButton", &AppSettings::requestPlayerDataButton},
      {"Request game data", "RequestGameDataButton", &AppSettings::requestGameDataButton},
      {"Restore purchases", "IOSRestorePurchasesButton", &AppSettings::iOSRestorePurchasesButton},
      {"Log out", "LogOutButton", &AppSettings::logOutButton},
      {"Delete account", "DeleteAccountButton", &AppSettings::deleteAccountButton}};
  int index = 0;
  for (const Link& link : links) {
    // Fills two columns row by row: even indexes go left and odd ones right, and the integer
    // division gives the row. Index 5, "Restore purchases", gets x 680 and y -48 - 72 * 2 = -192.
    // The order of the table is therefore the order on screen.
    float x = index % 2 == 0 ? 400 : 680;
    float row_y = -48 - 72.0f * static_cast<float>(index / 2);
    settings->*link.field =
        SettingsButton(at, link.name, link.caption, {x, row_y}, {270, 60}, true);
    ++index;
  }
  return settings;
}

void InstallAppSettings() {
  // Only stores the opener; no window is built until the settings button calls it. Assigning
  // replaces an opener set before.
  store::StoreOpeners::Get().OpenSettings = [] {
    OpenHomePanel(BuildAppSettings, "AppSettings.Open");
  };
}

}  // namespace game::social

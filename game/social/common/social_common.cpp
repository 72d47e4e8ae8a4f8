/*
 * Shared plumbing for social panels: building a window, finding the canvas it belongs on, wiring
 * its buttons, highlighting tabs, and reaching services such as sound, messages and the loading
 * overlay. Most helpers look up the current instance at each call and do nothing, or return null,
 * when there is none, so they can run before a scene has loaded. Button listeners are added in one
 * step and removed together through the stored tokens. App requests take one of two platform
 * routes, and both report through a single closure that settles what counts as an answer.
 */
#include "game/social/common/social_common.h"

#include <cmath>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/anim/message_handlers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/parse_decimal.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shell/scene_controls.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/store/home_store.h"
#include "game/store/store_openers.h"
#include "platform/social/social_network_sdk.h"

namespace game::social {

shell::ui::WindowParts BuildPanelWindow(engine::Transform* parent, std::string_view name,
                                        std::string title, engine::Vector2 size) {
  shell::ui::WindowParts parts = shell::ui::BuildWindow(parent, name, std::move(title), size);
  // The skeleton's own listeners go first, so a tap runs only what the panel adds later.
  parts.close_button->on_click().RemoveAllListeners();
  parts.blocker_button->on_click().RemoveAllListeners();
  engine::MessageHandlers& handlers = engine::MessageHandlers::On(*parts.frame);
  handlers.Register("OnOpenClipFinished", [](int) {});
  handlers.Register("OnCloseClipStarted", [](int) {});
  // The home screen is looked up when the clip ends, not when the window is built, so a panel that
  // outlives the home scene skips this step.
  handlers.Register("OnCloseClipFinished", [](int) {
    // The home screen raised its own blocker when the panel's button was tapped.
    if (store::HomeStore* home = store::HomeStore::Instance(); home && home->blockRaycast) {
      home->blockRaycast->SetActive(false);
    }
  });
  return parts;
}

engine::Transform* PanelCanvas(std::string_view canvas_name) {
  return &shell::ui::ScreenCanvas(canvas_name, kPanelsSortOrder)->transform();
}

engine::Transform* HomeCanvas() {
  store::HomeStore* home = store::HomeStore::Instance();
  return home ? &home->transform() : nullptr;
}

void LogNoHomeScreen(std::string_view name) { engine::Log(std::string(name) + ": no home screen"); }

std::optional<int64_t> ParseAddressId(std::string_view text, std::string_view what) {
  std::optional<int64_t> id = engine::ParseDecimal<int64_t>(text);
  // Negative numbers parse but are refused too: "-5" gives none, just like "abc", while "0" is
  // accepted.
  if (!id || *id < 0) {
    engine::LogWarning("skipped a " + std::string(what) + " whose id is not a decimal number");
    return std::nullopt;
  }
  return id;
}

// The token is read at the time of the call, so an address kept for later still carries the old
// one.
std::string GraphPictureUrl(int64_t user_id) {
  return net::Settings::Config().graph_api_base + std::to_string(user_id) +
         "/picture?type=normal&access_token=" + net::Auth::AccessToken();
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Only A to Z change. Other bytes, such as those of accented letters in UTF-8, pass through,
    // so "É" and "é" stay different.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The term must already be lower case for the match to ignore case: "ann" finds "ANN", but "Ann"
// doesn't. An empty term matches every name.
bool NameMatches(std::string_view name, std::string_view term) {
  return name.find(term) != std::string_view::npos ||
         LowerCase(name).find(term) != std::string::npos;
}

// 7 items at 3 per row give 2.33, so 3 rows; no items give 0. The early return keeps a zero or
// negative per_row out of the division.
int RowCount(size_t count, int per_row) {
  if (per_row <= 0) return 0;
  return static_cast<int>(std::ceil(static_cast<float>(count) / static_cast<float>(per_row)));
}

void OpenPanelWindow(const shell::ui::WindowParts& window) { shell::ui::OpenWindow(window); }

engine::Routine FadeInPicture(engine::Ref<engine::Image> image) {
  if (!image) co_return;
  image->CrossFadeAlpha(0, 0, true);
  co_await engine::NextFrame();
  // The picture can be destroyed during the frame just waited, so the reference is tested again
  // before use.
  if (!image) co_return;
  engine::Color color = image->color();
  color.a = 1;
  image->SetColor(color);
  image->CrossFadeAlpha(1, 0.3f, true);
}

shell::SceneControls* Overlay() {
  shell::GameManager* manager = shell::GameManager::Instance();
  return manager ? manager->sceneControlsManager() : nullptr;
}

void ShowOverlay() {
  if (shell::SceneControls* overlay = Overlay()) overlay->PlayLoadingAnimation("");
}

void HideOverlay() {
  if (shell::SceneControls* overlay = Overlay()) overlay->StopLoadingAnimation();
}

void ShowMessage(std::string_view text, model::SystemMessageType type) {
  store::StoreOpeners::Get().ShowSystemMessage(text, type);
}

void PlayClick() {
  if (shell::SoundManager* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

void HighlightTab(const std::vector<TabLook>& tabs, std::optional<size_t> active,
                  engine::Color active_color, engine::Color inactive_color) {
  for (size_t i = 0; i < tabs.size(); ++i) {
    // With no active tab, or an index past the end, no tab is on and every one gets the inactive
    // look.
    bool on = active && *active == i;
    if (tabs[i].button) {
      if (auto* image = tabs[i].button->game_object().GetComponent<engine::Image>()) {
        image->SetColor(on ? active_color : inactive_color);
      }
    }
    if (tabs[i].shadow) tabs[i].shadow->SetActive(!on);
  }
}

void Visit(const std::function<void(int64_t)>& opener, int64_t id, std::string_view name) {
  if (opener) {
    opener(id);
  } else {
    engine::Log(std::string(name) + ": not available yet");
  }
}

TabLook BuildTab(engine::Transform* content, std::string_view name, std::string caption, float x) {
  engine::Button* made =
      shell::ui::CaptionedButton(content, name, std::move(caption), shell::ui::PrimaryButton(),
                                 shell::ui::Anchor::kTopLeft, {x, 0}, {220, 56});
  engine::Image* shade = shell::ui::Panel(&made->transform(), "Shadow", {0, 0, 0, 0.18f},
                                          shell::ui::Anchor::kBottom, {0, 0}, {220, 8});
  // The shade covers the bottom 8 units of the button, so it must let taps through to it.
  shade->SetRaycastTarget(false);
  return {made, &shade->game_object()};
}

engine::Color PanelTabColor(bool active) {
  return active ? shell::ui::Theme::Accent() : shell::ui::Theme::Muted();
}

// A null button is skipped, so a panel may lack one. The token is stored beside its button because
// Clear needs both to undo the listener.
void ButtonListeners::Add(engine::Button* button, std::function<void()> action) {
  if (button) listeners_.emplace_back(button, button->on_click().AddListener(std::move(action)));
}

void ButtonListeners::AddClose(engine::Button* close, engine::Button* blocker,
                               std::function<void()> close_panel) {
  Add(close, [close_panel] {
    PlayClick();
    close_panel();
  });
  Add(blocker, close_panel);
}

void ButtonListeners::Clear() {
  for (auto& [button, token] : listeners_) {
    if (button) button->on_click().RemoveListener(token);
  }
  // Emptying the list makes a second Clear harmless and lets the next activation start afresh
  // instead of piling up listeners.
  listeners_.clear();
}

void SendAppRequest(const AppRequest& request,
                    std::function<void(std::optional<std::vector<std::string>>)> on_done) {
  // Both routes end here, and an empty recipient list becomes none. Callers therefore never
  // receive an engaged but empty list, and on_done itself may be empty.
  auto finish = [on_done](std::vector<std::string> to) {
    if (!on_done) return;
    if (to.empty()) {
      on_done(std::nullopt);
    } else {
      on_done(std::move(to));
    }
  };
  if (net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform) {
    shell::WebglCanvasBindings::WebglFbAppRequest(
        request.message,
        [finish](const shell::WebglFbAppAppRequestResult& result) {
          // A result without a request id counts as cancelled, even if it lists recipients.
          finish(result.request.empty() ? std::vector<std::string>() : result.to);
        },
        request.to, request.web_filter, {}, request.web_max_recipients, request.data, {});
    return;
  }
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  if (!sdk) {
    engine::LogWarning("app request: the social network is not available");
    // Here on_done runs before SendAppRequest returns, so a caller must have its state ready
    // before the call.
    finish({});
    return;
  }
  platform::SocialAppRequest ask;
  ask.message = request.message;
  ask.to = request.to;
  ask.filters = request.native_filters;
  ask.max_recipients = request.native_max_recipients;
  ask.data = request.data;
  ask.title = request.native_title;
  sdk->AppRequest(std::move(ask), [finish](const platform::SocialAppRequestResult* result) {
    // A null result takes the same path as one without recipients.
    finish(result ? result->to : std::vector<std::string>());
  });
}

}  // namespace game::social

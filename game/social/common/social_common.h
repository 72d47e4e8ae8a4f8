// What the home panels and the friend selectors share: their window skeleton and the listeners
// they wire, the click, the one-line message and the loading overlay, the checks on ids that go
// into addresses, friend pictures, list arithmetic and the app request through the social
// network (the SDK on a phone, the host page on the web build).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/model/enums.h"
#include "game/shell/ui/window.h"

namespace engine {
class Button;
class Image;
class Transform;
}  // namespace engine

namespace game::shell {
class SceneControls;
}

namespace game::social {

// Above the home scene and the closet, under the pop-ups a panel opens (the friend selectors).
inline constexpr int kPanelsSortOrder = 500;

// A panel on the window skeleton under `parent`, inactive until opened. Its close button and
// blocker are left unwired (the panel wires them when it becomes active); the end of the
// closing clip also takes down the blocker the home scene put up for it.
shell::ui::WindowParts BuildPanelWindow(engine::Transform* parent, std::string_view name,
                                        std::string title, engine::Vector2 size);
// A screen canvas of its own at kPanelsSortOrder, for a panel that outlives the home scene.
engine::Transform* PanelCanvas(std::string_view canvas_name);

// The canvas of the loaded "Home" screen, or none.
engine::Transform* HomeCanvas();
void LogNoHomeScreen(std::string_view name);

// Opens the panel of the loaded "Home" screen, building it there on first use.
template <class Panel>
void OpenHomePanel(Panel* (*build)(engine::Transform* canvas), std::string_view name) {
  Panel* panel = Panel::Instance();
  if (!panel) {
    engine::Transform* canvas = HomeCanvas();
    if (!canvas) return LogNoHomeScreen(name);
    panel = build(canvas);
  }
  panel->Open();
}

// A user id, mall id or gift id that goes into an address, read as a decimal number; none,
// with a log line naming `what`, when the text is anything else.
std::optional<int64_t> ParseAddressId(std::string_view text, std::string_view what);

// The social graph's picture of a user at the configured base, with the current token.
std::string GraphPictureUrl(int64_t user_id);

// Search: the term in lower case; a name matches when it, or its lower-cased form, contains it.
std::string LowerCase(std::string_view text);
bool NameMatches(std::string_view name, std::string_view term);

// Rows of `per_row` cells for `count` items, the ceiling taken in single precision as the lists
// do.
int RowCount(size_t count, int per_row);

// "Opened" on a panel whose window is inactive or closing.
void OpenPanelWindow(const shell::ui::WindowParts& window);

// The picture fades in: alpha 0 at once, then from the next frame to 1 over 0.3 seconds of
// unscaled time. A routine for the picture's owner to start.
engine::Routine FadeInPicture(engine::Ref<engine::Image> image);

// The loading overlay of the run (with an empty text), none in a world without one.
shell::SceneControls* Overlay();
void ShowOverlay();
void HideOverlay();
// The one-line message, through the registered shower.
void ShowMessage(std::string_view text, model::SystemMessageType type);
// The click of a panel's buttons.
void PlayClick();

// The tab look: every tab inactive with its shade, then `active` (when given) highlighted.
struct TabLook {
  engine::Ref<engine::Button> button;
  engine::Ref<engine::GameObject> shadow;
};
void HighlightTab(const std::vector<TabLook>& tabs, std::optional<size_t> active,
                  engine::Color active_color, engine::Color inactive_color);

// Calls a store-visit opener with the id, or logs "<name>: not available yet" when none is set.
void Visit(const std::function<void(int64_t)>& opener, int64_t id, std::string_view name);

// A tab of a panel: a captioned button `x` from the top left of `content`, with its shade.
TabLook BuildTab(engine::Transform* content, std::string_view name, std::string caption, float x);

engine::Color PanelTabColor(bool active);

// The window parts every panel keeps, and its tab colours.
template <class Panel>
void TakePanelWindow(Panel& panel, const shell::ui::WindowParts& parts) {
  panel.window = parts;
  panel.CloseButton = parts.close_button;
  panel.BlockRaycastButton = parts.blocker_button;
  panel.activeTabBackground = PanelTabColor(true);
  panel.inactiveTabBackground = PanelTabColor(false);
}

// Click listeners a component adds when it becomes active and removes when it becomes inactive.
class ButtonListeners {
 public:
  void Add(engine::Button* button, std::function<void()> action);
  // The close button clicks and closes; the blocker closes without a sound.
  void AddClose(engine::Button* close, engine::Button* blocker, std::function<void()> close_panel);
  void Clear();

 private:
  std::vector<std::pair<engine::Button*, engine::EventToken>> listeners_;
};

// One app request. The native dialog takes the filter list and the maximum as given (none is
// not 0); the web page takes one filter text and a number.
struct AppRequest {
  std::string message;
  std::vector<std::string> to;
  std::optional<std::vector<std::string>> native_filters;
  std::optional<int32_t> native_max_recipients;
  std::string native_title;
  std::string web_filter;
  int32_t web_max_recipients = 0;
  std::string data;
};
// `on_done` gets the recipients the network confirmed, or none when it gave no result, a
// cancelled one or one without recipients.
void SendAppRequest(const AppRequest& request,
                    std::function<void(std::optional<std::vector<std::string>>)> on_done);

}  // namespace game::social

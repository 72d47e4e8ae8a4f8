// The frame of a panel of the "Home" screen (calendar, settings): the window skeleton whose close
// button clicks and whose blocker closes without a sound. When its closing clip ends the panel,
// its blocker and the home screen's blocker behind the panels are hidden.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/model/enums.h"
#include "game/shell/ui/window.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

namespace game::social {

// Builds the panel hidden under `canvas`; the close button and the blocker are left without
// listeners, for the panel to bind when it becomes active.
shell::ui::WindowParts BuildHomePanel(engine::Transform* canvas, std::string_view name,
                                      std::string title, engine::Vector2 size);

// The canvas of the loaded "Home" screen, or none.
engine::Transform* HomeCanvas();
void LogNoHomeScreen(std::string_view name);

// The button listeners a panel adds when it becomes active and removes when it becomes inactive.
class PanelListeners {
 public:
  void Add(engine::Button* button, std::function<void()> action);
  // The close button clicks and closes; the blocker closes without a sound.
  void AddClose(engine::Button* close, engine::Button* blocker, std::function<void()> close_panel);
  void RemoveAll();

 private:
  std::vector<std::pair<engine::Button*, engine::EventToken>> listeners_;
};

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

// Plays the click of the close button.
void PlayClick();
// The one-line message, through the home screen's registered shower.
void Message(std::string_view text, model::SystemMessageType type);
// The loading overlay with an empty text, and its end; nothing without the run-long object.
void StartOverlay();
void StopOverlay();

}  // namespace game::social

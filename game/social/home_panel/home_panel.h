// The frame of a panel of the "Home" screen (calendar, settings): the window skeleton whose close
// button clicks and whose blocker closes without a sound. When its closing clip ends the panel,
// its blocker and the home screen's blocker behind the panels are hidden.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "game/model/enums.h"
#include "game/shell/ui/window.h"

namespace engine {
class Transform;
}

namespace game::social {

// Builds the panel hidden under `canvas`; the close button and the blocker are left without
// listeners, for the panel to bind when it becomes active.
shell::ui::WindowParts BuildHomePanel(engine::Transform* canvas, std::string_view name,
                                      std::string title, engine::Vector2 size);

// The canvas of the loaded "Home" screen, or none.
engine::Transform* HomeCanvas();

// Plays the click of the close button.
void PlayClick();
// The one-line message, through the home screen's registered shower.
void Message(std::string_view text, model::SystemMessageType type);
// The loading overlay with an empty text, and its end; nothing without the run-long object.
void StartOverlay();
void StopOverlay();

}  // namespace game::social

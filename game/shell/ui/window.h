// The skeleton every pop-up window is built on: a blocker over the screen behind it, a frame
// with a title and a close button, and the "Window" animator that opens and closes it.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game::shell::ui {

struct WindowParts {
  engine::GameObject* root = nullptr;  // inactive until opened
  engine::Image* blocker = nullptr;    // takes the taps behind the window while it is up
  engine::Button* blocker_button = nullptr;
  engine::GameObject* frame = nullptr;  // carries the animator and its fading group
  engine::Text* title = nullptr;
  engine::Button* close_button = nullptr;
  engine::Animator* animator = nullptr;
  engine::Transform* content = nullptr;  // where the window puts its body
};

// Opening: activate `root` and set the trigger "Opened"; the blocker shows when the opening clip
// starts. Closing: the trigger "Closed"; when the closing clip ends the blocker hides and the
// window deactivates. The close button and the blocker close it.
WindowParts BuildWindow(engine::Transform* parent, std::string_view name, std::string title,
                        engine::Vector2 size);
void OpenWindow(const WindowParts& window);
void CloseWindow(const WindowParts& window);

}  // namespace game::shell::ui

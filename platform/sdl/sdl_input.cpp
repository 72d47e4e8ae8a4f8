/*
 * Turns raw SDL events into engine input events. Translate switches on the event type, converts
 * positions with the sizes last given to SetSizes, and maps keys, modifiers and buttons through
 * small lookup functions. Touches carry state from call to call: a finger gets an id when it goes
 * down, keeps it while it moves and gives it back when it lifts. SetSizes has to be called again
 * after a resize, or positions are scaled by the old sizes.
 */
#include "platform/sdl/sdl_input.h"

namespace platform {

using engine::InputEvent;
using engine::InputEventType;
using engine::PointerKind;
using engine::Vector2;

// Sizes of zero or less are replaced, so FromWindow never divides by zero. A missing drawable size
// falls back to the window's, which makes the scale 1.
void SdlInputTranslator::SetSizes(int window_width, int window_height, int drawable_width,
                                  int drawable_height) {
  window_width_ = window_width > 0 ? window_width : 1;
  window_height_ = window_height > 0 ? window_height : 1;
  drawable_width_ = drawable_width > 0 ? drawable_width : window_width_;
  drawable_height_ = drawable_height > 0 ? drawable_height : window_height_;
}

// With a window of 800 by 600 and a drawable area of 1600 by 1200, the point (100, 50) becomes
// (200, 1200 - 100) = (200, 1100).
Vector2 SdlInputTranslator::FromWindow(float x, float y) const {
  float sx = float(drawable_width_) / float(window_width_);
  float sy = float(drawable_height_) / float(window_height_);
  return {x * sx, float(drawable_height_) - y * sy};
}

// SDL gives touch positions as fractions of the window measured from the top, so y 0.25 on a
// drawable area 1200 high becomes 900. The window size plays no part.
Vector2 SdlInputTranslator::FromNormalised(float x, float y) const {
  return {x * float(drawable_width_), float(drawable_height_) * (1.0f - y)};
}

// A finger that is already known keeps its id, so a repeated down event doesn't take a second one.
int SdlInputTranslator::AcquireFinger(SDL_FingerID finger) {
  auto found = fingers_.find(finger);
  if (found != fingers_.end()) return found->second;
  int id = 0;
  // Finds the smallest id that no finger holds: with 0 and 2 in use, 0 is taken and the search
  // stops at 1. The break skips the increment, so id is still the free one.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const auto& [f, used] : fingers_) taken = taken || used == id;
    if (!taken) break;
  }
  fingers_[finger] = id;
  return id;
}

// Erasing the entry frees its id for the next finger to go down. Translate sends nothing for -1,
// so an up without a down has no effect.
int SdlInputTranslator::ReleaseFinger(SDL_FingerID finger) {
  auto found = fingers_.find(finger);
  if (found == fingers_.end()) return -1;
  int id = found->second;
  fingers_.erase(found);
  return id;
}

// Both Enter keys give the same result. Keys without a case, letters and digits included, become
// kUnknown; typed characters arrive through SDL_TEXTINPUT instead.
engine::Key KeyFromSdl(SDL_Keycode key) {
  using engine::Key;
  switch (key) {
    case SDLK_BACKSPACE:
      return Key::kBackspace;
    case SDLK_DELETE:
      return Key::kDelete;
    case SDLK_LEFT:
      return Key::kLeft;
    case SDLK_RIGHT:
      return Key::kRight;
    case SDLK_UP:
      return Key::kUp;
    case SDLK_DOWN:
      return Key::kDown;
    case SDLK_HOME:
      return Key::kHome;
    case SDLK_END:
      return Key::kEnd;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::kEnter;
    case SDLK_ESCAPE:
      return Key::kEscape;
    case SDLK_TAB:
      return Key::kTab;
    case SDLK_SPACE:
      return Key::kSpace;
    default:
      return Key::kUnknown;
  }
}

// SDL has separate bits for the left and right keys and these masks cover both, so either side
// sets the engine's single bit. Caps Lock and Num Lock are left out.
uint8_t ModifiersFromSdl(uint16_t mod) {
  uint8_t out = engine::kModNone;
  if (mod & KMOD_SHIFT) out |= engine::kModShift;
  if (mod & KMOD_CTRL) out |= engine::kModCtrl;
  if (mod & KMOD_ALT) out |= engine::kModAlt;
  if (mod & KMOD_GUI) out |= engine::kModGui;
  return out;
}

namespace {
// Side buttons and other extras all become kOther and can't be told apart afterwards.
engine::MouseButton ButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return engine::MouseButton::kLeft;
    case SDL_BUTTON_RIGHT:
      return engine::MouseButton::kRight;
    case SDL_BUTTON_MIDDLE:
      return engine::MouseButton::kMiddle;
    default:
      return engine::MouseButton::kOther;
  }
}
}  // namespace

// Adds at most one event per call and never empties `out`, so a caller that handles events one by
// one must clear it in between.
void SdlInputTranslator::Translate(const SDL_Event& e, std::vector<InputEvent>* out) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can report one touch both as a finger and as a mouse; keeping only the finger version
      // stops a press from counting twice.
      if (e.button.which == SDL_TOUCH_MOUSEID) return;  // made from a touch
      Vector2 at = FromWindow(float(e.button.x), float(e.button.y));
      auto button = ButtonFromSdl(e.button.button);
      out->push_back(
          e.type == SDL_MOUSEBUTTONDOWN
              ? InputEvent::PointerDown(engine::kMousePointerId, at, PointerKind::kMouse, button)
              : InputEvent::PointerUp(engine::kMousePointerId, at, PointerKind::kMouse, button));
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      out->push_back(InputEvent::PointerMove(engine::kMousePointerId,
                                             FromWindow(float(e.motion.x), float(e.motion.y))));
      return;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      float x = float(e.wheel.x), y = float(e.wheel.y);
      // On a flipped wheel, as with natural scrolling, SDL reports reversed amounts; negating both
      // axes restores the usual sign.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
      }
      out->push_back(InputEvent::Wheel({x, y}));
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // made from the mouse
      Vector2 at = FromNormalised(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN) {
        out->push_back(
            InputEvent::PointerDown(AcquireFinger(e.tfinger.fingerId), at, PointerKind::kTouch));
      } else if (e.type == SDL_FINGERMOTION) {
        // A move never hands out an id: motion from a finger whose down wasn't recorded is
        // dropped, so the engine gets no move for a touch it doesn't know.
        auto found = fingers_.find(e.tfinger.fingerId);
        if (found != fingers_.end()) {
          out->push_back(InputEvent::PointerMove(found->second, at, PointerKind::kTouch));
        }
      } else {
        int id = ReleaseFinger(e.tfinger.fingerId);
        if (id >= 0) out->push_back(InputEvent::PointerUp(id, at, PointerKind::kTouch));
      }
      return;
    }
    case SDL_KEYDOWN:
      // Sent even when the key maps to kUnknown. A held key gives further down events, told apart
      // by the repeat flag.
      out->push_back(InputEvent::KeyDown(KeyFromSdl(e.key.keysym.sym),
                                         ModifiersFromSdl(e.key.keysym.mod), e.key.repeat != 0));
      return;
    case SDL_KEYUP:
      out->push_back(
          InputEvent::KeyUp(KeyFromSdl(e.key.keysym.sym), ModifiersFromSdl(e.key.keysym.mod)));
      return;
    case SDL_TEXTINPUT:
      out->push_back(InputEvent::Text(e.text.text));
      return;
    case SDL_WINDOWEVENT:
      // Leaving concerns the mouse pointer only; fingers that are down keep their ids.
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
        InputEvent leave;
        leave.type = InputEventType::kPointerLeave;
        leave.pointer_id = engine::kMousePointerId;
        out->push_back(leave);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        InputEvent lost;
        lost.type = InputEventType::kFocusLost;
        out->push_back(lost);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        InputEvent gained;
        gained.type = InputEventType::kFocusGained;
        out->push_back(gained);
      } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        InputEvent paused;
        paused.type = InputEventType::kPaused;
        out->push_back(paused);
      } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
        InputEvent resumed;
        resumed.type = InputEventType::kResumed;
        out->push_back(resumed);
      }
      return;
    // Mobile systems announce the background this way. It leads to the same kPaused as minimising,
    // so a platform that sends both makes the engine pause twice.
    case SDL_APP_DIDENTERBACKGROUND: {
      InputEvent paused;
      paused.type = InputEventType::kPaused;
      out->push_back(paused);
      return;
    }
    case SDL_APP_DIDENTERFOREGROUND: {
      InputEvent resumed;
      resumed.type = InputEventType::kResumed;
      out->push_back(resumed);
      return;
    }
    default:
      return;
  }
}

}  // namespace platform

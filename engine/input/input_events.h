#pragma once

#include "engine/core/event.h"

// Raw input as the platform front end reports it, before any routing. The SDL front end
// converts its events into these and hands them to PushInputEvent once per SDL event, on
// the main thread; the event system drains them in FramePhase::kInput.
//
// Conventions the front end must follow:
//  - positions are in window pixels (drawable pixels on high-dpi displays), float, with the
//    origin at the BOTTOM-LEFT and y up: y = window_height - sdl_y;
//  - the mouse is the single pointer kMousePointerId, whatever the button;
//  - each touch finger gets a small id >= 0 assigned by the front end (the lowest free one at
//    finger-down, freed at finger-up), so the ids stay stable for the life of a touch;
//  - SDL's synthetic mouse events made from touches (which == SDL_TOUCH_MOUSEID) and synthetic
//    touches made from the mouse (SDL_MOUSE_TOUCHID) are dropped, so nothing is seen twice;
//  - the wheel delta is in notches, y > 0 away from the user (SDL's y, flipped if
//    SDL_MOUSEWHEEL_FLIPPED);
//  - text input carries UTF-8 exactly as SDL_TEXTINPUT gives it.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/math.h"

namespace engine {

inline constexpr int kMousePointerId = -1;

enum class PointerKind : uint8_t { kMouse, kTouch };

enum class MouseButton : uint8_t { kLeft, kRight, kMiddle, kOther };

// Only the keys the engine acts on; everything else arrives as kUnknown.
enum class Key : uint16_t {
  kUnknown,
  kBackspace,
  kDelete,
  kLeft,
  kRight,
  kUp,
  kDown,
  kHome,
  kEnd,
  kEnter,  // Return and keypad Enter
  kEscape,
  kTab,
  kSpace,
};

// Bit set of held modifier keys.
enum KeyModifier : uint8_t {
  kModNone = 0,
  kModShift = 1 << 0,
  kModCtrl = 1 << 1,
  kModAlt = 1 << 2,
  kModGui = 1 << 3,
};

enum class InputEventType : uint8_t {
  kPointerDown,    // button pressed / finger down: pointer_id, kind, button, position
  kPointerMove,    // pointer_id, kind, position (the mouse also moves while no button is held)
  kPointerUp,      // pointer_id, kind, button, position
  kPointerCancel,  // the system took the pointer away (touch cancelled): pointer_id
  kPointerLeave,   // the mouse left the window: pointer_id
  kWheel,          // wheel: in notches
  kKeyDown,        // key, modifiers, repeat
  kKeyUp,          // key, modifiers
  kTextInput,      // text (UTF-8)
  kScreenChanged,  // screen_width, screen_height, dpi (at start and on every resize)
  kFocusLost,      // the window lost keyboard focus
  kFocusGained,    // the window has keyboard focus again
  kPaused,         // the app went to the background (minimised, another app in front)
  kResumed,        // the app is in the foreground again
};

// The application's focus and pause, as the window reports them; raised when the event is pushed.
class ApplicationEvents {
 public:
  static Event<bool>& FocusChanged();  // true: has focus
  static Event<bool>& PauseChanged();  // true: paused
};

struct InputEvent {
  InputEventType type = InputEventType::kPointerMove;
  int pointer_id = kMousePointerId;
  PointerKind kind = PointerKind::kMouse;
  MouseButton button = MouseButton::kLeft;
  Vector2 position;  // pixels, origin bottom-left
  Vector2 wheel;     // notches; y > 0 away from the user
  Key key = Key::kUnknown;
  uint8_t modifiers = kModNone;
  bool repeat = false;
  std::string text;
  int screen_width = 0;
  int screen_height = 0;
  float dpi = 0;  // 0: unknown

  static InputEvent PointerDown(int id, Vector2 at, PointerKind k = PointerKind::kMouse,
                                MouseButton b = MouseButton::kLeft) {
    InputEvent e;
    e.type = InputEventType::kPointerDown;
    e.pointer_id = id;
    e.position = at;
    e.kind = k;
    e.button = b;
    return e;
  }
  static InputEvent PointerMove(int id, Vector2 at, PointerKind k = PointerKind::kMouse) {
    InputEvent e;
    e.type = InputEventType::kPointerMove;
    e.pointer_id = id;
    e.position = at;
    e.kind = k;
    return e;
  }
  static InputEvent PointerUp(int id, Vector2 at, PointerKind k = PointerKind::kMouse,
                              MouseButton b = MouseButton::kLeft) {
    InputEvent e = PointerDown(id, at, k, b);
    e.type = InputEventType::kPointerUp;
    return e;
  }
  static InputEvent Wheel(Vector2 notches) {
    InputEvent e;
    e.type = InputEventType::kWheel;
    e.wheel = notches;
    return e;
  }
  static InputEvent KeyDown(Key k, uint8_t mods = kModNone, bool is_repeat = false) {
    InputEvent e;
    e.type = InputEventType::kKeyDown;
    e.key = k;
    e.modifiers = mods;
    e.repeat = is_repeat;
    return e;
  }
  static InputEvent KeyUp(Key k, uint8_t mods = kModNone) {
    InputEvent e;
    e.type = InputEventType::kKeyUp;
    e.key = k;
    e.modifiers = mods;
    return e;
  }
  static InputEvent Text(std::string utf8) {
    InputEvent e;
    e.type = InputEventType::kTextInput;
    e.text = std::move(utf8);
    return e;
  }
  static InputEvent Screen(int width, int height, float dots_per_inch) {
    InputEvent e;
    e.type = InputEventType::kScreenChanged;
    e.screen_width = width;
    e.screen_height = height;
    e.dpi = dots_per_inch;
    return e;
  }
};

// Queues one event for the input module of the current Engine; dropped when there is none.
// Main thread only. Defined in engine_input.
void PushInputEvent(InputEvent event);

// True while the focused control wants text (an input field is being edited): the front end
// calls SDL_StartTextInput / SDL_StopTextInput when this changes. Defined in engine_input.
bool WantsTextInput();

}  // namespace engine

/*
 * Feeds hand-built SDL events to the input translator and checks the engine events it appends to a
 * list. Mouse positions arrive in window units and fingers in fractions of the window, and both
 * must come out in drawable pixels with y growing upwards. The translator keeps state between
 * calls, namely the sizes and the fingers now down, so each test starts with a fresh one and the
 * order of its events matters.
 */
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using engine::InputEvent;
using engine::InputEventType;

// The event is zeroed first, so fields a test doesn't set hold no stray values. A which of
// SDL_TOUCH_MOUSEID marks a mouse event that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  e.button.button = button;
  return e;
}

// Here x and y run from 0 to 1 from the top left. The default touch device is an arbitrary number
// that differs from SDL_MOUSE_TOUCHID, which marks a touch made from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = finger;
  e.tfinger.touchId = touch;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST(SdlInputTest, MousePositionsHaveTheirOriginBottomLeftInDrawablePixels) {
  // Position is x times the drawable-to-window ratio, and window height minus y times the same
  // ratio. At high density, 10, 20 in a 100 by 50 window drawn at 200 by 100 gives 20 and (50 -
  // 20) * 2 = 60. The finger at 0.25, 0.2 gives 25 and (1 - 0.2) * 50 = 40. A count of 0 means the
  // event is dropped, and the type and position are then ignored.
  struct Case {
    const char* name;
    int window_w, window_h, drawable_w, drawable_h;
    SDL_Event event;
    size_t count;
    InputEventType type;
    engine::Vector2 position;
  };
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 5;
  motion.motion.y = 0;
  const Case cases[] = {
      {"down",
       100,
       50,
       100,
       50,
       MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),
       1,
       InputEventType::kPointerDown,
       {10, 30}},
      {"up",
       100,
       50,
       100,
       50,
       MouseButton(SDL_MOUSEBUTTONUP, 0, 49),
       1,
       InputEventType::kPointerUp,
       {0, 1}},
      {"high density",
       100,
       50,
       200,
       100,
       MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20),
       1,
       InputEventType::kPointerDown,
       {20, 60}},
      {"motion at the top", 100, 50, 100, 50, motion, 1, InputEventType::kPointerMove, {5, 50}},
      {"mouse made from a touch is dropped",
       100,
       50,
       100,
       50,
       MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID),
       0,
       InputEventType::kPointerDown,
       {}},
      {"touch made from the mouse is dropped",
       100,
       50,
       100,
       50,
       Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID),
       0,
       InputEventType::kPointerDown,
       {}},
      {"finger in normalised units",
       100,
       50,
       100,
       50,
       Finger(SDL_FINGERDOWN, 1, 0.25f, 0.2f),
       1,
       InputEventType::kPointerDown,
       {25, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdlInputTranslator t;
    t.SetSizes(c.window_w, c.window_h, c.drawable_w, c.drawable_h);
    std::vector<InputEvent> out;
    t.Translate(c.event, &out);
    // Must stop the test on a mismatch, since out[0] is read below.
    ASSERT_EQ(out.size(), c.count);
    if (c.count == 0) continue;
    EXPECT_EQ(out[0].type, c.type);
    EXPECT_FLOAT_EQ(out[0].position.x, c.position.x);
    EXPECT_FLOAT_EQ(out[0].position.y, c.position.y);
  }
}

TEST(SdlInputTest, FingersGetSmallStableIds) {
  SdlInputTranslator t;
  t.SetSizes(100, 100, 100, 100);
  std::vector<InputEvent> out;
  // SDL's finger numbers can be large, so the translator hands out the lowest free small id: 1001
  // becomes 0 and 2002 becomes 1, which it keeps through its move.
  t.Translate(Finger(SDL_FINGERDOWN, 1001, 0.1f, 0.1f), &out);
  t.Translate(Finger(SDL_FINGERDOWN, 2002, 0.9f, 0.9f), &out);
  t.Translate(Finger(SDL_FINGERMOTION, 2002, 0.8f, 0.8f), &out);
  t.Translate(Finger(SDL_FINGERUP, 1001, 0.1f, 0.1f), &out);
  t.Translate(Finger(SDL_FINGERDOWN, 3003, 0.5f, 0.5f), &out);    // reuses the freed id 0
  t.Translate(Finger(SDL_FINGERMOTION, 4004, 0.5f, 0.5f), &out);  // unknown finger: nothing
  t.Translate(Finger(SDL_FINGERUP, 4004, 0.5f, 0.5f), &out);
  // Seven events went in; the two from the unknown finger 4004 add nothing.
  ASSERT_EQ(out.size(), 5u);
  const int ids[] = {0, 1, 1, 0, 0};
  const InputEventType types[] = {InputEventType::kPointerDown, InputEventType::kPointerDown,
                                  InputEventType::kPointerMove, InputEventType::kPointerUp,
                                  InputEventType::kPointerDown};
  for (size_t i = 0; i < out.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].pointer_id, ids[i]);
    EXPECT_EQ(out[i].type, types[i]);
    EXPECT_EQ(out[i].kind, engine::PointerKind::kTouch);
  }
  // Fingers 2002 and 3003 are still down; 1001 was lifted and 4004 never counted.
  EXPECT_EQ(t.active_touches(), 2u);
}

TEST(SdlInputTest, WheelKeysAndText) {
  SdlInputTranslator t;
  std::vector<InputEvent> out;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  // Flipped means the reported amount has the opposite sign, so 2 comes out as -2.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  t.Translate(wheel, &out);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  // The keypad Enter maps to the same engine key as the main one, and left and right modifiers
  // fold into a single flag each.
  key.key.keysym.sym = SDLK_KP_ENTER;
  key.key.keysym.mod = KMOD_LSHIFT | KMOD_RCTRL;
  key.key.repeat = 1;
  t.Translate(key, &out);
  key.type = SDL_KEYUP;
  // A letter has no engine key of its own here, yet the event is still passed on as kUnknown;
  // typed letters come through the text event.
  key.key.keysym.sym = SDLK_a;
  t.Translate(key, &out);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The character takes two bytes in UTF-8, so this shows that text passes through whole and not
  // byte by byte.
  SDL_strlcpy(text.text.text, "é", sizeof(text.text.text));
  t.Translate(text, &out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].type, InputEventType::kWheel);
  EXPECT_FLOAT_EQ(out[0].wheel.y, -2);
  EXPECT_EQ(out[1].key, engine::Key::kEnter);
  EXPECT_EQ(out[1].modifiers, engine::kModShift | engine::kModCtrl);
  EXPECT_TRUE(out[1].repeat);
  EXPECT_EQ(out[2].type, InputEventType::kKeyUp);
  EXPECT_EQ(out[2].key, engine::Key::kUnknown);
  EXPECT_EQ(out[3].text, "é");
}

}  // namespace
}  // namespace platform

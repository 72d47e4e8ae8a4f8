#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "engine/input/input_events.h"

namespace platform {

// Turns SDL events into engine input events: origin bottom-left, positions in
// drawable pixels, the mouse as one pointer, each finger a small stable id.
class SdlInputTranslator {
 public:
  // window_*: the window in SDL's event units; drawable_*: the renderer's pixels.
  void SetSizes(int window_width, int window_height, int drawable_width, int drawable_height);
  // Appends what `event` means to `out` (often nothing).
  void Translate(const SDL_Event& event, std::vector<engine::InputEvent>* out);
  size_t active_touches() const { return fingers_.size(); }

 private:
  engine::Vector2 FromWindow(float x, float y) const;
  engine::Vector2 FromNormalised(float x, float y) const;
  int AcquireFinger(SDL_FingerID finger);
  int ReleaseFinger(SDL_FingerID finger);  // -1 when unknown

  int window_width_ = 1, window_height_ = 1;
  int drawable_width_ = 1, drawable_height_ = 1;
  std::map<SDL_FingerID, int> fingers_;
};

engine::Key KeyFromSdl(SDL_Keycode key);
uint8_t ModifiersFromSdl(uint16_t mod);

}  // namespace platform

#include "engine/input/screen.h"

#include "engine/gfx/graphics.h"

namespace engine {
namespace {
struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 0;
};
ScreenState& State() {
  static ScreenState state;
  return state;
}
}  // namespace

// The render module, when there is one, owns the screen size; without it (input-only tests)
// the last reported values hold.
int Screen::width() {
  if (Graphics* g = Graphics::CurrentOrNull()) return g->screen_width();
  return State().width;
}
int Screen::height() {
  if (Graphics* g = Graphics::CurrentOrNull()) return g->screen_height();
  return State().height;
}
float Screen::dpi() {
  if (Graphics* g = Graphics::CurrentOrNull()) return g->dpi();
  return State().dpi;
}
void Screen::Set(int width, int height, float dpi) {
  State() = ScreenState{width, height, dpi};
  if (Graphics* g = Graphics::CurrentOrNull()) {
    g->SetScreenSize(width, height);
    if (dpi > 0) g->SetDpi(dpi);
  }
}
void Screen::SetSize(int width, int height) {
  State().width = width;
  State().height = height;
  if (Graphics* g = Graphics::CurrentOrNull()) g->SetScreenSize(width, height);
}

}  // namespace engine

#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/draw_list.h"
#include "engine/gfx/texture.h"
#include "engine/input/input_events.h"
#include "platform/sdl/sdl_draw_list_renderer.h"
#include "platform/sdl/sdl_input.h"

namespace platform {

struct SdlWindowOptions {
  std::string title = "Quillora";
  int width = 1280;
  int height = 720;
  // No window: SDL's software renderer draws into a memory surface.
  bool headless = false;
  bool vsync = true;  // present at the display's rate
  bool resizable = true;
};

// The one place SDL video lives: a window (or an off-screen surface) that
// presents DrawLists and turns SDL input into engine input events.
class SdlWindow {
 public:
  // nullptr (error logged) when SDL video or the renderer can't start.
  static std::unique_ptr<SdlWindow> Open(const SdlWindowOptions& options);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Drains SDL's queue. Each input event goes to the sink (default:
  // engine::PushInputEvent); a size change is reported as an event too.
  // Returns false once the window was asked to close.
  bool PumpEvents();
  void SetEventSink(std::function<void(engine::InputEvent)> sink) { sink_ = std::move(sink); }

  // Draws the list's screen passes and presents.
  void Present(const engine::DrawList& list);
  // The last presented frame read back from the renderer.
  std::shared_ptr<engine::Texture2D> ReadPixels() const;

  // Drawable pixels (may exceed the window size on high-density displays).
  int width() const { return drawable_width_; }
  int height() const { return drawable_height_; }
  float dpi() const { return dpi_; }
  bool headless() const { return window_ == nullptr; }
  const SdlDrawListRenderer& draw_list_renderer() const { return *draw_; }
  SDL_Renderer* sdl_renderer() const { return renderer_; }

 private:
  SdlWindow() = default;
  void RefreshSizes();
  void Emit(engine::InputEvent event);

  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlDrawListRenderer> draw_;
  SdlInputTranslator input_;
  std::function<void(engine::InputEvent)> sink_;
  int drawable_width_ = 0, drawable_height_ = 0;
  float dpi_ = 96;
  bool text_input_ = false;
  bool quit_ = false;
  bool owns_video_ = false;
};

}  // namespace platform

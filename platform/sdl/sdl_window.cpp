/*
 * Runs SDL's video side, from start-up to shutdown. Open builds the object step by step and
 * returns it only once a renderer exists; if that fails, the destructor releases what was made so
 * far. After that, PumpEvents drains SDL's queue through the input translator into the sink, and
 * Present draws a list and shows it. RefreshSizes keeps the translator's scale and the reported
 * size in step with the renderer's output.
 */
#include "platform/sdl/sdl_window.h"

#include "engine/core/log.h"

namespace platform {

std::unique_ptr<SdlWindow> SdlWindow::Open(const SdlWindowOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::LogError(std::string("SDL: video does not start: ") + SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  // Set before anything else can fail, so that a later return of nullptr still balances
  // SDL_InitSubSystem through the destructor.
  w->owns_video_ = true;
  // Needed before RefreshSizes below, whose first Screen event would otherwise be lost. That event
  // goes to this default sink, as a caller can replace it only after Open returns.
  w->sink_ = [](engine::InputEvent e) { engine::PushInputEvent(std::move(e)); };
  int width = std::max(options.width, 1), height = std::max(options.height, 1);
  if (options.headless) {
    w->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (w->surface_) w->renderer_ = SDL_CreateSoftwareRenderer(w->surface_);
  } else {
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (w->window_) {
      Uint32 renderer_flags = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
      w->renderer_ = SDL_CreateRenderer(w->window_, -1, renderer_flags);
      // The second try uses SDL's software renderer and gives up the vsync request.
      if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
      float ddpi = 0;
      // When the display can't tell its density, dpi_ keeps its default of 96.
      if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(w->window_), &ddpi, nullptr, nullptr) == 0 &&
          ddpi > 0) {
        w->dpi_ = ddpi;
      }
    }
  }
  if (!w->renderer_) {
    engine::LogError(std::string("SDL: no renderer: ") + SDL_GetError());
    return nullptr;
  }
  w->draw_ = std::make_unique<SdlDrawListRenderer>(w->renderer_);
  w->RefreshSizes();
  // SDL can start with text input already on; turning it off matches text_input_, which starts as
  // false.
  if (SDL_IsTextInputActive()) SDL_StopTextInput();
  return w;
}

// The order matters: cached textures belong to the renderer, and the renderer draws into the
// surface or window, so each goes before what it depends on.
SdlWindow::~SdlWindow() {
  draw_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (window_) SDL_DestroyWindow(window_);
  if (owns_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::Emit(engine::InputEvent event) {
  if (sink_) sink_(std::move(event));
}

// The translator is updated every time, because the window size can change while the drawable size
// stays the same. The Screen event goes out only when the drawable size differs.
void SdlWindow::RefreshSizes() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  if (window_) {
    SDL_GetWindowSize(window_, &ww, &wh);
  } else {
    ww = surface_->w;
    wh = surface_->h;
  }
  if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0) {
    dw = ww;
    dh = wh;
  }
  input_.SetSizes(ww, wh, dw, dh);
  if (dw != drawable_width_ || dh != drawable_height_) {
    drawable_width_ = dw;
    drawable_height_ = dh;
    Emit(engine::InputEvent::Screen(dw, dh, dpi_));
  }
}

bool SdlWindow::PumpEvents() {
  // Switched only on a change, since starting text input can bring up an on-screen keyboard.
  bool wants_text = engine::WantsTextInput();
  if (wants_text != text_input_) {
    if (wants_text) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
    text_input_ = wants_text;
  }
  SDL_Event e;
  std::vector<engine::InputEvent> events;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT ||
        (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
      // Never reset, so later calls return false too. The rest of the queue is still handled.
      quit_ = true;
      continue;
    }
    // SDL may send both events for one resize; the second finds the size unchanged and emits
    // nothing.
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                      e.window.event == SDL_WINDOWEVENT_RESIZED)) {
      RefreshSizes();
      continue;
    }
    events.clear();
    input_.Translate(e, &events);
    for (engine::InputEvent& ev : events) Emit(std::move(ev));
  }
  return !quit_;
}

void SdlWindow::Present(const engine::DrawList& list) {
  draw_->Draw(list);
  SDL_RenderPresent(renderer_);
}

std::shared_ptr<engine::Texture2D> SdlWindow::ReadPixels() const {
  auto out = engine::Texture2D::Create(drawable_width_, drawable_height_);
  // SDL writes rows from the top down, as the texture stores them, so no flip is needed.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->mutable_pixels().data(),
                           drawable_width_ * 4) != 0) {
    engine::LogWarning(std::string("SDL: cannot read pixels: ") + SDL_GetError());
    return nullptr;
  }
  out->MarkChanged();
  return out;
}

}  // namespace platform

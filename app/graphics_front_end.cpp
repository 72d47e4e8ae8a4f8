/*
 * Shows the engine's frames in an SDL window and saves them as PNG files. The window front end
 * puts its maker into g_window_front_end_factory during static initialisation, before main runs,
 * and MakeFrontEnd calls it later. The window and the ScreenshotWriter both work from
 * engine::Graphics: one presents its draw list, the other has the screen rasterised. The writer
 * keeps a reference to the Graphics and uses it in its destructor, so the Graphics must outlive
 * it.
 */
#include "app/graphics_front_end.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "app/front_end.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/sdl/sdl_window.h"

namespace app {
namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

// A window: SDL input into the engine, real frame time, the draw list
// presented by SDL's renderer at the display's rate.
class SdlFrontEnd : public FrontEnd {
 public:
  explicit SdlFrontEnd(std::unique_ptr<platform::SdlWindow> window) : window_(std::move(window)) {}

  bool BeginFrame(engine::Engine&) override {
    if (!window_->PumpEvents()) return false;
    // Size and density are copied before each step, so the tick that follows a resize already
    // works with the new values.
    if (engine::Graphics* g = engine::Graphics::CurrentOrNull()) {
      g->SetScreenSize(window_->width(), window_->height());
      g->SetDpi(window_->dpi());
    }
    return true;
  }
  void Step(engine::Engine& engine) override { engine.Tick(); }
  void EndFrame(engine::Engine&) override {
    if (engine::Graphics* g = engine::Graphics::CurrentOrNull()) window_->Present(g->draw_list());
  }

 private:
  std::unique_ptr<platform::SdlWindow> window_;
};

std::unique_ptr<FrontEnd> MakeSdlFrontEnd(const AppOptions&) {
  platform::SdlWindowOptions options;
  options.width = kDefaultWidth;
  options.height = kDefaultHeight;
  auto window = platform::SdlWindow::Open(options);
  // Null makes MakeFrontEnd fall back to a headless run.
  if (!window) return nullptr;
  return std::make_unique<SdlFrontEnd>(std::move(window));
}

// Installs the window front end when this file is linked in.
const bool kRegistered = [] {
  // The pointer's own nullptr is a constant initialiser, set before dynamic initialisers like this
  // one run, so it can't overwrite this value.
  g_window_front_end_factory = &MakeSdlFrontEnd;
  return true;
}();

}  // namespace

engine::GraphicsOptions GraphicsOptionsFor(const AppOptions&) {
  engine::GraphicsOptions options;
  options.screen_width = kDefaultWidth;
  options.screen_height = kDefaultHeight;
  return options;
}

ScreenshotWriter::ScreenshotWriter(engine::Graphics& graphics, std::string directory,
                                   uint64_t every_frames)
    : graphics_(graphics), directory_(std::move(directory)), every_(every_frames) {
  (void)kRegistered;
  if (directory_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) engine::LogError("Screenshots: cannot create " + directory_ + ": " + ec.message());
  subscription_ = graphics_.frame_ready.SubscribeScoped([this](const engine::DrawList&) {
    // Zero turns the regular shots off and keeps the modulo from dividing by zero; with 60, frames
    // 60, 120 and so on are written.
    if (every_ > 0 && graphics_.frames_rendered() % every_ == 0) WriteNow();
  });
}

ScreenshotWriter::~ScreenshotWriter() {
  if (!directory_.empty() && graphics_.frames_rendered() > 0) WriteNow();
}

bool ScreenshotWriter::WriteNow() {
  uint64_t frame = graphics_.frames_rendered();
  // A frame that is already on disk counts as success, as when the run ends right on a regular
  // shot. The start value UINT64_MAX keeps frame 0 from looking written.
  if (frame == last_frame_written_) return true;
  std::vector<uint8_t> png = graphics_.RasteriseScreenNow()->EncodeToPNG();
  char name[64];
  std::snprintf(name, sizeof(name), "screenshot_%06llu.png",
                static_cast<unsigned long long>(frame));
  std::filesystem::path path = std::filesystem::path(directory_) / name;
  // The picture goes to a temporary name first and is renamed once complete, so the final name
  // doesn't show a half-written file. The inner block closes the stream before the rename.
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (!out) {
      engine::LogError("Screenshots: cannot write " + temp.string());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    engine::LogError("Screenshots: cannot write " + path.string() + ": " + ec.message());
    // ec is reused here, which is why the rename's message is logged first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  last_frame_written_ = frame;
  ++written_;
  return true;
}

}  // namespace app

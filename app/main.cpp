#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "app/front_end.h"
#include "app/graphics_front_end.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/demo_scene.h"
#include "engine/gfx/graphics.h"
#include "engine/ui/ui_demo_scene.h"

namespace app {

WindowFrontEndFactory g_window_front_end_factory = nullptr;

void HeadlessFrontEnd::Step(engine::Engine& engine) { engine.Tick(1.0f / 60.0f); }

void HeadlessFrontEnd::EndFrame(engine::Engine&) {
  if (!paced_) return;
  auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    next_ = now;
  }
  next_ += std::chrono::microseconds(16667);
  if (next_ < now) next_ = now;  // fell behind: don't try to catch up
  std::this_thread::sleep_until(next_);
}

bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<FrontEnd> MakeFrontEnd(const AppOptions& options) {
  if (!options.headless && DisplayAvailable() && g_window_front_end_factory) {
    if (auto window = g_window_front_end_factory(options)) return window;
    engine::LogWarning("No window could be opened; running headless");
  }
  return std::make_unique<HeadlessFrontEnd>(!options.frames.has_value());
}

namespace {

std::atomic<bool> g_stop{false};

// Stand-ins until the game registers its own scenes.
void RegisterPlaceholderScenes(engine::SceneManager& scenes) {
  for (const char* name : {"Persistent", "Login"}) {
    if (scenes.IsRegistered(name)) continue;
    scenes.Register(name, [](engine::Scene& scene) { engine::GameObject::Create(scene.name()); });
  }
}

}  // namespace

void OnSignalProxy(int) { g_stop = true; }

int Run(const AppOptions& options) {
  engine::EngineOptions engine_options;
  engine_options.random_seed =
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  engine::Engine engine(engine_options);
  engine::Graphics graphics(engine, GraphicsOptionsFor(options));
  ScreenshotWriter screenshots(graphics, options.screenshot_dir);

  RegisterPlaceholderScenes(engine.scenes());
  engine.scenes().LoadBoot("Persistent");
  if (options.demo == "gfx") {
    engine::RegisterGfxDemoScene(engine.scenes(), "GfxDemo");
    engine.scenes().LoadSceneAsync("GfxDemo");
  } else if (options.demo == "ui") {
    engine::RegisterUiDemoScene(engine.scenes(), "UiDemo");
    engine.scenes().LoadSceneAsync("UiDemo");
  } else {
    engine.scenes().LoadSceneAsync("Login");
  }

  std::unique_ptr<FrontEnd> front_end = MakeFrontEnd(options);
  long long frames = 0;
  while (!g_stop && !engine.quit_requested()) {
    if (options.frames && frames >= *options.frames) break;
    if (!front_end->BeginFrame(engine)) break;
    front_end->Step(engine);
    front_end->EndFrame(engine);
    ++frames;
  }
  return 0;
}

}  // namespace app

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseArgs(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "quillora: %s\n%s", parsed.error.c_str(), app::UsageText());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  std::signal(SIGINT, app::OnSignalProxy);
  std::signal(SIGTERM, app::OnSignalProxy);
  return app::Run(parsed.options);
}

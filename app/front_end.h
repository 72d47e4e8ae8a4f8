#pragma once

#include <chrono>
#include <memory>

#include "app/app_options.h"

namespace engine {
class Engine;
}

namespace app {

// What drives frames: a window (presenting, input, real time) or nothing (headless).
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Before a frame; false ends the run (window closed).
  virtual bool BeginFrame(engine::Engine& engine) = 0;
  // One frame of the engine: fixed steps headless, measured time in a window.
  virtual void Step(engine::Engine& engine) = 0;
  // After the frame (present).
  virtual void EndFrame(engine::Engine& engine) = 0;
};

// Fixed 1/60 s steps. With `paced` each frame waits for its slot of real time (an
// open-ended headless run); otherwise frames run back to back (--frames N, tests).
class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(bool paced = false) : paced_(paced) {}
  bool BeginFrame(engine::Engine&) override { return true; }
  void Step(engine::Engine& engine) override;
  void EndFrame(engine::Engine&) override;

 private:
  bool paced_;
  bool started_ = false;
  std::chrono::steady_clock::time_point next_;
};

// Makes a window front end when the options and the machine allow one; null means
// headless. Set by the windowing code when it is linked in.
using WindowFrontEndFactory = std::unique_ptr<FrontEnd> (*)(const AppOptions& options);
extern WindowFrontEndFactory g_window_front_end_factory;

bool DisplayAvailable();
std::unique_ptr<FrontEnd> MakeFrontEnd(const AppOptions& options);

}  // namespace app

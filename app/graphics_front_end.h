#pragma once

#include <cstdint>
#include <string>

#include "app/app_options.h"
#include "engine/core/event.h"
#include "engine/gfx/graphics.h"

namespace app {

// Screen size and density the run starts with.
engine::GraphicsOptions GraphicsOptionsFor(const AppOptions& options);

// With a directory set, writes PNG screenshots drawn by the CPU rasteriser:
// every `every_frames` rendered frames and once more when it is destroyed
// (the run's last frame). Files: DIR/screenshot_NNNNNN.png (frame number).
class ScreenshotWriter {
 public:
  static constexpr uint64_t kDefaultEvery = 60;
  ScreenshotWriter(engine::Graphics& graphics, std::string directory,
                   uint64_t every_frames = kDefaultEvery);
  ~ScreenshotWriter();
  ScreenshotWriter(const ScreenshotWriter&) = delete;
  ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

  // Writes the current frame now; false (logged) when the file can't be written.
  bool WriteNow();
  uint64_t written() const { return written_; }

 private:
  engine::Graphics& graphics_;
  std::string directory_;
  uint64_t every_;
  uint64_t written_ = 0;
  uint64_t last_frame_written_ = UINT64_MAX;
  engine::ScopedSubscription subscription_;
};

}  // namespace app

#pragma once

#include <cstdint>
#include <memory>

#include "engine/time/clocks.h"

namespace engine {

// Per-frame time. Scaled values stop while the time scale is 0; unscaled keep going.
class FrameClock {
 public:
  explicit FrameClock(std::shared_ptr<MonotonicClock> monotonic = nullptr);

  float delta_time() const { return delta_time_; }
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  double time() const { return time_; }
  double unscaled_time() const { return unscaled_time_; }
  // Seconds since the clock was made, from the monotonic clock (not the frame steps).
  double realtime_since_startup() const;
  float time_scale() const { return time_scale_; }
  void SetTimeScale(float scale);  // negative and NaN become 0
  uint64_t frame_count() const { return frame_count_; }

  MonotonicClock& monotonic() const { return *monotonic_; }
  void SetMonotonicClock(std::shared_ptr<MonotonicClock> monotonic);

  // Starts a frame of `unscaled_delta` seconds (the engine calls this).
  void BeginFrame(float unscaled_delta);

 private:
  std::shared_ptr<MonotonicClock> monotonic_;
  double start_seconds_ = 0;
  float delta_time_ = 0;
  float unscaled_delta_time_ = 0;
  double time_ = 0;
  double unscaled_time_ = 0;
  float time_scale_ = 1;
  uint64_t frame_count_ = 0;
};

}  // namespace engine

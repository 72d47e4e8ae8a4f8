/*
 * Adds up frame steps into scaled and unscaled time, while realtime_since_startup reads the
 * monotonic clock against a start that is taken anew whenever that clock is replaced.
 */
#include "engine/time/frame_clock.h"

#include <cmath>

namespace engine {

FrameClock::FrameClock(std::shared_ptr<MonotonicClock> monotonic) {
  SetMonotonicClock(std::move(monotonic));
}

void FrameClock::SetMonotonicClock(std::shared_ptr<MonotonicClock> monotonic) {
  monotonic_ = monotonic ? std::move(monotonic) : std::make_shared<MonotonicClock>();
  start_seconds_ = monotonic_->NowSeconds();
}

double FrameClock::realtime_since_startup() const {
  return monotonic_->NowSeconds() - start_seconds_;
}

void FrameClock::SetTimeScale(float scale) {
  time_scale_ = (std::isnan(scale) || scale < 0) ? 0.0f : scale;
}

void FrameClock::BeginFrame(float unscaled_delta) {
  if (std::isnan(unscaled_delta) || unscaled_delta < 0) unscaled_delta = 0;
  ++frame_count_;
  unscaled_delta_time_ = unscaled_delta;
  // At scale 0.5, a step of 0.02 moves time_ by 0.01 and unscaled_time_ by 0.02.
  delta_time_ = unscaled_delta * time_scale_;
  unscaled_time_ += unscaled_delta;
  time_ += delta_time_;
}

}  // namespace engine

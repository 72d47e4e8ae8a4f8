/*
 * Supplies wall-clock and monotonic time from the system, and manual versions whose time moves
 * only when told to. The manual clocks guard their state with a mutex, so one thread may move the
 * time while another reads it.
 */
#include "engine/time/clocks.h"

#include <ctime>

namespace engine {

WallClock::TimePoint WallClock::UtcNow() const { return std::chrono::system_clock::now(); }

int WallClock::LocalOffsetMinutes() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC: 19800 gives 330 minutes, and offsets west come out
  // negative.
  return static_cast<int>(local.tm_gmtoff / 60);
}

int64_t WallClock::UnixSeconds() const {
  // The cast drops the fraction, so 1.9 seconds reads as 1.
  return std::chrono::duration_cast<std::chrono::seconds>(UtcNow().time_since_epoch()).count();
}

std::shared_ptr<ManualWallClock> ManualWallClock::AtUnixSeconds(int64_t seconds,
                                                                int local_offset_minutes) {
  return std::make_shared<ManualWallClock>(TimePoint(std::chrono::seconds(seconds)),
                                           local_offset_minutes);
}

WallClock::TimePoint ManualWallClock::UtcNow() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

int ManualWallClock::LocalOffsetMinutes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return offset_minutes_;
}

void ManualWallClock::Set(TimePoint now) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = now;
}

void ManualWallClock::SetUnixSeconds(int64_t seconds) {
  // Takes no lock itself, because Set does and std::mutex cannot be locked twice by one thread.
  Set(TimePoint(std::chrono::seconds(seconds)));
}

void ManualWallClock::Advance(std::chrono::system_clock::duration by) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ += by;
}

void ManualWallClock::AdvanceSeconds(double seconds) {
  Advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(seconds)));
}

void ManualWallClock::SetLocalOffsetMinutes(int minutes) {
  std::lock_guard<std::mutex> lock(mutex_);
  offset_minutes_ = minutes;
}

double MonotonicClock::NowSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ManualMonotonicClock::NowSeconds() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

void ManualMonotonicClock::Set(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An earlier time, or NaN, is ignored, which keeps the clock from going back.
  if (seconds > now_) now_ = seconds;
}

void ManualMonotonicClock::Advance(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (seconds > 0) now_ += seconds;
}

}  // namespace engine

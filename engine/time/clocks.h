#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

namespace engine {

// UTC and the local offset are separate so tests can move either.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~WallClock() = default;
  virtual TimePoint UtcNow() const;
  // Minutes east of UTC of the device's local time now.
  virtual int LocalOffsetMinutes() const;
  TimePoint LocalNow() const { return UtcNow() + std::chrono::minutes(LocalOffsetMinutes()); }
  // Seconds since the Unix epoch, UTC.
  int64_t UnixSeconds() const;
};

class ManualWallClock : public WallClock {
 public:
  ManualWallClock() = default;
  explicit ManualWallClock(TimePoint now, int local_offset_minutes = 0)
      : now_(now), offset_minutes_(local_offset_minutes) {}
  static std::shared_ptr<ManualWallClock> AtUnixSeconds(int64_t seconds,
                                                        int local_offset_minutes = 0);

  TimePoint UtcNow() const override;
  int LocalOffsetMinutes() const override;
  void Set(TimePoint now);
  void SetUnixSeconds(int64_t seconds);
  void Advance(std::chrono::system_clock::duration by);
  void AdvanceSeconds(double seconds);
  void SetLocalOffsetMinutes(int minutes);

 private:
  mutable std::mutex mutex_;
  TimePoint now_{};
  int offset_minutes_ = 0;
};

// Seconds from an arbitrary start, never going back.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual double NowSeconds() const;
};

class ManualMonotonicClock : public MonotonicClock {
 public:
  explicit ManualMonotonicClock(double start_seconds = 0) : now_(start_seconds) {}
  double NowSeconds() const override;
  void Set(double seconds);
  void Advance(double seconds);

 private:
  mutable std::mutex mutex_;
  double now_;
};

}  // namespace engine

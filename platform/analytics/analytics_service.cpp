/*
 * Selects the current analytics service and implements a local one that records calls in memory.
 * Each dependency check gets its own thread, which waits while answers are held, reads the status
 * and calls back. One mutex guards the records, the held flag and the thread list, and destruction
 * joins the outstanding threads before those members go away.
 */
#include "platform/analytics/analytics_service.h"

namespace platform {
namespace {
AnalyticsService* current_service = nullptr;
}  // namespace

std::string_view DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators.
  return "UnavailableOther";
}

AnalyticsService* AnalyticsService::Current() {
  if (current_service != nullptr) return current_service;
  static LocalAnalyticsService process_service;
  return &process_service;
}
void AnalyticsService::SetCurrent(AnalyticsService* service) { current_service = service; }

LocalAnalyticsService::~LocalAnalyticsService() {
  // Must come before the wait: a held thread would never finish, and the join would block forever.
  Release();
  WaitForAnswers();
}

void LocalAnalyticsService::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> on_done) {
  std::lock_guard lock(mutex_);
  ++checks_;
  threads_.emplace_back([this, on_done = std::move(on_done)] {
    DependencyStatus status;
    {
      std::unique_lock wait(mutex_);
      // The predicate covers spurious wake-ups and a Release that came before this thread began to
      // wait.
      released_.wait(wait, [this] { return !held_; });
      status = status_;
    }
    // Called with the mutex unlocked, so the callback can log events or set properties without
    // deadlocking.
    if (on_done) on_done(status);
  });
}

void LocalAnalyticsService::Release() {
  {
    std::lock_guard lock(mutex_);
    // Nothing sets the flag again, so checks started later answer without waiting.
    held_ = false;
  }
  released_.notify_all();
}

void LocalAnalyticsService::WaitForAnswers() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // Joining happens outside the lock because the answering threads need the mutex to finish. Do
    // not call this from a check's callback, where a thread could try to join itself.
    threads.swap(threads_);
  }
  for (std::thread& thread : threads) thread.join();
}

void LocalAnalyticsService::SetAnalyticsCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  collection_enabled_ = enabled;
}

void LocalAnalyticsService::LogEvent(std::string_view name) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(name);
}

void LocalAnalyticsService::SetUserProperty(std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  user_properties_.emplace_back(std::string(name), std::string(value));
}

bool LocalAnalyticsService::collection_enabled() const {
  std::lock_guard lock(mutex_);
  return collection_enabled_;
}

std::vector<std::string> LocalAnalyticsService::events() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so the caller can read it while other threads go on logging.
  return events_;
}

std::vector<std::pair<std::string, std::string>> LocalAnalyticsService::user_properties() const {
  std::lock_guard lock(mutex_);
  return user_properties_;
}

int LocalAnalyticsService::checks() const {
  std::lock_guard lock(mutex_);
  return checks_;
}

}  // namespace platform

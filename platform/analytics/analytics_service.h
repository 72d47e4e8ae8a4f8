// The analytics service as the game sees it, and a local stand-in that records what it was sent.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther,
};
std::string_view DependencyStatusName(DependencyStatus status);

class AnalyticsService {
 public:
  // The service's predefined names.
  static constexpr std::string_view EventLogin = "login";
  static constexpr std::string_view UserPropertySignUpMethod = "sign_up_method";

  virtual ~AnalyticsService() = default;

  // Checks, and where it can fixes, what the service depends on. `on_done` may run on another
  // thread.
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> on_done) = 0;
  virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
  virtual void LogEvent(std::string_view name) = 0;
  virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;

  // The service of this run: the one set, else the process's local stand-in (whose check passes).
  static AnalyticsService* Current();
  static void SetCurrent(AnalyticsService* service);
};

// Answers the check from a thread of its own with the configured status; a test may hold the
// answer back until Release. Thread-safe.
class LocalAnalyticsService : public AnalyticsService {
 public:
  explicit LocalAnalyticsService(DependencyStatus status = DependencyStatus::Available,
                                 bool hold_answer = false)
      : status_(status), held_(hold_answer) {}
  ~LocalAnalyticsService() override;

  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> on_done) override;
  void SetAnalyticsCollectionEnabled(bool enabled) override;
  void LogEvent(std::string_view name) override;
  void SetUserProperty(std::string_view name, std::string_view value) override;

  // Lets a held answer go and waits until every answer has been delivered.
  void Release();
  void WaitForAnswers();

  bool collection_enabled() const;
  std::vector<std::string> events() const;
  std::vector<std::pair<std::string, std::string>> user_properties() const;
  int checks() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable released_;
  DependencyStatus status_;
  bool held_;
  bool collection_enabled_ = false;
  int checks_ = 0;
  std::vector<std::string> events_;
  std::vector<std::pair<std::string, std::string>> user_properties_;
  std::vector<std::thread> threads_;
};

// Makes a service the current one for its lifetime and restores the previous one after.
class ScopedAnalyticsService {
 public:
  explicit ScopedAnalyticsService(AnalyticsService* service)
      : previous_(AnalyticsService::Current()) {
    AnalyticsService::SetCurrent(service);
  }
  ~ScopedAnalyticsService() { AnalyticsService::SetCurrent(previous_); }
  ScopedAnalyticsService(const ScopedAnalyticsService&) = delete;
  ScopedAnalyticsService& operator=(const ScopedAnalyticsService&) = delete;

 private:
  AnalyticsService* previous_;
};

}  // namespace platform

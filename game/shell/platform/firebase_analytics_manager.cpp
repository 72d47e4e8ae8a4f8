/*
 * Runs the analytics service's dependency check at start and lets its outcome decide whether the
 * sign-up and log-in hooks send anything. The answer passes from the service's thread through the
 * main-thread queue to OnDependencyStatus, which raises the shared flag once collection is
 * enabled. The static hooks test that flag through IsInitialized, so a call made before the check
 * has passed is dropped, not kept for later.
 */
#include "game/shell/platform/firebase_analytics_manager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game::shell {
namespace {
bool _firebaseInitialized = false;
}  // namespace

void FirebaseAnalyticsManager::Start() {
  // The flag outlives the component, so a new start clears what an earlier one left; otherwise the
  // hooks could send before this check has answered.
  _firebaseInitialized = false;
  platform::AnalyticsService* service = platform::AnalyticsService::Current();
  if (service == nullptr) {
    engine::LogError("No analytics service in this run");
    return;
  }
  // A token of life, not ownership: the lambdas hold it weakly, so after OnDestroy resets it
  // lock() yields null and a queued answer is dropped.
  self_ = std::make_shared<FirebaseAnalyticsManager*>(this);
  std::weak_ptr<FirebaseAnalyticsManager*> self = self_;
  // Shared ownership keeps the queue in existence until the service's callback has posted to it.
  std::shared_ptr<engine::MainThreadQueue> main_thread =
      engine::Engine::Current().main_thread_shared();
  service->CheckAndFixDependenciesAsync([self, main_thread](platform::DependencyStatus status) {
    // Another thread: nothing is touched here but the queue.
    main_thread->Post([self, status] {
      if (std::shared_ptr<FirebaseAnalyticsManager*> manager = self.lock()) {
        (*manager)->OnDependencyStatus(status);
      }
    });
  });
}

void FirebaseAnalyticsManager::OnDestroy() { self_.reset(); }

void FirebaseAnalyticsManager::OnDependencyStatus(platform::DependencyStatus status) {
  _dependencyStatus = status;
  platform::AnalyticsService* service = platform::AnalyticsService::Current();
  if (status != platform::DependencyStatus::Available || service == nullptr) {
    engine::LogError("Could not resolve all analytics dependencies: " +
                     std::string(platform::DependencyStatusName(status)));
    return;
  }
  service->SetAnalyticsCollectionEnabled(true);
  engine::Log("Analytics is ready: data collection enabled");
  _firebaseInitialized = true;
}

bool FirebaseAnalyticsManager::IsInitialized() {
  return _firebaseInitialized && platform::AnalyticsService::Current() != nullptr;
}

void FirebaseAnalyticsManager::SetSignUpMethod(std::string_view method) {
  if (!IsInitialized()) return;
  engine::Log("Analytics: sign-up method " + std::string(method));
  platform::AnalyticsService::Current()->SetUserProperty(
      platform::AnalyticsService::UserPropertySignUpMethod, method);
}

void FirebaseAnalyticsManager::AnalyticsLogin() {
  if (!IsInitialized()) return;
  engine::Log("Analytics: log-in event");
  platform::AnalyticsService::Current()->LogEvent(platform::AnalyticsService::EventLogin);
}

}  // namespace game::shell

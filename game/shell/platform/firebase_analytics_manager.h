// The analytics hooks of the boot scene: the service's dependency check at start, then the log-in
// event and the sign-up method at each log-in button. Nothing is sent before the check passed.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "platform/analytics/analytics_service.h"

namespace game::shell {

class FirebaseAnalyticsManager : public engine::Component {
 public:
  static constexpr std::string_view SignupMethodFacebook = "Facebook";
  static constexpr std::string_view SignupMethodGuest = "Guest";
  static constexpr std::string_view SignupMethodApple = "Apple";

  // Starts the dependency check. Its answer comes on another thread and is applied on the main
  // thread at the start of a later frame.
  void Start() override;
  void OnDestroy() override;

  static void SetSignUpMethod(std::string_view method);
  static void AnalyticsLogin();
  // The check passed; false for the rest of the run after a failed one.
  static bool IsInitialized();

  platform::DependencyStatus dependency_status() const { return _dependencyStatus; }

 private:
  void OnDependencyStatus(platform::DependencyStatus status);

  platform::DependencyStatus _dependencyStatus = platform::DependencyStatus::UnavailableOther;
  // Dropped with the component, so an answer that arrives later touches nothing.
  std::shared_ptr<FirebaseAnalyticsManager*> self_;
};

}  // namespace game::shell

/*
 * Checks that analytics events are sent only after the dependency check has succeeded and its
 * answer has reached the main thread. The component asks for the check when it starts, the service
 * answers on another thread, and the answer waits in the engine's queue until the next Tick
 * applies it. The tests hold the answer back and release it by hand, so they can look at the state
 * before, between and after these steps.
 */
#include "game/shell/platform/firebase_analytics_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "platform/analytics/analytics_service.h"

namespace game::shell {
namespace {

using platform::DependencyStatus;
using Properties = std::vector<std::pair<std::string, std::string>>;

constexpr float kFrame = 1.0f / 32.0f;

// The members are built before the constructor body, so the service is already current when the
// component starts and asks for its check.
struct AnalyticsWorld {
  explicit AnalyticsWorld(DependencyStatus status) : service(status, /*hold_answer=*/true) {
    manager = engine::GameObject::Create("Analytics")->AddComponent<FirebaseAnalyticsManager>();
    engine.Tick(kFrame);  // Start runs: the check is asked
  }
  // Sends the event first and the method second, the order a press is expected to use.
  void PressGuest() {
    FirebaseAnalyticsManager::AnalyticsLogin();
    FirebaseAnalyticsManager::SetSignUpMethod(FirebaseAnalyticsManager::SignupMethodGuest);
  }

  // The order matters: scope points at service, so it has to be built after it and is destroyed
  // before it.
  engine::Engine engine;
  platform::LocalAnalyticsService service;
  platform::ScopedAnalyticsService scope{&service};
  FirebaseAnalyticsManager* manager = nullptr;
};

TEST(FirebaseAnalyticsManager, AnswerFromAnotherThreadChangesNothingUntilTheMainThreadDrains) {
  AnalyticsWorld world(DependencyStatus::Available);
  ASSERT_EQ(world.service.checks(), 1);

  // Pressed before the check has answered: nothing is sent.
  world.PressGuest();
  // Release has to precede the wait, since the answer is held until then.
  world.service.Release();
  world.service.WaitForAnswers();  // the answer thread has ended: its hand-off is queued
  EXPECT_EQ(world.engine.main_thread().pending(), 1u);
  EXPECT_FALSE(FirebaseAnalyticsManager::IsInitialized());
  EXPECT_FALSE(world.service.collection_enabled());
  // This is the value before an answer is applied, although the service has already reported
  // Available.
  EXPECT_EQ(world.manager->dependency_status(), DependencyStatus::UnavailableOther);
  world.PressGuest();
  EXPECT_TRUE(world.service.events().empty());

  world.engine.Tick(kFrame);
  EXPECT_EQ(world.manager->dependency_status(), DependencyStatus::Available);
  EXPECT_TRUE(FirebaseAnalyticsManager::IsInitialized());
  EXPECT_TRUE(world.service.collection_enabled());

  // Every press sends the event, then the method.
  world.PressGuest();
  world.PressGuest();
  FirebaseAnalyticsManager::AnalyticsLogin();
  FirebaseAnalyticsManager::SetSignUpMethod(FirebaseAnalyticsManager::SignupMethodFacebook);
  // Three events for the three presses after the Tick: the two earlier presses were dropped, not
  // saved up.
  EXPECT_EQ(world.service.events(), (std::vector<std::string>{"login", "login", "login"}));
  EXPECT_EQ(world.service.user_properties(), (Properties{{"sign_up_method", "Guest"},
                                                         {"sign_up_method", "Guest"},
                                                         {"sign_up_method", "Facebook"}}));
}

TEST(FirebaseAnalyticsManager, FailedCheckMeansNothingIsSentForTheRun) {
  engine::LogCapture log;
  AnalyticsWorld world(DependencyStatus::UnavailableMissing);
  world.service.Release();
  world.service.WaitForAnswers();
  // Several frames pass to show that the failure is final and nothing is enabled later.
  for (int i = 0; i < 3; ++i) world.engine.Tick(kFrame);
  EXPECT_EQ(world.manager->dependency_status(), DependencyStatus::UnavailableMissing);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kError, "UnavailableMissing"));
  world.PressGuest();
  FirebaseAnalyticsManager::SetSignUpMethod(FirebaseAnalyticsManager::SignupMethodApple);
  EXPECT_TRUE(world.service.events().empty());
  EXPECT_TRUE(world.service.user_properties().empty());
  EXPECT_FALSE(world.service.collection_enabled());
}

TEST(FirebaseAnalyticsManager, AnswerAfterTheComponentIsGoneTouchesNothing) {
  AnalyticsWorld world(DependencyStatus::Available);
  engine::GameObject::Destroy(&world.manager->game_object());
  // The object must be gone before the release. From here on the manager pointer dangles and is
  // not used again.
  world.engine.Tick(kFrame);  // the destroy happens at the end of this frame
  world.service.Release();
  world.service.WaitForAnswers();
  // Drains the queued answer, which now has no component to apply it to.
  world.engine.Tick(kFrame);
  EXPECT_FALSE(FirebaseAnalyticsManager::IsInitialized());
  EXPECT_FALSE(world.service.collection_enabled());
}

}  // namespace
}  // namespace game::shell

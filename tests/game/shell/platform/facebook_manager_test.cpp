/*
 * Checks how long the friend list is cached and what drops it, and how initialisation, pausing and
 * log-in pass through the SDK. GetFbUserFriendsData runs as a routine that answers through a
 * callback, and the tests count the requests on the fake transport to tell a cached answer from a
 * new one. The cache is static and would survive from test to test, so the fixture drops it before
 * and after each. Expiry is reached by moving a manual wall clock.
 */
#include "game/shell/platform/facebook_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/time/clocks.h"
#include "game/net/auth.h"
#include "tests/support/shell_world.h"

namespace game::shell {
namespace {

// One id is a string and the other a number, and both must come out as integers. The second friend
// has no picture, which must not cost him his place in the list.
constexpr std::string_view kFriends =
    R"({"data":[{"id":"11","name":"Ann Lee","first_name":"Ann",)"
    R"("picture":{"data":{"url":"http://pic/11"}}},{"id":12,"name":"Bo","first_name":"Bo"}]})";

class FacebookManagerTest : public ::testing::Test {
 protected:
  FacebookManagerTest() {
    FacebookManager::DropFriendsCache();
    world.engine_.SetWallClock(clock);
  }
  // Not part of the constructor, because the failure test routes its own answers.
  void AnswerFriends() {
    world.transport->Route("/v15.0/me/friends", engine::FakeHttpAnswer::Ok(std::string(kFriends)));
  }
  ~FacebookManagerTest() override { FacebookManager::DropFriendsCache(); }

  // Asks for the list and steps frames until the answer; the friend ids it got.
  std::vector<int64_t> Ask() { return Ask(world); }
  // Static with the world passed in, so the failure test can use it on a world of its own.
  static std::vector<int64_t> Ask(testing::ShellWorld& world) {
    model::Shared<model::FbUserFriendsData> got;
    // The callback writes to a local by reference, so the routine has to finish before this
    // function returns.
    engine::RoutineHandle handle = world.Start(FacebookManager::GetFbUserFriendsData(
        [&](model::Shared<model::FbUserFriendsData> data) { got = data; }));
    EXPECT_GE(world.TickUntilDone(handle), 0);
    EXPECT_NE(got, nullptr);
    std::vector<int64_t> ids;
    if (got) {
      for (const auto& user : *got->data) ids.push_back(user->id);
    }
    return ids;
  }
  size_t GraphRequests() const { return GraphRequests(world); }
  // Counts only friend requests, so other traffic does not disturb the numbers.
  static size_t GraphRequests(const testing::ShellWorld& world) {
    size_t count = 0;
    for (const auto& request : world.transport->sent()) {
      if (request.url.find("/me/friends") != std::string::npos) ++count;
    }
    return count;
  }

  testing::ShellWorld world;
  std::shared_ptr<engine::ManualWallClock> clock =
      engine::ManualWallClock::AtUnixSeconds(1'700'000'000);
};

TEST_F(FacebookManagerTest, ServesTheCacheForThreeHundredSecondsInclusive) {
  struct Step {
    int64_t advance;
    size_t requests_after;
  };
  AnswerFriends();
  // Filled at T; T+10 and T+300 from the cache; T+301 asks again, which refills the cache.
  EXPECT_EQ(Ask(), (std::vector<int64_t>{11, 12}));
  // Steps add up: 10 and 290 reach 300 seconds, still the first request. One more second makes 301
  // and triggers the second. The last 300 count from that refill, so the number stays at 2.
  for (const Step& step : {Step{10, 1}, Step{290, 1}, Step{1, 2}, Step{300, 2}}) {
    clock->AdvanceSeconds(static_cast<double>(step.advance));
    EXPECT_EQ(Ask(), (std::vector<int64_t>{11, 12}));
    EXPECT_EQ(GraphRequests(), step.requests_after) << "after +" << step.advance;
  }
  const std::string& url = world.transport->sent().front().url;
  EXPECT_NE(url.find("me/friends?fields=id,name,first_name,picture.type(normal){url}&limit=3000"
                     "&access_token=tok-abc"),
            std::string::npos);
}

TEST_F(FacebookManagerTest, FailureAndUnreadableAnswerCacheAnEmptyList) {
  // The second answer is valid JSON whose data is a number instead of a list; it must end the same
  // way as a lost connection.
  for (engine::FakeHttpAnswer answer :
       {engine::FakeHttpAnswer::ConnectionError(), engine::FakeHttpAnswer::Ok("{\"data\":7}")}) {
    FacebookManager::DropFriendsCache();
    // A separate world per answer starts the request count at zero.
    testing::ShellWorld fresh;
    fresh.engine_.SetWallClock(clock);
    fresh.transport->Route("/v15.0/me/friends", answer);
    engine::LogCapture log;
    EXPECT_TRUE(Ask(fresh).empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning,
                             "failed to get friends from facebook. Cache is empty"));
    EXPECT_FALSE(log.Contains("tok-abc"));
    // Within the 300 seconds the empty list counts as cached, so a failure is not retried on each
    // call.
    clock->AdvanceSeconds(60);
    EXPECT_TRUE(Ask(fresh).empty());
    EXPECT_EQ(GraphRequests(fresh), 1u);
  }
}

TEST_F(FacebookManagerTest, LogOutOrAnotherPlayerDropsTheList) {
  // The component subscribes to the run-long object's log-out.
  engine::GameObject::Create("FacebookManager")->AddComponent<FacebookManager>();
  ASSERT_NE(FacebookManager::Instance(), nullptr);
  AnswerFriends();
  Ask();
  ASSERT_EQ(GraphRequests(), 1u);

  // Logging out drops the list at once, even within the 300 seconds.
  world.manager->LogOut();
  // The same player comes back, so the new request can only be due to the log-out, not to a
  // changed id.
  net::Auth::SetUserId(42);
  net::Auth::SetAccessToken("tok-abc");
  Ask();
  EXPECT_EQ(GraphRequests(), 2u);

  // A different player on the device never gets the list filled for the one before.
  net::Auth::SetUserId(77);
  Ask();
  EXPECT_EQ(GraphRequests(), 3u);
  net::Auth::SetUserId(42);
}

TEST_F(FacebookManagerTest, SdkCoverPausesTheGameAndLogInAsksForTheTwoPermissions) {
  // Keeps initialisation open, so the test can look at the state before it completes.
  world.sdk.config().complete_init_at_once = false;
  int initialised = 0;
  FacebookManager::Init([&] { ++initialised; });
  // The argument tells whether the game is visible: false stops time, true lets it run again. This
  // works before initialisation has completed.
  world.sdk.Cover(false);
  EXPECT_EQ(world.engine_.time().time_scale(), 0.0f);
  world.sdk.Cover(true);
  EXPECT_EQ(world.engine_.time().time_scale(), 1.0f);
  EXPECT_FALSE(FacebookManager::IsInitialized());
  world.sdk.CompleteInit();
  EXPECT_EQ(initialised, 1);
  EXPECT_TRUE(FacebookManager::IsInitialized());

  FacebookManager::ActivateApp();
  EXPECT_EQ(world.sdk.activations(), 1);
  world.sdk.config().login_user_id = "7";
  int done = 0;
  FacebookManager::LogInWithReadPermissions([&] { ++done; });
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(FacebookManager::IsLoggedIn());
  EXPECT_EQ(world.sdk.login_permissions().at(0),
            (std::vector<std::string>{"public_profile", "user_friends"}));
}

}  // namespace
}  // namespace game::shell

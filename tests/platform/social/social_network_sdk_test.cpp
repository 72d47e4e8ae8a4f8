/*
 * Drives the local social SDK through start-up, log-in, sharing and log-out, and checks what
 * reaches the callbacks and what the SDK records. Start-up and log-in can finish inside the call
 * or be held until the test completes them, which lets a test look at the state in between. The
 * last test uses a bare SDK subclass to check that the base class answers the operations a
 * subclass leaves out.
 */
#include "platform/social/social_network_sdk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Being logged in is configured from the start, yet it counts only after start-up completes: both
// conditions must hold before a token is given out.
TEST(LocalSocialNetworkSdk, TokenOnlyWhileInitialisedAndLoggedIn) {
  LocalSocialNetworkSdk sdk(LocalSocialNetworkConfig{.app_id = "123",
                                                     .initialized = false,
                                                     .complete_init_at_once = false,
                                                     .logged_in = true,
                                                     .access_token = "tok",
                                                     .user_id = "99"});
  EXPECT_EQ(sdk.AppId(), "123");
  EXPECT_FALSE(sdk.IsLoggedIn());  // not initialised yet

  int ready = 0;
  // With complete_init_at_once off, Init only keeps the callback; CompleteInit is what sets the
  // initialised state and runs it.
  sdk.Init([&] { ++ready; });
  EXPECT_EQ(ready, 0);
  EXPECT_FALSE(sdk.IsInitialized());
  sdk.CompleteInit();
  EXPECT_EQ(ready, 1);
  sdk.CompleteInit();  // the callback runs once
  EXPECT_EQ(ready, 1);
  ASSERT_TRUE(sdk.CurrentAccessToken());
  EXPECT_EQ(sdk.CurrentAccessToken()->token, "tok");
  EXPECT_EQ(sdk.CurrentAccessToken()->user_id, "99");

  sdk.LogOut();
  EXPECT_EQ(sdk.logout_calls(), 1);
  EXPECT_FALSE(sdk.IsLoggedIn());
  // Sets a new session directly, with no dialog or callback, and replaces the user id 99 with 7.
  sdk.LogIn("tok2", "7");
  EXPECT_EQ(sdk.CurrentAccessToken()->user_id, "7");
}

TEST(LocalSocialNetworkSdk, InitCompletesAtOnceByDefaultAndScopesRestore) {
  LocalSocialNetworkSdk sdk;
  int ready = 0;
  sdk.Init([&] { ++ready; });
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(sdk.IsInitialized());
  EXPECT_EQ(sdk.init_calls(), 1);

  EXPECT_EQ(SocialNetworkSdk::Current(), nullptr);
  {
    // Scopes nest like a stack: leaving the inner one brings back the outer SDK, not null, and
    // leaving the outer one brings back the null seen before it. The scope takes a plain pointer,
    // so the SDK is declared first and outlives it.
    ScopedSocialNetworkSdk outer(&sdk);
    LocalSocialNetworkSdk other;
    {
      ScopedSocialNetworkSdk inner(&other);
      EXPECT_EQ(SocialNetworkSdk::Current(), &other);
    }
    EXPECT_EQ(SocialNetworkSdk::Current(), &sdk);
  }
  EXPECT_EQ(SocialNetworkSdk::Current(), nullptr);
}

// Completion means that the attempt has ended, not that it worked, so a caller must still ask
// IsInitialized. The second callback receives Cover's values unchanged and in order, even after a
// failed start.
TEST(LocalSocialNetworkSdk, InitThatFailsStillCompletesAndCoverReachesTheCallback) {
  LocalSocialNetworkSdk sdk(LocalSocialNetworkConfig{.init_succeeds = false});
  std::vector<bool> shown;
  int completed = 0;
  sdk.Init([&] { ++completed; }, [&](bool game_shown) { shown.push_back(game_shown); });
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(sdk.IsInitialized());
  sdk.Cover(false);
  sdk.Cover(true);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST(LocalSocialNetworkSdk, LogInOutcomesAsConfigured) {
  struct Row {
    std::string outcome;
    bool logged_in;
    bool cancelled;
    bool error;
  };
  for (const Row& row : {Row{"success", true, false, false}, Row{"cancel", false, true, false},
                         Row{"error", false, false, true}}) {
    SCOPED_TRACE(row.outcome);
    LocalSocialNetworkSdk sdk(LocalSocialNetworkConfig{.initialized = true,
                                                       .login_outcome = row.outcome,
                                                       .login_access_token = "fbtok",
                                                       .login_user_id = "7"});
    // Stays empty until the callback runs, so a missing answer cannot pass for a result with
    // default values.
    std::optional<SocialDialogResult> result;
    sdk.LogInWithReadPermissions({"public_profile", "user_friends"},
                                 [&](const SocialDialogResult& r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(sdk.IsLoggedIn(), row.logged_in);
    EXPECT_EQ(result->cancelled, row.cancelled);
    EXPECT_EQ(!result->error.empty(), row.error);
    // The permissions are kept as one list per log-in, also when the log-in is cancelled or fails.
    EXPECT_EQ(sdk.login_permissions().at(0),
              (std::vector<std::string>{"public_profile", "user_friends"}));
    if (row.logged_in) {
      EXPECT_EQ(sdk.CurrentAccessToken()->user_id, "7");
    }
  }
}

TEST(LocalSocialNetworkSdk, LogInHeldUntilCompletedAndSharesRecorded) {
  LocalSocialNetworkSdk sdk(
      LocalSocialNetworkConfig{.initialized = true, .complete_login_at_once = false});
  int done = 0;
  sdk.LogInWithReadPermissions({"public_profile"}, [&](const SocialDialogResult&) { ++done; });
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(sdk.IsLoggedIn());
  sdk.CompleteLogIn();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(sdk.IsLoggedIn());

  sdk.ActivateApp();
  sdk.ActivateApp();
  EXPECT_EQ(sdk.activations(), 2);

  // The configuration can be changed after construction, and both kinds of share read the outcome
  // from it when they are made.
  sdk.config().share_result.cancelled = true;
  std::vector<bool> cancelled;
  sdk.FeedShare(SocialFeedShare{.to_id = "7", .link = "https://l/?a=1"},
                [&](const SocialDialogResult& r) { cancelled.push_back(r.cancelled); });
  sdk.ShareLink("https://l/x",
                [&](const SocialDialogResult& r) { cancelled.push_back(r.cancelled); });
  EXPECT_EQ(cancelled, (std::vector<bool>{true, true}));
  // A cancelled share is still recorded. Feed shares and link shares go to separate lists, so the
  // link shared second does not appear here.
  ASSERT_EQ(sdk.feed_shares().size(), 1u);
  EXPECT_EQ(sdk.feed_shares()[0].to_id, "7");
  EXPECT_EQ(sdk.shared_links(), (std::vector<std::string>{"https://l/x"}));
}

// An SDK with only the basic operations: the others still end the caller's flow.
class MinimalSdk : public SocialNetworkSdk {
 public:
  bool IsInitialized() const override { return true; }
  // Only the form with one callback is overridden; the call with two callbacks below reaches it
  // through the base class.
  void Init(InitCallback done) override {
    if (done) done();
  }
  std::optional<SocialAccessToken> CurrentAccessToken() const override { return std::nullopt; }
  std::string AppId() const override { return "1"; }
  void LogOut() override {}
};

TEST(SocialNetworkSdk, OperationsAnSdkLacksReportAnErrorToTheirCallback) {
  MinimalSdk minimal;
  // The base reference also matters to the compiler: the one-argument Init in MinimalSdk hides the
  // base's two-argument overload, which could not be called on the object directly.
  SocialNetworkSdk& sdk = minimal;  // as the game holds it
  int initialised = 0;
  sdk.Init([&] { ++initialised; }, [](bool) {});
  // Has no callback to report to, so on an SDK without it the call just has to return.
  sdk.ActivateApp();
  std::vector<std::string> errors;
  auto record = [&](const SocialDialogResult& r) { errors.push_back(r.error); };
  sdk.LogInWithReadPermissions({"public_profile"}, record);
  sdk.FeedShare(SocialFeedShare{}, record);
  sdk.ShareLink("https://l/", record);
  EXPECT_EQ(initialised, 1);
  // The order follows the calls, one error from each, so no caller is left waiting for an answer.
  EXPECT_EQ(errors,
            (std::vector<std::string>{"log-in is not available", "feed share is not available",
                                      "link share is not available"}));
}

}  // namespace
}  // namespace platform

#include "platform/social/social_network_sdk.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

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

}  // namespace
}  // namespace platform

/*
 * Drives the local sign-in service by hand, with no platform dialog: a configured result is
 * requested by SignIn, held back, and handed to one of two callbacks from Update. The first test
 * follows a success, a failure and a sign-in made inside a callback, gathering every answer in one
 * list so that order and count are checked together. The second checks the defaults and the scoped
 * registration of the current service.
 */
#include "platform/apple/apple_sign_in.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// The answer arrives only through the per-frame update, after the configured number of them.
TEST(LocalAppleSignInTest, ResultsArriveOnlyThroughUpdate) {
  LocalAppleSignInConfig config;
  config.supported = true;
  AppleIdCredential apple;
  apple.user_id = "u1";
  apple.identity_token = {'t', 'o', 'k'};
  config.result = AppleCredential{apple};
  // With 2, the first and second updates deliver nothing and the third delivers.
  config.delay_updates = 2;
  LocalAppleSignIn service(config);

  std::vector<std::string> got;
  service.SignIn(
      true, false,
      [&](const AppleCredential& credential) {
        // The fallback text makes a credential of another kind fail the comparison below instead
        // of dereferencing an empty value.
        got.push_back(credential.apple_id ? credential.apple_id->user_id : "other");
      },
      [&](AppleAuthorizationErrorCode code) {
        got.push_back(std::string(AuthorizationErrorName(code)));
      });
  EXPECT_TRUE(got.empty()) << "nothing before an update";
  service.Update();
  service.Update();
  EXPECT_TRUE(got.empty());
  service.Update();
  EXPECT_EQ(got, std::vector<std::string>{"u1"});
  service.Update();
  EXPECT_EQ(got.size(), 1u) << "delivered once";
  ASSERT_EQ(service.requests().size(), 1u);
  EXPECT_TRUE(service.requests()[0].email);
  EXPECT_FALSE(service.requests()[0].full_name);

  service.config().result = AppleAuthorizationErrorCode::Failed;
  // Zero still needs one update: SignIn itself never answers, so callers see the same order
  // whatever the delay.
  service.config().delay_updates = 0;
  // A callback that signs in again is answered at a later update, not inside this one.
  service.SignIn(true, true, nullptr, [&](AppleAuthorizationErrorCode code) {
    got.push_back(std::string(AuthorizationErrorName(code)));
    service.SignIn(true, true, nullptr, [&](AppleAuthorizationErrorCode again) {
      got.push_back("again " + std::string(AuthorizationErrorName(again)));
    });
  });
  service.Update();
  EXPECT_EQ(got, (std::vector<std::string>{"u1", "Failed"}));
  service.Update();
  EXPECT_EQ(got, (std::vector<std::string>{"u1", "Failed", "again Failed"}));
}

TEST(LocalAppleSignInTest, UnsupportedByDefault) {
  LocalAppleSignIn service;
  EXPECT_FALSE(service.IsSupported());
  EXPECT_EQ(AppleSignIn::Current(), nullptr);
  {
    // The scope holds the service's address, and leaving the block puts the current service back
    // to null.
    ScopedAppleSignIn scope(&service);
    EXPECT_EQ(AppleSignIn::Current(), &service);
  }
  EXPECT_EQ(AppleSignIn::Current(), nullptr);
}

}  // namespace
}  // namespace platform

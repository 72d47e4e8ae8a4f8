// The client's Sign in with Apple stand-in against the server's token check.
#include <optional>
#include <string>
#include <variant>

#include "engine/identity/apple_identity.h"
#include "platform/apple/apple_sign_in.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

class AppleStandInTest : public ServerTest {
 protected:
  // What the stand-in, signing with `key` for `audience`, answers one sign-in with.
  static std::variant<platform::AppleCredential, platform::AppleAuthorizationErrorCode> SignIn(
      const std::string& key, const std::string& audience) {
    platform::LocalAppleSignInConfig config;
    config.supported = true;
    platform::AppleIdCredential apple;
    apple.user_id = "apple-stand-in-user";
    config.result = platform::AppleCredential{apple};
    // With no delay, the single Update below is enough to bring the answer.
    config.delay_updates = 0;
    config.signing = platform::AppleTokenSigning{key, audience};
    platform::LocalAppleSignIn service(config);
    std::optional<std::variant<platform::AppleCredential, platform::AppleAuthorizationErrorCode>>
        answer;
    service.SignIn(
        true, true, [&](const platform::AppleCredential& credential) { answer = credential; },
        [&](platform::AppleAuthorizationErrorCode code) { answer = code; });
    service.Update();
    EXPECT_TRUE(answer.has_value());
    // A missing answer turns into Unknown, which differs from the Failed that the unusable-key
    // test expects, so the two cannot be confused.
    return answer.value_or(platform::AppleAuthorizationErrorCode::Unknown);
  }

  int Register(const platform::AppleIdCredential& apple) {
    // The credential holds the token as bytes, while the form needs text. A request without an
    // answer gives -1, which matches no expected status.
    std::string token(apple.identity_token.begin(), apple.identity_token.end());
    auto result = Post("/api/v1/mobile/user/register?buildVersion=1",
                       {{"appleIdToken", token}, {"appleUserId", apple.user_id}});
    return result ? result->status : -1;
  }
};

TEST_F(AppleStandInTest, SignedTokensAreCheckedByTheServer) {
  // Taken from the running server, so that in the first two rows only the key can decide the
  // outcome.
  const std::string audience = server_->options().apple_audience;
  const std::string other_key = engine::identity::MakeAppleSigningSeed();
  struct Case {
    const char* name;
    std::string key;
    std::string audience;
    int status;
  } cases[] = {
      {"the server's key pair", kAppleSeed, audience, 200},
      {"another key", other_key, audience, 400},
      {"another app", kAppleSeed, "com.other.app", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = SignIn(c.key, c.audience);
    // Gives null if the sign-in ended in an error code, so a failed sign-in stops the test before
    // the credential is used.
    const auto* credential = std::get_if<platform::AppleCredential>(&answer);
    ASSERT_TRUE(credential && credential->apple_id);
    EXPECT_EQ(Register(*credential->apple_id), c.status);
  }
}

TEST_F(AppleStandInTest, WithoutAUsableKeySignInFailsWithoutACredential) {
  for (const std::string& key : {std::string(), std::string("not a key"), std::string(64, 'z')}) {
    SCOPED_TRACE(key);
    auto answer = SignIn(key, server_->options().apple_audience);
    ASSERT_TRUE(std::holds_alternative<platform::AppleAuthorizationErrorCode>(answer));
    EXPECT_EQ(std::get<platform::AppleAuthorizationErrorCode>(answer),
              platform::AppleAuthorizationErrorCode::Failed);
  }
}

// The demo's key maker: a fresh key each time, whose public half checks its tokens.
TEST(AppleKeyMakerTest, MadeKeysSignTokensTheirPublicKeyVerifies) {
  const std::string seed = engine::identity::MakeAppleSigningSeed();
  ASSERT_EQ(seed.size(), 64u);
  EXPECT_NE(seed, engine::identity::MakeAppleSigningSeed());
  // The public half is computed from the seed, so only the seed has to be stored; both are 64
  // characters long.
  const std::string public_key = engine::identity::ApplePublicKeyFromSeed(seed);
  ASSERT_EQ(public_key.size(), 64u);
  std::string token = engine::identity::SignAppleIdentityToken(seed, "u", "app", 2000000000);
  // Checking needs the public key only. The audience "app" has to be the one the token was signed
  // for, and the user id comes back out of the token.
  auto identity = engine::identity::VerifyAppleIdentityToken(public_key, token, "app", 1900000000);
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->user_id, "u");
}

}  // namespace
}  // namespace server::testing

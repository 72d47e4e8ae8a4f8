// Identity and stored values: defaults, restarts, the move of old clear secrets, and the
// precedence of a social-network log-in.
#include "game/net/auth.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/net_world.h"

namespace game::net {
namespace {

using testing::AuthStores;

// Gives each test its own stores and a local social-network SDK, installed for the test's length.
class AuthTest : public ::testing::Test {
 protected:
  AuthTest() : sdk_scope_(&sdk_) {}

  AuthStores stores_;
  platform::LocalSocialNetworkSdk sdk_;

 private:
  // Declared after sdk_ so that it is destroyed first and the installed pointer does not outlive
  // the SDK.
  platform::ScopedSocialNetworkSdk sdk_scope_;
};

// Most numbers default to 0, but the store floor and the tutorial step start at 1. The two
// first-run flags read true here because nothing is stored.
TEST_F(AuthTest, NothingStoredGivesTheDefaults) {
  EXPECT_EQ(Auth::UserId(), 0);
  EXPECT_EQ(Auth::AccessToken(), "");
  EXPECT_EQ(Auth::Email(), "");
  EXPECT_EQ(Auth::Password(), "");
  EXPECT_EQ(Auth::NeighborId(), 0);
  EXPECT_EQ(Auth::FashionShowId(), 0);
  EXPECT_EQ(Auth::StoreId(), 0);
  EXPECT_EQ(Auth::StoreFloor(), 1);
  EXPECT_EQ(Auth::TutorialStep(), 1);
  EXPECT_EQ(Auth::AutoOpenSlotMachine(), 0);
  EXPECT_EQ(Auth::IsSlotMachineOpened(), 0);
  EXPECT_FALSE(Auth::IsGuest());
  EXPECT_TRUE(Auth::PlayedGame());
  EXPECT_TRUE(Auth::VisitedHomeScene());
}

TEST_F(AuthTest, ValuesSurviveARestartAndSecretsStayOutOfTheClear) {
  // A negative value beyond the 32-bit range checks both the sign and the width of the stored id.
  Auth::SetUserId(-9000000000LL);
  Auth::SetAccessToken("mobileguest-TOKEN-123");
  Auth::SetEmail("guest@example.test");
  Auth::SetPassword("P4ss-word");
  Auth::SetNeighborId(5);
  Auth::SetFashionShowId(6);
  Auth::SetStoreId(7);
  Auth::SetStoreFloor(3);
  Auth::SetTutorialStep(15);
  Auth::SetAutoOpenSlotMachine(1);
  Auth::SetIsSlotMachineOpened(2);

  stores_.Open();  // a new run reads the files again

  EXPECT_EQ(Auth::UserId(), -9000000000LL);
  EXPECT_EQ(Auth::AccessToken(), "mobileguest-TOKEN-123");
  EXPECT_TRUE(Auth::IsGuest());
  EXPECT_EQ(Auth::Email(), "guest@example.test");
  EXPECT_EQ(Auth::Password(), "P4ss-word");
  EXPECT_EQ(Auth::NeighborId(), 5);
  EXPECT_EQ(Auth::FashionShowId(), 6);
  EXPECT_EQ(Auth::StoreId(), 7);
  EXPECT_EQ(Auth::StoreFloor(), 3);
  EXPECT_EQ(Auth::TutorialStep(), 15);
  EXPECT_EQ(Auth::AutoOpenSlotMachine(), 1);
  EXPECT_EQ(Auth::IsSlotMachineOpened(), 2);

  // The token and password must not appear in the files' text, whereas the email is expected there
  // in the clear. The key checks below confirm that the preferences hold no entry for either
  // secret.
  std::string on_disk = stores_.FilesText();
  EXPECT_EQ(on_disk.find("mobileguest-TOKEN-123"), std::string::npos);
  EXPECT_EQ(on_disk.find("P4ss-word"), std::string::npos);
  EXPECT_NE(on_disk.find("guest@example.test"), std::string::npos);
  EXPECT_FALSE(stores_.preferences->HasKey(Auth::kAccessTokenKey));
  EXPECT_FALSE(stores_.preferences->HasKey(Auth::kPasswordKey));
}

TEST_F(AuthTest, OldClearSecretsMoveToTheCredentialStoreOnFirstRead) {
  for (std::string_view key : {Auth::kAccessTokenKey, Auth::kPasswordKey}) {
    SCOPED_TRACE(std::string(key));
    // Recreates the old layout, with the secret in the preferences, and reopens the stores so that
    // the getter finds it there on its first read.
    stores_.preferences->SetString(key, "old-clear-secret");
    stores_.preferences->Save();
    stores_.Open();

    std::string value = key == Auth::kAccessTokenKey ? Auth::AccessToken() : Auth::Password();
    EXPECT_EQ(value, "old-clear-secret");
    EXPECT_EQ(stores_.credentials->GetString(key), "old-clear-secret");
    // Deleted and saved at once: the file no longer has it, without any later setter.
    EXPECT_EQ(stores_.FilesText().find("old-clear-secret"), std::string::npos);
    // A second reopening proves that the move was kept: the value now comes from the credential
    // store alone.
    stores_.Open();
    EXPECT_FALSE(stores_.preferences->HasKey(key));
    value = key == Auth::kAccessTokenKey ? Auth::AccessToken() : Auth::Password();
    EXPECT_EQ(value, "old-clear-secret");
    stores_.credentials->DeleteKey(key);
  }
}

// A setter must remove the old clear entry as well as store the new value, or the stale secret
// would stay in the file.
TEST_F(AuthTest, SettingASecretRemovesAStaleClearCopy) {
  stores_.preferences->SetString(Auth::kPasswordKey, "stale");
  stores_.preferences->Save();
  Auth::SetPassword("fresh");
  EXPECT_EQ(Auth::Password(), "fresh");
  EXPECT_EQ(stores_.FilesText().find("stale"), std::string::npos);
}

TEST_F(AuthTest, ASocialNetworkLogInWinsOverStoredValues) {
  Auth::SetUserId(42);
  Auth::SetAccessToken("stored-mobileguest");
  sdk_.Init(nullptr);
  sdk_.LogIn("fb-token", "1000123");
  // The SDK's id arrives as text and is read as a number. Guest status follows the token in force,
  // so the stored guest token does not count while the SDK is logged in.
  EXPECT_EQ(Auth::UserId(), 1000123);
  EXPECT_EQ(Auth::AccessToken(), "fb-token");
  EXPECT_FALSE(Auth::IsGuest());

  Auth::SetUserId(77);  // stored, but the SDK's id still reads
  EXPECT_EQ(Auth::UserId(), 1000123);

  sdk_.LogOut();
  // Set while the SDK's id was hiding it, 77 appears once the log-out uncovers the stored values.
  EXPECT_EQ(Auth::UserId(), 77);
  EXPECT_EQ(Auth::AccessToken(), "stored-mobileguest");
  EXPECT_TRUE(Auth::IsGuest());
}

TEST_F(AuthTest, LogOutForgetsTheIdentityButKeepsTheAccount) {
  for (bool initialized : {true, false}) {
    SCOPED_TRACE(initialized ? "SDK initialised" : "SDK not initialised");
    // A new SDK per round keeps the call count from carrying over, and leaves the second round
    // uninitialised.
    platform::LocalSocialNetworkSdk sdk;
    platform::ScopedSocialNetworkSdk scope(&sdk);
    if (initialized) sdk.Init(nullptr);
    Auth::SetUserId(42);
    Auth::SetAccessToken("tok");
    Auth::SetEmail("a@b.test");
    Auth::SetPassword("pw");

    Auth::LogOut();

    // LogOut calls the SDK only if it is initialised, but clears the stored id and token either
    // way.
    EXPECT_EQ(sdk.logout_calls(), initialized ? 1 : 0);
    EXPECT_EQ(Auth::UserId(), 0);
    EXPECT_EQ(Auth::AccessToken(), "");
    EXPECT_EQ(Auth::Email(), "a@b.test");
    EXPECT_EQ(Auth::Password(), "pw");
  }
  // Forgetting the guest is the separate step that drops the email and password LogOut leaves in
  // place.
  Auth::ForgetGuest();
  EXPECT_EQ(Auth::Email(), "");
  EXPECT_EQ(Auth::Password(), "");
}

TEST_F(AuthTest, NeighbourAndFashionShowIdsAreIndependent) {
  Auth::SetNeighborId(11);
  Auth::SetFashionShowId(22);
  EXPECT_EQ(Auth::NeighborId(), 11);
  Auth::SetNeighborId(33);
  EXPECT_EQ(Auth::FashionShowId(), 22);
}

// These flags answer whether anything is stored, not what: setting true or false makes them read
// false. Forgetting the key is what turns them true again.
TEST_F(AuthTest, FirstRunFlagsReadTrueOnlyWhileNothingIsStored) {
  for (bool stored : {true, false}) {
    Auth::SetPlayedGame(stored);
    EXPECT_FALSE(Auth::PlayedGame());
    Auth::SetVisitedHomeScene(stored);
    EXPECT_FALSE(Auth::VisitedHomeScene());
  }
  // The last round stored false, which is kept as the text "False".
  EXPECT_EQ(stores_.preferences->GetString(Auth::kPlayedGameKey), "False");
  Auth::ForgetPlayedGame();
  Auth::ForgetVisitedHomeScene();
  EXPECT_TRUE(Auth::PlayedGame());
  EXPECT_TRUE(Auth::VisitedHomeScene());
  Auth::SetTutorialStep(9);
  Auth::ForgetTutorialSteps();
  EXPECT_EQ(Auth::TutorialStep(), 1);
}

// A forget call changes the values in memory but not the file. Reopening therefore brings the old
// entry back, unless a setter has saved in between.
TEST_F(AuthTest, DeletionsReachTheFileWithTheNextSave) {
  Auth::SetPlayedGame(true);
  Auth::ForgetPlayedGame();
  stores_.Open();
  EXPECT_FALSE(Auth::PlayedGame());  // the delete alone was not saved

  Auth::ForgetPlayedGame();
  Auth::SetStoreId(1);  // any setter saves
  stores_.Open();
  EXPECT_TRUE(Auth::PlayedGame());
}

TEST_F(AuthTest, DamagedStoredNumbersReadAsTheirDefault) {
  // The whole text must be a number: "12abc" gives 0, not 12. An empty text falls back to the
  // member's own default, which for the floor is 1.
  stores_.preferences->SetString(Auth::kUserIdKey, "12abc");
  stores_.preferences->SetString(Auth::kStoreFloorKey, "");
  EXPECT_EQ(Auth::UserId(), 0);
  EXPECT_EQ(Auth::StoreFloor(), 1);
  sdk_.Init(nullptr);
  // An SDK id that is not a number also reads as 0.
  sdk_.LogIn("fb", "not-a-number");
  EXPECT_EQ(Auth::UserId(), 0);
}

}  // namespace
}  // namespace game::net

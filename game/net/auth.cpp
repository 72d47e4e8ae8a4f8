/*
 * Answers who the player is from two sources: a current social-network log-in first, then the
 * values stored on the device. Ordinary values go through the preference store and secrets through
 * the credential store, and reading a secret also moves an old clear copy across. Both stores are
 * pointers shared by the whole file, and UseStores must set them before the getters can give
 * stored values. Numbers written as text must be read back as text, while the two slot machine
 * values use the store's integer calls on both sides.
 */
#include "game/net/auth.h"

#include <optional>
#include <string>

#include "engine/core/parse_decimal.h"
#include "engine/io/credential_store.h"
#include "engine/io/preference_store.h"
#include "platform/social/social_network_sdk.h"

namespace game::net {
namespace {

// Borrowed pointers: nothing here deletes the stores, so they must outlive the last call to Auth
// or be replaced through UseStores.
engine::PreferenceStore* preferences = nullptr;
engine::CredentialStore* credentials = nullptr;

template <class T>
T ParseNumber(std::string_view text, T fallback) {
  return engine::ParseDecimal<T>(text).value_or(fallback);
}

// Asks the SDK anew on each call, so a log-in or log-out there takes effect at the next read
// without any update here.
std::optional<platform::SocialAccessToken> SocialLogIn() {
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  if (sdk == nullptr) return std::nullopt;
  return sdk->CurrentAccessToken();
}

// A stored number; a missing or damaged value gives the default.
template <class T>
T ReadNumber(std::string_view key, T fallback) {
  if (preferences == nullptr || !preferences->HasKey(key)) return fallback;
  return ParseNumber<T>(preferences->GetString(key), fallback);
}

void WriteText(std::string_view key, std::string_view value) {
  if (preferences == nullptr) return;
  preferences->SetString(key, value);
  preferences->Save();
}

// Stored as decimal text to match ReadNumber, which also lets 64-bit ids through whole. A key
// written here must not be read with GetInt.
template <class T>
void WriteNumber(std::string_view key, T value) {
  WriteText(key, std::to_string(value));
}

void WriteInt(std::string_view key, int32_t value) {
  if (preferences == nullptr) return;
  preferences->SetInt(key, value);
  preferences->Save();
}

// A secret from the credential store. A clear value an earlier version left in the preference
// store is moved over on first read and removed from the preference file at once.
std::string ReadSecret(std::string_view key) {
  // Without the credential store the result is empty, even if the preference store still holds a
  // clear copy.
  if (credentials == nullptr) return {};
  // The credential store answers when it has the key or when there is nothing to move. Only a key
  // found in the preference store alone goes on to the move below.
  if (credentials->HasKey(key) || preferences == nullptr || !preferences->HasKey(key)) {
    return credentials->GetString(key);
  }
  std::string value = preferences->GetString(key);
  // Keep the old copy when the secure store cannot take it, so the value is not lost.
  if (credentials->SetString(key, value)) {
    preferences->DeleteKey(key);
    preferences->Save();
  }
  // The caller gets the value even if the move failed. The key is then still in the preference
  // store, so a later read tries the move again.
  return value;
}

void WriteSecret(std::string_view key, std::string_view value) {
  // With no credential store the secret is dropped, not written to the preference store instead.
  if (credentials == nullptr) return;
  credentials->SetString(key, value);
  if (preferences == nullptr) return;
  // A stale clear copy must not stay in the preference file next to the new secret.
  if (preferences->HasKey(key)) preferences->DeleteKey(key);
  preferences->Save();
}

// Clears both stores because a secret may not have been moved yet. If only the credential entry
// went, the next ReadSecret would find the clear copy and bring the deleted secret back.
void DeleteEverywhere(std::string_view key) {
  if (preferences != nullptr) preferences->DeleteKey(key);
  if (credentials != nullptr && credentials->HasKey(key)) credentials->DeleteKey(key);
}

// Only the key's presence counts, not the stored text: after FlagWrite(key, true) this gives
// false, and deleting the key makes it true again.
bool FlagRead(std::string_view key) { return preferences == nullptr || !preferences->HasKey(key); }

void FlagWrite(std::string_view key, bool value) { WriteText(key, value ? "True" : "False"); }

}  // namespace

engine::PreferenceStore* Auth::Preferences() { return preferences; }

void Auth::UseStores(engine::PreferenceStore* preference_store,
                     engine::CredentialStore* credential_store) {
  preferences = preference_store;
  credentials = credential_store;
}

std::string Auth::AccessToken() {
  // AccessToken and UserId ask the same source first, so that the token and the id belong to the
  // same account.
  if (auto social = SocialLogIn()) return social->token;
  return ReadSecret(kAccessTokenKey);
}
void Auth::SetAccessToken(std::string_view value) { WriteSecret(kAccessTokenKey, value); }

int64_t Auth::UserId() {
  // An id that cannot be parsed gives 0 and does not fall back to the stored id, which might
  // belong to another account.
  if (auto social = SocialLogIn()) return ParseNumber<int64_t>(social->user_id, 0);
  return ReadNumber<int64_t>(kUserIdKey, 0);
}
void Auth::SetUserId(int64_t value) { WriteNumber(kUserIdKey, value); }

std::string Auth::Email() {
  return preferences == nullptr ? std::string() : preferences->GetString(kEmailKey);
}
void Auth::SetEmail(std::string_view value) { WriteText(kEmailKey, value); }

std::string Auth::Password() { return ReadSecret(kPasswordKey); }
void Auth::SetPassword(std::string_view value) { WriteSecret(kPasswordKey, value); }

int64_t Auth::NeighborId() { return ReadNumber<int64_t>(kNeighborIdKey, 0); }
void Auth::SetNeighborId(int64_t value) { WriteNumber(kNeighborIdKey, value); }
int64_t Auth::FashionShowId() { return ReadNumber<int64_t>(kFashionShowIdKey, 0); }
void Auth::SetFashionShowId(int64_t value) { WriteNumber(kFashionShowIdKey, value); }
int64_t Auth::StoreId() { return ReadNumber<int64_t>(kStoreIdKey, 0); }
void Auth::SetStoreId(int64_t value) { WriteNumber(kStoreIdKey, value); }
// The default is 1 here and for TutorialStep, while the ids above give 0 when nothing is stored.
int64_t Auth::StoreFloor() { return ReadNumber<int64_t>(kStoreFloorKey, 1); }
void Auth::SetStoreFloor(int64_t value) { WriteNumber(kStoreFloorKey, value); }
int32_t Auth::TutorialStep() { return ReadNumber<int32_t>(kTutorialStepKey, 1); }
void Auth::SetTutorialStep(int32_t value) { WriteNumber(kTutorialStepKey, value); }

bool Auth::PlayedGame() { return FlagRead(kPlayedGameKey); }
void Auth::SetPlayedGame(bool value) { FlagWrite(kPlayedGameKey, value); }
bool Auth::VisitedHomeScene() { return FlagRead(kVisitedHomeSceneKey); }
void Auth::SetVisitedHomeScene(bool value) { FlagWrite(kVisitedHomeSceneKey, value); }

int32_t Auth::AutoOpenSlotMachine() {
  return preferences == nullptr ? 0 : preferences->GetInt(kAutoOpenSlotMachineKey, 0);
}
void Auth::SetAutoOpenSlotMachine(int32_t value) { WriteInt(kAutoOpenSlotMachineKey, value); }
int32_t Auth::IsSlotMachineOpened() {
  return preferences == nullptr ? 0 : preferences->GetInt(kIsSlotMachineOpenedKey, 0);
}
void Auth::SetIsSlotMachineOpened(int32_t value) { WriteInt(kIsSlotMachineOpenedKey, value); }

// Looks for the marker anywhere in the token that AccessToken picks, so a social log-in is judged
// by its own token. An empty token is not a guest.
bool Auth::IsGuest() { return AccessToken().find("mobileguest") != std::string::npos; }

void Auth::LogOut() {
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  // Deleting the stored values alone would not log the player out, since AccessToken and UserId
  // prefer the SDK's log-in.
  if (sdk != nullptr && sdk->IsInitialized()) sdk->LogOut();
  DeleteEverywhere(kUserIdKey);
  DeleteEverywhere(kAccessTokenKey);
}

// Unlike LogOut, this also removes the e-mail and password but leaves a social log-in untouched.
void Auth::ForgetGuest() {
  DeleteEverywhere(kUserIdKey);
  DeleteEverywhere(kAccessTokenKey);
  DeleteEverywhere(kEmailKey);
  DeleteEverywhere(kPasswordKey);
}

void Auth::ForgetPlayedGame() {
  if (preferences != nullptr) preferences->DeleteKey(kPlayedGameKey);
}
void Auth::ForgetVisitedHomeScene() {
  if (preferences != nullptr) preferences->DeleteKey(kVisitedHomeSceneKey);
}
void Auth::ForgetTutorialSteps() {
  if (preferences != nullptr) preferences->DeleteKey(kTutorialStepKey);
}

}  // namespace game::net

// The player's identity and the few values that outlive a run, kept in the preference store;
// the password and the stored access token live in the credential store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class PreferenceStore;
class CredentialStore;
}  // namespace engine

namespace game::net {

class Auth {
 public:
  static constexpr std::string_view kAccessTokenKey = "ql_access_token";
  static constexpr std::string_view kUserIdKey = "ql_user_id";
  static constexpr std::string_view kEmailKey = "ql_user_email";
  static constexpr std::string_view kPasswordKey = "ql_user_password";
  static constexpr std::string_view kNeighborIdKey = "ql_neighbor_id";
  static constexpr std::string_view kFashionShowIdKey = "ql_fashion_show_id";
  static constexpr std::string_view kStoreIdKey = "ql_store_id";
  static constexpr std::string_view kStoreFloorKey = "ql_store_floor";
  static constexpr std::string_view kTutorialStepKey = "ql_tutorial_step";
  static constexpr std::string_view kPlayedGameKey = "ql_user_played_game";
  static constexpr std::string_view kVisitedHomeSceneKey = "ql_user_visited_home_scene";
  static constexpr std::string_view kAutoOpenSlotMachineKey = "ql_auto_open_slot_machine";
  static constexpr std::string_view kIsSlotMachineOpenedKey = "ql_is_slot_machine_opened";

  // The stores of this run. Without them every getter gives its default and setters do nothing.
  static void UseStores(engine::PreferenceStore* preferences, engine::CredentialStore* credentials);
  // The run's preference store (other owners of keys keep theirs in it too); none before UseStores.
  static engine::PreferenceStore* Preferences();

  // A current social-network log-in wins over the stored values.
  static std::string AccessToken();
  static void SetAccessToken(std::string_view value);
  static int64_t UserId();
  static void SetUserId(int64_t value);

  static std::string Email();
  static void SetEmail(std::string_view value);
  static std::string Password();
  static void SetPassword(std::string_view value);

  static int64_t NeighborId();
  static void SetNeighborId(int64_t value);
  static int64_t FashionShowId();
  static void SetFashionShowId(int64_t value);
  static int64_t StoreId();
  static void SetStoreId(int64_t value);
  static int64_t StoreFloor();
  static void SetStoreFloor(int64_t value);
  static int32_t TutorialStep();
  static void SetTutorialStep(int32_t value);

  // True while nothing is stored under the key; any stored value reads false.
  static bool PlayedGame();
  static void SetPlayedGame(bool value);
  static bool VisitedHomeScene();
  static void SetVisitedHomeScene(bool value);

  static int32_t AutoOpenSlotMachine();
  static void SetAutoOpenSlotMachine(int32_t value);
  static int32_t IsSlotMachineOpened();
  static void SetIsSlotMachineOpened(int32_t value);

  static bool IsGuest();

  // Logs out of the social network when its SDK is initialised, then deletes the stored user id
  // and access token; e-mail and password stay.
  static void LogOut();
  static void ForgetGuest();
  static void ForgetPlayedGame();
  static void ForgetVisitedHomeScene();
  static void ForgetTutorialSteps();
};

}  // namespace game::net

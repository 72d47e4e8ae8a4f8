// The social-network hooks of the boot scene: the friends list from the social graph, kept for
// 300 seconds of wall-clock time, and the SDK calls the log-in scene makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "game/model/json_social.h"
#include "game/model/shared.h"

namespace game::shell {

class FacebookManager : public engine::Component {
 public:
  using FriendsCallback = std::function<void(model::Shared<model::FbUserFriendsData>)>;

  static constexpr int64_t CacheLifetimeSeconds = 300;
  static constexpr std::string_view FriendsQuery =
      "me/friends?fields=id,name,first_name,picture.type(normal){url}&limit=3000";

  // Set each time such a component starts; none after it is destroyed.
  static FacebookManager* Instance();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // A routine the caller starts. `on_done` receives the friends list, never none: the cached one
  // while it is at most 300 seconds old and was filled for the current player, else a fresh one
  // from the social graph; a failed ask gives (and caches) an empty list.
  static engine::Routine GetFbUserFriendsData(FriendsCallback on_done);
  // Forgets the cached list; the next ask goes to the social graph.
  static void DropFriendsCache();

  // ---- SDK calls of the log-in scene -------------------------------------------------------
  static bool IsInitialized();
  static bool IsLoggedIn();
  // Initialises the SDK; while its own screens cover the game the game's time scale is 0.
  static void Init(std::function<void()> on_initialized);
  static void ActivateApp();
  // Logs in with "public_profile" and "user_friends"; `on_done` runs when the log-in ends,
  // whatever the outcome (IsLoggedIn tells).
  static void LogInWithReadPermissions(std::function<void()> on_done);
  // The covering callback: time scale 0 while the SDK covers the game, 1 when it is shown.
  static void OnHideUnity(bool game_shown);

 private:
  void SubscribeToLogOut();

  engine::ScopedSubscription log_out_subscription_;
};

}  // namespace game::shell

/*
 * Gets the player's friends list from the social graph through a file-level cache and wraps the
 * SDK calls for initialization and log-in. GetFbUserFriendsData first drops a list that is too old
 * or belongs to another player, then answers from the cache or asks the network and refills it.
 * Logging out empties the cache too, through a subscription made in Awake or, if the game manager
 * was not there yet, in Start. The wrappers look up the SDK at each call and cope with its
 * absence.
 */
#include "game/shell/platform/facebook_manager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/json/json.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"
#include "platform/social/social_network_sdk.h"

namespace game::shell {
namespace {

FacebookManager* instance = nullptr;

// The cache belongs to the run, not to a component.
model::Shared<model::FbUserFriendsData> _dataCache;
// Zero means that nothing has been cached, which is why the age check tests for it first.
int64_t _dataCacheTotalSeconds = 0;
// The player the list was filled for: another account must never see it.
int64_t _dataCacheUserId = 0;

int64_t NowSeconds() { return engine::Engine::Current().wall_clock().UnixSeconds(); }

// List, time and player are set together so that they describe the same answer; the age counts
// from the storing, not from the asking.
void Fill(model::Shared<model::FbUserFriendsData> data) {
  _dataCache = std::move(data);
  _dataCacheTotalSeconds = NowSeconds();
  _dataCacheUserId = net::Auth::UserId();
}

}  // namespace

FacebookManager* FacebookManager::Instance() { return instance; }

void FacebookManager::Awake() {
  instance = this;
  SubscribeToLogOut();
}

void FacebookManager::Start() {
  // The run-long object may have woken after this one.
  if (!log_out_subscription_.active()) SubscribeToLogOut();
}

void FacebookManager::SubscribeToLogOut() {
  if (GameManager* game_manager = GameManager::Instance()) {
    // The callback captures nothing and clears only file-level state, so it does not depend on
    // this component. Without a game manager the subscription stays inactive, which is what Start
    // tests.
    log_out_subscription_ = game_manager->LoggedOut.SubscribeScoped([] { DropFriendsCache(); });
  }
}

void FacebookManager::OnDestroy() {
  // Awake lets a newer component take over the pointer, and the older one must not clear it.
  if (instance == this) instance = nullptr;
}

void FacebookManager::DropFriendsCache() {
  _dataCache = nullptr;
  _dataCacheTotalSeconds = 0;
  _dataCacheUserId = 0;
}

engine::Routine FacebookManager::GetFbUserFriendsData(FriendsCallback on_done) {
  // A list stored at second 1000 is still served at 1300 and dropped at 1301.
  if (_dataCacheTotalSeconds != 0 && NowSeconds() - _dataCacheTotalSeconds > CacheLifetimeSeconds) {
    DropFriendsCache();
  }
  // Covers a change of player that was not preceded by the log-out event.
  if (_dataCache && _dataCacheUserId != net::Auth::UserId()) DropFriendsCache();
  if (_dataCache) {
    if (on_done) on_done(_dataCache);
    co_return;
  }
  model::Shared<model::FbUserFriendsData> answer;
  co_await net::Net::FacebookApiGet(
      std::string(FriendsQuery),
      [&answer](std::string body) {
        // Throws on a text the strict reader cannot read: the request then fails.
        answer = std::make_shared<model::FbUserFriendsData>(
            engine::json::ParseStrict<model::FbUserFriendsData>(body));
      },
      [] {});
  if (!answer) {
    engine::LogWarning("failed to get friends from facebook. Cache is empty");
    answer = std::make_shared<model::FbUserFriendsData>();
  }
  // Stored before the callback runs, so a callback that asks again is served from the cache.
  Fill(answer);
  if (on_done) on_done(answer);
}

bool FacebookManager::IsInitialized() {
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  return sdk != nullptr && sdk->IsInitialized();
}

bool FacebookManager::IsLoggedIn() {
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  return sdk != nullptr && sdk->IsLoggedIn();
}

void FacebookManager::Init(std::function<void()> on_initialized) {
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  if (sdk == nullptr) {
    engine::LogError("No social-network SDK in this run");
    // The callback runs even without an SDK, so a caller waiting for it can go on.
    if (on_initialized) on_initialized();
    return;
  }
  sdk->Init(std::move(on_initialized), &FacebookManager::OnHideUnity);
}

void FacebookManager::ActivateApp() {
  if (platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current()) sdk->ActivateApp();
}

void FacebookManager::LogInWithReadPermissions(std::function<void()> on_done) {
  platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current();
  if (sdk == nullptr) {
    if (on_done) on_done();
    return;
  }
  sdk->LogInWithReadPermissions(
      std::vector<std::string>{"public_profile", "user_friends"},
      [on_done = std::move(on_done)](const platform::SocialDialogResult& result) {
        if (result.cancelled) engine::Log("social-network log-in cancelled");
        if (!result.error.empty())
          engine::LogWarning("social-network log-in failed: " + result.error);
        // Cancelled, failed and successful log-ins all get here; the first two are only logged.
        if (on_done) on_done();
      });
}

void FacebookManager::OnHideUnity(bool game_shown) {
  engine::Engine::Current().time().SetTimeScale(game_shown ? 1.0f : 0.0f);
}

}  // namespace game::shell

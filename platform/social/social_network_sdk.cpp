/*
 * Keeps a global pointer to the current social SDK, which it doesn't own, and implements a local
 * one that answers from a config instead of a network. The dialog calls record their arguments,
 * then reply through their callback. Init and log-in can also stay pending until CompleteInit or
 * CompleteLogIn is called, which lets a caller choose when the answer arrives. The session lives
 * in the config as well, where LogIn and LogOut change it.
 */
#include "platform/social/social_network_sdk.h"

#include <utility>

namespace platform {
namespace {
SocialNetworkSdk* current_sdk = nullptr;
}  // namespace

SocialNetworkSdk* SocialNetworkSdk::Current() { return current_sdk; }
void SocialNetworkSdk::SetCurrent(SocialNetworkSdk* sdk) { current_sdk = sdk; }

LocalSocialNetworkSdk::LocalSocialNetworkSdk(LocalSocialNetworkConfig config)
    : config_(std::move(config)) {}

// Only one callback can wait: a second Init before completion replaces the first one's callback.
void LocalSocialNetworkSdk::Init(InitCallback on_initialized) {
  ++init_calls_;
  if (config_.initialized) {
    if (on_initialized) on_initialized();
    return;
  }
  pending_init_ = std::move(on_initialized);
  if (config_.complete_init_at_once) CompleteInit();
}

void LocalSocialNetworkSdk::CompleteInit() {
  if (config_.init_succeeds) config_.initialized = true;
  // Moved out first: the callback may call Init again.
  auto callback = std::move(pending_init_);
  pending_init_ = nullptr;
  // Runs whether or not the start succeeded and carries no result, so the receiver has to check
  // the state itself.
  if (callback) callback();
}

void LocalSocialNetworkSdk::Cover(bool game_shown) {
  if (on_cover_) on_cover_(game_shown);
}

void LocalSocialNetworkSdk::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                     DialogCallback on_done) {
  login_permissions_.push_back(std::move(permissions));
  pending_login_ = std::move(on_done);
  if (config_.complete_login_at_once) CompleteLogIn();
}

// Without a finished Init the log-in fails whatever outcome is set, and an outcome other than
// "success" or "cancel" counts as a failure. On success the result carries no token; that comes
// from CurrentAccessToken.
void LocalSocialNetworkSdk::CompleteLogIn() {
  SocialDialogResult result;
  if (!config_.initialized) {
    result.error = "the SDK is not initialised";
  } else if (config_.login_outcome == "success") {
    LogIn(config_.login_access_token, config_.login_user_id);
  } else if (config_.login_outcome == "cancel") {
    result.cancelled = true;
  } else {
    result.error = "log-in failed";
  }
  auto callback = std::move(pending_login_);
  // Cleared before the call, so a log-in started inside the callback keeps its own pending one.
  pending_login_ = nullptr;
  if (callback) callback(result);
}

std::optional<SocialAccessToken> LocalSocialNetworkSdk::CurrentAccessToken() const {
  // A session set up in the config stays hidden until the SDK is initialised.
  if (!config_.initialized || !config_.logged_in) return std::nullopt;
  return SocialAccessToken{config_.access_token, config_.user_id};
}

void LocalSocialNetworkSdk::LogIn(std::string access_token, std::string user_id) {
  config_.logged_in = true;
  config_.access_token = std::move(access_token);
  config_.user_id = std::move(user_id);
}

void LocalSocialNetworkSdk::LogOut() {
  ++logout_calls_;
  config_.logged_in = false;
  config_.access_token.clear();
  config_.user_id.clear();
}

void LocalSocialNetworkSdk::FeedShare(SocialFeedShare share, DialogCallback on_done) {
  feed_shares_.push_back(std::move(share));
  if (on_done) on_done(config_.share_result);
}

void LocalSocialNetworkSdk::AppRequest(SocialAppRequest request, AppRequestCallback on_done) {
  // Copied rather than moved, because request.to is still needed below.
  app_requests_.push_back(request);
  std::optional<SocialAppRequestResult> result;
  // Scripted answers are used up from front to back, one per request.
  if (!config_.app_request_script.empty()) {
    result = config_.app_request_script.front();
    config_.app_request_script.erase(config_.app_request_script.begin());
  } else {
    result = SocialAppRequestResult{};
    result->request_id = "local-request-" + std::to_string(++next_app_request_);
    // A request that names no one goes to the config's picks, as if the player had chosen them.
    result->to = request.to.empty() ? config_.app_request_picks : request.to;
  }
  // The pointer refers to a local, so it is valid only during the callback; a result without a
  // value arrives as nullptr.
  if (on_done) on_done(result ? &*result : nullptr);
}

void LocalSocialNetworkSdk::ShareLink(std::string link, DialogCallback on_done) {
  shared_links_.push_back(std::move(link));
  if (on_done) on_done(config_.share_result);
}

}  // namespace platform

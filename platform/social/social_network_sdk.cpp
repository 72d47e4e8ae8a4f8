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

void LocalSocialNetworkSdk::Init(std::function<void()> on_initialized) {
  ++init_calls_;
  if (config_.initialized || config_.complete_init_at_once) {
    config_.initialized = true;
    if (on_initialized) on_initialized();
    return;
  }
  pending_init_ = std::move(on_initialized);
}

void LocalSocialNetworkSdk::CompleteInit() {
  config_.initialized = true;
  // Moved out first: the callback may call Init again.
  auto callback = std::move(pending_init_);
  pending_init_ = nullptr;
  if (callback) callback();
}

std::optional<SocialAccessToken> LocalSocialNetworkSdk::CurrentAccessToken() const {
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

}  // namespace platform

/*
 * Holds the current sign-in service and implements a local one with configured answers. SignIn
 * records the request, works out the answer at once and parks it with its callbacks; Update counts
 * each parked answer down and delivers those that are due. An Apple-id answer can be given a newly
 * signed token on the way.
 */
#include "platform/apple/apple_sign_in.h"

#include <chrono>
#include <utility>

#include "engine/identity/apple_identity.h"

namespace platform {
namespace {
AppleSignIn* current_service = nullptr;
}  // namespace

std::string_view AuthorizationErrorName(AppleAuthorizationErrorCode code) {
  switch (code) {
    case AppleAuthorizationErrorCode::Canceled:
      return "Canceled";
    case AppleAuthorizationErrorCode::Failed:
      return "Failed";
    case AppleAuthorizationErrorCode::InvalidResponse:
      return "InvalidResponse";
    case AppleAuthorizationErrorCode::NotHandled:
      return "NotHandled";
    case AppleAuthorizationErrorCode::Unknown:
      return "Unknown";
  }
  return "Unknown";
}

// There is no fallback here, so callers must handle null.
AppleSignIn* AppleSignIn::Current() { return current_service; }
void AppleSignIn::SetCurrent(AppleSignIn* service) { current_service = service; }

void LocalAppleSignIn::SignIn(bool request_email, bool request_full_name,
                              SuccessCallback on_success, ErrorCallback on_error) {
  requests_.push_back({request_email, request_full_name});
  // Answer and delay are fixed now: later config changes affect only later sign-ins, and a token's
  // lifetime runs from this call, not from delivery.
  pending_.push_back({config_.delay_updates, Answer(), std::move(on_success), std::move(on_error)});
}

std::variant<AppleCredential, AppleAuthorizationErrorCode> LocalAppleSignIn::Answer() const {
  const auto* credential = std::get_if<AppleCredential>(&config_.result);
  // Errors, credentials without an Apple id and unsigned setups pass through unchanged.
  if (!config_.signing || !credential || !credential->apple_id) return config_.result;
  const AppleTokenSigning& signing = *config_.signing;
  // Signs a copy, leaving the configured result as it was for the next sign-in.
  AppleCredential signed_credential = *credential;
  AppleIdCredential& apple = *signed_credential.apple_id;
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  // The expiry is in Unix seconds: at 1000 with the default lifetime of 600, the token expires at
  // 1600.
  std::string token = engine::identity::SignAppleIdentityToken(
      signing.signing_key, apple.user_id, signing.audience, now + signing.lifetime_seconds);
  if (token.empty()) return AppleAuthorizationErrorCode::Failed;
  apple.identity_token.assign(token.begin(), token.end());
  return signed_credential;
}

void LocalAppleSignIn::Update() {
  // Taken out first: a callback may sign in again.
  std::deque<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Decrements before testing: a delay of 1 drops to 0 on the first Update and is delivered on
    // the second, while a delay of 0 is delivered on the first.
    if (--it->updates_left < 0) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Due answers go out in sign-in order; one whose matching callback is empty is dropped.
  for (Pending& result : due) {
    if (const auto* credential = std::get_if<AppleCredential>(&result.result)) {
      if (result.on_success) result.on_success(*credential);
    } else if (result.on_error) {
      result.on_error(std::get<AppleAuthorizationErrorCode>(result.result));
    }
  }
}

}  // namespace platform

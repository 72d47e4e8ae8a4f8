// Sign in with Apple as the game sees it, and a local stand-in for it. Results of a sign-in are
// delivered only from Update(), which the log-in scene calls once a frame.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

enum class AppleAuthorizationErrorCode { Canceled, Failed, InvalidResponse, NotHandled, Unknown };
std::string_view AuthorizationErrorName(AppleAuthorizationErrorCode code);

struct AppleIdCredential {
  std::string user_id;
  std::string email;                     // may be empty (only given on the first sign-in)
  std::optional<std::string> full_name;  // none when the credential carries no name
  std::vector<uint8_t> identity_token;   // UTF-8 bytes
};
// A credential of another kind (a stored password) carries no Apple id.
struct AppleCredential {
  std::optional<AppleIdCredential> apple_id;
};

class AppleSignIn {
 public:
  using SuccessCallback = std::function<void(const AppleCredential&)>;
  using ErrorCallback = std::function<void(AppleAuthorizationErrorCode)>;

  virtual ~AppleSignIn() = default;
  virtual bool IsSupported() const = 0;
  virtual void SignIn(bool request_email, bool request_full_name, SuccessCallback on_success,
                      ErrorCallback on_error) = 0;
  // Delivers the results that have arrived since the last call.
  virtual void Update() = 0;

  // The service of this run; none where the platform layer sets none.
  static AppleSignIn* Current();
  static void SetCurrent(AppleSignIn* service);
};

// How the stand-in signs identity tokens, as the real service does for one app.
struct AppleTokenSigning {
  std::string signing_key;  // the private key's seed, 64 hex digits, from the run's settings
  std::string audience;     // the app the tokens are issued to
  int64_t lifetime_seconds = 600;
};

// What the stand-in answers; the run's settings or a test choose it.
struct LocalAppleSignInConfig {
  bool supported = false;
  // The answer to the next sign-ins: a credential or an error.
  std::variant<AppleCredential, AppleAuthorizationErrorCode> result =
      AppleAuthorizationErrorCode::Canceled;
  // Update() calls before the answer is delivered (the system sheet being up).
  int delay_updates = 1;
  // Where set, an Apple-id answer carries a token freshly signed for its user id; a missing or
  // unusable key answers Failed instead, without a credential.
  std::optional<AppleTokenSigning> signing;
};

class LocalAppleSignIn : public AppleSignIn {
 public:
  LocalAppleSignIn() = default;
  explicit LocalAppleSignIn(LocalAppleSignInConfig config) : config_(std::move(config)) {}

  bool IsSupported() const override { return config_.supported; }
  void SignIn(bool request_email, bool request_full_name, SuccessCallback on_success,
              ErrorCallback on_error) override;
  void Update() override;

  LocalAppleSignInConfig& config() { return config_; }
  struct Request {
    bool email = false;
    bool full_name = false;
  };
  const std::vector<Request>& requests() const { return requests_; }

 private:
  struct Pending {
    int updates_left;
    std::variant<AppleCredential, AppleAuthorizationErrorCode> result;
    SuccessCallback on_success;
    ErrorCallback on_error;
  };
  std::variant<AppleCredential, AppleAuthorizationErrorCode> Answer() const;

  LocalAppleSignInConfig config_;
  std::vector<Request> requests_;
  std::deque<Pending> pending_;
};

// Makes a service current for its lifetime and restores the previous one after.
class ScopedAppleSignIn {
 public:
  explicit ScopedAppleSignIn(AppleSignIn* service) : previous_(AppleSignIn::Current()) {
    AppleSignIn::SetCurrent(service);
  }
  ~ScopedAppleSignIn() { AppleSignIn::SetCurrent(previous_); }
  ScopedAppleSignIn(const ScopedAppleSignIn&) = delete;
  ScopedAppleSignIn& operator=(const ScopedAppleSignIn&) = delete;

 private:
  AppleSignIn* previous_;
};

}  // namespace platform

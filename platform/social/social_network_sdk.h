// The social network's SDK as the game sees it, and a local stand-in for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The SDK's current access token: its text and the user id it belongs to.
struct SocialAccessToken {
  std::string token;
  std::string user_id;
};

class SocialNetworkSdk {
 public:
  virtual ~SocialNetworkSdk() = default;

  virtual bool IsInitialized() const = 0;
  // Starts initialisation; `on_initialized` runs once the SDK reports it is ready.
  virtual void Init(std::function<void()> on_initialized) = 0;
  // The current access token, none when no social-network log-in is current (never before
  // the SDK is initialised).
  virtual std::optional<SocialAccessToken> CurrentAccessToken() const = 0;
  bool IsLoggedIn() const { return CurrentAccessToken().has_value(); }
  // The application id the SDK is configured with.
  virtual std::string AppId() const = 0;
  virtual void LogOut() = 0;

  // The SDK of this run; none until the platform layer sets one.
  static SocialNetworkSdk* Current();
  static void SetCurrent(SocialNetworkSdk* sdk);
};

// What the stand-in answers; the run's settings or a test fill it in.
struct LocalSocialNetworkConfig {
  std::string app_id;
  bool initialized = false;
  // Init completes at once unless a test wants to finish it by hand.
  bool complete_init_at_once = true;
  bool logged_in = false;
  std::string access_token;
  std::string user_id;
};

class LocalSocialNetworkSdk : public SocialNetworkSdk {
 public:
  LocalSocialNetworkSdk() = default;
  explicit LocalSocialNetworkSdk(LocalSocialNetworkConfig config);

  bool IsInitialized() const override { return config_.initialized; }
  void Init(std::function<void()> on_initialized) override;
  std::optional<SocialAccessToken> CurrentAccessToken() const override;
  std::string AppId() const override { return config_.app_id; }
  void LogOut() override;

  // Test controls.
  void CompleteInit();
  void LogIn(std::string access_token, std::string user_id);
  void SetAppId(std::string app_id) { config_.app_id = std::move(app_id); }
  int init_calls() const { return init_calls_; }
  int logout_calls() const { return logout_calls_; }

 private:
  LocalSocialNetworkConfig config_;
  std::function<void()> pending_init_;
  int init_calls_ = 0;
  int logout_calls_ = 0;
};

// Makes a stand-in the current SDK for its lifetime and restores the previous one after.
class ScopedSocialNetworkSdk {
 public:
  explicit ScopedSocialNetworkSdk(SocialNetworkSdk* sdk) : previous_(SocialNetworkSdk::Current()) {
    SocialNetworkSdk::SetCurrent(sdk);
  }
  ~ScopedSocialNetworkSdk() { SocialNetworkSdk::SetCurrent(previous_); }
  ScopedSocialNetworkSdk(const ScopedSocialNetworkSdk&) = delete;
  ScopedSocialNetworkSdk& operator=(const ScopedSocialNetworkSdk&) = delete;

 private:
  SocialNetworkSdk* previous_;
};

}  // namespace platform

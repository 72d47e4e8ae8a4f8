// The social network's SDK as the game sees it, and a local stand-in for it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The SDK's current access token: its text and the user id it belongs to.
struct SocialAccessToken {
  std::string token;
  std::string user_id;
};

// How a log-in or a share dialog ended. Success of a log-in is read with IsLoggedIn.
struct SocialDialogResult {
  bool cancelled = false;
  std::string error{};    // empty unless the SDK failed
  std::string post_id{};  // shares: the story's id when the network gave one
};

// One story for the player's own feed.
struct SocialFeedShare {
  std::string to_id{};  // the player's own user id
  std::string link{};
  std::string link_name{};
  std::string link_caption{};
  std::string link_description{};
  std::string picture{};
  std::string media_source{};
};

// An app request: a message with data to friends, through the network's own dialog.
struct SocialAppRequest {
  std::string message{};
  std::vector<std::string> to{};  // preset recipients; empty lets the player pick
  std::optional<std::vector<std::string>> filters{};  // none, or e.g. {"app_users"}
  std::vector<std::string> exclude_ids{};
  std::optional<int32_t> max_recipients{};  // none differs from 0
  std::string data{};
  std::string title{};
};

// How the dialog ended: the request's id and the recipients the network confirmed.
struct SocialAppRequestResult {
  bool cancelled = false;
  std::string error{};
  std::string request_id{};
  std::vector<std::string> to{};
};

class SocialNetworkSdk {
 public:
  using InitCallback = std::function<void()>;
  // Receives false while the SDK's own screens cover the game and true once it is shown again.
  using CoverCallback = std::function<void(bool game_shown)>;
  using DialogCallback = std::function<void(const SocialDialogResult&)>;

  virtual ~SocialNetworkSdk() = default;

  virtual bool IsInitialized() const = 0;
  // Starts initialisation; `on_initialized` runs once the SDK has tried to start (IsInitialized
  // then tells whether it did).
  virtual void Init(InitCallback on_initialized) = 0;
  // The same, with the notice of the SDK's own screens covering the game.
  void Init(InitCallback on_initialized, CoverCallback on_cover) {
    SetCoverCallback(std::move(on_cover));
    Init(std::move(on_initialized));
  }
  virtual void SetCoverCallback(CoverCallback on_cover) { (void)on_cover; }
  // Reports the application's activation to the network.
  virtual void ActivateApp() {}
  // The callback runs when the log-in ends, whatever the outcome.
  virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                        DialogCallback on_done) {
    (void)permissions;
    Unavailable(on_done, "log-in");
  }
  // The current access token, none when no social-network log-in is current (never before
  // the SDK is initialised).
  virtual std::optional<SocialAccessToken> CurrentAccessToken() const = 0;
  bool IsLoggedIn() const { return CurrentAccessToken().has_value(); }
  // The application id the SDK is configured with.
  virtual std::string AppId() const = 0;
  virtual void LogOut() = 0;
  virtual void FeedShare(SocialFeedShare share, DialogCallback on_done) {
    (void)share;
    Unavailable(on_done, "feed share");
  }
  virtual void ShareLink(std::string link, DialogCallback on_done) {
    (void)link;
    Unavailable(on_done, "link share");
  }
  // `on_done` gets the result, or none when the network gave no result at all.
  using AppRequestCallback = std::function<void(const SocialAppRequestResult*)>;
  virtual void AppRequest(SocialAppRequest request, AppRequestCallback on_done) {
    (void)request;
    SocialAppRequestResult result{.error = "app request is not available"};
    if (on_done) on_done(&result);
  }

  // The SDK of this run; none until the platform layer sets one.
  static SocialNetworkSdk* Current();
  static void SetCurrent(SocialNetworkSdk* sdk);

 private:
  // An SDK without the feature still ends the caller's flow.
  static void Unavailable(const DialogCallback& on_done, std::string_view what) {
    if (on_done) on_done(SocialDialogResult{.error = std::string(what) + " is not available"});
  }
};

// What the stand-in answers; the run's settings or a test fill it in.
struct LocalSocialNetworkConfig {
  std::string app_id{};
  bool initialized = false;
  // Init completes at once unless a test wants to finish it by hand.
  bool complete_init_at_once = true;
  // Whether a completed Init leaves the SDK initialised.
  bool init_succeeds = true;
  bool logged_in = false;
  std::string access_token{};
  std::string user_id{};
  // What the log-in dialog does: "success" logs in with the two values below, "cancel" and
  // "error" leave the player logged out.
  std::string login_outcome = "success";
  std::string login_access_token = "local-social-token";
  std::string login_user_id = "1000001";
  bool complete_login_at_once = true;
  // Shares answer at once with this result.
  SocialDialogResult share_result{};
  // App requests answer at once: with the next scripted result (none = no result at all), else
  // confirmed for the preset recipients, or for `app_request_picks` when none were preset.
  std::vector<std::optional<SocialAppRequestResult>> app_request_script{};
  std::vector<std::string> app_request_picks{};
};

class LocalSocialNetworkSdk : public SocialNetworkSdk {
 public:
  using SocialNetworkSdk::Init;

  LocalSocialNetworkSdk() = default;
  explicit LocalSocialNetworkSdk(LocalSocialNetworkConfig config);

  bool IsInitialized() const override { return config_.initialized; }
  void Init(InitCallback on_initialized) override;
  void SetCoverCallback(CoverCallback on_cover) override { on_cover_ = std::move(on_cover); }
  void ActivateApp() override { ++activations_; }
  void LogInWithReadPermissions(std::vector<std::string> permissions,
                                DialogCallback on_done) override;
  std::optional<SocialAccessToken> CurrentAccessToken() const override;
  std::string AppId() const override { return config_.app_id; }
  void LogOut() override;
  void FeedShare(SocialFeedShare share, DialogCallback on_done) override;
  void ShareLink(std::string link, DialogCallback on_done) override;
  void AppRequest(SocialAppRequest request, AppRequestCallback on_done) override;

  // Test controls.
  void CompleteInit();
  void CompleteLogIn();
  // The SDK's screens cover the game (false) or leave it (true).
  void Cover(bool game_shown);
  void LogIn(std::string access_token, std::string user_id);
  void SetAppId(std::string app_id) { config_.app_id = std::move(app_id); }
  LocalSocialNetworkConfig& config() { return config_; }
  int init_calls() const { return init_calls_; }
  int logout_calls() const { return logout_calls_; }
  int activations() const { return activations_; }
  const std::vector<std::vector<std::string>>& login_permissions() const {
    return login_permissions_;
  }
  const std::vector<SocialFeedShare>& feed_shares() const { return feed_shares_; }
  const std::vector<std::string>& shared_links() const { return shared_links_; }
  const std::vector<SocialAppRequest>& app_requests() const { return app_requests_; }

 private:
  LocalSocialNetworkConfig config_;
  InitCallback pending_init_;
  CoverCallback on_cover_;
  DialogCallback pending_login_;
  int init_calls_ = 0;
  int logout_calls_ = 0;
  int activations_ = 0;
  std::vector<std::vector<std::string>> login_permissions_;
  std::vector<SocialFeedShare> feed_shares_;
  std::vector<std::string> shared_links_;
  std::vector<SocialAppRequest> app_requests_;
  size_t next_app_request_ = 0;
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

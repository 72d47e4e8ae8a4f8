// The mobile rewarded-ads service as the game sees it, and a local stand-in. Loads, shows and the
// ad's events are delivered from Update(), which the ads component calls once a frame.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

struct AdError {
  std::string message;
};
struct AdReward {
  std::string type;
  double amount = 0;
};
struct InitializationStatus {
  std::string adapter = "local";
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual bool CanShowAd() const = 0;
  virtual void Show(std::function<void(AdReward)> on_earned) = 0;
  virtual void Destroy() = 0;
  std::function<void()> OnAdFullScreenContentClosed;
  std::function<void(AdError)> OnAdFullScreenContentFailed;
};

using RewardedAdLoaded = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;

class MobileAds {
 public:
  virtual ~MobileAds() = default;
  virtual void SetiOSAppPauseOnBackground(bool pause) = 0;
  virtual void Initialize(std::function<void(std::optional<InitializationStatus>)> on_done) = 0;
  // The request carries no options.
  virtual void LoadRewardedAd(const std::string& ad_unit_id, RewardedAdLoaded on_loaded) = 0;
  virtual void Update() = 0;

  // The service of this run: the one set, else the process's local stand-in.
  static MobileAds& Current();
  static void SetCurrent(MobileAds* ads);
};

// What one ad does once shown, in order.
struct AdEarned {
  AdReward reward;
};
struct AdClosed {};
struct AdFailedToShow {
  std::string error;
};
using AdEvent = std::variant<AdEarned, AdClosed, AdFailedToShow>;

// One load of an ad unit: an ad that plays `events`, or a load error.
struct AdScript {
  std::optional<std::string> load_error;
  bool can_show = true;
  std::vector<AdEvent> events;
};

struct LocalMobileAdsConfig {
  bool initialization_status = true;
  // What loads that no script names give: an ad that earns `rewards[unit]` (or nothing) and closes,
  // or no fill.
  bool fill = true;
  std::map<std::string, AdReward> rewards;
  // From the run's setting QUILLORA_ADS: "no-fill" makes every load fail; anything else fills.
  static LocalMobileAdsConfig FromSetting();
};

class LocalMobileAds : public MobileAds {
 public:
  LocalMobileAds();
  explicit LocalMobileAds(LocalMobileAdsConfig config);

  void SetiOSAppPauseOnBackground(bool pause) override { pause_on_background_ = pause; }
  void Initialize(std::function<void(std::optional<InitializationStatus>)> on_done) override;
  void LoadRewardedAd(const std::string& ad_unit_id, RewardedAdLoaded on_loaded) override;
  void Update() override;

  // Test controls and records.
  LocalMobileAdsConfig& config() { return config_; }
  void ScriptNext(const std::string& ad_unit_id, AdScript script);
  bool pause_on_background() const { return pause_on_background_; }
  const std::vector<std::string>& loads() const { return loads_; }
  int shows() const { return state_->shows; }
  int destroyed() const { return state_->destroyed; }

 private:
  class LocalAd;
  // Shared with the ads handed out, which may outlive the service.
  struct State {
    std::deque<std::function<void()>> queue;
    int shows = 0;
    int destroyed = 0;
  };
  LocalMobileAdsConfig config_;
  bool pause_on_background_ = false;
  std::map<std::string, std::deque<AdScript>> scripts_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::vector<std::string> loads_;
};

class ScopedMobileAds {
 public:
  explicit ScopedMobileAds(MobileAds* ads);
  ~ScopedMobileAds();
  ScopedMobileAds(const ScopedMobileAds&) = delete;
  ScopedMobileAds& operator=(const ScopedMobileAds&) = delete;

 private:
  MobileAds* previous_;
};

}  // namespace platform

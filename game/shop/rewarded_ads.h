// Rewarded ads: the ads service's start-up, the phone button that keeps one ad of its unit loaded
// and reports an earned reward to the game server, and the web build's button that asks the host
// page for a video.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/http/http_form.h"
#include "game/model/json_records.h"
#include "game/model/stats.h"
#include "platform/ads/mobile_ads.h"

namespace engine {
class Button;
}

namespace game::shop {

// Starts the ads service when created and pumps its answers each frame.
class GoogleAdMob : public engine::Component {
 public:
  void Awake() override;
  void Update() override;
};

// The form of the reward report: "puid" = user id, "&guest-" or "&fb-", the word; "pc" = word.
engine::HttpForm AdmobRewardForm(int64_t user_id, bool is_guest, const std::string& word);

class AdmobRewardedButton : public engine::Component {
 public:
  enum class AdmobRewardType : int32_t { Spins = 0, Tokens = 1, Energy = 2 };

  // Ad units of the advertising account.
  static constexpr const char* Spins = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* Tokens = "ca-app-pub-3940256099942544/5224354918";
  static constexpr const char* Energy = "ca-app-pub-3940256099942544/5224354919";

  AdmobRewardType rewardType = AdmobRewardType::Spins;
  // Sends the report and hands on the counters the server answers; Net's report unless set.
  std::function<void(engine::HttpForm, std::function<void(std::shared_ptr<model::Stats>)>)>
      send_report;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void LoadRewardedAd();
  void CleanUpOldAd();
  std::string GetAdUnitId() const;
  void OnClick();
  void OnEarnedReward(const platform::AdReward& reward);
  void RegisterReloadHandler(const std::shared_ptr<platform::RewardedAd>& ad);

  bool HasAd() const { return _rewardedAd != nullptr; }

 private:
  std::string RewardTypeName() const;
  void SetSoundSources(bool on);

  engine::Button* _button = nullptr;
  std::shared_ptr<platform::RewardedAd> _rewardedAd;
  engine::EventToken click_token_;
  // Loads answered after the button went inactive, or for an older load, are dropped.
  std::shared_ptr<int> load_generation_ = std::make_shared<int>(0);
};

class WebglRewardedButton : public engine::Component {
 public:
  enum class WebglRewardType : int32_t { Spins = 0, Tokens = 1, Energy = 2 };

  WebglRewardType rewardType = WebglRewardType::Spins;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnClick();

  // The web advertising account's key and slot per reward type; none for another value.
  static std::shared_ptr<model::JsonLsmRewardedVideo> RewardedVideo(WebglRewardType type);

 private:
  engine::Button* _button = nullptr;
  engine::EventToken click_token_;
};

}  // namespace game::shop

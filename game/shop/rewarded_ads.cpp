/*
 * Runs the rewarded-ad flow from loading to the updated counters. On phones a button requests an
 * ad when it is enabled, shows it on a click, and reports the earned reward to the game server,
 * whose answer is copied into the user's stats. Loads are answered through a callback, so a shared
 * generation counter decides whether an answer still belongs to the button. Each showing ends in a
 * new load, and that load is what makes the button clickable again. The web button holds no ad and
 * only passes a JSON description to the game manager.
 */
#include "game/shop/rewarded_ads.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/json/json.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/system_message_seam.h"
#include "game/shell/sound/sound_manager.h"

namespace game::shop {
namespace {

bool IsWebBuild() { return net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform; }

void PlayMenuClick() {
  if (shell::SoundManager* sound = shell::SoundManager::Instance()) {
    sound->PlaySingle(sound->clickMenuSound);
  }
}

std::string AmountText(double amount) {
  char text[32];
  // The %g format drops trailing zeros, so 10.0 reads "10" and 2.5 stays "2.5".
  std::snprintf(text, sizeof text, "%g", amount);
  return text;
}

}  // namespace

// ---- the service ----------------------------------------------------------------------------

void GoogleAdMob::Awake() {
  platform::MobileAds& ads = platform::MobileAds::Current();
  ads.SetiOSAppPauseOnBackground(true);
  ads.Initialize([](std::optional<platform::InitializationStatus> status) {
    engine::Log(status ? "MobileAds initialized" : "MobileAds initialization with unknown status");
  });
}

void GoogleAdMob::Update() { platform::MobileAds::Current().Update(); }

engine::HttpForm AdmobRewardForm(int64_t user_id, bool is_guest, const std::string& word) {
  engine::HttpForm form;
  // A guest with id 42 who earns spins gets the puid "42&guest-spins" and the pc "spins".
  form.AddField("puid", std::to_string(user_id) + (is_guest ? "&guest-" : "&fb-") + word);
  form.AddField("pc", word);
  return form;
}

// ---- phones ---------------------------------------------------------------------------------

void AdmobRewardedButton::Awake() { _button = game_object().GetComponent<engine::Button>(); }

void AdmobRewardedButton::OnEnable() {
  if (_button) click_token_ = _button->on_click().AddListener([this] { OnClick(); });
  LoadRewardedAd();
}

void AdmobRewardedButton::OnDisable() {
  if (_button) _button->on_click().RemoveListener(click_token_);
  click_token_ = {};
  // A load may still be in flight here. Raising the generation makes its callback fail the
  // comparison, so the ad it brings is destroyed instead of being stored in an inactive button.
  ++*load_generation_;
  CleanUpOldAd();
}

std::string AdmobRewardedButton::RewardTypeName() const {
  switch (rewardType) {
    case AdmobRewardType::Spins:
      return "Spins";
    case AdmobRewardType::Tokens:
      return "Tokens";
    case AdmobRewardType::Energy:
      return "Energy";
  }
  // Reached by a number outside the enum, for example 7, which then appears as "7" in the logs.
  return std::to_string(static_cast<int32_t>(rewardType));
}

void AdmobRewardedButton::LoadRewardedAd() {
  std::string name = RewardTypeName();
  engine::Log("Loading the rewarded ad (" + name + ")");
  // From here until the answer arrives there is no ad, so OnClick returns early.
  CleanUpOldAd();
  int generation = ++*load_generation_;
  // The callback can outlive the button. The weak pointer does not keep the counter alive, so once
  // the button is gone the lock fails and the callback returns before it touches `this`.
  std::weak_ptr<int> alive = load_generation_;
  platform::MobileAds::Current().LoadRewardedAd(
      GetAdUnitId(), [this, name, generation, alive](std::shared_ptr<platform::RewardedAd> ad,
                                                     std::optional<platform::AdError> error) {
        std::shared_ptr<int> current = alive.lock();
        // With loads 3 and 4 both under way, the answer to load 3 finds the counter at 4 and is
        // discarded. Its ad has no other owner here, so it is destroyed on the spot.
        if (!current || *current != generation) {
          if (ad) ad->Destroy();
          return;
        }
        if (!ad || error) {
          engine::LogError("Rewarded ad (" + name +
                           ") failed to load, error : " + (error ? error->message : std::string()));
          // No retry is scheduled. The button stays off until another LoadRewardedAd succeeds,
          // such as the one OnEnable starts.
          if (_button) _button->SetInteractable(false);
          return;
        }
        engine::Log("Rewarded ad (" + name + ") loaded");
        if (_button) _button->SetInteractable(true);
        _rewardedAd = ad;
        RegisterReloadHandler(ad);
      });
}

// Does nothing without an ad, so callers need no check. Destroy is called explicitly because
// dropping this pointer alone would not end an ad that another holder still shares.
void AdmobRewardedButton::CleanUpOldAd() {
  if (!_rewardedAd) return;
  _rewardedAd->Destroy();
  _rewardedAd.reset();
}

std::string AdmobRewardedButton::GetAdUnitId() const {
  switch (rewardType) {
    case AdmobRewardType::Spins:
      return Spins;
    case AdmobRewardType::Tokens:
      return Tokens;
    case AdmobRewardType::Energy:
      return Energy;
  }
  return "none";
}

void AdmobRewardedButton::RegisterReloadHandler(const std::shared_ptr<platform::RewardedAd>& ad) {
  // A showing can end by closing or by failing to open. Both ends restore the sound that OnClick
  // switched off and load the next ad.
  ad->OnAdFullScreenContentClosed = [this] {
    engine::Log("Rewarded Ad full screen content closed.");
    SetSoundSources(true);
    LoadRewardedAd();
  };
  ad->OnAdFullScreenContentFailed = [this](platform::AdError error) {
    engine::LogError("Rewarded ad failed to open full screen content with error : " +
                     error.message);
    SetSoundSources(true);
    LoadRewardedAd();
  };
}

void AdmobRewardedButton::SetSoundSources(bool on) {
  shell::SoundManager* sound = shell::SoundManager::Instance();
  if (!sound) return;
  if (sound->efxSource) sound->efxSource->SetEnabled(on);
  if (sound->musicSource) sound->musicSource->SetEnabled(on);
}

void AdmobRewardedButton::OnClick() {
  if (!_rewardedAd || !_rewardedAd->CanShowAd()) return;
  // Stays off until the next ad has loaded, so the same ad cannot be started twice.
  if (_button) _button->SetInteractable(false);
  PlayMenuClick();
  SetSoundSources(false);
  _rewardedAd->Show([this](platform::AdReward reward) { OnEarnedReward(reward); });
}

void AdmobRewardedButton::OnEarnedReward(const platform::AdReward& reward) {
  SetSoundSources(true);
  engine::Log("Rewarded ad rewarded the user. Type: " + reward.type +
              ", amount: " + AmountText(reward.amount) + ".");
  std::string word;
  // The word follows the type text that comes with the ad, not this button's rewardType. A type of
  // "Token" becomes "tokens", and an unlisted type leaves the word empty, which ends the method
  // without a report.
  if (reward.type == "Spin") {
    word = "spins";
  } else if (reward.type == "Token") {
    word = "tokens";
  } else if (reward.type == "Energy") {
    word = "energy";
  } else if (reward.type == "Reward") {
    word = "reward";
  }
  shell::SystemMessageSeam::Show("Thanks for watching!", model::SystemMessageType::Success);
  if (word.empty()) {
    engine::LogError("unknown reward type used");
    return;
  }
  if (word == "reward") {
    // The "Reward" type sends no report and changes no counter.
    engine::Log("Testing reward in Editor? Ok!");
    LoadRewardedAd();
    return;
  }
  // The server grants the reward; the counters it answers are the ones shown.
  auto apply = [word](std::shared_ptr<model::Stats> counters) {
    // The manager is looked up again when the answer arrives, since it may have gone since the
    // request. Just the counter named by the word is written; the others in the answer are
    // ignored.
    shell::GameManager* manager = shell::GameManager::Instance();
    if (!counters || !manager) return;
    model::Stats& stats = *manager->User()->Stats.get();
    if (word == "spins") stats.SetSpins(counters->Spins);
    if (word == "tokens") stats.SetTokens(counters->Tokens);
    if (word == "energy") stats.SetEnergy(counters->Energy);
  };
  engine::HttpForm form = AdmobRewardForm(net::Auth::UserId(), net::Auth::IsGuest(), word);
  if (send_report) {
    send_report(std::move(form), std::move(apply));
    return;
  }
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  // The request runs on the manager, so it does not depend on this button staying enabled. On
  // failure the empty callback leaves the counters as they were.
  manager->StartRunLongRoutine(
      manager->Net()->RequestSendAdmobReward(std::move(form), apply, [] {}));
}

// ---- web build ------------------------------------------------------------------------------

void WebglRewardedButton::Awake() { _button = game_object().GetComponent<engine::Button>(); }

void WebglRewardedButton::OnEnable() {
  // OnDisable makes the same test, so a listener is removed under the same conditions as it was
  // added.
  if (!IsWebBuild() || !_button) return;
  shell::GameManager* manager = shell::GameManager::Instance();
  // Availability is read when the button is enabled; this component does not follow later changes.
  _button->SetInteractable(manager != nullptr && manager->WebglAdsAvailable);
  click_token_ = _button->on_click().AddListener([this] { OnClick(); });
}

void WebglRewardedButton::OnDisable() {
  if (!IsWebBuild() || !_button) return;
  _button->on_click().RemoveListener(click_token_);
  click_token_ = {};
}

std::shared_ptr<model::JsonLsmRewardedVideo> WebglRewardedButton::RewardedVideo(
    WebglRewardType type) {
  auto video = std::make_shared<model::JsonLsmRewardedVideo>();
  video->adSize = "650x520";
  switch (type) {
    case WebglRewardType::Spins:
      video->adKey = "a3f";
      video->slot = "slot104201";
      return video;
    case WebglRewardType::Tokens:
      video->adKey = "b71";
      video->slot = "slot104202";
      return video;
    case WebglRewardType::Energy:
      video->adKey = "c5e";
      video->slot = "slot104203";
      return video;
  }
  return nullptr;
}

void WebglRewardedButton::OnClick() {
  PlayMenuClick();
  std::shared_ptr<model::JsonLsmRewardedVideo> video = RewardedVideo(rewardType);
  if (!video) {
    engine::Log("unknown reward type, skip");
    return;
  }
  if (shell::GameManager* manager = shell::GameManager::Instance()) {
    manager->WebglShowRewardedVideo(engine::json::Write(*video));
  }
}

}  // namespace game::shop

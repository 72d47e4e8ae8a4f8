/*
 * Keeps the pointer to the current ads service and implements the local service as a queue of
 * callbacks. Initialize and LoadRewardedAd only add work to the queue, and Update runs it. Showing
 * a loaded ad queues its first scripted event, and each event queues its successor. The queue and
 * the counters sit in a State that ads reach through a weak pointer, so an ad that outlives the
 * service goes quiet.
 */
#include "platform/ads/mobile_ads.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace platform {
namespace {

MobileAds* current = nullptr;

using Queue = std::deque<std::function<void()>>;

}  // namespace

MobileAds& MobileAds::Current() {
  // Built on the first call even when another service is set, so the environment setting is read
  // once and later changes to it have no effect.
  static LocalMobileAds local{LocalMobileAdsConfig::FromSetting()};
  return current ? *current : local;
}
void MobileAds::SetCurrent(MobileAds* ads) { current = ads; }

LocalMobileAdsConfig LocalMobileAdsConfig::FromSetting() {
  LocalMobileAdsConfig config;
  if (const char* setting = std::getenv("QUILLORA_ADS")) {
    config.fill = std::string_view(setting) != "no-fill";
  }
  return config;
}

// Plays its script one event per Update; a destroyed ad plays nothing more.
class LocalMobileAds::LocalAd : public RewardedAd {
 public:
  LocalAd(std::weak_ptr<State> owner, AdScript script)
      : owner_(std::move(owner)), script_(std::move(script)) {}

  bool CanShowAd() const override { return !destroyed_ && !shown_ && script_.can_show; }

  void Show(std::function<void(AdReward)> on_earned) override {
    // A second Show is ignored along with its callback, so an ad counts and plays at most once.
    if (destroyed_ || shown_) return;
    shown_ = true;
    if (auto owner = owner_.lock()) ++owner->shows;
    on_earned_ = std::move(on_earned);
    QueueEvent(0);
  }

  void Destroy() override {
    if (destroyed_) return;
    destroyed_ = true;
    if (auto owner = owner_.lock()) ++owner->destroyed;
  }

 private:
  void QueueEvent(size_t index) {
    auto owner = owner_.lock();
    if (!owner || index >= script_.events.size()) return;
    // The captured owning pointer keeps the ad alive until the event has run, even if the game has
    // dropped its own reference.
    owner->queue.push_back([this, keep = self_.lock(), index] {
      if (destroyed_) return;
      const AdEvent& event = script_.events[index];
      if (const auto* earned = std::get_if<AdEarned>(&event)) {
        if (on_earned_) on_earned_(earned->reward);
      } else if (std::holds_alternative<AdClosed>(event)) {
        if (OnAdFullScreenContentClosed) OnAdFullScreenContentClosed();
      } else if (const auto* failed = std::get_if<AdFailedToShow>(&event)) {
        if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{failed->error});
      }
      // Queued after the callback, so events arrive one per Update: with a reward and a close, the
      // first Update after Show gives the reward and the second closes. A Destroy in between stops
      // the rest at the check above.
      QueueEvent(index + 1);
    });
  }

 public:
  std::weak_ptr<RewardedAd> self_;

 private:
  std::weak_ptr<State> owner_;
  AdScript script_;
  std::function<void(AdReward)> on_earned_;
  bool shown_ = false;
  bool destroyed_ = false;
};

LocalMobileAds::LocalMobileAds() : LocalMobileAds(LocalMobileAdsConfig()) {}
LocalMobileAds::LocalMobileAds(LocalMobileAdsConfig config) : config_(std::move(config)) {}

void LocalMobileAds::Initialize(std::function<void(std::optional<InitializationStatus>)> on_done) {
  state_->queue.push_back([this, on_done = std::move(on_done)] {
    if (!on_done) return;
    // Read at delivery, so a config change made before the next Update still counts.
    on_done(config_.initialization_status
                ? std::optional<InitializationStatus>(InitializationStatus())
                : std::nullopt);
  });
}

void LocalMobileAds::LoadRewardedAd(const std::string& ad_unit_id, RewardedAdLoaded on_loaded) {
  loads_.push_back(ad_unit_id);
  AdScript script;
  // The outcome is settled at the call: the oldest queued script wins, then no fill, then the
  // default ad. A unit without a configured reward just closes.
  auto& scripted = scripts_[ad_unit_id];
  if (!scripted.empty()) {
    script = std::move(scripted.front());
    scripted.pop_front();
  } else if (ad_unit_id == "none" || !config_.fill) {
    script.load_error = "No fill";
  } else {
    auto reward = config_.rewards.find(ad_unit_id);
    if (reward != config_.rewards.end()) script.events.push_back(AdEarned{reward->second});
    script.events.push_back(AdClosed{});
  }
  state_->queue.push_back([this, script = std::move(script), on_loaded = std::move(on_loaded)] {
    if (!on_loaded) return;
    if (script.load_error) {
      on_loaded(nullptr, AdError{*script.load_error});
      return;
    }
    auto ad = std::make_shared<LocalAd>(state_, script);
    ad->self_ = ad;
    on_loaded(ad, std::nullopt);
  });
}

void LocalMobileAds::Update() {
  Queue due;
  // Swapped out because callbacks may queue more work, which would invalidate the loop's
  // iterators; the new work waits for the next Update.
  due.swap(state_->queue);
  for (auto& answer : due) answer();
}

void LocalMobileAds::ScriptNext(const std::string& ad_unit_id, AdScript script) {
  scripts_[ad_unit_id].push_back(std::move(script));
}

// Saves the raw pointer, so a null is restored as null and the local service takes over again.
// Nested scopes must end in reverse order.
ScopedMobileAds::ScopedMobileAds(MobileAds* ads) : previous_(current) {
  MobileAds::SetCurrent(ads);
}
ScopedMobileAds::~ScopedMobileAds() { MobileAds::SetCurrent(previous_); }

}  // namespace platform

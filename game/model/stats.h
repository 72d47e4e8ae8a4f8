// The player's counters and the level derived from experience.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/core/event.h"
#include "engine/io/json/json.h"
#include "game/model/enums.h"
#include "game/model/json.h"

namespace game::model {

class Stats {
 public:
  static constexpr int32_t kMaxLevel = 510;

  int32_t Credit = 0;
  int64_t Coins = 0;
  int64_t CoinBalance = 0;
  int32_t Spins = 0;
  int32_t Tokens = 0;
  int32_t Energy = 0;
  int32_t Experience = 0;
  int32_t DeliverySlots = 0;
  int32_t SpecialUnlocks = 0;
  int32_t PremiumUnlocks = 0;
  int32_t RegularUnlocks = 0;
  int32_t TutorialStep = 0;
  int32_t MobileTutorialStep = 0;
  int32_t FiveDayRewardsTier = 0;
  int32_t FiveDayRewardItemId = 0;

  // Raised by the change operations with the resource and new value minus old value.
  engine::Event<GameResourceType, int64_t> Change;

  // Set: a negative value is ignored; otherwise stored and the difference reported (0 if equal).
  // Increase: an amount of 0 or less is ignored; the counter saturates at its type's maximum.
  // Decrease: an amount of 0 or less, or one that would take the counter below 0, is ignored.
  void SetCredits(int32_t value);
  void IncreaseCredits(int32_t amount);
  void DecreaseCredits(int32_t amount);
  void SetCoins(int64_t value);
  void IncreaseCoins(int32_t amount);
  void DecreaseCoins(int32_t amount);
  void SetCoinBalance(int64_t value);
  void IncreaseCoinBalance(int32_t amount);
  void DecreaseCoinBalance(int32_t amount);
  void SetSpins(int32_t value);
  void IncreaseSpins(int32_t amount);
  void DecreaseSpins(int32_t amount);
  void SetTokens(int32_t value);
  void IncreaseTokens(int32_t amount);
  void DecreaseTokens(int32_t amount);
  void SetExperience(int32_t value);
  void IncreaseExperience(int32_t amount);
  void DecreaseExperience(int32_t amount);
  void SetEnergy(int32_t value);
  void IncreaseEnergy(int32_t amount);
  void DecreaseEnergy(int32_t amount);
  void SetFiveDayRewardsTier(int32_t value);
  void IncreaseFiveDayRewardsTier(int32_t amount);
  void DecreaseFiveDayRewardsTier(int32_t amount);

  // 1 to 510, from the experience table unless a level was written since the last experience
  // change.
  int32_t Level() const;
  void SetLevel(int32_t level) { level_cache_ = level; }

  // True while neither platform's tutorial step has moved from 0.
  bool Tutorial() const { return TutorialStep == 0 && MobileTutorialStep == 0; }
  void SetTutorial(bool value) { MobileTutorialStep = value ? 1 : 0; }

  // The experience at which level i+1 begins, for i in 0..509; the same table for every record.
  static std::span<const int32_t, kMaxLevel> ExperienceToLevelTable();

  // The level for an experience value, 1 to 510.
  static int32_t LevelForExperience(int64_t experience);

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using engine::json::ReadOnlyProperty;
    return std::tuple{
        Member("Credit", &Stats::Credit),
        Member("Coins", &Stats::Coins),
        Member("CoinBalance", &Stats::CoinBalance),
        Member("Spins", &Stats::Spins),
        Member("Tokens", &Stats::Tokens),
        Member("Energy", &Stats::Energy),
        Member("Experience", &Stats::Experience),
        Member("DeliverySlots", &Stats::DeliverySlots),
        Member("SpecialUnlocks", &Stats::SpecialUnlocks),
        Member("PremiumUnlocks", &Stats::PremiumUnlocks),
        Member("RegularUnlocks", &Stats::RegularUnlocks),
        Member("TutorialStep", &Stats::TutorialStep),
        Member("MobileTutorialStep", &Stats::MobileTutorialStep),
        Member("FiveDayRewardsTier", &Stats::FiveDayRewardsTier),
        Member("FiveDayRewardItemId", &Stats::FiveDayRewardItemId),
        ReadOnlyProperty<int32_t, Stats>("Level",
                                         [](Stats& s, int32_t level) { s.SetLevel(level); }),
        ReadOnlyProperty<bool, Stats>("Tutorial",
                                      [](Stats& s, bool value) { s.SetTutorial(value); }),
    };
  }

 private:
  void Report(GameResourceType type, int64_t difference) const;

  mutable int32_t level_cache_ = -1;
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::Stats);

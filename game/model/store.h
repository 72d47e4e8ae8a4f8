// One store floor, the fixed floor table and the slot machine.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "game/model/enums.h"
#include "game/model/error.h"
#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

// A shelf's place on the floor grid; drawn at column GridX, row GridY + 1.
struct Position {
  int32_t GridX = 0;
  int32_t GridY = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("GridX", &Position::GridX), Member("GridY", &Position::GridY)};
  }
};

struct Customization {
  int32_t Wallpaper = 0;
  int32_t Floor = 0;
  int32_t Counter = 0;
  int32_t Register = 0;
  int32_t CounterX = 0;  // grid column of the counter (row 6)
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = Customization;
    return std::tuple{Member("Wallpaper", &T::Wallpaper), Member("Floor", &T::Floor),
                      Member("Counter", &T::Counter), Member("Register", &T::Register),
                      Member("CounterX", &T::CounterX)};
  }
};

struct SlotMachine {
  // The result of one pull.
  struct Reward {
    FashionMatchRewardData RewardType = FashionMatchRewardData::Whammy;
    int32_t TokensRewarded = 0;
    OnFirstRead<List<int32_t>> ItemsRewarded;
    static constexpr auto JsonMembers() {
      using engine::json::Member;
      return std::tuple{Member("RewardType", &Reward::RewardType),
                        Member("TokensRewarded", &Reward::TokensRewarded),
                        Member("ItemsRewarded", &Reward::ItemsRewarded)};
    }
  };

  OnFirstRead<List<int32_t>> RewardItems;
  int32_t TokensCost = 0;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("RewardItems", &SlotMachine::RewardItems),
                      Member("TokensCost", &SlotMachine::TokensCost)};
  }
};

struct Store {
  // Shelf identifier to the furniture's catalogue item id.
  OnFirstRead<Map<std::string, int32_t>> Identifiers;
  OnFirstRead<Map<std::string, Shared<model::Position>>> Positions;
  // Shelf identifier to slot number (decimal, from 1) to the good's item id; an inner map may be
  // absent, and slot numbers of 0 or less are not slots.
  OnFirstRead<Map<std::string, Shared<Map<std::string, int32_t>>>> Goods;
  OnFirstRead<model::Customization> Customization;
  OnFirstRead<Map<std::string, int32_t>> Merchandise;  // item id (decimal) to quantity offered
  OnFirstRead<model::SlotMachine> SlotMachine;
  Shared<model::Error> Error;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = Store;
    return std::tuple{Member("Identifiers", &T::Identifiers),
                      Member("Positions", &T::Positions),
                      Member("Goods", &T::Goods),
                      Member("Customization", &T::Customization),
                      Member("Merchandise", &T::Merchandise),
                      Member("SlotMachine", &T::SlotMachine),
                      Member("Error", &T::Error)};
  }
};

// The seven store floors a player can own.
struct Floor {
  int32_t Id = 0;
  int32_t Cost = 0;        // coins, when the player's level is at least LevelReq
  int32_t CreditCost = 0;  // credits otherwise
  int32_t LevelReq = 0;

  static std::span<const Floor, 7> Floors();
  // The floor after `unlocked_floors` floors, or null when all are owned (or the count is bad).
  static const Floor* Next(int32_t unlocked_floors);
  // Coins from the required level on, credits below it.
  bool PaidInCoins(int32_t level) const { return level >= LevelReq; }
  int32_t Price(int32_t level) const { return PaidInCoins(level) ? Cost : CreditCost; }
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::Store);
QUILLORA_JSON_EXTERN(game::model::SlotMachine);
QUILLORA_JSON_EXTERN(game::model::SlotMachine::Reward);

// Side-game results, deliveries, closet colour choices and a few protocol records.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/time/clocks.h"
#include "game/model/avatar.h"
#include "game/model/enums.h"
#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

// One box of the mystery-box game.
struct MysteryBox {
  std::string Type;
  std::string Value;  // JSON text: an amount, or a list of item ids
  bool Found = false;

  MBRewardType RewardType() const;
  // The amount for coins and credits (0 when the value is not an integer); 1 for other kinds.
  int32_t ValueInt() const;
  // The item ids for stockroom (collection) boxes, decoded anew on each read; absent for other
  // kinds, empty when the value is not a list of integers.
  Shared<List<int32_t>> ValueStockItem() const;
  Shared<List<int32_t>> ValueCollectionItem() const;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Type", &MysteryBox::Type), Member("Value", &MysteryBox::Value),
                      Member("Found", &MysteryBox::Found)};
  }
};

struct WheelOfFashion {
  // The prize of one spin.
  struct Reward {
    static constexpr std::string_view RewardTypeWhammy = "Whammy";
    static constexpr std::string_view RewardTypeMallDollars = "MallDollars";
    static constexpr std::string_view RewardTypeMallCredits = "MallCredits";
    static constexpr std::string_view RewardTypePremiumGift = "PremiumGift";
    static constexpr std::string_view RewardTypeMysteryGift = "MysteryGift";
    static constexpr std::string_view RewardTypeFreeSpin = "FreeSpin";
    static constexpr std::string_view RewardTypeMojo = "Mojo";
    static constexpr std::string_view RewardTypeCollection = "Collection";
    static constexpr std::string_view RewardTypeStockroom = "Stockroom";

    int32_t Choice = 0;
    int32_t Item = 0;
    std::string Type;
    float Mojo = 0;

    static constexpr auto JsonMembers() {
      using engine::json::Member;
      return std::tuple{Member("Choice", &Reward::Choice), Member("Item", &Reward::Item),
                        Member("Type", &Reward::Type), Member("Mojo", &Reward::Mojo)};
    }
  };

  struct Cell {
    std::string Reward;
    std::string Value;
    static constexpr auto JsonMembers() {
      using engine::json::Member;
      return std::tuple{Member("Reward", &Cell::Reward), Member("Value", &Cell::Value)};
    }
  };

  struct Wheel {
    OnFirstRead<List<Shared<Cell>>> data;
    Shared<UserAvatar> Avatar;
    static constexpr auto JsonMembers() {
      using engine::json::Member;
      return std::tuple{Member("data", &Wheel::data), Member("Avatar", &Wheel::Avatar)};
    }
  };
};

// A pending delivery of goods to the stockroom.
struct Delivery {
  int32_t ItemId = 0;
  int32_t Quantity = 0;
  int64_t DeliveryTime = 0;  // seconds since 1970-01-01 UTC

  bool HasArrived(int64_t now_unix_seconds) const { return now_unix_seconds >= DeliveryTime; }
  bool HasArrived(const engine::WallClock& clock) const { return HasArrived(clock.UnixSeconds()); }

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("ItemId", &Delivery::ItemId), Member("Quantity", &Delivery::Quantity),
                      Member("DeliveryTime", &Delivery::DeliveryTime)};
  }
};

// One colour or version choice of the closet; built in code.
class ColorPicker {
 public:
  int32_t Version = 0;
  std::string Name;
  std::string Url;
  std::string Hex;
  int32_t Category = 0;
  int32_t Cost = 0;
  int32_t Amount = 1;
  GameResourceType Currency = GameResourceType::None;
  // One listener slot, called with the new value when Selected changes.
  std::function<void(bool)> SelectedChanged;

  bool Selected() const { return selected_; }
  void SetSelected(bool value);

 private:
  bool selected_ = false;
};

// Records of the protocol that nothing fills or reads.
struct DeliveryTime {
  int32_t Quantity = 0;
  int32_t Time = 0;
  float Discount = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Quantity", &DeliveryTime::Quantity),
                      Member("Time", &DeliveryTime::Time),
                      Member("Discount", &DeliveryTime::Discount)};
  }
};

struct DailyStory {
  int64_t Id = 0;
  DailyStoryType Type = DailyStoryType::WheelOfFashion;
  std::string Image;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Id", &DailyStory::Id), Member("Type", &DailyStory::Type),
                      Member("Image", &DailyStory::Image)};
  }
};

struct FiveDayReward {
  FiveDayRewardType Type = FiveDayRewardType::Credit;
  int32_t Value = 0;
  int32_t Day = 0;
  int32_t DaysLeft = 0;
  bool Available = false;
  bool Collected = false;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Type", &FiveDayReward::Type),
                      Member("Value", &FiveDayReward::Value),
                      Member("Day", &FiveDayReward::Day),
                      Member("DaysLeft", &FiveDayReward::DaysLeft),
                      Member("Available", &FiveDayReward::Available),
                      Member("Collected", &FiveDayReward::Collected)};
  }
};

struct Advertisement {
  AdvertisementProvider Provider = AdvertisementProvider::Facebook;
  AdvertisementType Type = AdvertisementType::Rewarded;
  AdvertisementProduct Product = AdvertisementProduct::Spins;
  AdvertisementPlacement Placement = AdvertisementPlacement::WofSpins;
  std::string PlacementId;
  int32_t GameId = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Provider", &Advertisement::Provider),
                      Member("Type", &Advertisement::Type),
                      Member("Product", &Advertisement::Product),
                      Member("Placement", &Advertisement::Placement),
                      Member("PlacementId", &Advertisement::PlacementId),
                      Member("GameId", &Advertisement::GameId)};
  }
};

// Arguments for opening the closet.
class ClosetArgumentHandler {
 public:
  using Action = std::function<void()>;

  // "Save" / "Exit" while unset or empty; the default is stored on that read.
  const std::string& ActionButtonText();
  void SetActionButtonText(std::string text) { action_button_text_ = std::move(text); }
  const std::string& CancelButtonText();
  void SetCancelButtonText(std::string text) { cancel_button_text_ = std::move(text); }

  // A shared action that does nothing while unset (stored on that read).
  const Shared<Action>& OpenCallback();
  void SetOpenCallback(Shared<Action> action) { open_callback_ = std::move(action); }
  const Shared<Action>& CancelCallback();
  void SetCancelCallback(Shared<Action> action) { cancel_callback_ = std::move(action); }

  // Absent unless set.
  std::function<void(Shared<UserAvatar>)> ActionCallback;

 private:
  std::string action_button_text_;
  std::string cancel_button_text_;
  Shared<Action> open_callback_;
  Shared<Action> cancel_callback_;
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::MysteryBox);
QUILLORA_JSON_EXTERN(game::model::WheelOfFashion::Reward);

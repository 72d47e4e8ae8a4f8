// The game configuration sent once per log-in, with its nested records. Decoded by the strict
// reader; client-side state and caches are not part of the wire form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/model/enums.h"
#include "game/model/json.h"
#include "game/model/json_records.h"
#include "game/model/shared.h"

namespace game::model {

struct JsonDeliveryTime {
  int32_t quantity = 0;
  int32_t time = 0;
  float discount = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("quantity", &JsonDeliveryTime::quantity),
                      Member("time", &JsonDeliveryTime::time),
                      Member("discount", &JsonDeliveryTime::discount)};
  }
};

struct JsonWheelCell {
  std::string Reward;
  std::string Value;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Reward", &JsonWheelCell::Reward),
                      Member("Value", &JsonWheelCell::Value)};
  }
};

struct JsonWheel {
  Shared<List<Shared<JsonWheelCell>>> data = std::make_shared<List<Shared<JsonWheelCell>>>();
  Shared<JsonAvatar> avatar;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("data", &JsonWheel::data), Member("avatar", &JsonWheel::avatar)};
  }
};

struct JsonMakeup {
  std::string key;
  Shared<List<std::string>> value = std::make_shared<List<std::string>>();
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("key", &JsonMakeup::key), Member("value", &JsonMakeup::value)};
  }
};

struct JsonFiveDayReward {
  std::string type;  // "Credit", "Coins" or "RewardList"
  int32_t value = 0;
  // Set by the calendar.
  int32_t Day = 0;
  int32_t DaysLeft = 0;
  bool Available = false;
  bool Collected = false;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("type", &JsonFiveDayReward::type),
                      Member("value", &JsonFiveDayReward::value)};
  }
};

struct JsonDailyStory {
  static constexpr int64_t NavSelectIdUnknown = 0;
  static constexpr int64_t NavSelectIdPaySubscription = 1;
  static constexpr int64_t NavSelectIdPayCredit = 2;

  int64_t Id = 0;
  std::string Type;  // a DailyStoryType name or "NavSelect"
  std::string Image;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("Id", &JsonDailyStory::Id), Member("Type", &JsonDailyStory::Type),
                      Member("Image", &JsonDailyStory::Image)};
  }
};

struct JsonFashionShowReward {
  int32_t rank = 0;
  int32_t amount = 0;
  std::string currency;

  // `currency` with its first letter upper-cased, read as a resource name (or number); kept once
  // found. A currency that names no resource gives None.
  GameResourceType ResourceType() const;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("rank", &JsonFashionShowReward::rank),
                      Member("amount", &JsonFashionShowReward::amount),
                      Member("currency", &JsonFashionShowReward::currency)};
  }

 private:
  mutable GameResourceType resource_type_ = GameResourceType::None;
};

struct JsonBundlePrimaryAssets {
  std::string Description, CurrencyList, RewardPrizeA, RewardValueA, RewardPrizeB, RewardValueB,
      RewardPrizeC, RewardValueC, ProductId;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonBundlePrimaryAssets;
    return std::tuple{
        Member("Description", &T::Description),   Member("CurrencyList", &T::CurrencyList),
        Member("RewardPrizeA", &T::RewardPrizeA), Member("RewardValueA", &T::RewardValueA),
        Member("RewardPrizeB", &T::RewardPrizeB), Member("RewardValueB", &T::RewardValueB),
        Member("RewardPrizeC", &T::RewardPrizeC), Member("RewardValueC", &T::RewardValueC),
        Member("ProductId", &T::ProductId)};
  }
};

struct JsonBundleCampaign {
  int32_t id = 0;
  std::string target;  // "", "vip", "non_vip" or "admins"
  int32_t Priority = 0;
  Shared<List<std::string>> Platform = std::make_shared<List<std::string>>();
  Shared<JsonBundlePrimaryAssets> PrimaryAssets;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonBundleCampaign;
    return std::tuple{Member("id", &T::id), Member("target", &T::target),
                      Member("Priority", &T::Priority), Member("Platform", &T::Platform),
                      Member("PrimaryAssets", &T::PrimaryAssets)};
  }
};

struct JsonCampaigns {
  Shared<List<Shared<JsonBundleCampaign>>> bundle =
      std::make_shared<List<Shared<JsonBundleCampaign>>>();
  static constexpr auto JsonMembers() {
    return std::tuple{engine::json::Member("bundle", &JsonCampaigns::bundle)};
  }
};

struct JsonError {
  std::string message;
  int32_t code = 0;
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("message", &JsonError::message), Member("code", &JsonError::code)};
  }
};

// The game configuration.
struct JsonGame {
  Shared<List<Shared<JsonDeliveryTime>>> deliveryTimes =
      std::make_shared<List<Shared<JsonDeliveryTime>>>();
  Shared<List<int32_t>> returnGifts = MakeList<int32_t>();
  Shared<List<int32_t>> currentGifts = MakeList<int32_t>();
  Shared<List<int64_t>> levelsTable = MakeList<int64_t>();
  bool creditsDollarsSale = false;
  std::string v2CatalogPath;
  std::string snapshotBgPath;
  std::string facebookAppUrl;
  std::string webRoot;
  Shared<JsonWheel> wheel;
  Shared<List<Shared<JsonMakeup>>> makeup = std::make_shared<List<Shared<JsonMakeup>>>();
  int64_t slotMachineMallId = 0;
  Shared<List<Shared<JsonFiveDayReward>>> fiveDayRewards =
      std::make_shared<List<Shared<JsonFiveDayReward>>>();
  Shared<List<int64_t>> fiveDayRewardsItems = MakeList<int64_t>();
  Shared<List<Shared<JsonDailyStory>>> dailyStories =
      std::make_shared<List<Shared<JsonDailyStory>>>();
  Shared<List<Shared<JsonFashionShowReward>>> fashionShowRewards =
      std::make_shared<List<Shared<JsonFashionShowReward>>>();
  Shared<JsonCampaigns> campaigns;
  Shared<List<std::string>> admins = std::make_shared<List<std::string>>();
  Shared<JsonError> error;

  // The default factor from an item's coin cost to its store sale price.
  static constexpr float Markup = 1.2f;

  // The server text under which a key's colour list is stored ("110-mc", ...); "" for a number
  // that is not a key.
  static std::string_view MakeupCatalogKeyText(MakeupCatalogKey key);

  // The list of the first makeup entry whose key is the key's text (the list itself), else a new
  // empty list.
  Shared<List<std::string>> GetMakeupCatalogValues(MakeupCatalogKey key) const;
  // The text at `index`, or "" when the list has no such element.
  std::string GetMakeupCatalogValue(MakeupCatalogKey key, int32_t index) const;
  // The element at `index` read as a decimal integer; 0 when missing, empty or not a number.
  int32_t GetMakeupPrice(MakeupCatalogKey key, int32_t index) const;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonGame;
    return std::tuple{Member("deliveryTimes", &T::deliveryTimes),
                      Member("returnGifts", &T::returnGifts),
                      Member("currentGifts", &T::currentGifts),
                      Member("levelsTable", &T::levelsTable),
                      Member("creditsDollarsSale", &T::creditsDollarsSale),
                      Member("v2CatalogPath", &T::v2CatalogPath),
                      Member("snapshotBgPath", &T::snapshotBgPath),
                      Member("facebookAppUrl", &T::facebookAppUrl),
                      Member("webRoot", &T::webRoot),
                      Member("wheel", &T::wheel),
                      Member("makeup", &T::makeup),
                      Member("slotMachineMallId", &T::slotMachineMallId),
                      Member("fiveDayRewards", &T::fiveDayRewards),
                      Member("fiveDayRewardsItems", &T::fiveDayRewardsItems),
                      Member("dailyStories", &T::dailyStories),
                      Member("fashionShowRewards", &T::fashionShowRewards),
                      Member("campaigns", &T::campaigns),
                      Member("admins", &T::admins),
                      Member("error", &T::error)};
  }
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::JsonGame);

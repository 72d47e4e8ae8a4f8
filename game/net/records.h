// Records and types the operations (requests/) hand over that live outside the data model:
// the clearance answers and the store floor's own objects, which the operations only carry back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/io/json/json.h"

namespace game::store {
// Defined by the store scenes; the store floor operations hand them back unread.
class StoreShelf;
class StoreItem;
class IStockroomEntity;
}  // namespace game::store

namespace game::net {

// One clearance item; strict reader.
struct JsonUserClearanceItem {
  static constexpr int32_t ClearanceTypeDaily = 0;
  static constexpr int32_t ClearanceTypeWeekly = 1;

  int32_t itemId = 0;
  int32_t friendsNeeded = 0;
  int32_t friendsHelping = 0;
  std::shared_ptr<std::vector<std::string>> helperIds =
      std::make_shared<std::vector<std::string>>();
  int64_t endDate = 0;  // seconds since 1970-01-01 UTC
  int32_t clearanceType = ClearanceTypeDaily;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonUserClearanceItem;
    return std::tuple{Member("itemId", &T::itemId),
                      Member("friendsNeeded", &T::friendsNeeded),
                      Member("friendsHelping", &T::friendsHelping),
                      Member("helperIds", &T::helperIds),
                      Member("endDate", &T::endDate),
                      Member("clearanceType", &T::clearanceType)};
  }
};

// The player's clearance items; strict reader.
struct JsonUserClearanceResponse {
  using Items = std::vector<std::shared_ptr<JsonUserClearanceItem>>;
  bool success = false;
  std::shared_ptr<Items> clearanceItems = std::make_shared<Items>();

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("success", &JsonUserClearanceResponse::success),
                      Member("clearanceItems", &JsonUserClearanceResponse::clearanceItems)};
  }
};

// The answer to a help for a friend's clearance item; general reader.
struct JsonClearanceHelpResponse {
  struct ErrorCodes {
    static constexpr int32_t ErrorCodeNoError = -1;
    static constexpr int32_t ErrorCodeSomethingWentWrong = 0;
    static constexpr int32_t ErrorCodeUnknownClearanceType = 10;
    static constexpr int32_t ErrorCodeCantHelpYourself = 20;
    static constexpr int32_t ErrorCodeItemNotFound = 30;
    static constexpr int32_t ErrorCodeItemExpired = 40;
    static constexpr int32_t ErrorCodeWeeklyMaxItemsReceived = 50;
    static constexpr int32_t ErrorCodeDailyMaxItemsReceived = 60;
    static constexpr int32_t ErrorCodeItemAlreadyReceived = 70;
    static constexpr int32_t ErrorCodeYouAlreadyHelped = 80;
    static constexpr int32_t ErrorCodeReferrerNotFound = 90;
    static constexpr int32_t ErrorCodeUnknownUser = 100;
  };

  bool success = false;
  int32_t helperNumber = 0;
  int32_t errorMessageCode = ErrorCodes::ErrorCodeNoError;
  std::string message;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    using T = JsonClearanceHelpResponse;
    return std::tuple{Member("success", &T::success), Member("helperNumber", &T::helperNumber),
                      Member("errorMessageCode", &T::errorMessageCode),
                      Member("message", &T::message)};
  }
};

}  // namespace game::net

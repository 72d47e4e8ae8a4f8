// Where the clearance pop-up gets its items and helping friends: the game server and the social
// graph, or fixed test data that answers from memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"
#include "game/net/records.h"

namespace game::social {

// A helping friend: the friend record the multiple friend selector also shows.
struct HelpingFriendData {
  std::string Id;
  std::string Name;
  std::string PictureURL;  // empty when unknown
  bool Selected = false;
};

using ClearanceItems = std::vector<std::shared_ptr<net::JsonUserClearanceItem>>;

class IClearanceDataProviderInterface {
 public:
  virtual ~IClearanceDataProviderInterface() = default;
  // Routines that call `onDone` once.
  virtual engine::Routine GetClearanceItems(std::function<void(ClearanceItems)> onDone) = 0;
  virtual engine::Routine GetFriendData(std::string friendID,
                                        std::function<void(HelpingFriendData)> onDone) = 0;
  virtual bool IsOwnedItem(int32_t itemId) = 0;
};

class ClearanceDataProviderGraphApi : public engine::Component,
                                      public IClearanceDataProviderInterface {
 public:
  engine::Routine GetClearanceItems(std::function<void(ClearanceItems)> onDone) override;
  engine::Routine GetFriendData(std::string friendID,
                                std::function<void(HelpingFriendData)> onDone) override;
  bool IsOwnedItem(int32_t itemId) override;
};

class ClearanceDataProviderMock : public IClearanceDataProviderInterface {
 public:
  // The weekly item with 5 of 5 helping friends, the one the mock says is owned.
  static constexpr int32_t kOwnedItemId = 1004;
  static const std::vector<HelpingFriendData>& Friends();
  static ClearanceItems TestItems();

  engine::Routine GetClearanceItems(std::function<void(ClearanceItems)> onDone) override;
  engine::Routine GetFriendData(std::string friendID,
                                std::function<void(HelpingFriendData)> onDone) override;
  bool IsOwnedItem(int32_t itemId) override { return itemId == kOwnedItemId; }
};

}  // namespace game::social

/*
 * Two sources answer the same three questions: which clearance items there are, who a helping
 * friend is, and whether an item is already owned. The live source starts a network or social read
 * as a nested routine, waits for it, then reshapes the result; the test source waits on timers and
 * copies fixed records. Both hand their result to the callback as the routine's last step. A
 * friend that can't be found still yields a record, so the receiver always has a name to show.
 */
#include "game/social/clearance/clearance_providers.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/parse_decimal.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/facebook_manager.h"

namespace game::social {

namespace {

// The placeholder keeps the requested id, so the receiver can still tell which friend it stands
// for.
HelpingFriendData Unknown(std::string id) { return {std::move(id), "Quillora User", "", false}; }

}  // namespace

// ---- the game server and the social graph -------------------------------------------------------

engine::Routine ClearanceDataProviderGraphApi::GetClearanceItems(
    std::function<void(ClearanceItems)> onDone) {
  // The callback and this routine share ownership of the list, so it stays valid for whichever of
  // them finishes last.
  auto answer = std::make_shared<ClearanceItems>();
  // A failed read leaves the list empty.
  engine::Routine read = net::Net::GetUserClearance(
      [answer](std::shared_ptr<net::JsonUserClearanceResponse> response) {
        if (response && response->clearanceItems) *answer = *response->clearanceItems;
      },
      {});
  co_await read;
  // After a failed read the callback still runs, with an empty list; the receiver can't tell that
  // from a player who has no items.
  if (onDone) onDone(*answer);
}

// Fetches the whole friends list and searches it for one id. The record starts as the placeholder
// and is overwritten only on a match, so text that isn't a decimal number, a missing list and an
// unlisted friend all end the same way.
engine::Routine ClearanceDataProviderGraphApi::GetFriendData(
    std::string friendID, std::function<void(HelpingFriendData)> onDone) {
  auto friends = std::make_shared<model::Shared<model::FbUserFriendsData>>();
  engine::Routine read = shell::FacebookManager::GetFbUserFriendsData(
      [friends](model::Shared<model::FbUserFriendsData> data) { *friends = std::move(data); });
  co_await read;
  HelpingFriendData record = Unknown(friendID);
  std::optional<int64_t> id = engine::ParseDecimal<int64_t>(friendID);
  if (id && *friends && (*friends)->data) {
    for (const auto& user : *(*friends)->data) {
      if (!user || user->id != *id) continue;
      record.Id = std::to_string(user->id);
      record.Name = user->name;
      // The picture is optional at two levels; without it the name is still used and the URL stays
      // empty.
      if (user->picture && user->picture->data) record.PictureURL = user->picture->data->url;
      break;
    }
  }
  if (onDone) onDone(record);
}

// Looks the item up in the player's closet by a linear search. Before the game manager exists,
// nothing counts as owned.
bool ClearanceDataProviderGraphApi::IsOwnedItem(int32_t itemId) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return false;
  const auto& closet = *manager->User()->Wardrobe->Closet;
  return std::find(closet.begin(), closet.end(), itemId) != closet.end();
}

// ---- test data --------------------------------------------------------------------------------

const std::vector<HelpingFriendData>& ClearanceDataProviderMock::Friends() {
  static const std::vector<HelpingFriendData> kFriends = {
      {"100001", "Ava Stone", "", false}, {"100002", "Ben Carter", "", false},
      {"100003", "Cleo Park", "", false}, {"100004", "Dev Patel", "", false},
      {"100005", "Ella Moss", "", false}, {"100006", "Finn Gray", "", false},
      {"100007", "Gia Russo", "", false}};
  return kFriends;
}

ClearanceItems ClearanceDataProviderMock::TestItems() {
  // The helping count and the helper ids are set separately: item 1005 has 1 friend helping but no
  // ids. helper_count indexes Friends(), so it can't exceed the 7 entries there.
  auto item = [](int32_t id, int32_t needed, int32_t helping, int32_t helper_count, int32_t type) {
    auto record = std::make_shared<net::JsonUserClearanceItem>();
    record->itemId = id;
    record->friendsNeeded = needed;
    record->friendsHelping = helping;
    for (int32_t i = 0; i < helper_count; ++i) record->helperIds->push_back(Friends()[i].Id);
    record->endDate = 1500000000;  // long past
    record->clearanceType = type;
    return record;
  };
  using Item = net::JsonUserClearanceItem;
  return {item(1001, 3, 0, 0, Item::ClearanceTypeDaily),
          item(1003, 7, 7, 7, Item::ClearanceTypeWeekly),
          item(kOwnedItemId, 5, 5, 5, Item::ClearanceTypeWeekly),
          item(1005, 5, 1, 0, Item::ClearanceTypeWeekly),
          item(1006, 5, 2, 0, Item::ClearanceTypeWeekly)};
}

engine::Routine ClearanceDataProviderMock::GetClearanceItems(
    std::function<void(ClearanceItems)> onDone) {
  ClearanceItems items = TestItems();
  co_await engine::WaitForSeconds(2);
  // The manager must be waited for first, because the next loop reaches the catalogue through it.
  // Each wait polls every 2 seconds and has no limit.
  while (!shell::GameManager::Instance()) {
    engine::Log("waiting for game manager to be available");
    co_await engine::WaitForSeconds(2);
  }
  while (!shell::GameManager::Instance()->CatalogueController()) {
    engine::Log("waiting for catalogue controller to be available");
    co_await engine::WaitForSeconds(2);
  }
  if (onDone) onDone(items);
}

engine::Routine ClearanceDataProviderMock::GetFriendData(
    std::string friendID, std::function<void(HelpingFriendData)> onDone) {
  co_await engine::WaitForSeconds(0.1f);
  HelpingFriendData record = Unknown(friendID);
  for (const HelpingFriendData& each : Friends()) {
    if (each.Id == friendID) record = each;
  }
  if (onDone) onDone(record);
}

}  // namespace game::social

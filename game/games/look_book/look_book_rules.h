// What the look book shows, worked out apart from the screen: whose book opens, the arrows and
// counter of a page, the goods rows and the date line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/model/json_records.h"
#include "game/model/json_social.h"
#include "game/model/shared.h"

namespace game::games::look_book {

enum class LookBookControllerBehaviour : int32_t { OwnLookBook = 0, FriendsLookBook = 1 };

struct OwnerChoice {
  LookBookControllerBehaviour behaviour = LookBookControllerBehaviour::OwnLookBook;
  int64_t owner = 0;
  std::string title;
};
// `friends`: the player's relations (may be none); `store_id`: the store being shown.
OwnerChoice ChooseOwner(int64_t launch_user_id, int64_t user_id, int64_t store_id,
                        const model::List<model::Shared<model::JsonFriend>>* friends);

struct PageView {
  int index = 0;  // the look shown: the asked index held within the looks
  bool prev = false;
  bool next = false;
  std::string counter;
};
PageView PageFor(int index, size_t looks);

// The first look with `look_book_id`, else 0.
int IndexOfLook(const model::List<model::Shared<model::JsonLookBook>>& looks, int64_t look_book_id);

// The goods category's name, "Item" for one the table lacks.
std::string GetItemCategoryName(int32_t category_id);
// One goods row: the category in yellow, then the item's name.
std::string GoodsRowText(int32_t category_id, const std::string& item_name);

// Seconds since 1970 UTC in the local time `offset_minutes` from UTC, as "M/d/yyyy h:mm tt".
std::string FormatShortDateTime(int64_t seconds, int offset_minutes);

// The Graph API query for a look's author, or none when the author id is not a decimal user id
// (the text comes from another player and goes out with the player's access token).
std::optional<std::string> AuthorQuery(const std::string& other_user_id);

// The app request's data announcing a new look: a JSON object.
std::string NewLookDataJson(int64_t look_book_id, int64_t user_id);

}  // namespace game::games::look_book

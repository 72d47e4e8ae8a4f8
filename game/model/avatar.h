// The look of an avatar: worn items and makeup.
#pragma once

#include <cstdint>
#include <string>

#include "game/model/json.h"
#include "game/model/shared.h"

namespace game::model {

// Avatar piece id (decimal text) to {"version": colour version, "expires": seconds since 1970 UTC}.
using AvatarMakeup = Map<std::string, Shared<Map<std::string, int64_t>>>;

class UserAvatar {
 public:
  OnFirstRead<List<int32_t>> Items;
  // Pets are switched off: these always read as new empty lists.
  ReadsEmpty<List<int32_t>> KittyItems;
  ReadsEmpty<List<int32_t>> PuppyItems;
  OnFirstRead<AvatarMakeup> Makeup;

  // An independent deep copy; makeup entries lacking "version" or "expires" are left out.
  Shared<UserAvatar> Clone() const;

  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{
        Member("Items", &UserAvatar::Items),
        Member("KittyItems", &UserAvatar::KittyItems),
        Member("PuppyItems", &UserAvatar::PuppyItems),
        Member("Makeup", &UserAvatar::Makeup),
    };
  }
};

}  // namespace game::model

QUILLORA_JSON_EXTERN(game::model::UserAvatar);

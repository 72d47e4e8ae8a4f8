// The closet's colour choices: hair versions, eye colours and makeup from the game
// configuration's table, their names, and the checks before a colour is bought.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http/http_form.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_game.h"
#include "game/model/side_game.h"
#include "game/model/stats.h"
#include "game/model/user.h"

namespace game::closet {

inline constexpr int32_t kLipstickCategory = 1606;
inline constexpr int32_t kEyeshadowCategory = 1607;

// "MAKEUP_SUGAR_PLUM_LIPSTICK" -> "Sugar Plum".
std::string CleanUpName(std::string_view value);

// The versions of a hair item; owned or free ones cost nothing. `worn_version` is selected.
std::vector<model::ColorPicker> HairColors(int32_t category, const model::Item& hair,
                                           int64_t worn_version, const model::Wardrobe& wardrobe);
// The eye colours of the configuration, from its first row on, all free.
std::vector<model::ColorPicker> EyesColors(int32_t category, int64_t worn_version,
                                           const model::JsonGame& game);
// Lipsticks (1606) or eye shadows (1607) from the second row on: the owned ones or the others.
std::vector<model::ColorPicker> MakeupColors(int32_t category, bool return_owned,
                                             const model::JsonGame& game,
                                             const model::Wardrobe& wardrobe);

// The owned count of a makeup colour (1 when the record has none, and for other categories).
int32_t OwnedAmount(const model::ColorPicker& choice, const model::Wardrobe& wardrobe);

// What a buy button does before any request.
enum class BuyCheck { kNothing, kNotEnoughCredits, kNotEnoughCoins, kSend };
// Hair: the item's version gives the price; "Dollar" versions cost coins, any other credits.
BuyCheck CheckHairPurchase(const model::Item& hair, int32_t version, const model::Stats& stats);
// Makeup: both prices of the row, each when above 0, must be covered.
BuyCheck CheckMakeupPurchase(int32_t category, int32_t version, const model::JsonGame& game,
                             const model::Stats& stats);

engine::HttpForm HairVersionForm(int32_t item_id, int32_t version);
engine::HttpForm MakeupPurchaseForm(int32_t category, int32_t version);

}  // namespace game::closet

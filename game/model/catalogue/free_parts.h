// The character parts every player may wear without owning them. The closet offers them and the
// server accepts them in a saved outfit, so both read this one rule.
#pragma once

#include <cstdint>
#include <span>

#include "game/model/catalogue/catalogue.h"

namespace game::model {

// Skins, eyes, lips, hair and the two pet skins, in the order the closet gathers them.
std::span<const int32_t> CharacterPartCategories();

// A part of those categories that is offered (status not 0) or is not an avatar part; hair only
// when it is offered with a colour that costs nothing.
bool IsFreeCharacterPart(const Item& item);

}  // namespace game::model

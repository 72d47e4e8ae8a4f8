// The readers and writer of the store and side-game records, compiled once for all their users.
#include "game/model/json.h"
#include "game/model/side_game.h"
#include "game/model/store.h"

QUILLORA_JSON_INSTANTIATE(game::model::Store);
QUILLORA_JSON_INSTANTIATE(game::model::SlotMachine);
QUILLORA_JSON_INSTANTIATE(game::model::SlotMachine::Reward);
QUILLORA_JSON_INSTANTIATE(game::model::MysteryBox);
QUILLORA_JSON_INSTANTIATE(game::model::WheelOfFashion::Reward);

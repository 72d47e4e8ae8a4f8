// The readers and writer of the game configuration, subscriptions and error answers, compiled once
// for every file that uses them.
#include "game/model/error.h"
#include "game/model/json.h"
#include "game/model/json_game.h"
#include "game/model/subscriptions.h"

QUILLORA_JSON_INSTANTIATE(game::model::JsonGame);
QUILLORA_JSON_INSTANTIATE(game::model::Subscriptions);
QUILLORA_JSON_INSTANTIATE(game::model::ErrorResponse);

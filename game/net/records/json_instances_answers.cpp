// The readers and writer of the answer records several requests read, compiled once.
#include "game/model/json.h"
#include "game/net/records/answers.h"

QUILLORA_JSON_INSTANTIATE(game::net::ChangeResponse);

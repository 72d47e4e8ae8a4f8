// The readers and writer of the player record, its stats and its avatar, compiled once for every
// file that uses them.
#include "game/model/avatar.h"
#include "game/model/json.h"
#include "game/model/stats.h"
#include "game/model/user.h"

QUILLORA_JSON_INSTANTIATE(game::model::User);
QUILLORA_JSON_INSTANTIATE(game::model::Info);
QUILLORA_JSON_INSTANTIATE(game::model::Stats);
QUILLORA_JSON_INSTANTIATE(game::model::UserAvatar);

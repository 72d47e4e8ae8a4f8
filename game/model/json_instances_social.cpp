// The readers and writer of the friend and social-network records, compiled once for every file
// that uses them.
#include "game/model/json.h"
#include "game/model/json_social.h"

QUILLORA_JSON_INSTANTIATE(game::model::JsonFriendData);
QUILLORA_JSON_INSTANTIATE(game::model::FbUser);
QUILLORA_JSON_INSTANTIATE(game::model::FbUserFriendsData);
QUILLORA_JSON_INSTANTIATE(game::model::JsonFbAppRequest);
QUILLORA_JSON_INSTANTIATE(game::model::FashionShowAppRequestData);

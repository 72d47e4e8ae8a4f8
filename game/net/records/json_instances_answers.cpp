// The readers and writer of the answer records several requests read, compiled once.
#include "game/model/json.h"
#include "game/net/records/answers.h"

QUILLORA_JSON_INSTANTIATE(game::net::ChangeResponse);
QUILLORA_JSON_INSTANTIATE(game::net::BatchResponse);
QUILLORA_JSON_INSTANTIATE(game::net::EncodedBatchResponse);
QUILLORA_JSON_INSTANTIATE(game::net::MysteryBoxResponse);
QUILLORA_JSON_INSTANTIATE(game::net::JsonCatalogueOrderResponse);
QUILLORA_JSON_INSTANTIATE(game::net::JsonFashionShowVoteResponse);
QUILLORA_JSON_INSTANTIATE(game::net::JsonRequestedUserDataResponse);

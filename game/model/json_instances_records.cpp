// The readers and writer of the item, look book, list and currency answers, compiled once for every
// file that uses them.
#include "game/model/json.h"
#include "game/model/json_records.h"

QUILLORA_JSON_INSTANTIATE(game::model::JsonItem);
QUILLORA_JSON_INSTANTIATE(game::model::JsonLookBookData);
QUILLORA_JSON_INSTANTIATE(game::model::JsonStringDataListResponse);
QUILLORA_JSON_INSTANTIATE(game::model::JsonIntDataListResponse);
QUILLORA_JSON_INSTANTIATE(game::model::JsonPhotoIdResponse);
QUILLORA_JSON_INSTANTIATE(game::model::JsonPendingMallBundles);
QUILLORA_JSON_INSTANTIATE(game::model::JsonInGameCurrency);
QUILLORA_JSON_INSTANTIATE(game::model::JsonCurrencyList);

// The readers and writer of the fashion show records, compiled once for every file that uses them.
#include "game/model/fashion_show.h"
#include "game/model/json.h"

QUILLORA_JSON_INSTANTIATE(game::model::DictionaryFashionShow);
QUILLORA_JSON_INSTANTIATE(game::model::AllFashionShows);

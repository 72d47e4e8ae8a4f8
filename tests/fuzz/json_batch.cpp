// Batch answers: the encoded envelope (strict) and each part as the start-up load reads it, and
// the plain batch answer (general reader).
#include <cstdint>

#include "game/model/fashion_show.h"
#include "game/model/json_game.h"
#include "game/model/json_social.h"
#include "game/model/store.h"
#include "game/model/user.h"
#include "game/net/answers.h"
#include "tests/fuzz/json_support.h"

// Feeds one text to both batch forms: the general reader takes it as a plain answer, then the
// strict reader takes it as an envelope whose members are themselves JSON texts, each read again
// with its own record type.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietJson();
  auto text = fuzz::Text(data, size);
  fuzz::ReadGeneral<game::net::BatchResponse>(text);
  std::shared_ptr<game::net::EncodedBatchResponse> envelope;
  try {
    envelope = game::model::FromJsonStrict<game::net::EncodedBatchResponse>(text);
  } catch (const engine::json::JsonError&) {
    // The parts can only be reached through a readable envelope, so refused text ends here; the
    // plain reading above has already run.
    return 0;
  }
  if (!envelope) return 0;
  fuzz::ReadStrict<game::model::JsonGame>(envelope->game);
  fuzz::ReadGeneral<game::model::User>(envelope->user);
  fuzz::ReadGeneral<game::model::Store>(envelope->store);
  fuzz::ReadStrict<game::model::JsonFriendData>(envelope->relations);
  fuzz::ReadGeneral<game::model::DictionaryFashionShow>(envelope->fashionShow);
  fuzz::ReadGeneral<game::model::User>(envelope->neighbor);
  fuzz::ReadGeneral<game::model::SlotMachine>(envelope->slotMachine);
  return 0;
}

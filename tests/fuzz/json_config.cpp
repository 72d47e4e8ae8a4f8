// The game configuration answer, read strictly as the start-up batch reads it.
#include <cstdint>

#include "game/model/json_game.h"
#include "tests/fuzz/json_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietJson();
  auto text = fuzz::Text(data, size);
  fuzz::ReadStrict<game::model::JsonGame>(text);
  fuzz::ReadGeneral<game::model::JsonGame>(text);
  return 0;
}

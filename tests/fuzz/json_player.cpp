// The player record as its answers carry it (general reader), and the progress answer.
#include <cstdint>

#include "game/model/user.h"
#include "game/net/answers.h"
#include "tests/fuzz/json_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietJson();
  auto text = fuzz::Text(data, size);
  fuzz::ReadGeneral<game::model::User>(text);
  fuzz::ReadGeneral<game::net::ChangeResponse>(text);
  return 0;
}

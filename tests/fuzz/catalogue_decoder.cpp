// The catalogue body decoder (MessagePack, after inflate) and the editor records on any bytes.
#include "game/model/catalogue/catalogue_decoder.h"

#include <cstdint>

#include "engine/io/msgpack/reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  auto bytes = fuzz::Bytes(data, size);
  game::model::CatalogueDecodeResult result = game::model::DecodeCatalogue(bytes);
  if (!result.ok() && result.catalogue) __builtin_trap();  // no partial catalogue
  {
    engine::msgpack::Reader reader(bytes);
    (void)game::model::DecodeEditorItem(reader);
  }
  {
    engine::msgpack::Reader reader(bytes);
    (void)game::model::DecodeEditorItemAsset(reader);
  }
  return 0;
}

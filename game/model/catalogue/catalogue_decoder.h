// Decodes a catalogue body (MessagePack, already decompressed) into the records. Strict: every
// value must have one of its form's encodings and lie in its range; any error fails the whole
// body and no partial catalogue comes out.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/io/msgpack/reader.h"
#include "game/model/catalogue/catalogue.h"

namespace game::model {

struct CatalogueDecodeResult {
  // Absent when decoding failed, and when the body was a nil (a body that holds no catalogue).
  std::shared_ptr<Catalogue> catalogue;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// The whole body must be one value: bytes after the root map are an error.
CatalogueDecodeResult DecodeCatalogue(std::span<const uint8_t> body);

// The editor records, each a map with text keys. Absent on nil or on an error (see reader).
std::shared_ptr<EditorItem> DecodeEditorItem(engine::msgpack::Reader& reader);
std::shared_ptr<EditorItemAsset> DecodeEditorItemAsset(engine::msgpack::Reader& reader);

}  // namespace game::model

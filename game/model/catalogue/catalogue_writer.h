// Writes catalogue records in the file's form (for tests and the content generator). Numbers take
// their smallest encoding, floats are always float 32, absent texts, lists and records are nil.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/io/msgpack/writer.h"
#include "game/model/catalogue/catalogue.h"

namespace game::model {

inline constexpr uint32_t kItemElementCount = 31;

// One element of an item's array by its index (0 to 30), so a test can write short or long
// item arrays.
void WriteItemElement(engine::msgpack::Writer& w, const Item& item, uint32_t index);
void WriteItem(engine::msgpack::Writer& w, const Item& item);
void WriteItemAsset(engine::msgpack::Writer& w, const ItemAsset& asset);
void WriteHairVersion(engine::msgpack::Writer& w, const HairVersion& version);
void WriteCollection(engine::msgpack::Writer& w, const Collection& collection);
void WriteMall(engine::msgpack::Writer& w, const Mall& mall);
// The root map with the members present, in the order items, collections, malls, categories.
void WriteCatalogue(engine::msgpack::Writer& w, const Catalogue& catalogue);
std::vector<uint8_t> EncodeCatalogue(const Catalogue& catalogue);

void WriteEditorItemAsset(engine::msgpack::Writer& w, const EditorItemAsset& asset);
void WriteEditorItem(engine::msgpack::Writer& w, const EditorItem& item);

}  // namespace game::model

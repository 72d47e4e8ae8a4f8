// Byte fixtures of catalogue bodies shared by the catalogue tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/msgpack/writer.h"
#include "game/model/catalogue/catalogue.h"

namespace game::model::testing {

using Bytes = std::vector<uint8_t>;

// The 124-byte body holding the item "Tee" (id 1001) under category 504.
inline Bytes WorkedExampleBody() {
  // Grouped as: root and "items" key, the item array, its asset, id and search text, the
  // "collections" and "malls" keys with empty values, "categories".
  const std::string hex =
      "84 a5 69 74 65 6d 73 81 cd 03 e9 "
      "dc 00 1f a3 54 65 65 04 01 cd 01 f8 00 00 cc fa 00 03 ca 00 00 00 00 01 00 00 00 00 00 00 "
      "00 00 00 00 01 01 00 00 ca 00 00 00 00 ca 00 00 00 00 c0 91 "
      "97 07 00 cc c9 00 ca 00 00 00 00 ca 00 00 00 00 02 "
      "cd 03 e9 a3 74 65 65 "
      "ab 63 6f 6c 6c 65 63 74 69 6f 6e 73 80 a5 6d 61 6c 6c 73 90 "
      "aa 63 61 74 65 67 6f 72 69 65 73 81 cd 01 f8 91 cd 03 e9";
  Bytes bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The model the worked example holds.
inline std::shared_ptr<Item> TeeItem() {
  auto item = std::make_shared<Item>();
  item->Id = 1001;
  item->Name = "Tee";
  item->Type = Item::ItemType::AvatarPart;
  item->Status = 1;
  item->Category = 504;
  item->CostInCoins = 250;
  item->RequiredLevel = 3;
  item->IsPurchasable = 1;
  item->GridSlotsWidth = 1;
  item->GridSlotsHeight = 1;
  auto asset = std::make_shared<ItemAsset>();
  asset->Id = 7;
  asset->PieceId = ItemAsset::ItemAssetPieceId::GARMENT_TOP;
  asset->AssetVersion = 2;
  item->SetAssets(std::make_shared<ItemAssetList>(ItemAssetList{asset}));
  item->SearchText = "tee";
  return item;
}

inline std::shared_ptr<Catalogue> WorkedExampleCatalogue() {
  auto c = std::make_shared<Catalogue>();
  c->items = std::make_shared<ItemMap>();
  c->items->Insert(1001, TeeItem());
  c->collections = std::make_shared<CollectionMap>();
  c->malls = std::make_shared<MallList>();
  c->categories = std::make_shared<CategoryMap>();
  c->categories->Insert(504, std::make_shared<CategoryIds>(CategoryIds{1001}));
  return c;
}

using WriteFn = std::function<void(engine::msgpack::Writer&)>;

// A root map of the given (key, value writer) entries.
inline Bytes Root(const std::vector<std::pair<std::string, WriteFn>>& entries) {
  engine::msgpack::Writer w;
  w.WriteMapHeader(static_cast<uint32_t>(entries.size()));
  for (const auto& [key, write] : entries) {
    w.WriteStr(key);
    write(w);
  }
  return w.Take();
}

// {"items": {id: <record>}}
inline Bytes RootWithItem(int32_t id, const WriteFn& record) {
  return Root({{"items", [&](engine::msgpack::Writer& w) {
                  w.WriteMapHeader(1);
                  w.WriteInt(id);
                  record(w);
                }}});
}

}  // namespace game::model::testing

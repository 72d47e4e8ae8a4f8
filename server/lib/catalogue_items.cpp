/*
 * Turns a gzip MessagePack catalogue file into the plain lists the server works with. The file is
 * read, unpacked and decoded in turn, and a failure in one of these steps returns before `out` is
 * touched, so its former contents survive. After that the lists are cleared and refilled from the
 * decoded model, leaving out null entries and raising negative prices to zero.
 */
#include "server/lib/catalogue_items.h"

#include "engine/core/parse_decimal.h"
#include "engine/io/file_util.h"
#include "engine/io/msgpack/gzip.h"
#include "game/model/catalogue/catalogue_decoder.h"
#include "game/model/catalogue/free_parts.h"

namespace server {

namespace {

// Types without a case of their own count as clothing, so a type added to the model lands there
// until it gets a case here.
ItemInfo::Kind KindOf(game::model::Item::ItemType type) {
  using Type = game::model::Item::ItemType;
  switch (type) {
    case Type::PlayerGoods:
      return ItemInfo::Kind::kGoods;
    case Type::StoreItem:
      return ItemInfo::Kind::kFurniture;
    case Type::Miscellaneous:
      return ItemInfo::Kind::kDecoration;
    default:
      return ItemInfo::Kind::kClothing;
  }
}

// Dereferences `item.Assets()` unchecked, so the caller must first make sure that the list exists,
// as the loader below does.
model::JsonItem ToolRecordOf(game::model::Item& item) {
  static constexpr const char* kDisplayTypes[] = {"ST", "AP", "SP", "SR", "DR", "RS"};
  model::JsonItem record;
  record.item_id = item.Id;
  record.type_cd = static_cast<int32_t>(item.Type);
  record.category_id = item.Category;
  record.item_name = item.Name.value_or("");
  record.status = item.Status;
  for (const auto& asset : *item.Assets()) {
    if (!asset) continue;
    auto piece = std::make_shared<model::JsonItemAsset>();
    piece->item_asset_id = asset->Id;
    piece->item_id = item.Id;
    // The number indexes the table, so the order of its texts matters: 1 gives "AP" and 5 gives
    // "RS". From 6 on it is out of range and "SP" is used; a negative number becomes a huge size_t
    // and ends there too.
    auto display = static_cast<size_t>(asset->DisplayType);
    piece->display_type = display < std::size(kDisplayTypes) ? kDisplayTypes[display] : "SP";
    piece->asset_piece_id = static_cast<int32_t>(asset->PieceId);
    piece->version_id = asset->Version;
    piece->x_pos = asset->OffsetX;
    piece->y_pos = asset->OffsetY;
    piece->mobile_asset_version = static_cast<int32_t>(asset->AssetVersion);
    piece->status = 1;
    record.assets->push_back(std::move(piece));
  }
  return record;
}

}  // namespace

bool LoadCatalogueItems(const std::filesystem::path& file, CatalogueItems* out,
                        std::string* error) {
  std::string reason;
  auto bytes = engine::ReadFileToString(file, &reason);
  if (!bytes) {
    if (error) *error = "cannot read " + file.string() + ": " + reason;
    return false;
  }
  std::vector<uint8_t> body;
  if (!engine::GzipDecompress({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()},
                              &body, &reason)) {
    if (error) *error = file.string() + " is not a gzip stream: " + reason;
    return false;
  }
  auto decoded = game::model::DecodeCatalogue(body);
  if (!decoded.ok() || !decoded.catalogue) {
    if (error) *error = file.string() + " is not a catalogue: " + decoded.error;
    return false;
  }
  out->items.clear();
  out->malls.clear();
  out->tool_items.clear();
  if (decoded.catalogue->items) {
    for (const auto& [id, item] : *decoded.catalogue->items) {
      if (!item) continue;
      ItemInfo info;
      info.id = id;
      info.kind = KindOf(item->Type);
      // An item has one currency and coins win: 500 coins and 3 credits give 500 and 0, while 0
      // coins and 3 credits give 0 and 3.
      info.coins = std::max(0, item->CostInCoins);
      info.credits = info.coins > 0 ? 0 : std::max(0, item->CostInCredits);
      info.max_goods = std::max(0, item->MaxGoods);
      info.category = item->Category;
      // An item takes up at least one grid cell each way, even when the catalogue has zero or
      // less.
      info.grid_w = std::max(1, item->GridSlotsWidth);
      info.grid_h = std::max(1, item->GridSlotsHeight);
      if (item->HairVersionInfo) {
        for (const auto& version : *item->HairVersionInfo) {
          if (!version) continue;
          // As the salon's window reads it: "Credit" in credits, "Dollar" in coins.
          bool credits = version->Type == "Credit";
          // A version in some other currency is dropped, since the flag stored below can tell only
          // credits from coins.
          if (!credits && version->Type != "Dollar") continue;
          info.hair.push_back({version->Version, std::max(0, version->Cost), credits});
        }
      }
      info.free_part = game::model::IsFreeCharacterPart(*item);
      out->items.push_back(info);
      // Items without pictures stay out of the tool's map but are still in `items`. The key is the
      // catalogue map's id, whereas the record carries the item's own Id.
      if (item->Assets() && !item->Assets()->empty()) out->tool_items[id] = ToolRecordOf(*item);
    }
  }
  out->collections.clear();
  if (decoded.catalogue->collections) {
    for (const auto& [id, collection] : *decoded.catalogue->collections) {
      if (!collection) continue;
      CollectionInfo info;
      info.id = collection->Id;
      info.type = static_cast<int32_t>(collection->Type);
      info.required_level = collection->RequiredLevel;
      // Unlike an item, a collection keeps both prices when both are set.
      info.coins = std::max(0, collection->CostInCoins);
      info.credits = std::max(0, collection->CostInCredits);
      info.force_unlock = collection->ForceUnlock;
      // The local pointer keeps the outfit alive while its item list is copied.
      std::shared_ptr<game::model::UserAvatar> outfit = collection->AvatarObject();
      info.items.assign(outfit->Items->begin(), outfit->Items->end());
      out->collections.push_back(std::move(info));
    }
  }
  if (decoded.catalogue->malls) {
    for (const auto& mall : *decoded.catalogue->malls) {
      if (!mall || !mall->Id) continue;
      // Mall ids are text in the catalogue. Those that don't parse, or are zero or negative, are
      // left out without failing the load.
      auto id = engine::ParseDecimal<int64_t>(*mall->Id);
      if (id && *id > 0) out->malls.push_back(*id);
    }
  }
  return true;
}

}  // namespace server

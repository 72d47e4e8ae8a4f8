/*
 * Builds a game Item from a JSON item record, copying its fields into newly made objects and
 * converting each asset on the way.
 */
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_records.h"

namespace game::model {

Shared<Item> JsonItem::AsGameItem() const {
  // Made before the null check, so an item without assets gets an empty list, not a null one.
  auto item_assets = std::make_shared<ItemAssetList>();
  if (assets) {
    for (const auto& source : *assets) {
      // Null entries are dropped, so the result can be shorter than the source list.
      if (!source) continue;
      auto asset = std::make_shared<ItemAsset>();
      asset->Id = source->item_asset_id;
      asset->DisplayType = static_cast<ItemAsset::ItemAssetDisplayType>(
          JsonItemAsset::DisplayTypeCode(source->display_type));
      asset->PieceId = static_cast<ItemAsset::ItemAssetPieceId>(source->asset_piece_id);
      asset->Version = source->version_id;
      asset->OffsetX = source->x_pos;
      asset->OffsetY = source->y_pos;
      asset->AssetVersion = static_cast<uint32_t>(source->mobile_asset_version);
      item_assets->push_back(std::move(asset));
    }
  }
  auto item = std::make_shared<Item>();
  item->Id = item_id;
  item->Name = item_name;
  item->Type = static_cast<Item::ItemType>(type_cd);
  item->Category = category_id;
  item->SetAssets(std::move(item_assets));
  return item;
}

}  // namespace game::model

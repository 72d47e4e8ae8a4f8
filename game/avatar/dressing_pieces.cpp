// The drawing steps the avatar and the pet drawers share.
#include <algorithm>

#include "engine/core/log.h"
#include "game/avatar/dressing_controller.h"
#include "game/net/url_manager.h"
#include "game/shell/pictures/sprite_manager.h"

namespace game::avatar::pieces {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;

// Only assets with the AP display type yield a key. A key is the asset id in decimal, the same
// text FindPicture compares against.
std::vector<std::string> SelectAssetKeysForDefault(const model::ItemAssetList& assets) {
  std::vector<std::string> keys;
  for (const auto& asset : assets) {
    if (asset && asset->DisplayType == DisplayType::AP) keys.push_back(std::to_string(asset->Id));
  }
  return keys;
}

// The highest asset version stands for the whole bundle, with a floor of 1: versions 3 and 5 give
// 5, and an empty list gives 1.
uint32_t BundleVersionOf(model::Item& item) {
  uint32_t version = 1;
  for (const auto& asset : *item.Assets()) {
    if (asset) version = std::max(version, asset->AssetVersion);
  }
  return version;
}

// The item is dereferenced at once, so it must not be null. It also goes into the keeper, because
// the download callback reads it back to find the pieces to fill.
std::shared_ptr<shell::AssetBundleKeeper> ItemKeeper(const std::shared_ptr<model::Item>& item,
                                                     std::vector<std::string> keys,
                                                     shell::AssetBundleKeeper::CallbackType cb) {
  return std::make_shared<shell::AssetBundleKeeper>(
      item->Id,
      net::UrlManager::Instance().BuildAssetBundleUrl(item->Id, model::AssetBundleType::Item),
      BundleVersionOf(*item), std::move(keys), std::move(cb), item);
}

const model::ItemAsset* FindPicture(model::Item& item, const std::string& asset_id) {
  for (const auto& asset : *item.Assets()) {
    if (asset && std::to_string(asset->Id) == asset_id) return asset.get();
  }
  return nullptr;
}

bool MayHaveClientSprites(const model::Item& item) {
  using Type = model::Item::ItemType;
  return item.Type == Type::AvatarPart || item.Type == Type::PuppyPart ||
         item.Type == Type::KittyPart;
}

std::optional<std::map<std::string, std::shared_ptr<engine::Sprite>>> ClientSprites(
    const model::Item& item, const std::vector<std::string>& keys) {
  if (!MayHaveClientSprites(item) || !shell::SpriteManager::IsSpriteExistInClient(item.Id))
    return std::nullopt;
  auto sprites = shell::SpriteManager::GetSpritesForAssets(item.Id, keys);
  // All or nothing: with three keys and two sprites the result is none, and ApplyItem goes on to
  // request the bundle.
  if (sprites.size() != keys.size()) return std::nullopt;
  return sprites;
}

// The list entry goes before the object is destroyed, because a reference to a destroyed piece
// reads as none and would no longer match the pointer. The list changes here, so callers loop over
// a copy of it.
void Remove(BodyAssetList& list, AvatarAsset* piece) {
  if (!piece) return;
  piece->ClearSprite();
  list.erase(
      std::remove_if(list.begin(), list.end(),
                     [piece](const engine::Ref<AvatarAsset>& r) { return r.get() == piece; }),
      list.end());
  engine::GameObject::Destroy(&piece->game_object());
}

void Render(const BodyAssetList& list, const std::shared_ptr<model::Item>& item,
            const std::string& asset_id, std::shared_ptr<engine::Sprite> sprite) {
  if (!item || !sprite) return;
  const model::ItemAsset* picture = FindPicture(*item, asset_id);
  if (!picture || picture->PieceId == PieceId::UNDEFINED) return;
  for (const auto& piece : list) {
    // The item id must match too, so a late download draws nothing on its successor: if item 12
    // gave way to item 15 in the meantime, no piece carries 12.
    if (piece && piece->itemId == item->Id && piece->assetPieceId == picture->PieceId) {
      piece->Init(std::move(sprite), *picture, item->Category, item->Id);
      return;
    }
  }
}

// Counts the related pieces that stand before the asset in the list. With pieces 1501, 1502, 1501
// and 1501 as the related id, the first gets 0 and the third gets 1. An asset that is not in the
// list gets the full count.
int32_t OffsetInGroup(const BodyAssetList& list, const AvatarAsset& asset,
                      const std::vector<int32_t>& related) {
  int32_t k = 0;
  for (const auto& piece : list) {
    if (!piece) continue;
    if (piece.get() == &asset) return k;
    if (std::find(related.begin(), related.end(), static_cast<int32_t>(piece->assetPieceId)) !=
        related.end())
      ++k;
  }
  return k;
}

AvatarAsset* CreateOnAnchor(AvatarSubBone* anchor, const engine::Prefab& piece_template,
                            const model::ItemAsset& asset) {
  if (!anchor) {
    engine::LogWarning("no bone for item id: " + std::to_string(asset.Id) +
                       ", asset piece id: " + PieceIdName(static_cast<int32_t>(asset.PieceId)));
    return nullptr;
  }
  if (!piece_template) return nullptr;
  engine::GameObject* object =
      engine::Instantiate(piece_template, &anchor->game_object().transform());
  return object ? object->GetComponent<AvatarAsset>() : nullptr;
}

AvatarAsset* FirstWithPieceId(const BodyAssetList& list, PieceId piece_id) {
  for (const auto& piece : list) {
    if (piece && piece->assetPieceId == piece_id) return piece.get();
  }
  return nullptr;
}

}  // namespace game::avatar::pieces

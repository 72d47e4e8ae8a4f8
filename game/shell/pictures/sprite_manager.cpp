/*
 * Tells whether an item's picture ships with the client and loads such pictures by asset id. Fixed
 * id lists decide membership. An item of the three skin lists is looked up in its atlas first, and
 * a separate sprite in the item's folder is tried when the atlas gives nothing. Loaded atlases
 * stay in a static map shared between calls until ForgetAtlases empties it.
 */
#include "game/shell/pictures/sprite_manager.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace game::shell {
namespace {

bool Holds(const std::vector<int64_t>& list, int64_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

const std::vector<int64_t> SpriteManager::Skin = {
    41, 422, 701, 731, 732, 733, 11859, 11860, 11861, 11862, 11863, 11864, 15959, 26210, 26211};
const std::vector<int64_t> SpriteManager::KittySkin = {8343, 8342, 8334};
const std::vector<int64_t> SpriteManager::PuppySkin = {728, 730, 1192, 2899, 2146, 2921, 2170};
const std::vector<int64_t> SpriteManager::Eyes = {1313, 1317,  1318,  1319,  1320,  1321,
                                                  1322, 1323,  1324,  1325,  1326,  1327,
                                                  1328, 11736, 23471, 23479, 38253, 28354};
const std::vector<int64_t> SpriteManager::Mouth = {1330,  1337,  1338,  1339,  1340,  1341,  1342,
                                                   1345,  1346,  1347,  11741, 25434, 25435, 25436,
                                                   38922, 38967, 42966, 42967, 42968, 43021};
std::map<int32_t, std::shared_ptr<engine::SpriteAtlas>> SpriteManager::_itemAtlases;

bool SpriteManager::IsSpriteExistInClient(int64_t id) {
  return Holds(Eyes, id) || Holds(Mouth, id) || IsItemWithAtlas(id);
}

// Eyes and mouths are left out on purpose of the lookup: GetSpritesForAssets then goes straight to
// their separate sprites.
bool SpriteManager::IsItemWithAtlas(int64_t id) {
  return Holds(Skin, id) || Holds(KittySkin, id) || Holds(PuppySkin, id);
}

std::map<std::string, std::shared_ptr<engine::Sprite>> SpriteManager::GetSpritesForAssets(
    int64_t item_id, std::span<const std::string> asset_ids) {
  std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
  const std::string item = std::to_string(item_id);
  for (const std::string& asset_id : asset_ids) {
    std::shared_ptr<engine::Sprite> sprite;
    if (IsItemWithAtlas(item_id)) {
      // The narrowing loses nothing, since only listed ids get here and the largest of them is
      // 26211.
      auto key = static_cast<int32_t>(item_id);
      // operator[] adds a null entry for a new item, and the reference lets the load below fill
      // that slot. After the erase in the failure branch the reference is dead and must not be
      // used.
      std::shared_ptr<engine::SpriteAtlas>& atlas = _itemAtlases[key];
      if (!atlas)
        atlas = engine::Resources::Load<engine::SpriteAtlas>("Sprites/Items/" + item + "_item");
      if (atlas) {
        sprite = atlas->GetSprite(asset_id);
      } else {
        _itemAtlases.erase(key);  // the next call tries again
        engine::LogError("got null atlas for item: " + item);
      }
    }
    if (!sprite) {
      sprite = engine::Resources::Load<engine::Sprite>("Sprites/Items/" + item + "/" + asset_id);
    }
    if (sprite) {
      // An asset found nowhere gets no entry, and a repeated asset id shares one.
      sprites[asset_id] = std::move(sprite);
    } else {
      engine::LogWarning("WARNING! Not using bundled atlas as it need to be updated for item: " +
                         item + " (asset: " + asset_id + ")");
    }
  }
  return sprites;
}

void SpriteManager::ForgetAtlases() { _itemAtlases.clear(); }

}  // namespace game::shell

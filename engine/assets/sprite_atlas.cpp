/*
 * Builds an atlas from a bundle and looks pictures up by name with a linear scan, which keeps the
 * order they were added in.
 */
#include "engine/assets/sprite_atlas.h"

namespace engine {

std::shared_ptr<SpriteAtlas> SpriteAtlas::FromBundle(AssetBundle& bundle, std::string name) {
  auto atlas = std::make_shared<SpriteAtlas>(name.empty() ? bundle.id() : std::move(name));
  for (const std::string& picture : bundle.GetAllAssetNames()) {
    // A null sprite is skipped, so the atlas can hold fewer pictures than the bundle has entries.
    if (auto sprite = bundle.LoadSprite(picture)) atlas->Add(picture, std::move(sprite));
  }
  return atlas;
}

void SpriteAtlas::Add(std::string picture_name, std::shared_ptr<Sprite> sprite) {
  for (auto& [name, held] : sprites_) {
    if (name == picture_name) {
      // Swapped in place, so the picture keeps its position and names stay unique; GetSprite can
      // stop at the first match.
      held = std::move(sprite);
      return;
    }
  }
  sprites_.emplace_back(std::move(picture_name), std::move(sprite));
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view picture_name) const {
  for (const auto& [name, sprite] : sprites_) {
    if (name == picture_name) return sprite;
  }
  return nullptr;
}

std::vector<std::string> SpriteAtlas::GetSpriteNames() const {
  std::vector<std::string> names;
  names.reserve(sprites_.size());
  for (const auto& entry : sprites_) names.push_back(entry.first);
  return names;
}

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/gfx/sprite.h"

namespace engine {

// Sprites looked up by picture name. Atlases shipped with the client are bundle files (see
// bundle_format.h) whose entries are the pictures.
class SpriteAtlas {
 public:
  SpriteAtlas() = default;
  explicit SpriteAtlas(std::string name) : name_(std::move(name)) {}

  // Decodes every entry of the bundle; entries that fail to decode are left out (logged).
  static std::shared_ptr<SpriteAtlas> FromBundle(AssetBundle& bundle, std::string name = {});

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Replaces a picture of the same name.
  void Add(std::string picture_name, std::shared_ptr<Sprite> sprite);
  // nullptr when the atlas has no picture of that name.
  std::shared_ptr<Sprite> GetSprite(std::string_view picture_name) const;
  size_t sprite_count() const { return sprites_.size(); }
  std::vector<std::string> GetSpriteNames() const;

 private:
  std::string name_;
  std::vector<std::pair<std::string, std::shared_ptr<Sprite>>> sprites_;  // added order
};

}  // namespace engine

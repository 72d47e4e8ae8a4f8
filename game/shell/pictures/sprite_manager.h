// The few item pictures that ship with the client (avatar skins, eyes and mouths, kitty and puppy
// skins), so an avatar can be drawn before any bundle has arrived. Everything else, and a listed
// item whose assets were not all found, comes through the bundle pipeline.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/sprite_atlas.h"
#include "engine/gfx/sprite.h"

namespace game::shell {

class SpriteManager {
 public:
  static const std::vector<int64_t> Skin;
  static const std::vector<int64_t> KittySkin;
  static const std::vector<int64_t> PuppySkin;
  static const std::vector<int64_t> Eyes;
  static const std::vector<int64_t> Mouth;

  static bool IsSpriteExistInClient(int64_t id);
  static bool IsItemWithAtlas(int64_t id);
  // Asset id to sprite for every id found; the caller compares the size with what it asked for.
  static std::map<std::string, std::shared_ptr<engine::Sprite>> GetSpritesForAssets(
      int64_t item_id, std::span<const std::string> asset_ids);

  // Forgets the atlases loaded so far (tests, a new resource library).
  static void ForgetAtlases();

 private:
  static std::map<int32_t, std::shared_ptr<engine::SpriteAtlas>> _itemAtlases;
};

}  // namespace game::shell

// The pieces of an avatar rig: joints, the anchors drawn pieces hang on, and the drawn pieces
// themselves, with the rules that name, place and order them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/gfx/renderer.h"
#include "game/model/catalogue/catalogue.h"

namespace game::avatar {

using PieceId = model::ItemAsset::ItemAssetPieceId;

class AvatarBone : public engine::Component {
 public:
  enum class BoneType : int32_t {
    Face = 0,
    Hair = 1,
    Torso = 2,
    ArmRight = 3,
    ArmLeft = 4,
    ForearmRight = 5,
    ForearmLeft = 6,
    HandRight = 7,
    HandLeft = 8,
    ThighRightFwd = 9,
    ThighRightSide = 10,
    ThighLeftFwd = 11,
    ThighLeftSide = 12,
    ShinRightFwd = 13,
    ShinRightSide = 14,
    ShinLeftFwd = 15,
    ShinLeftSide = 16,
    FootRightFwd = 17,
    FootRightSide = 18,
    FootLeftFwd = 19,
    FootLeftSide = 20,
    Bag = 21,
    BagLeft = 22,
  };
  BoneType boneType = BoneType::Face;
  int32_t renderingPriority = 0;
};

class AvatarSubBone : public engine::Component {
 public:
  int32_t renderingPriority = 0;
  int32_t parentRenderingPriority = 0;
};

// The leg flags the animations hand to SwitchLegs.
enum class AvatarSkeletonLegs : int32_t {
  None = 0,
  LEFT_FWD = 2,
  LEFT_SIDE = 4,
  RIGHT_FWD = 8,
  RIGHT_SIDE = 16,
};

// One drawn piece of an avatar or a pet.
class AvatarAsset : public engine::Component {
 public:
  engine::SpriteRenderer* spriteRenderer = nullptr;
  int32_t itemCategory = 0;
  int32_t itemId = 0;
  PieceId assetPieceId = PieceId::UNDEFINED;

  void Awake() override;
  // Shows one item picture (or nothing yet, with no sprite): fields, placement and name.
  void Init(std::shared_ptr<engine::Sprite> sprite, const model::ItemAsset& item_asset,
            int32_t item_category, int32_t item_id);
  void ClearSprite();
};

// "item-<item id>-assetPieceId-<piece id>": how the item-offset tool finds a piece.
std::string PieceObjectName(int64_t item_id, int32_t piece_id);

// The enumeration name of a piece id ("HAIR_FRONT"); the digits for a number it lacks.
std::string PieceIdName(int32_t piece_id);
// "RIGHT_SHOE_HIGH_FWD" -> "RightShoeHighFwd".
std::string CamelCase(std::string_view upper_snake);

// The sorting order of a piece on an anchor: parent priority, priority and the piece's place in
// its group written one after the other and read back as a 32-bit number. The rig keeps fixed
// widths so the digits never collide; a text that does not fit is logged and gives 0.
int32_t ConcatSortingOrder(int32_t parent_priority, int32_t priority, int32_t k);

// Puppy breeds: the body each skin item is drawn on, and the local placement of its parts.
enum class PuppyBreed : int32_t { Chihuahua, Pug, Yorkie, Poodle, Pom, Dalmatian, Retriever };
// The breed group of a skin item id; none outside the groups.
std::optional<PuppyBreed> PuppyBreedOfItem(int32_t skin_item_id);
// The body template a skin is drawn on: its group's, pom for every other id.
PuppyBreed PuppyBodyForItem(int32_t skin_item_id);
std::string_view PuppyBreedName(PuppyBreed breed);

struct PuppyPartPlacement {
  float x = 0;
  float y = 0;
  std::optional<float> rotation;  // degrees about z
};
// The placement of one part of a puppy skin; none for a skin outside the groups and for the
// brows.
std::optional<PuppyPartPlacement> PuppyPartPlacementFor(int32_t skin_item_id, int32_t piece_id);

}  // namespace game::avatar

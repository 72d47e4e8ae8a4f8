/*
 * Ties the rig built from data to fixed slots and lookups, so that other code asks for bones by
 * type, anchors by piece id and body pieces by enumerator. Bind fills all three stores from names
 * derived here and must run before the getters can return anything. The getters answer null for
 * what the rig lacks, so their callers have to test the result.
 */
#include "game/avatar/body_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace game::avatar {
namespace {

// The ranges hold 9 + 13 + 12 + 24 + 8 = 66 ids, the number of anchors the rig is expected to
// have. An id added here also needs an anchor in the rig data, or Bind logs a warning.
bool HasAnchor(int32_t id) {
  return (id >= 102 && id <= 110) || (id >= 196 && id <= 208) || (id >= 300 && id <= 311) ||
         (id >= 401 && id <= 424) || (id >= 501 && id <= 508);
}

}  // namespace

const std::array<const char*, BodyController::kFixedPieceCount>&
BodyController::FixedPieceFields() {
  // The order must match FixedPiece, as Bind uses one index for both. Two swapped names would bind
  // the wrong objects with no warning.
  static const std::array<const char*, kFixedPieceCount> kFields = {"assetSkinFace",
                                                                    "assetMouth",
                                                                    "assetEyes",
                                                                    "assetEyebrows",
                                                                    "assetEyeMakeup",
                                                                    "assetSkinTorso",
                                                                    "assetSkinArmRight",
                                                                    "assetSkinArmLeft",
                                                                    "assetSkinForearmRight",
                                                                    "assetSkinForearmLeft",
                                                                    "assetSkinHandRight",
                                                                    "assetSkinHandLeft",
                                                                    "assetSkinThighRightFwd",
                                                                    "assetSkinThighRightSide",
                                                                    "assetSkinThighLeftFwd",
                                                                    "assetSkinThighLeftSide",
                                                                    "assetSkinShinRightFwd",
                                                                    "assetSkinShinRightSide",
                                                                    "assetSkinShinLeftFwd",
                                                                    "assetSkinShinLeftSide",
                                                                    "assetSkinFootRightFwd",
                                                                    "assetSkinFootRightSide",
                                                                    "assetSkinFootRightSideHigh",
                                                                    "assetSkinFootRightSideMedium",
                                                                    "assetSkinFootLeftFwd",
                                                                    "assetSkinFootLeftSide",
                                                                    "assetSkinFootLeftSideHigh",
                                                                    "assetSkinFootLeftSideMedium"};
  return kFields;
}

const std::vector<int32_t>& BodyController::AnchoredPieceIds() {
  // Built on the first call and shared afterwards; counting upwards leaves the ids sorted.
  static const std::vector<int32_t> kIds = [] {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id <= 624; ++id) {
      if (HasAnchor(id)) ids.push_back(id);
    }
    return ids;
  }();
  return kIds;
}

std::string BodyController::SubBoneFieldFor(int32_t piece_id) {
  if (!HasAnchor(piece_id)) return "";
  // A piece id named HAIR_FRONT gives "subBoneHairFront", which must be the anchor's field name in
  // the rig data.
  return "subBone" + CamelCase(PieceIdName(piece_id));
}

void BodyController::Bind(const RigObjects& objects) {
  for (const auto& [field, bone] : objects.bones) {
    auto index = static_cast<size_t>(bone->boneType);
    // A negative type turns into a huge index in the cast, so this one comparison covers both
    // ends. When two bones share a type, the later one takes the slot.
    if (index < bones_.size()) bones_[index] = bone;
  }
  for (int32_t id : AnchoredPieceIds()) {
    std::string field = SubBoneFieldFor(id);
    if (AvatarSubBone* anchor = objects.Anchor(field)) {
      // A missing anchor gets no map entry, so GetSubBone returns null for it and no piece can be
      // hung there.
      anchors_[id] = anchor;
    } else {
      engine::LogWarning("rig has no anchor " + field);
    }
  }
  for (int i = 0; i < kFixedPieceCount; ++i) {
    fixed_[static_cast<size_t>(i)] = objects.Piece(FixedPieceFields()[static_cast<size_t>(i)]);
    if (!fixed_[static_cast<size_t>(i)]) {
      engine::LogWarning(std::string("rig has no piece ") +
                         FixedPieceFields()[static_cast<size_t>(i)]);
    }
  }
}

AvatarSubBone* BodyController::GetSubBone(PieceId asset_piece_id) const {
  auto it = anchors_.find(static_cast<int32_t>(asset_piece_id));
  return it == anchors_.end() ? nullptr : it->second.get();
}

AvatarBone* BodyController::GetBodyPart(AvatarBone::BoneType bone_type) const {
  auto index = static_cast<size_t>(bone_type);
  // Hair is refused even if its slot is filled, so callers can't reach that bone through this
  // getter.
  if (index >= bones_.size() || bone_type == AvatarBone::BoneType::Hair) return nullptr;
  return bones_[index].get();
}

void BodyController::SetBonesState(bool active) {
  // Goes over the slots directly and so includes the hair bone. Switching on shows both the
  // forward and the side legs; SwitchLegs has to run afterwards to hide one set.
  for (const auto& bone : bones_) {
    if (bone) bone->game_object().SetActive(active);
  }
}

std::vector<engine::Ref<AvatarAsset>> BodyController::BodyAssetsInDrawOrder() const {
  std::vector<engine::Ref<AvatarAsset>> assets;
  // Two passes: 24 skin pieces in declared order, then the four face features, which gives 28.
  // Pieces that Bind didn't find are still listed as empty references, so users of the list must
  // test each one.
  for (int i = assetSkinFace; i < kFixedPieceCount; ++i) {
    if (i == assetMouth || i == assetEyes || i == assetEyebrows || i == assetEyeMakeup) continue;
    assets.push_back(fixed_[static_cast<size_t>(i)]);
  }
  for (FixedPiece face : {assetMouth, assetEyes, assetEyebrows, assetEyeMakeup})
    assets.push_back(fixed_[face]);
  return assets;
}

}  // namespace game::avatar

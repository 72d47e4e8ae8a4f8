// The human rig: 22 bones, the 66 anchors drawn pieces hang on and the 28 fixed pieces of the bare
// body and the face, all built from the rig data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/avatar/avatar_parts.h"
#include "game/avatar/rig.h"

namespace game::avatar {

class BodyController : public engine::Component {
 public:
  // The fixed pieces in declared order.
  enum FixedPiece : int {
    assetSkinFace,
    assetMouth,
    assetEyes,
    assetEyebrows,
    assetEyeMakeup,
    assetSkinTorso,
    assetSkinArmRight,
    assetSkinArmLeft,
    assetSkinForearmRight,
    assetSkinForearmLeft,
    assetSkinHandRight,
    assetSkinHandLeft,
    assetSkinThighRightFwd,
    assetSkinThighRightSide,
    assetSkinThighLeftFwd,
    assetSkinThighLeftSide,
    assetSkinShinRightFwd,
    assetSkinShinRightSide,
    assetSkinShinLeftFwd,
    assetSkinShinLeftSide,
    assetSkinFootRightFwd,
    assetSkinFootRightSide,
    assetSkinFootRightSideHigh,
    assetSkinFootRightSideMedium,
    assetSkinFootLeftFwd,
    assetSkinFootLeftSide,
    assetSkinFootLeftSideHigh,
    assetSkinFootLeftSideMedium,
    kFixedPieceCount,
  };
  static const std::array<const char*, kFixedPieceCount>& FixedPieceFields();
  // The 66 piece ids with an anchor, in the order of the piece-id table.
  static const std::vector<int32_t>& AnchoredPieceIds();
  // "subBone" + the piece id's name in camel case; empty for an id without an anchor.
  static std::string SubBoneFieldFor(int32_t piece_id);

  // Takes its bones, anchors and fixed pieces from objects built from the rig data. A field the
  // data lacks is logged and stays none.
  void Bind(const RigObjects& objects);

  AvatarSubBone* GetSubBone(PieceId asset_piece_id) const;
  AvatarBone* GetBodyPart(AvatarBone::BoneType bone_type) const;
  void SetBonesState(bool active);

  AvatarAsset* asset(FixedPiece piece) const { return fixed_[piece].get(); }
  // The 28 fixed pieces in the order a full redraw lists them.
  std::vector<engine::Ref<AvatarAsset>> BodyAssetsInDrawOrder() const;

 private:
  std::array<engine::Ref<AvatarBone>, 23> bones_;
  std::map<int32_t, engine::Ref<AvatarSubBone>> anchors_;
  std::array<engine::Ref<AvatarAsset>, kFixedPieceCount> fixed_;
};

}  // namespace game::avatar

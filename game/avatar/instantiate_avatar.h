// The one way to put an avatar into a scene: the rig from its data, the dressing component, the
// two pet drawers, the shipped animator and the tap area. The store, the closet and the side
// games place the returned avatar and dress it with DressAll.
#pragma once

#include <memory>
#include <string>

#include "engine/core/transform.h"
#include "game/avatar/dressing_controller.h"

namespace game::avatar {

struct AvatarOptions {
  std::string name = "Avatar";
  // The player's own avatar follows the closet's saves and makeup.
  bool is_user_avatar = false;
  std::string rig_path = "avatar/Human";
  std::string animator_path = "Avatar";
  // Where the pet drawers sit beside the avatar (their bodies add their own offsets).
  engine::Vector3 kitty_position{-260, 0, 0};
  engine::Vector3 puppy_position{120, 0, 0};
  std::shared_ptr<model::CatalogueController> catalogue;
  AssetBundleRequester request_asset_bundle;
};

// None, with the error logged, when the rig data cannot be read.
DressingController* InstantiateAvatar(engine::Transform* parent, const AvatarOptions& options = {});

}  // namespace game::avatar

// Rig data: the bones, anchors and fixed pieces of an avatar or a pet body as the files under
// assets/avatar describe them, and the objects built from it. The code never places a bone or
// chooses a priority itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "game/avatar/avatar_parts.h"

namespace game::avatar {

struct RigData {
  struct Bone {
    std::string field;
    int32_t type = 0;
    std::string parent;  // empty: the rig's root
    engine::Vector2 at;
    int32_t priority = 0;
  };
  struct Anchor {
    std::string field;
    std::string bone;
    engine::Vector2 at;
    int32_t priority = 0;
    int32_t parent_priority = 0;
  };
  struct Piece {
    std::string field;
    std::string bone;
    engine::Vector2 at;
    int32_t piece = 0;
    int32_t category = 0;
    int32_t order = 0;
    std::string sprite;  // resource path of the default picture; may be missing
  };
  struct TapArea {
    engine::Vector3 center;
    engine::Vector3 size;
  };

  std::string name;
  std::string sorting_layer = "Default";
  engine::Vector3 piece_scale{1, 1, 1};
  // An optional node between the root and everything else (a breed's proportions).
  std::string frame_field;
  float frame_scale = 1;
  std::vector<Bone> bones;
  std::vector<Anchor> anchors;
  std::vector<Piece> pieces;
  std::optional<TapArea> tap_area;

  // Parses one rig file; none with *error set when it is malformed. Priorities outside the fixed
  // widths the sorting orders rely on (parents 10 to 99, anchors 0 to 9) are refused.
  static std::optional<RigData> Parse(std::string_view json, std::string* error);
  // "avatar/Human" -> assets/avatar/Human.json through the resource library; cached. None, with
  // the error logged, when it cannot be read.
  static std::shared_ptr<const RigData> Load(std::string_view resource_path);
};

// The objects built from rig data, by field name.
struct RigObjects {
  std::map<std::string, AvatarBone*> bones;
  std::map<std::string, AvatarSubBone*> anchors;
  std::vector<std::pair<std::string, AvatarAsset*>> pieces;  // in the data's order

  AvatarAsset* Piece(std::string_view field) const;
  AvatarSubBone* Anchor(std::string_view field) const;
};

// The piece template: one sprite object with its AvatarAsset, at the rig's piece scale.
engine::Prefab PieceTemplate(const RigData& rig);

// Builds the rig under `root`. Fixed pieces sit on a holder at their place, so an item picture
// drawn on them is placed around that point.
RigObjects BuildRig(const RigData& rig, engine::Transform* root);

}  // namespace game::avatar

/*
 * Turns a JSON rig description into plain data and then into a tree of game objects. Load fetches
 * the text resource, hands it to Parse and caches the result. BuildRig walks the parsed lists and
 * makes the bones first, because anchors and pieces look up their parents among them. The Read
 * helpers share one contract: false means the parse must stop, with the reason left in *error.
 * RigObjects indexes the built components by field name and does not own them.
 */
#include "game/avatar/rig.h"

#include <rapidjson/document.h>

#include "engine/assets/resources.h"
#include "engine/core/log.h"

namespace game::avatar {
namespace {

using Value = rapidjson::Value;

// An absent or null member is a failure only when required. Otherwise the result is true and *out
// is left as it was, so the default set in RigData survives.
bool ReadText(const Value& object, const char* name, std::string* out, bool required,
              std::string* error) {
  auto it = object.FindMember(name);
  if (it == object.MemberEnd() || it->value.IsNull()) {
    if (required) *error = std::string("missing \"") + name + "\"";
    return !required;
  }
  // A value of the wrong type fails even for an optional member, so a mistyped entry is not
  // silently taken as absent.
  if (!it->value.IsString()) {
    *error = std::string("\"") + name + "\" is not a text";
    return false;
  }
  *out = it->value.GetString();
  return true;
}

bool ReadInt(const Value& object, const char* name, int32_t* out, std::string* error) {
  auto it = object.FindMember(name);
  if (it == object.MemberEnd() || !it->value.IsInt()) {
    *error = std::string("\"") + name + "\" is missing or not a whole number";
    return false;
  }
  *out = it->value.GetInt();
  return true;
}

// The array must hold exactly `count` numbers. A bad element stops the loop with the earlier ones
// already written to `out`, so callers must drop the buffer on false.
bool ReadNumbers(const Value& object, const char* name, float* out, size_t count,
                 std::string* error) {
  auto it = object.FindMember(name);
  if (it == object.MemberEnd() || !it->value.IsArray() || it->value.Size() != count) {
    *error = std::string("\"") + name + "\" needs " + std::to_string(count) + " numbers";
    return false;
  }
  for (rapidjson::SizeType i = 0; i < count; ++i) {
    if (!it->value[i].IsNumber()) {
      *error = std::string("\"") + name + "\" holds a value that is not a number";
      return false;
    }
    out[i] = it->value[i].GetFloat();
  }
  return true;
}

// The key is fixed as "at". The pair goes through a local array, so *out changes only when both
// numbers were read.
bool ReadPoint(const Value& object, engine::Vector2* out, std::string* error) {
  float xy[2];
  if (!ReadNumbers(object, "at", xy, 2, error)) return false;
  *out = {xy[0], xy[1]};
  return true;
}

}  // namespace

std::optional<RigData> RigData::Parse(std::string_view json, std::string* error) {
  std::string ignored;
  // Gives the helpers a place to write, so they can set *error without testing for null.
  if (!error) error = &ignored;
  rapidjson::Document document;
  // The iterative parser keeps deep nesting off the call stack, and passing the length means the
  // view needs no terminating zero.
  document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (document.HasParseError() || !document.IsObject()) {
    *error = "not a JSON object";
    return std::nullopt;
  }
  RigData rig;
  if (!ReadText(document, "name", &rig.name, true, error)) return std::nullopt;
  if (!ReadText(document, "sorting_layer", &rig.sorting_layer, false, error)) return std::nullopt;
  float scale[3] = {1, 1, 1};
  // An absent scale keeps 1, 1, 1, but a member that is present must be a list of three numbers;
  // null is refused here, unlike in ReadText.
  if (document.HasMember("piece_scale") && !ReadNumbers(document, "piece_scale", scale, 3, error))
    return std::nullopt;
  rig.piece_scale = {scale[0], scale[1], scale[2]};
  // A frame that is absent or not an object leaves frame_field empty, which BuildRig takes as no
  // frame node. Inside a frame, "field" is required and "scale" defaults to 1.
  if (auto frame = document.FindMember("frame");
      frame != document.MemberEnd() && frame->value.IsObject()) {
    if (!ReadText(frame->value, "field", &rig.frame_field, true, error)) return std::nullopt;
    float s = 1;
    if (auto found = frame->value.FindMember("scale"); found != frame->value.MemberEnd()) {
      if (!found->value.IsNumber()) {
        *error = "\"scale\" of the frame is not a number";
        return std::nullopt;
      }
      s = found->value.GetFloat();
    }
    rig.frame_scale = s;
  }
  // Gives null both for a missing member and for one that is not a list. The pointer leads into
  // `document`, so it must not outlive this call.
  auto list = [&](const char* name) -> const Value* {
    auto it = document.FindMember(name);
    if (it == document.MemberEnd() || !it->value.IsArray()) return nullptr;
    return &it->value;
  };
  // Bones are optional: without a list, everything hangs from the root or the frame.
  if (const Value* bones = list("bones")) {
    for (const Value& entry : bones->GetArray()) {
      Bone bone;
      // The object test must come first, since the member lookups in the helpers are valid only on
      // a JSON object.
      if (!entry.IsObject() || !ReadText(entry, "field", &bone.field, true, error) ||
          !ReadText(entry, "parent", &bone.parent, false, error) ||
          !ReadInt(entry, "type", &bone.type, error) ||
          !ReadInt(entry, "priority", &bone.priority, error) || !ReadPoint(entry, &bone.at, error))
        return std::nullopt;
      rig.bones.push_back(std::move(bone));
    }
  }
  const Value* anchors = list("anchors");
  const Value* pieces = list("pieces");
  // Both lists have to be present, though either may be empty.
  if (!anchors || !pieces) {
    *error = "\"anchors\" and \"pieces\" must be lists";
    return std::nullopt;
  }
  for (const Value& entry : anchors->GetArray()) {
    Anchor anchor;
    if (!entry.IsObject() || !ReadText(entry, "field", &anchor.field, true, error) ||
        !ReadText(entry, "bone", &anchor.bone, false, error) ||
        !ReadInt(entry, "priority", &anchor.priority, error) ||
        !ReadInt(entry, "parent_priority", &anchor.parent_priority, error) ||
        !ReadPoint(entry, &anchor.at, error))
      return std::nullopt;
    // Sorting orders are these digits written side by side: two for the parent, one for the
    // anchor, so no two anchors can give the same number.
    if (anchor.parent_priority < 10 || anchor.parent_priority > 99 || anchor.priority < 0 ||
        anchor.priority > 9) {
      *error = "priorities of " + anchor.field + " are outside 10-99 and 0-9";
      return std::nullopt;
    }
    rig.anchors.push_back(std::move(anchor));
  }
  for (const Value& entry : pieces->GetArray()) {
    Piece piece;
    if (!entry.IsObject() || !ReadText(entry, "field", &piece.field, true, error) ||
        !ReadText(entry, "bone", &piece.bone, false, error) ||
        !ReadText(entry, "sprite", &piece.sprite, false, error) ||
        !ReadInt(entry, "piece", &piece.piece, error) ||
        !ReadInt(entry, "category", &piece.category, error) ||
        !ReadInt(entry, "order", &piece.order, error) || !ReadPoint(entry, &piece.at, error))
      return std::nullopt;
    rig.pieces.push_back(std::move(piece));
  }
  if (auto tap = document.FindMember("tap_area");
      tap != document.MemberEnd() && tap->value.IsObject()) {
    // Left without values on purpose: they are read only after both ReadNumbers calls have filled
    // them.
    float center[3], size[3];
    if (!ReadNumbers(tap->value, "center", center, 3, error) ||
        !ReadNumbers(tap->value, "size", size, 3, error))
      return std::nullopt;
    rig.tap_area = TapArea{{center[0], center[1], center[2]}, {size[0], size[1], size[2]}};
  }
  return rig;
}

// Only successful results enter the cache, so a path that failed is read again at the next call,
// and its error is logged again.
std::shared_ptr<const RigData> RigData::Load(std::string_view resource_path) {
  // The transparent comparator lets find take the string_view without building a std::string.
  static std::map<std::string, std::shared_ptr<const RigData>, std::less<>> cache;
  if (auto it = cache.find(resource_path); it != cache.end()) return it->second;
  std::shared_ptr<engine::TextAsset> text =
      engine::Resources::Load<engine::TextAsset>(resource_path);
  if (!text) {
    engine::LogError("rig data not found: " + std::string(resource_path));
    return nullptr;
  }
  std::string error;
  std::optional<RigData> rig = Parse(text->text, &error);
  if (!rig) {
    engine::LogError("rig data " + std::string(resource_path) + " is malformed: " + error);
    return nullptr;
  }
  // Everyone who loads the same path shares this one object; const keeps one user from changing it
  // for the others.
  auto shared = std::make_shared<const RigData>(std::move(*rig));
  cache.emplace(std::string(resource_path), shared);
  return shared;
}

// A linear search over the ordered list; if two pieces share a name, the first one is given.
AvatarAsset* RigObjects::Piece(std::string_view field) const {
  for (const auto& [name, piece] : pieces) {
    if (name == field) return piece;
  }
  return nullptr;
}

AvatarSubBone* RigObjects::Anchor(std::string_view field) const {
  auto it = anchors.find(std::string(field));
  return it == anchors.end() ? nullptr : it->second;
}

// The returned function captures copies of the scale and layer rather than the rig, so it stays
// valid after `rig` is gone.
engine::Prefab PieceTemplate(const RigData& rig) {
  engine::Vector3 scale = rig.piece_scale;
  std::string layer = rig.sorting_layer;
  return [scale, layer](engine::Transform* parent) {
    engine::GameObject* object = engine::GameObject::Create("AvatarAsset", parent);
    object->transform().SetLocalScale(scale);
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    renderer->SetSortingLayerName(layer);
    auto* asset = object->AddComponent<AvatarAsset>();
    asset->spriteRenderer = renderer;
    return object;
  };
}

// The order of the three loops matters: `parents` is filled by the bones alone and must be
// complete before anchors and pieces ask for their parent.
RigObjects BuildRig(const RigData& rig, engine::Transform* root) {
  RigObjects objects;
  engine::Transform* base = root;
  if (!rig.frame_field.empty()) {
    engine::GameObject* frame = engine::GameObject::Create(rig.frame_field, root);
    // The scale applies to everything below the frame: with a scale of 2, a bone at (10, 5) stands
    // at (20, 10) in the root's space.
    frame->transform().SetLocalScale({rig.frame_scale, rig.frame_scale, 1});
    base = &frame->transform();
  }
  std::map<std::string, engine::Transform*> parents;
  // A name not found among the bones made so far falls back to `base`. The empty name is the
  // data's way of asking for that, so it gives no warning.
  auto parent_of = [&](const std::string& field) {
    auto it = parents.find(field);
    if (it != parents.end()) return it->second;
    if (!field.empty()) engine::LogWarning("rig " + rig.name + " has no bone " + field);
    return base;
  };
  // A parent has to be listed before its children. A child that comes first finds no entry in
  // `parents` and ends up on `base` with a warning.
  for (const RigData::Bone& bone : rig.bones) {
    engine::GameObject* object = engine::GameObject::Create(bone.field, parent_of(bone.parent));
    object->transform().SetLocalPosition({bone.at.x, bone.at.y, 0});
    auto* component = object->AddComponent<AvatarBone>();
    component->boneType = static_cast<AvatarBone::BoneType>(bone.type);
    component->renderingPriority = bone.priority;
    objects.bones[bone.field] = component;
    parents[bone.field] = &object->transform();
  }
  for (const RigData::Anchor& anchor : rig.anchors) {
    engine::GameObject* object = engine::GameObject::Create(anchor.field, parent_of(anchor.bone));
    object->transform().SetLocalPosition({anchor.at.x, anchor.at.y, 0});
    auto* component = object->AddComponent<AvatarSubBone>();
    component->renderingPriority = anchor.priority;
    component->parentRenderingPriority = anchor.parent_priority;
    objects.anchors[anchor.field] = component;
  }
  engine::Prefab piece_template = PieceTemplate(rig);
  for (const RigData::Piece& piece : rig.pieces) {
    // The holder carries the position and the object below it carries the piece scale, so the two
    // can change independently.
    engine::GameObject* holder =
        engine::GameObject::Create(piece.field + "Place", parent_of(piece.bone));
    holder->transform().SetLocalPosition({piece.at.x, piece.at.y, 0});
    engine::GameObject* object = piece_template(&holder->transform());
    object->SetName(piece.field);
    auto* asset = object->GetComponent<AvatarAsset>();
    asset->assetPieceId = static_cast<PieceId>(piece.piece);
    asset->itemCategory = piece.category;
    asset->spriteRenderer->SetSortingOrder(piece.order);
    if (!piece.sprite.empty()) {
      // The default picture is centred on its place, as item pictures are once placed.
      asset->spriteRenderer->SetSprite(engine::Resources::Load<engine::Sprite>(piece.sprite));
    }
    // Appended rather than keyed, which keeps the data's order and any repeated names.
    objects.pieces.emplace_back(piece.field, asset);
  }
  return objects;
}

}  // namespace game::avatar

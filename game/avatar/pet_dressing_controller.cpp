/*
 * Draws a pet on a body that its skin item brings in. Dressing a skin makes or keeps the body and
 * takes its parts into BodyAssets; clothes then add pieces of their own on the body's anchors, in
 * the same list. Each item first gets its pieces without pictures, and the sprites follow, either
 * from the client at once or from a downloaded bundle. The body has to exist before clothes can be
 * drawn, so clothes that come earlier wait in _dressedItems until a skin arrives. The skin itself
 * is kept in _skinItem.
 */
#include "game/avatar/pet_dressing_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/shell/pictures/asset_bundle_manager.h"

namespace game::avatar {
namespace {

// At this scale a child offset of 3 inside the body spans 100 units in the drawer, which is the
// ratio MojoOffsets applies in reverse.
constexpr float kBodyScale = 100.0f / 3.0f;
// Must equal the layer name InstantiateAvatar registers with the graphics.
constexpr const char* kPetLayer = "Pet";

}  // namespace

// ---- bodies ---------------------------------------------------------------------------------

const std::array<const char*, 22>& KittyBodyController::PartNames() {
  // The order is part of the contract: index i belongs to clothing piece id 1501 + i, so LeftEar
  // at index 4 is 1505. The names also complete the rig's field names in Bind, so a renamed entry
  // no longer finds its anchor or part.
  static const std::array<const char*, 22> kNames = {
      "Head",           "Neck",           "Body",          "Hips",         "LeftEar",
      "RightEar",       "LeftFrontThigh", "LeftFrontCalf", "LeftFrontPaw", "RightFrontThigh",
      "RightFrontCalf", "RightFrontPaw",  "LeftBackThigh", "LeftBackCalf", "LeftBackPaw",
      "RightBackThigh", "RightBackCalf",  "RightBackPaw",  "TailBegin",    "TailEnd",
      "LeftEye",        "RightEye"};
  return kNames;
}

void KittyBodyController::Bind(const RigObjects& objects) {
  parts_.clear();
  for (size_t i = 0; i < PartNames().size(); ++i) {
    // A missing anchor still fills its slot with none, which keeps the later indexes in step with
    // the piece ids. Missing parts are left out of parts_ altogether.
    anchors_[i] = objects.Anchor(std::string("subBone") + PartNames()[i]);
    AvatarAsset* part = objects.Piece(std::string("assetKittyParts") + PartNames()[i]);
    if (!anchors_[i] || !part)
      engine::LogWarning(std::string("kitty rig lacks the part ") + PartNames()[i]);
    if (part) parts_.emplace_back(part);
  }
}

AvatarSubBone* KittyBodyController::GetSubBone(PieceId asset_piece_id) const {
  // KITTY_CLOTHING_HEAD 1501 .. KITTY_CLOTHING_RIGHT_EYE 1522, in the order of the parts.
  auto id = static_cast<int32_t>(asset_piece_id);
  // The range check has to come before the subtraction, since the result indexes a fixed array of
  // 22.
  if (id < 1501 || id > 1522) return nullptr;
  return anchors_[static_cast<size_t>(id - 1501)].get();
}

// The names are the rig fields Bind looks up, and their order becomes the order of the parts in
// parts_ and then in BodyAssets.
const std::vector<std::pair<const char*, int32_t>>& PuppyBodyController::PartPieces() {
  static const std::vector<std::pair<const char*, int32_t>> kParts = {
      {"assetPuppyPartsHead", 1213},          {"assetPuppyPartsRightEar", 1221},
      {"assetPuppyPartsLeftEar", 1212},       {"assetPuppyPartsRightEye", 1214},
      {"assetPuppyPartsLeftEye", 1216},       {"assetPuppyPartsMouthTop", 1220},
      {"assetPuppyPartsMouthBottom", 1218},   {"assetPuppyPartsTongue", 1219},
      {"assetPuppyPartsNeck", 1211},          {"assetPuppyPartsBody", 1210},
      {"assetPuppyPartsFrontLeftLeg", 1206},  {"assetPuppyPartsFrontLeftPaw", 1207},
      {"assetPuppyPartsFrontRightLeg", 1208}, {"assetPuppyPartsFrontRightPaw", 1209},
      {"assetPuppyPartsBackLeftLeg", 1202},   {"assetPuppyPartsBackLeftPaw", 1203},
      {"assetPuppyPartsBackRightLeg", 1204},  {"assetPuppyPartsBackRightPaw", 1205},
      {"assetPuppyPartsTail", 1201}};
  return kParts;
}

// Up to 1311 a clothing id is the id of the matching body part plus 100, as with tail 1201 and
// 1301. Beyond that the pattern breaks: 1213 is the head part, yet 1313 hangs on the left ear.
// Look ids up here and do not compute them.
std::string PuppyBodyController::SubBoneFieldFor(int32_t piece_id) {
  switch (piece_id) {
    case 1301:
      return "subBoneTail";
    case 1302:
      return "subBoneBackLeftLeg";
    case 1303:
      return "subBoneBackLeftPaw";
    case 1304:
      return "subBoneBackRightLeg";
    case 1305:
      return "subBoneBackRightPaw";
    case 1306:
      return "subBoneFrontLeftLeg";
    case 1307:
      return "subBoneFrontLeftPaw";
    case 1308:
      return "subBoneFrontRightLeg";
    case 1309:
      return "subBoneFrontRightPaw";
    case 1310:
      return "subBoneBody";
    case 1311:
    case 1312:
      return "subBoneNeck";
    case 1313:
      return "subBoneLeftEar";
    case 1314:
      return "subBoneHead";
    case 1322:
      return "subBoneRightEar";
    default:
      return "";
  }
}

void PuppyBodyController::Bind(const RigObjects& objects) {
  anchors_.clear();
  // Anchors are kept under their rig field names, because GetSubBone goes from piece id to field
  // name and then to the anchor. Piece 1312 gives subBoneNeck, and a rig without that field gives
  // none.
  for (const auto& [field, anchor] : objects.anchors) anchors_[field] = anchor;
  parts_.clear();
  for (const auto& [field, piece] : PartPieces()) {
    if (AvatarAsset* part = objects.Piece(field)) {
      parts_.emplace_back(part);
    } else {
      engine::LogWarning(std::string("puppy rig lacks the part ") + field);
    }
  }
}

AvatarSubBone* PuppyBodyController::GetSubBone(PieceId asset_piece_id) const {
  std::string field = SubBoneFieldFor(static_cast<int32_t>(asset_piece_id));
  if (field.empty()) return nullptr;
  auto it = anchors_.find(field);
  return it == anchors_.end() ? nullptr : it->second.get();
}

// The rig is read once, when the template is made, and each body built from it shares that data.
// If the read failed, the template still yields a body, but one with no anchors or parts, so
// HasBody is true while nothing can be hung on it.
engine::Prefab KittyBodyTemplate(std::string_view rig_path) {
  std::shared_ptr<const RigData> rig = RigData::Load(rig_path);
  return [rig](engine::Transform* parent) -> engine::GameObject* {
    engine::GameObject* root = engine::GameObject::Create("KittyBody", parent);
    auto* body = root->AddComponent<KittyBodyController>();
    if (rig) body->Bind(BuildRig(*rig, &root->transform()));
    return root;
  };
}

engine::Prefab PuppyBodyTemplate(PuppyBreed breed) {
  std::shared_ptr<const RigData> rig =
      RigData::Load("avatar/Puppy" + std::string(PuppyBreedName(breed)));
  std::string name = "PuppyBody" + std::string(PuppyBreedName(breed));
  return [rig, name](engine::Transform* parent) -> engine::GameObject* {
    engine::GameObject* root = engine::GameObject::Create(name, parent);
    auto* body = root->AddComponent<PuppyBodyController>();
    if (rig) body->Bind(BuildRig(*rig, &root->transform()));
    return root;
  };
}

// ---- the common pet drawer ------------------------------------------------------------------

engine::GameObject* PetDressingController::PlaceBody(const engine::Prefab& body_template,
                                                     engine::Vector3 position) {
  // An empty template gives none; the drawers then keep no body controller, and HasBody stays
  // false.
  if (!body_template) return nullptr;
  engine::GameObject* body = engine::Instantiate(body_template, &game_object().transform(), true);
  if (!body) return nullptr;
  body->transform().SetLocalScale({kBodyScale, kBodyScale, kBodyScale});
  body->transform().SetLocalPosition(position);
  return body;
}

// The item worn in the same category leaves the list first. A skin then rebuilds the pet and hangs
// the other clothes again, while clothes are applied directly if there is a body.
void PetDressingController::Dress(const std::shared_ptr<model::Item>& item, int64_t) {
  if (!item) return;
  PlayerInfoRemoveItem(item->Category);
  if (IsKittyOrPuppySkinCategory(item->Category)) {
    std::vector<std::shared_ptr<model::Item>> clothes;
    // The clothes are copied out before the list is cleared, because a new puppy body arrives bare
    // and they have to be hung again from this copy.
    for (const auto& [id, worn] : _dressedItems) clothes.push_back(worn);
    _skinItem = item;
    // The body must stand before ApplyItem runs: a skin creates no pieces and only fills the parts
    // already in BodyAssets.
    InstantiateAvatar(item->Id);
    _dressedItems.clear();
    SetItemToDressedList(item);
    ApplyItem(item);
    DressAllNonSkinItems(clothes, item->Id);
    return;
  }
  if (!HasBody()) {
    // Clothes need a body to hang on; without a skin they wait in the list for one.
    engine::LogWarning("pet clothes without a pet: item " + std::to_string(item->Id));
    // The next skin passed to Dress collects the waiting clothes from this list.
    SetItemToDressedList(item);
    return;
  }
  SetItemToDressedList(item);
  ApplyItem(item);
}

// For a skin category no piece is removed, since ClearRenderers returns at once, so the body stays
// as drawn.
void PetDressingController::TakeOffClothes(int32_t category) {
  ClearRenderers(category);
  PlayerInfoRemoveItem(category);
}

// Pieces with a skin category stay, so the pet is left in its bare skin. Without a body nothing
// happens, and clothes waiting for a skin stay in the list. The loop runs over a copy because
// BodyAssets shrinks on the way.
void PetDressingController::Undress() {
  if (!HasBody()) return;
  BodyAssetList all = BodyAssets;
  for (const auto& piece : all) {
    if (!piece || IsKittyOrPuppySkinCategory(piece->itemCategory)) continue;
    PlayerInfoRemoveItem(piece->itemCategory);
    // Out of the list first: once destroyed, its reference reads as none.
    BodyAssets.erase(std::find(BodyAssets.begin(), BodyAssets.end(), piece));
    engine::GameObject::Destroy(&piece->game_object());
  }
}

// The skin comes first. Without one the result is empty, even when clothes are waiting.
std::vector<int32_t> PetDressingController::GetItems() const {
  std::vector<int32_t> ids;
  if (!_skinItem) return ids;
  ids.push_back(_skinItem->Id);
  for (const auto& [id, item] : _dressedItems) {
    if (id != _skinItem->Id) ids.push_back(id);
  }
  return ids;
}

void PetDressingController::DressAll(const std::vector<int32_t>& all_item_ids) {
  if (all_item_ids.empty()) return;
  // Recorded before the lookup, so the ids are kept even when there is no catalogue or the list
  // has no skin.
  _originItems = all_item_ids;
  model::CatalogueController* lookup = catalogue ? catalogue() : nullptr;
  if (!lookup) return;
  std::vector<std::shared_ptr<model::Item>> items = lookup->GetItemsEnumerable(all_item_ids);
  std::shared_ptr<model::Item> skin;
  for (const auto& item : items) {
    if (IsKittyOrPuppySkinCategory(item->Category)) skin = item;
  }
  _skinItem = skin;
  if (!skin) return;
  // Cleared before Dress, which would otherwise collect the old clothes and hang them again.
  _dressedItems.clear();
  Dress(skin, 1);
  DressAllNonSkinItems(items, skin->Id);
}

void PetDressingController::DressAllNonSkinItems(
    const std::vector<std::shared_ptr<model::Item>>& items, int32_t skin_item_id) {
  _dressedItems.clear();
  for (const auto& item : items) {
    // The skin was applied by the caller, and a second pass would only repeat its work.
    if (!item || item->Id == skin_item_id) continue;
    SetItemToDressedList(item);
    ApplyItem(item);
  }
}

void PetDressingController::PlayerInfoRemoveItem(int32_t category) {
  for (const auto& [id, item] : _dressedItems) {
    if (item && item->Category == category) {
      RemoveItemFromDressedList(item);
      return;
    }
  }
}

void PetDressingController::RemoveItemFromDressedList(const std::shared_ptr<model::Item>& item) {
  _dressedItems.erase(item->Id);
  shell::AssetBundleManager::Unload(
      *pieces::ItemKeeper(item, SelectAssetKeysForDefault(*item->Assets()), {}));
}

void PetDressingController::SetItemToDressedList(const std::shared_ptr<model::Item>& item) {
  if (item) _dressedItems.insert(item->Id, item);
}

void PetDressingController::ClearRenderers(int32_t category) {
  if (IsKittyOrPuppySkinCategory(category) || !HasBody()) return;
  // Remove erases from BodyAssets, so the loop needs a copy. Skin categories were turned away
  // above because their pieces are the body's own parts, which later skins fill again.
  BodyAssetList all = BodyAssets;
  for (const auto& piece : all) {
    if (piece && piece->itemCategory == category) pieces::Remove(BodyAssets, piece.get());
  }
}

void PetDressingController::ClearCategoryRenderers(int64_t item_id, int32_t category) {
  if (IsKittyOrPuppySkinCategory(category) || !HasBody()) return;
  BodyAssetList all = BodyAssets;
  for (const auto& piece : all) {
    // An item can have several pieces, and InitAvatarAsset calls this for each one. Sparing the
    // item's own id keeps the second piece from deleting the first.
    if (piece && piece->itemCategory == category && piece->itemId != item_id)
      pieces::Remove(BodyAssets, piece.get());
  }
}

void PetDressingController::ApplyItem(const std::shared_ptr<model::Item>& item) {
  if (!item) return;
  std::vector<std::string> keys = SelectAssetKeysForDefault(*item->Assets());
  // An item without keys leaves the current pieces of its category in place, because this return
  // comes before the clearing.
  if (keys.empty()) return;
  ClearRenderers(item->Category);
  std::shared_ptr<model::ItemAssetList> assets = item->Assets();
  for (const auto& asset : *assets) {
    // The pieces have to exist before any sprite arrives, since Render only fills pieces it finds
    // in BodyAssets. Until then they show no picture.
    if (asset) InitAvatarAsset(item, *asset);
  }
  using Type = model::Item::ItemType;
  if (item->Type == Type::PuppyPart || item->Type == Type::KittyPart) {
    // A full set of client sprites ends the work here and no bundle is requested.
    if (auto sprites = pieces::ClientSprites(*item, keys)) {
      for (const auto& [key, sprite] : *sprites) Render(item, key, sprite);
      return;
    }
  }
  // The download may finish after this drawer is gone. The reference then reads as none and the
  // callback does nothing, where a plain pointer would dangle.
  engine::Ref<PetDressingController> self(this);
  auto keeper = pieces::ItemKeeper(item, std::move(keys), [self](shell::AssetBundleKeeper& done) {
    if (self) self->OnAssetBundleDownloaded(&done);
  });
  // A count of 1 means only this list still holds the keeper, so it can go. A count of 2 or more
  // means someone else still holds it, and it stays.
  std::erase_if(requests_, [](const auto& k) { return k.use_count() == 1; });
  requests_.push_back(keeper);
  if (requestAssetBundle) requestAssetBundle(std::move(keeper));
}

// Skin assets reuse the body part with the same piece id, and are skipped if the body has none.
// Clothing assets get a new piece on the anchor for their id. Piece id 0 is not drawn.
void PetDressingController::InitAvatarAsset(const std::shared_ptr<model::Item>& item,
                                            const model::ItemAsset& asset) {
  const auto piece_id = static_cast<int32_t>(asset.PieceId);
  if (piece_id == 0) return;
  AvatarAsset* piece = nullptr;
  const bool skin = IsKittyOrPuppySkinCategory(item->Category);
  if (skin) {
    piece = pieces::FirstWithPieceId(BodyAssets, asset.PieceId);
    if (!piece) return;
  } else {
    ClearCategoryRenderers(item->Id, item->Category);
    piece = pieces::CreateOnAnchor(GetAvatarSubBone(asset.PieceId), pieceTemplate, asset);
    if (!piece) return;
  }
  if (piece->spriteRenderer) piece->spriteRenderer->SetSortingLayerName(kPetLayer);
  piece->Init(nullptr, asset, item->Category, item->Id);
  if (!skin) {
    // The piece must be in the list before the orders are updated, because the update walks
    // BodyAssets and would miss it.
    BodyAssets.emplace_back(piece);
    UpdateSortingOrderForAssetPieceId(piece_id);
  }
}

void PetDressingController::Render(const std::shared_ptr<model::Item>& item,
                                   const std::string& asset_id,
                                   std::shared_ptr<engine::Sprite> sprite) {
  pieces::Render(BodyAssets, item, asset_id, std::move(sprite));
}

void PetDressingController::OnAssetBundleDownloaded(shell::AssetBundleKeeper* keeper) {
  if (!keeper || !keeper->Item) return;
  for (const auto& [key, sprite] : keeper->Assets) Render(keeper->Item, key, sprite);
}

// Sorting depends on a piece's place among those with the same piece id, so the whole group is
// worked out again.
void PetDressingController::UpdateSortingOrderForAssetPieceId(int32_t piece_id) {
  for (const auto& piece : BodyAssets) {
    if (piece && static_cast<int32_t>(piece->assetPieceId) == piece_id)
      UpdateSoringOrderForBodyAsset(*piece);
  }
}

void PetDressingController::UpdateSoringOrderForBodyAsset(AvatarAsset& asset) {
  AvatarSubBone* anchor = GetAvatarSubBone(asset.assetPieceId);
  if (!anchor || !asset.spriteRenderer) return;
  // k is the number of pieces with the same id earlier in the list: the first gets 0 and the
  // second gets 1, which tells apart two pieces that share an anchor.
  int32_t k = OffsetBySubBone(asset, {static_cast<int32_t>(asset.assetPieceId)});
  asset.spriteRenderer->SetSortingOrder(
      ConcatSortingOrder(anchor->parentRenderingPriority, anchor->renderingPriority, k));
}

int32_t PetDressingController::OffsetBySubBone(const AvatarAsset& asset,
                                               const std::vector<int32_t>& related) const {
  return pieces::OffsetInGroup(BodyAssets, asset, related);
}

// ---- the two kinds --------------------------------------------------------------------------

AvatarSubBone* KittyDressingController::GetAvatarSubBone(PieceId asset_piece_id) const {
  return _kittyBodyController ? _kittyBodyController->GetSubBone(asset_piece_id) : nullptr;
}

void KittyDressingController::InstantiateAvatar(int32_t) {
  // One body serves every kitty skin, so a later skin keeps it along with BodyAssets and the
  // clothes pieces in it.
  if (_kittyBodyController) return;
  engine::GameObject* body = PlaceBody(kittyBodyTemplate, {0, -245, 0});
  _kittyBodyController = body ? body->GetComponent<KittyBodyController>() : nullptr;
  BodyAssets =
      _kittyBodyController ? _kittyBodyController->GetAvatarPartsAssets() : BodyAssetList{};
}

AvatarSubBone* PuppyDressingController::GetAvatarSubBone(PieceId asset_piece_id) const {
  return _puppyBodyController ? _puppyBodyController->GetSubBone(asset_piece_id) : nullptr;
}

// The old body is destroyed even when the breed stays the same. BodyAssets is then replaced as a
// whole, which drops the old clothes pieces from the list; Dress hangs the clothes again
// afterwards.
void PuppyDressingController::InstantiateAvatar(int32_t skin_item_id) {
  if (_puppyBodyController) {
    engine::GameObject::Destroy(&_puppyBodyController->game_object());
    _puppyBodyController = nullptr;
  }
  breed_ = PuppyBodyForItem(skin_item_id);
  engine::GameObject* body =
      PlaceBody(breedBodyTemplates[static_cast<size_t>(breed_)], {100, -229, 0});
  _puppyBodyController = body ? body->GetComponent<PuppyBodyController>() : nullptr;
  BodyAssets =
      _puppyBodyController ? _puppyBodyController->GetAvatarPartsAssets() : BodyAssetList{};
}

// ---- placement aid --------------------------------------------------------------------------

void MojoOffsets::Awake() {
  engine::Vector3 local = game_object().transform().local_position();
  xPos = local.x;
  yPos = local.y;
}

void MojoOffsets::OnValidate() {
  // Values of 200 and 200 become 6 and -6: both shrink to 3 per 100, y changes sign, and z is set
  // to 0.
  game_object().transform().SetLocalPosition({xPos / 100 * 3, yPos / -100 * 3, 0});
}

}  // namespace game::avatar

/*
 * Dresses a human avatar from catalogue items and passes pet items on to the kitty and puppy
 * controllers. _userAvatarItems and _dressedItems record what is worn, _userAvatarMakeup holds a
 * colour version per piece id, and _bodyAssets lists the pieces on the rig. A change goes into
 * these records first; ApplyItem then picks picture keys by the recorded versions, sets up empty
 * pieces and fills them, at once from sprites the client has or later from a requested bundle.
 * Versions must therefore be written before ApplyItem runs.
 */
#include "game/avatar/dressing_controller.h"

#include <algorithm>
#include <set>

#include "engine/anim/message_handlers.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/avatar/avatar_draggable_asset.h"
#include "game/avatar/pet_dressing_controller.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"

namespace game::avatar {
namespace {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;

// These are piece ids, not categories. Written as text, they are also the keys of the makeup map.
constexpr int32_t kMouth = 101, kEyes = 103, kHairFront = 104, kHairBack = 105, kEyebrows = 109,
                  kEyeMake = 110;

// Piece ids that are ordered together, their k counted over the whole group.
const std::vector<std::vector<int32_t>>& RelatedGroups() {
  // No id stands in two groups; GroupOf depends on that, since it stops at the first match.
  static const std::vector<std::vector<int32_t>> kGroups = {
      {104, 106, 107},      {201, 301, 310},      {304, 403, 411, 419},
      {305, 404, 412, 420}, {308, 407, 415, 423}, {309, 408, 416, 424},
  };
  return kGroups;
}

// Null means that the piece is ordered only among pieces with its own id.
const std::vector<int32_t>* GroupOf(int32_t piece_id) {
  for (const auto& group : RelatedGroups()) {
    if (std::find(group.begin(), group.end(), piece_id) != group.end()) return &group;
  }
  return nullptr;
}

// For these categories InitAvatarAsset refills a piece already on the rig, where one with the
// right id exists, instead of clearing and creating.
bool IsReusedCategory(int32_t category) {
  return category == 602 || category == 604 || category == 605 || category == 901 ||
         category == 1001;
}

// The 37 values of the category table, in increasing order.
const std::vector<int32_t>& LookupCategories() {
  static const std::vector<int32_t> kCategories = [] {
    std::vector<int32_t> out;
#define QUILLORA_CATEGORY_VALUE(name, number) out.push_back(number);
    QUILLORA_LOOKUP_TABLE_CATEGORY(QUILLORA_CATEGORY_VALUE)
#undef QUILLORA_CATEGORY_VALUE
    std::sort(out.begin(), out.end());
    return out;
  }();
  return kCategories;
}

// The category that must leave the records together with the given one; 0 means none. 503 and 509
// displace each other. 601 takes 522 with it but not the reverse, so a hairstyle stays recorded
// under a wig.
int32_t PairedCategory(int32_t category) {
  switch (category) {
    case 601:
      return 522;
    case 503:
      return 509;
    case 509:
      return 503;
    default:
      return 0;
  }
}

}  // namespace

// ---- lifecycle ----------------------------------------------------------------------------

void DressingController::Awake() {
  if (animator) animator->StopPlayback();
  if (bodyController) _bodyAssets = bodyController->BodyAssetsInDrawOrder();
  engine::MessageHandlers& handlers = engine::MessageHandlers::On(game_object());
  // The texts are the message names the animations use, so they have to stay as they are even if
  // the methods are renamed.
  handlers.Register(
      "SwitchLegs", [this](int legs) { SwitchLegs(legs); }, this);
  handlers.Register(
      "SwitchLegsDummy", [this](int legs) { SwitchLegsDummy(legs); }, this);
}

void DressingController::OnEnable() {
  // Only the player's own avatar follows the game manager's events; others change when their owner
  // calls DressAll or Dress.
  if (!isUserAvatar) return;
  if (animator) animator->StartPlayback();
  if (shell::GameManager* manager = shell::GameManager::Instance()) {
    saved_subscription_ = manager->AfterAvatarSaved.SubscribeScoped(
        [this](model::Shared<model::UserAvatar> avatar) { AfterAvatarSaved(avatar); });
    makeup_subscription_ = manager->AfterAvatarMakeupApplied.SubscribeScoped(
        [this](int32_t category, int64_t version) { AfterAvatarMakeupApplied(category, version); });
  }
}

void DressingController::OnDisable() {
  if (!isUserAvatar) return;
  if (animator) animator->StopPlayback();
  // A save or makeup change raised while the avatar is disabled isn't seen, so it has to be
  // dressed again if one may have happened.
  saved_subscription_.Reset();
  makeup_subscription_.Reset();
}

void DressingController::OnDestroy() {
  if (kittyDressingController) kittyDressingController->Undress();
  if (puppyDressingController) puppyDressingController->Undress();
  BodyAssetList all = _bodyAssets;
  for (const auto& piece : all) {
    if (!piece) continue;
    // The first piece of an item takes the item out of the records and unloads its pictures; the
    // item's other pieces then find it gone.
    PlayerInfoRemoveItem(piece->itemCategory);
    engine::GameObject::Destroy(&piece->game_object());
  }
  _bodyAssets.clear();
}

void DressingController::OnPointerDown(engine::PointerEventData&) { PlayNewPose(); }

void DressingController::AfterAvatarSaved(const std::shared_ptr<model::UserAvatar>& user_avatar) {
  DressAll(user_avatar);
}

void DressingController::AfterAvatarMakeupApplied(int32_t category, int64_t version) {
  DoMakeup(category, version, false);
}

model::CatalogueController* DressingController::Catalogue() const {
  // A catalogue set on this controller wins over the game manager's. With neither, the result is
  // null and DressAll puts on no items.
  if (catalogue) return catalogue.get();
  shell::GameManager* manager = shell::GameManager::Instance();
  return manager ? manager->CatalogueController().get() : nullptr;
}

void DressingController::RequestBundle(std::shared_ptr<shell::AssetBundleKeeper> keeper) {
  // The hook comes first, so a view can bring its own picture pipeline. With neither hook nor
  // manager, the pieces stay without pictures.
  if (requestAssetBundle) {
    requestAssetBundle(std::move(keeper));
  } else if (shell::GameManager* manager = shell::GameManager::Instance()) {
    manager->RequestAssetBundle(std::move(keeper));
  } else {
    engine::LogWarning("no picture pipeline for item " + std::to_string(keeper->Id));
  }
}

// ---- dressing -------------------------------------------------------------------------------

void DressingController::DestroyCreatedPieces() {
  // Pieces of categories outside the category table survive the clear; without this they would
  // stay drawn after the list forgets them, with nothing left that could take them off.
  std::vector<AvatarAsset*> fixed;
  // The rig's own pieces are gathered here so that the loop below spares them.
  if (bodyController) {
    for (const auto& piece : bodyController->BodyAssetsInDrawOrder()) fixed.push_back(piece.get());
  }
  // Walks a copy, since pieces::Remove is handed the live list.
  BodyAssetList all = _bodyAssets;
  for (const auto& piece : all) {
    if (piece && std::find(fixed.begin(), fixed.end(), piece.get()) == fixed.end())
      pieces::Remove(_bodyAssets, piece.get());
  }
}

// Rebuilds the whole avatar from a record. Null counts as a default record; one that is given must
// have non-null Items and Makeup, as both are dereferenced. The old pieces come off before the
// lists are replaced, because clearing finds them through _bodyAssets.
void DressingController::DressAll(const std::shared_ptr<model::UserAvatar>& user_avatar,
                                  const std::function<void()>& callback) {
  engine::Resources::UnloadUnusedAssets();
  ClearAllRenderers();
  DestroyCreatedPieces();
  ShowCorrectFoot(402);
  model::UserAvatar empty;
  const model::UserAvatar& record = user_avatar ? *user_avatar : empty;
  _originItems.clear();
  // Repeated ids are dropped but the order is kept: 5, 7, 5 becomes 5, 7.
  for (int32_t id : *record.Items) {
    if (std::find(_originItems.begin(), _originItems.end(), id) == _originItems.end())
      _originItems.push_back(id);
  }
  _userAvatarItems = std::make_shared<model::List<int32_t>>(*record.Items);
  _userAvatarMakeup = std::make_shared<model::AvatarMakeup>();
  // Each entry is copied rather than shared, so that trying on colours can't change the caller's
  // record.
  for (const auto& [piece, entry] : *record.Makeup) {
    if (entry)
      _userAvatarMakeup->insert_or_assign(
          piece, std::make_shared<model::Map<std::string, int64_t>>(*entry));
  }
  if (bodyController) _bodyAssets = bodyController->BodyAssetsInDrawOrder();
  _dressedItems.clear();
  // With false, the loaded versions become both the current and the original ones, which the reset
  // methods compare.
  DefineNewAndOriginStates(false);
  // Bones and animator stay off while the pieces change, and both come back on after the loop.
  if (bodyController) bodyController->SetBonesState(false);
  SetAnimatorState(false);
  std::vector<std::shared_ptr<model::Item>> items;
  if (model::CatalogueController* lookup = Catalogue())
    items = lookup->GetItemsEnumerable(*_userAvatarItems);
  // Worked out before the loop, so a hairstyle listed ahead of the wig is held back too.
  _hasWig =
      std::any_of(items.begin(), items.end(), [](const auto& i) { return i->Category == 522; });
  for (const auto& item : items) {
    // A hairstyle under a wig is recorded but not drawn: drawing it would clear the wig's pieces
    // in InitAvatarAsset.
    SetItemToDressedList(item);
    if (!(item->Category == 601 && _hasWig)) ApplyItem(item);
  }
  if (bodyController) bodyController->SetBonesState(true);
  // SetBonesState has just shown both sets of leg bones, so the last leg flags must be applied
  // again to hide one of them.
  SwitchLegs(legs_);
  SetAnimatorState(true);
  PlayNewPose();
  // Runs once the pieces are set up; pictures that had to be requested may still be on their way.
  if (callback) callback();
}

// Puts on one item in the given colour version. The version matters for hairstyles, eyes and pet
// items; other categories ignore it.
void DressingController::Dress(const std::shared_ptr<model::Item>& item, int64_t version) {
  if (!item) return;
  engine::Resources::UnloadUnusedAssets();
  switch (item->Category) {
    case 522:
      _hasWig = true;
      break;
    case 601:
      // Front and back hair get the same version, which SelectAssetKeysForHairstyles needs to pick
      // both. The -1 is stored only when the piece had no entry yet.
      UpdateAvatarLook(kHairFront, version, -1);
      UpdateAvatarLook(kHairBack, version, -1);
      if (_hasWig) {
        _hasWig = false;
        // This takes the wig out of the records; its pieces go when ApplyItem reaches
        // InitAvatarAsset.
        if (auto wig = GetItemByCategory(522)) RemoveItemFromDressedList(wig);
      }
      break;
    case 602:
      UpdateAvatarLook(kEyes, version, -1);
      break;
    default:
      // Pet items return early, so the human lists, pose and colour states stay as they were.
      if (IsPuppyCategory(item->Category)) {
        if (puppyDressingController) puppyDressingController->Dress(item, version);
        return;
      }
      if (IsKittyCategory(item->Category)) {
        if (kittyDressingController) kittyDressingController->Dress(item, version);
        return;
      }
      break;
  }
  // The old item must go before the new one is recorded, because the lookup is by category and
  // could otherwise find the new one.
  PlayerInfoRemoveItem(item->Category);
  SetItemToDressedList(item);
  ApplyItem(item);
  PlayNewPose();
  // With true, only the current versions move; the originals stay for the reset methods.
  DefineNewAndOriginStates(true);
}

// The colour in which an item would best match the current look. If the hair is at version 3, a
// hairstyle that offers 3 gets 3 and another gets 1. The eye version is returned without checking
// that the item has it.
int64_t DressingController::GetItemClosestVersion(const model::Item& item) const {
  if (item.Category == 602) return GetVersionByCategory(kEyes);
  if (item.Category == 601) {
    int64_t version = GetVersionByCategory(kHairFront);
    return HairHasVersion(item, version) ? version : 1;
  }
  return 1;
}

void DressingController::TakeOffClothes(int32_t category) {
  if (IsPuppyCategory(category)) {
    if (puppyDressingController) puppyDressingController->TakeOffClothes(category);
    return;
  }
  if (IsKittyCategory(category)) {
    if (kittyDressingController) kittyDressingController->TakeOffClothes(category);
    return;
  }
  // Makeup isn't an item with pieces of its own; WashOffMakeup handles these two.
  if (category == 1606 || category == 1607) return;
  ClearRenderers(category);
  PlayerInfoRemoveItem(category);
}

void DressingController::Undress() {
  if (kittyDressingController) kittyDressingController->Undress();
  if (puppyDressingController) puppyDressingController->Undress();
  // Hairstyle, mouth, eyes and wig stay on, as does category 605, so the avatar keeps its face and
  // hair.
  const std::set<int32_t> kept = {601, 604, 602, 605, 522};
  BodyAssetList all = _bodyAssets;
  for (const auto& piece : all) {
    if (!piece || kept.contains(piece->itemCategory)) continue;
    PlayerInfoRemoveItem(piece->itemCategory);
    // Out of the list first: once destroyed, its reference reads as none.
    _bodyAssets.erase(std::find(_bodyAssets.begin(), _bodyAssets.end(), piece));
    engine::GameObject::Destroy(&piece->game_object());
  }
  // The shoes are gone, so the plain side foot replaces a medium or high one.
  ShowCorrectFoot(402);
}

// Makeup is drawn as part of a face item: lipstick is a version of the mouth (604), eyeshadow a
// piece of the eyes (602). So the version is recorded first and the worn face item is applied
// again to pick it up. If none is worn, the version is recorded and nothing is redrawn. Other
// categories do nothing.
void DressingController::DoMakeup(int32_t category, int64_t version, bool) {
  int32_t piece_id = 0;
  int32_t face_category = 0;
  if (category == 1606) {
    piece_id = kMouth;
    face_category = 604;
  } else if (category == 1607) {
    piece_id = kEyeMake;
    face_category = 602;
  } else {
    return;
  }
  UpdateAvatarLook(piece_id, version, -1);
  if (auto face = GetItemByCategory(face_category)) ApplyItem(face);
  DefineNewAndOriginStates(true);
}

void DressingController::WashOff() {
  // Version 1 is also what GetVersionByCategory reports for a piece without an entry.
  DoMakeup(1606, 1, true);
  DoMakeup(1607, 1, true);
}

void DressingController::WashOffMakeup(int32_t category) {
  if (category == 1606 || category == 1607) DoMakeup(category, 1, true);
}

void DressingController::SaveMakeupState(int32_t category) {
  // The current version becomes the one that the reset methods return to.
  if (category == 1607) _originEyeshadow = _newEyeshadow;
  if (category == 1606) _originLipstick = _newLipstick;
  SavingMakeupState(kMouth);
  SavingMakeupState(kEyeMake);
}

void DressingController::SavingMakeupState(int32_t piece_id) {
  const auto* entry = _userAvatarMakeup->get(std::to_string(piece_id));
  if (!entry || !*entry) return;
  const int64_t* version = (*entry)->get(VersionStringKey);
  // An entry needs both a version and an expiry to be saved; otherwise the player's record is left
  // as it is.
  if (!version || !(*entry)->get(ExpiresStringKey)) return;
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  // A fresh map, so the player's record doesn't share an entry that UpdateAvatarLook may change
  // later.
  auto saved = std::make_shared<model::Map<std::string, int64_t>>();
  saved->insert_or_assign(VersionStringKey, *version);
  // Written as the game has always written it: the time of saving, not an expiry.
  saved->insert_or_assign(ExpiresStringKey, engine::Engine::Current().wall_clock().UnixSeconds());
  manager->User()->Avatar->Makeup->insert_or_assign(std::to_string(piece_id), std::move(saved));
}

void DressingController::ResetItemsToOrigin() {
  // Resets just the id list, as a copy so that later edits can't reach _originItems. Drawn pieces
  // and _dressedItems don't change until the avatar is dressed again.
  _userAvatarItems = std::make_shared<model::List<int32_t>>(_originItems);
}

void DressingController::ResetHairColorToOriginState() {
  auto hair = GetHair();
  // Dressing the same hairstyle in the old version also brings _newHairColor back to the original
  // value.
  if (hair && _newHairColor != _originHairColor) Dress(hair, _originHairColor);
}

void DressingController::ResetEyeshadowToOriginState() {
  if (_newEyeshadow != _originEyeshadow) DoMakeup(1607, _originEyeshadow, false);
}

void DressingController::ResetLipstickToOriginState() {
  if (_newLipstick != _originLipstick) DoMakeup(1606, _originLipstick, false);
}

// Snapshot of the current look, for saving or comparing. Lists and makeup entries are copied, so
// the caller may keep or change the result without touching this avatar.
std::shared_ptr<model::UserAvatar> DressingController::GetAvatar() const {
  auto avatar = std::make_shared<model::UserAvatar>();
  avatar->Items = std::make_shared<model::List<int32_t>>(*_userAvatarItems);
  auto makeup = std::make_shared<model::AvatarMakeup>();
  for (const auto& [piece, entry] : *_userAvatarMakeup) {
    if (entry)
      makeup->insert_or_assign(piece, std::make_shared<model::Map<std::string, int64_t>>(*entry));
  }
  avatar->Makeup = std::move(makeup);
  avatar->KittyItems = std::make_shared<model::List<int32_t>>(
      kittyDressingController ? kittyDressingController->GetItems() : std::vector<int32_t>{});
  avatar->PuppyItems = std::make_shared<model::List<int32_t>>(
      puppyDressingController ? puppyDressingController->GetItems() : std::vector<int32_t>{});
  return avatar;
}

// Returns the first match in the map's order, or null when nothing of the category is worn.
std::shared_ptr<model::Item> DressingController::GetItemByCategory(int32_t category) const {
  for (const auto& [id, item] : _dressedItems) {
    if (item && item->Category == category) return item;
  }
  return nullptr;
}

void DressingController::PlayNewPose() {
  if (!animator || !animator->is_active_and_enabled()) return;
  // A pose starts only from a settled Idle state; a request at another moment is dropped, not
  // queued.
  if (animator->current_state_name() != "Idle" || animator->IsInTransition()) return;
  StartRoutine(PoseRoutine());
}

engine::Routine DressingController::PoseRoutine() {
  co_await engine::WaitForSeconds(0.25f);
  // Tested again because other code can run during the wait.
  if (!animator) co_return;
  // The number is set before the trigger, so that it is in place when the trigger is acted on.
  animator->SetInteger("Pose", engine::Engine::Current().random().Range(1, 9));
  animator->SetTrigger("NewPose");
}

void DressingController::AnimateSpinTheWheel() {
  if (animator) animator->SetTrigger("Spin_Wheel");
}

void DressingController::MakeDraggable(const model::Item& item, const model::ItemAsset& asset) {
  const std::string name = PieceObjectName(item.Id, static_cast<int32_t>(asset.PieceId));
  for (AvatarAsset* piece : game_object().GetComponentsInChildren<AvatarAsset>(true)) {
    // The name is the one Init gave the piece, so item and asset must match a piece that is
    // already set up; otherwise nothing happens.
    if (piece->game_object().name() != name) continue;
    engine::Log("found it!");
    auto* drag = piece->game_object().AddComponent<AvatarDraggableAsset>();
    // The action holds a plain pointer to this controller, so the piece must not be dragged after
    // the controller is gone.
    drag->SetUpdateAction(item.Id, asset.Id,
                          [this](int32_t id, int32_t asset_id, float x, float y) {
                            OnItemDragged(id, asset_id, x, y);
                          });
    auto* box = piece->game_object().AddComponent<engine::BoxCollider2D>();
    // The box takes the sprite's own bounds. Before the picture has arrived there is nothing to
    // measure, and the box keeps its default size.
    if (piece->spriteRenderer && piece->spriteRenderer->sprite()) {
      engine::Bounds bounds = piece->spriteRenderer->sprite()->bounds();
      box->SetOffset({bounds.center.x, bounds.center.y});
      box->SetSize({bounds.size.x, bounds.size.y});
    }
    if (avatarZoom) avatarZoom->SetEnabled(false);
  }
}

void DressingController::MakeNonDraggable(const model::Item& item, const model::ItemAsset& asset) {
  const std::string name = PieceObjectName(item.Id, static_cast<int32_t>(asset.PieceId));
  for (AvatarAsset* piece : game_object().GetComponentsInChildren<AvatarAsset>(true)) {
    if (piece->game_object().name() != name) continue;
    engine::Log("found it!");
    // One drag component and one box come off per call, so calls should pair up with MakeDraggable
    // for the same item and asset.
    if (auto* drag = piece->game_object().GetComponent<AvatarDraggableAsset>())
      engine::GameObject::Destroy(drag);
    if (auto* box = piece->game_object().GetComponent<engine::BoxCollider2D>())
      engine::GameObject::Destroy(box);
    if (avatarZoom) avatarZoom->SetEnabled(true);
  }
}

void DressingController::OnItemDragged(int32_t item_id, int32_t item_asset_id, float x, float y) {
  if (!ItemAssetOffsetsChanged.empty()) ItemAssetOffsetsChanged.Raise(item_id, item_asset_id, x, y);
}

// ---- which pictures -------------------------------------------------------------------------

std::vector<std::string> DressingController::SelectAssetKeys(model::Item& item) const {
  // The keys are asset ids as text. Hair, eyes and mouth depend on the recorded colour versions,
  // so the same item can give other keys after UpdateAvatarLook.
  switch (item.Category) {
    case 522:
      return SelectAssetKeysForWigs(item);
    case 601:
      return SelectAssetKeysForHairstyles(item);
    case 602:
      return SelectAssetKeysForEyes(item);
    case 604:
      return SelectAssetKeysForMouth(item);
    default:
      return pieces::SelectAssetKeysForDefault(*item.Assets());
  }
}

std::vector<std::string> DressingController::SelectAssetKeysForWigs(model::Item& item) const {
  std::vector<std::string> keys;
  for (const auto& asset : *item.Assets()) {
    if (!asset || asset->DisplayType != DisplayType::AP) continue;
    auto piece = static_cast<int32_t>(asset->PieceId);
    // Versions aren't compared here: a wig ignores the hair colour.
    if (piece == kHairFront || piece == kHairBack) keys.push_back(std::to_string(asset->Id));
  }
  return keys;
}

std::vector<std::string> DressingController::SelectAssetKeysForHairstyles(model::Item& item) const {
  const int64_t front = GetVersionByCategory(kHairFront);
  const int64_t back = GetVersionByCategory(kHairBack);
  std::vector<std::string> keys;
  for (const auto& asset : *item.Assets()) {
    // This test holds for back hair as well, so a back piece is picked only when both recorded
    // versions agree. With front and back at 3, the version 3 assets of both are taken.
    if (!asset || asset->DisplayType != DisplayType::AP || asset->Version != front) continue;
    auto piece = static_cast<int32_t>(asset->PieceId);
    if (piece == kHairFront || (piece == kHairBack && asset->Version == back))
      keys.push_back(std::to_string(asset->Id));
  }
  return keys;
}

std::vector<std::string> DressingController::SelectAssetKeysForEyes(model::Item& item) const {
  const int64_t eyes = GetVersionByCategory(kEyes);
  const bool shadow = HasEyeshadow();
  const int64_t eye_make = GetVersionByCategory(kEyeMake);
  std::vector<std::string> keys;
  for (const auto& asset : *item.Assets()) {
    if (!asset || asset->DisplayType != DisplayType::AP) continue;
    auto piece = static_cast<int32_t>(asset->PieceId);
    // Eyebrows are taken in any version, eyes in the recorded one, and eye makeup only if an entry
    // for it exists.
    if ((piece == kEyes && asset->Version == eyes) || piece == kEyebrows ||
        (shadow && piece == kEyeMake && asset->Version == eye_make))
      keys.push_back(std::to_string(asset->Id));
  }
  return keys;
}

std::vector<std::string> DressingController::SelectAssetKeysForMouth(model::Item& item) const {
  const int64_t lips = GetVersionByCategory(kMouth);
  std::vector<std::string> keys;
  for (const auto& asset : *item.Assets()) {
    // The piece id isn't tested, so all pictures of the mouth item in the current lipstick version
    // are taken.
    if (asset && asset->DisplayType == DisplayType::AP && asset->Version == lips)
      keys.push_back(std::to_string(asset->Id));
  }
  return keys;
}

// ---- colour versions ------------------------------------------------------------------------

void DressingController::UpdateAvatarLook(int32_t piece_id, int64_t version, int64_t expire_time) {
  // An existing entry gets just the new version and keeps its expiry: version 2 with expiry 500,
  // updated with 5 and -1, becomes version 5 with expiry 500. The expiry passed in is used for a
  // new entry only.
  const std::string key = std::to_string(piece_id);
  if (auto* entry = _userAvatarMakeup->get(key); entry && *entry) {
    (*entry)->insert_or_assign(VersionStringKey, version);
    return;
  }
  auto entry = std::make_shared<model::Map<std::string, int64_t>>();
  entry->insert_or_assign(VersionStringKey, version);
  entry->insert_or_assign(ExpiresStringKey, expire_time);
  _userAvatarMakeup->insert_or_assign(key, std::move(entry));
}

int64_t DressingController::GetVersionByCategory(int32_t piece_id) const {
  const auto* entry = _userAvatarMakeup->get(std::to_string(piece_id));
  // A missing entry or version reads as 1, so callers need no separate case for a piece that was
  // never coloured.
  if (!entry || !*entry) return 1;
  const int64_t* version = (*entry)->get(VersionStringKey);
  return version ? *version : 1;
}

bool DressingController::HasEyeshadow() const {
  // Having the key is enough, whatever version it holds.
  return _userAvatarMakeup->contains(std::to_string(kEyeMake));
}

void DressingController::DefineNewAndOriginStates(bool new_props) {
  for (const auto& [key, entry] : *_userAvatarMakeup) {
    if (!entry) continue;
    const int64_t* version = entry->get(VersionStringKey);
    if (!version) continue;
    int32_t piece = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), piece);
    // A key must be a number from start to end; "110x" is skipped.
    if (error != std::errc() || end != key.data() + key.size()) continue;
    // Both hair pieces feed one colour, which works because they are written together.
    if (piece == kHairFront || piece == kHairBack) {
      _newHairColor = *version;
      if (!new_props) _originHairColor = *version;
    } else if (piece == kMouth) {
      _newLipstick = *version;
      if (!new_props) _originLipstick = *version;
    } else if (piece == kEyeMake) {
      _newEyeshadow = *version;
      if (!new_props) _originEyeshadow = *version;
    }
  }
}

bool DressingController::HairHasVersion(const model::Item& item, int64_t version) {
  // Without version data no colour matches, and GetItemClosestVersion falls back to 1.
  if (!item.HairVersionInfo) {
    engine::Log("empty hair version for item: " + std::to_string(item.Id));
    return false;
  }
  return std::any_of(item.HairVersionInfo->begin(), item.HairVersionInfo->end(),
                     [version](const auto& v) { return v && v->Version == version; });
}

// This and the three methods below only record a version; the picture changes when the item is
// next applied.
void DressingController::UpdateEyesColor(int64_t version, int64_t expire_time) {
  UpdateAvatarLook(kEyes, version, expire_time);
}
void DressingController::UpdateHairstyle(int64_t version, int64_t expire_time) {
  UpdateAvatarLook(kHairFront, version, expire_time);
  UpdateAvatarLook(kHairBack, version, expire_time);
}
void DressingController::UpdateLipstick(int64_t version, int64_t expire_time) {
  UpdateAvatarLook(kMouth, version, expire_time);
}
void DressingController::UpdateEyeshadow(int64_t version, int64_t expire_time) {
  UpdateAvatarLook(kEyeMake, version, expire_time);
}

// Together with IsPuppyCategory, this must stay in step with IsPetPlacedCategory in
// avatar_parts.cpp, which lists the same categories except 901, placed by breed instead.
bool DressingController::IsKittyCategory(int32_t category) {
  return category == 1001 || (category >= 1101 && category <= 1104);
}

bool DressingController::IsPuppyCategory(int32_t category) {
  return category == 901 || (category >= 702 && category <= 705);
}

// ---- lists ----------------------------------------------------------------------------------

void DressingController::SetItemToDressedList(const std::shared_ptr<model::Item>& item) {
  if (!item) return;
  _dressedItems.insert(item->Id, item);
  // DressAll has already filled the id list, so without this check its items would be listed
  // twice.
  if (std::find(_userAvatarItems->begin(), _userAvatarItems->end(), item->Id) ==
      _userAvatarItems->end())
    _userAvatarItems->push_back(item->Id);
}

void DressingController::RemoveItemFromDressedList(const std::shared_ptr<model::Item>& item) {
  if (!item) return;
  _dressedItems.erase(item->Id);
  auto it = std::find(_userAvatarItems->begin(), _userAvatarItems->end(), item->Id);
  if (it != _userAvatarItems->end()) _userAvatarItems->erase(it);
  // The keeper serves only to name the pictures to unload, so its callback is left empty.
  shell::AssetBundleManager::Unload(*pieces::ItemKeeper(item, SelectAssetKeys(*item), {}));
}

// Changes the records, not the drawn pieces. At most one item of the category and one of its pair
// are removed, so 503 also takes off a worn 509.
void DressingController::PlayerInfoRemoveItem(int32_t category) {
  if (auto item = GetItemByCategory(category)) RemoveItemFromDressedList(item);
  if (int32_t paired = PairedCategory(category)) {
    if (auto item = GetItemByCategory(paired)) RemoveItemFromDressedList(item);
  }
}

void DressingController::SetAnimatorState(bool enabled) {
  if (!animator) return;
  // The two branches mirror each other: enable before starting playback, stop playback before
  // disabling.
  if (enabled) {
    animator->SetEnabled(true);
    animator->StartPlayback();
  } else {
    animator->StopPlayback();
    animator->SetEnabled(false);
  }
}

// ---- drawing --------------------------------------------------------------------------------

void DressingController::ApplyItem(const std::shared_ptr<model::Item>& item) {
  if (!item) return;
  std::vector<std::string> keys = SelectAssetKeys(*item);
  // Leaves before anything is cleared, so an item with no matching picture doesn't strip what is
  // drawn.
  if (keys.empty()) return;
  ClearRenderers(item->Category);
  std::shared_ptr<model::ItemAssetList> assets = item->Assets();
  // Pieces are set up for the item's assets before any picture is there, so Render has something
  // to fill whenever a sprite arrives.
  for (const auto& asset : *assets) {
    if (asset) InitAvatarAsset(item, *asset);
  }
  // Sprites the client already has are drawn in this call, with no request.
  if (auto sprites = pieces::ClientSprites(*item, keys)) {
    for (const auto& [key, sprite] : *sprites) Render(item, key, sprite);
    return;
  }
  // The answer may come after this controller is destroyed; the reference then reads as none and
  // the answer is ignored.
  engine::Ref<DressingController> self(this);
  auto keeper = pieces::ItemKeeper(item, std::move(keys), [self](shell::AssetBundleKeeper& done) {
    if (self) self->OnAssetBundleDownloaded(&done);
  });
  // Keepers stay held until answered; an answered one is dropped at the next request.
  std::erase_if(requests_, [](const auto& k) { return k.use_count() == 1; });
  // Stored before the local pointer is moved away. The list thus holds one count, and a keeper
  // left with that count alone is known to be finished.
  requests_.push_back(keeper);
  RequestBundle(std::move(keeper));
}

void DressingController::InitAvatarAsset(const std::shared_ptr<model::Item>& item,
                                         const model::ItemAsset& asset) {
  const auto piece_id = static_cast<int32_t>(asset.PieceId);
  if (piece_id == 0) return;
  const int32_t category = item->Category;
  AvatarAsset* piece = nullptr;
  const bool reused_group = IsReusedCategory(category);
  // Either kind clears both, since the two share the feet. Pieces of the same item survive, as
  // ClearCategoryRenderers spares its id.
  if (category == 503 || category == 509) {
    ClearCategoryRenderers(item->Id, 509);
    ClearCategoryRenderers(item->Id, 503);
  } else if (category == 522 || category == 601) {
    // Clearing by piece id also removes a piece that this hairstyle set up for another colour
    // version a moment ago; the category calls below would spare it as the same item's.
    ClearRenderersByPieceId(piece_id, 601);
    ClearRenderersByPieceId(piece_id, 522);
    ClearCategoryRenderers(item->Id, 601);
    ClearCategoryRenderers(item->Id, 522);
  } else if (reused_group) {
    piece = pieces::FirstWithPieceId(_bodyAssets, asset.PieceId);
  } else {
    ClearCategoryRenderers(item->Id, category);
  }
  if (!piece) {
    piece = pieces::CreateOnAnchor(GetAvatarSubBone(asset.PieceId), pieceTemplate, asset);
    // Without a piece, this asset is left out and the item's others go on.
    if (!piece) return;
  }
  // The null sprite empties a reused piece too, so the old picture doesn't stay under the new
  // item's name.
  piece->Init(nullptr, asset, category, item->Id);
  if (std::find(_bodyAssets.begin(), _bodyAssets.end(), piece) == _bodyAssets.end())
    _bodyAssets.emplace_back(piece);
  // Must follow the insertion, as the order counts pieces in _bodyAssets. Reused pieces keep the
  // order they have.
  if (!reused_group) UpdateSortingOrderForAssetPieceId(piece_id);
  if (category == 503 || category == 509) {
    // The shoe's piece id chooses the height of the bare foot. Category 520 may choose it only
    // when neither 503 nor 509 is worn.
    ShowCorrectFoot(piece_id);
  } else if (category == 520 && !GetItemByCategory(503) && !GetItemByCategory(509)) {
    ShowCorrectFoot(piece_id);
  }
}

void DressingController::Render(const std::shared_ptr<model::Item>& item,
                                const std::string& asset_id,
                                std::shared_ptr<engine::Sprite> sprite) {
  pieces::Render(_bodyAssets, item, asset_id, std::move(sprite));
}

void DressingController::OnAssetBundleDownloaded(shell::AssetBundleKeeper* keeper) {
  if (!keeper || !keeper->Item) return;
  for (const auto& [key, sprite] : keeper->Assets) Render(keeper->Item, key, sprite);
}

AvatarSubBone* DressingController::GetAvatarSubBone(PieceId asset_piece_id) const {
  return bodyController ? bodyController->GetSubBone(asset_piece_id) : nullptr;
}

void DressingController::RemovePieces(const std::vector<AvatarAsset*>& candidates) {
  for (AvatarAsset* piece : candidates) {
    // Read before the removal, after which the piece may no longer be used. The related pieces are
    // then renumbered, so the gap closes.
    const auto piece_id = static_cast<int32_t>(piece->assetPieceId);
    pieces::Remove(_bodyAssets, piece);
    UpdateSortingOrderWithRelatedCategories(piece_id);
  }
}

void DressingController::ClearRenderers(int32_t category) {
  // Category 605 is left on the rig whatever the caller asks.
  if (category == 605) return;
  std::vector<AvatarAsset*> found;
  for (const auto& piece : _bodyAssets) {
    if (!piece || piece->itemCategory != category) continue;
    auto id = static_cast<int32_t>(piece->assetPieceId);
    // The face pieces are reused from item to item, so they have to outlive a clear.
    if (id == kMouth || id == kEyes || id == kEyebrows || id == kEyeMake) continue;
    found.push_back(piece.get());
  }
  RemovePieces(found);
}

void DressingController::ClearAllRenderers() {
  for (int32_t category : LookupCategories()) ClearRenderers(category);
}

void DressingController::ClearRenderersByPieceId(int32_t piece_id) {
  std::vector<AvatarAsset*> found;
  for (const auto& piece : _bodyAssets) {
    if (piece && static_cast<int32_t>(piece->assetPieceId) == piece_id)
      found.push_back(piece.get());
  }
  RemovePieces(found);
}

void DressingController::ClearRenderersByPieceId(int32_t piece_id, int32_t category) {
  std::vector<AvatarAsset*> found;
  for (const auto& piece : _bodyAssets) {
    if (piece && static_cast<int32_t>(piece->assetPieceId) == piece_id &&
        piece->itemCategory == category)
      found.push_back(piece.get());
  }
  RemovePieces(found);
}

// Makes room for an item by removing other items' pieces of the category. The item's own stay, so
// its second asset doesn't wipe out its first.
void DressingController::ClearCategoryRenderers(int64_t item_id, int32_t category) {
  if (category == 605 || category == 901 || category == 1001) return;
  std::vector<AvatarAsset*> found;
  for (const auto& piece : _bodyAssets) {
    if (piece && piece->itemCategory == category && piece->itemId != item_id)
      found.push_back(piece.get());
  }
  RemovePieces(found);
}

void DressingController::UpdateSortingOrderForAssetPieceId(int32_t piece_id) {
  for (const auto& piece : _bodyAssets) {
    if (piece && static_cast<int32_t>(piece->assetPieceId) == piece_id)
      UpdateSoringOrderForBodyAsset(*piece);
  }
}

void DressingController::UpdateSortingOrderWithRelatedCategories(int32_t piece_id) {
  const std::vector<int32_t>* group = GroupOf(piece_id);
  if (!group) return;
  for (int32_t related : *group) UpdateSortingOrderForAssetPieceId(related);
}

void DressingController::UpdateSoringOrderForBodyAsset(AvatarAsset& asset) {
  if (!asset.spriteRenderer) return;
  const auto piece_id = static_cast<int32_t>(asset.assetPieceId);
  const int32_t category = asset.itemCategory;
  int32_t order = 0;
  switch (piece_id) {
    case kHairBack:
      // Fixed orders rather than anchor priorities; the negative ones put back hair behind pieces
      // at 0 and above, further back for categories 501, 506 and 515.
      order = category == 501 ? -2 : (category == 506 || category == 515) ? -3 : -1;
      break;
    case 108:
      order = 2003;
      break;
    case 207:
      order = category == 501 ? -3 : category == 521 ? -4 : category == 515 ? 0 : -1;
      break;
    case 502:
      order = category == 515 ? 1790 : 1300;
      break;
    default: {
      AvatarSubBone* anchor = GetAvatarSubBone(asset.assetPieceId);
      // Without an anchor there are no priorities to build from, and the order stays unchanged.
      if (!anchor) return;
      const std::vector<int32_t>* group = GroupOf(piece_id);
      const std::vector<int32_t> own = {piece_id};
      // A grouped piece is counted over the whole group, another one over its own id. Anchor
      // priorities 12 and 3 with k = 0 give 1230.
      int32_t k = OffsetBySubBone(asset, group ? *group : own);
      order = ConcatSortingOrder(anchor->parentRenderingPriority, anchor->renderingPriority, k);
      break;
    }
  }
  asset.spriteRenderer->SetSortingOrder(order);
}

int32_t DressingController::OffsetBySubBone(const AvatarAsset& asset,
                                            const std::vector<int32_t>& related) const {
  return pieces::OffsetInGroup(_bodyAssets, asset, related);
}

void DressingController::ShowCorrectFoot(int32_t asset_piece_id) {
  if (!bodyController) return;
  using B = BodyController;
  B::FixedPiece right, left;
  switch (asset_piece_id) {
    case 402:
      right = B::assetSkinFootRightSide;
      left = B::assetSkinFootLeftSide;
      break;
    case 410:
      right = B::assetSkinFootRightSideMedium;
      left = B::assetSkinFootLeftSideMedium;
      break;
    case 418:
      right = B::assetSkinFootRightSideHigh;
      left = B::assetSkinFootLeftSideHigh;
      break;
    default:
      // Ids other than these three leave the feet as they are, so InitAvatarAsset can pass any
      // shoe piece.
      return;
  }
  for (B::FixedPiece side :
       {B::assetSkinFootRightSide, B::assetSkinFootRightSideMedium, B::assetSkinFootRightSideHigh,
        B::assetSkinFootLeftSide, B::assetSkinFootLeftSideMedium, B::assetSkinFootLeftSideHigh}) {
    // One of three variants per side ends up active. The forward feet aren't touched.
    if (AvatarAsset* piece = bodyController->asset(side))
      piece->game_object().SetActive(side == right || side == left);
  }
}

void DressingController::SwitchLegs(int32_t legs) {
  // Kept even without a rig, because DressAll applies the last flags again.
  legs_ = legs;
  if (!bodyController) return;
  using T = AvatarBone::BoneType;
  // The side flags aren't read: a leg is shown from the side whenever its forward bit is clear.
  // With legs = 2 the left leg faces forward and the right one sideways; with 0 both are sideways.
  const bool left_fwd = (legs & static_cast<int32_t>(AvatarSkeletonLegs::LEFT_FWD)) != 0;
  const bool right_fwd = (legs & static_cast<int32_t>(AvatarSkeletonLegs::RIGHT_FWD)) != 0;
  auto show = [this](T type, bool active) {
    if (AvatarBone* bone = bodyController->GetBodyPart(type)) bone->game_object().SetActive(active);
  };
  for (T type : {T::FootLeftFwd, T::ShinLeftFwd, T::ThighLeftFwd}) show(type, left_fwd);
  for (T type : {T::FootLeftSide, T::ShinLeftSide, T::ThighLeftSide}) show(type, !left_fwd);
  for (T type : {T::FootRightFwd, T::ShinRightFwd, T::ThighRightFwd}) show(type, right_fwd);
  for (T type : {T::FootRightSide, T::ShinRightSide, T::ThighRightSide}) show(type, !right_fwd);
}

}  // namespace game::avatar

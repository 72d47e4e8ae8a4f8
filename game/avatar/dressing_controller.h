// Draws an avatar wherever one is shown: which items are worn, which of their pictures are drawn
// in which colour version, the makeup, and the pieces on the rig with their draw order. Pet items
// go to the two pet drawers inside it.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/input/collider.h"
#include "engine/input/event_handlers.h"
#include "engine/routine/routine.h"
#include "game/avatar/avatar_parts.h"
#include "game/avatar/body_controller.h"
#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/shell/pictures/asset_bundle_keeper.h"

namespace game::avatar {

class KittyDressingController;
class PuppyDressingController;

using BodyAssetList = std::vector<engine::Ref<AvatarAsset>>;
using AssetBundleRequester = std::function<void(std::shared_ptr<shell::AssetBundleKeeper>)>;

// The keys and bundle of one item, shared by the avatar and the pet drawers.
namespace pieces {
// Every AP picture's id in decimal, in catalogue order.
std::vector<std::string> SelectAssetKeysForDefault(const model::ItemAssetList& assets);
// The largest AssetVersion over the item's pictures, at least 1.
uint32_t BundleVersionOf(model::Item& item);
std::shared_ptr<shell::AssetBundleKeeper> ItemKeeper(const std::shared_ptr<model::Item>& item,
                                                     std::vector<std::string> keys,
                                                     shell::AssetBundleKeeper::CallbackType cb);
// The picture of the item whose id in decimal is `asset_id`.
const model::ItemAsset* FindPicture(model::Item& item, const std::string& asset_id);
// Item types whose pictures may ship with the client.
bool MayHaveClientSprites(const model::Item& item);
// The sprites for every key from the client, or none when any is missing.
std::optional<std::map<std::string, std::shared_ptr<engine::Sprite>>> ClientSprites(
    const model::Item& item, const std::vector<std::string>& keys);
// Removes one piece: sprite cleared, out of the list, object destroyed.
void Remove(BodyAssetList& list, AvatarAsset* piece);
// Puts a loaded sprite on the first piece of the list showing that item's picture; an item taken
// off in the meantime has no piece and the sprite is dropped.
void Render(const BodyAssetList& list, const std::shared_ptr<model::Item>& item,
            const std::string& asset_id, std::shared_ptr<engine::Sprite> sprite);
// The place of the piece among the list's pieces of the related ids (their count when absent).
int32_t OffsetInGroup(const BodyAssetList& list, const AvatarAsset& asset,
                      const std::vector<int32_t>& related);
// A new piece from the template on the anchor; none, with the warning, without an anchor.
AvatarAsset* CreateOnAnchor(AvatarSubBone* anchor, const engine::Prefab& piece_template,
                            const model::ItemAsset& asset);
// The first piece of the list with that piece id.
AvatarAsset* FirstWithPieceId(const BodyAssetList& list, PieceId piece_id);
}  // namespace pieces

class DressingController : public engine::Component, public engine::PointerDownHandler {
 public:
  static constexpr const char* VersionStringKey = "version";
  static constexpr const char* ExpiresStringKey = "expires";

  // ---- set by whoever builds the avatar (InstantiateAvatar) ----
  engine::Prefab pieceTemplate;
  engine::Ref<KittyDressingController> kittyDressingController;
  engine::Ref<PuppyDressingController> puppyDressingController;
  bool isUserAvatar = false;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::BoxCollider> tapArea;
  engine::Ref<BodyController> bodyController;
  // The closet's vertical drag of the avatar, switched off while a piece is adjusted.
  engine::Ref<engine::Component> avatarZoom;
  // Where items are looked up and pictures requested; GameManager's when unset.
  std::shared_ptr<model::CatalogueController> catalogue;
  AssetBundleRequester requestAssetBundle;

  engine::Event<int32_t, int32_t, float, float> ItemAssetOffsetsChanged;

  // ---- dressing state ----
  int64_t _originHairColor = 1;
  int64_t _newHairColor = 1;
  int64_t _originLipstick = 1;
  int64_t _newLipstick = 1;
  int64_t _originEyeshadow = 1;
  int64_t _newEyeshadow = 1;
  bool _hasWig = false;
  std::vector<int32_t> _originItems;
  BodyAssetList _bodyAssets;
  model::Map<int32_t, std::shared_ptr<model::Item>> _dressedItems;
  std::shared_ptr<model::List<int32_t>> _userAvatarItems = std::make_shared<model::List<int32_t>>();
  std::shared_ptr<model::AvatarMakeup> _userAvatarMakeup = std::make_shared<model::AvatarMakeup>();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerDown(engine::PointerEventData& data) override;

  // ---- dressing ----
  void DressAll(const std::shared_ptr<model::UserAvatar>& user_avatar,
                const std::function<void()>& callback = {});
  void Dress(const std::shared_ptr<model::Item>& item, int64_t version);
  int64_t GetItemClosestVersion(const model::Item& item) const;
  void TakeOffClothes(int32_t category);
  void Undress();
  void DoMakeup(int32_t category, int64_t version, bool clear);
  void WashOff();
  void WashOffMakeup(int32_t category);
  void SaveMakeupState(int32_t category);
  void ResetItemsToOrigin();
  void ResetHairColorToOriginState();
  void ResetEyeshadowToOriginState();
  void ResetLipstickToOriginState();
  // A record of what is worn now; copies, so a later change of this avatar never reaches it.
  std::shared_ptr<model::UserAvatar> GetAvatar() const;
  int64_t GetEyesVersion() const { return GetVersionByCategory(103); }
  int64_t GetHairFrontVersion() const { return GetVersionByCategory(104); }
  int64_t GetHairBackVersion() const { return GetVersionByCategory(105); }
  int64_t GetLipsVersion() const { return GetVersionByCategory(101); }
  int64_t GetEyeshadowVersion() const { return GetVersionByCategory(110); }
  std::shared_ptr<model::Item> GetHair() const { return GetItemByCategory(601); }
  std::shared_ptr<model::Item> GetEyes() const { return GetItemByCategory(602); }
  std::shared_ptr<model::Item> GetMouth() const { return GetItemByCategory(604); }
  std::shared_ptr<model::Item> GetItemByCategory(int32_t category) const;
  void PlayNewPose();
  void AnimateSpinTheWheel();
  void MakeDraggable(const model::Item& item, const model::ItemAsset& asset);
  void MakeNonDraggable(const model::Item& item, const model::ItemAsset& asset);
  void OnItemDragged(int32_t item_id, int32_t item_asset_id, float x, float y);

  // ---- which pictures ----
  std::vector<std::string> SelectAssetKeys(model::Item& item) const;
  std::vector<std::string> SelectAssetKeysForWigs(model::Item& item) const;
  std::vector<std::string> SelectAssetKeysForHairstyles(model::Item& item) const;
  std::vector<std::string> SelectAssetKeysForEyes(model::Item& item) const;
  std::vector<std::string> SelectAssetKeysForMouth(model::Item& item) const;

  // ---- colour versions ----
  void UpdateAvatarLook(int32_t piece_id, int64_t version, int64_t expire_time);
  int64_t GetVersionByCategory(int32_t piece_id) const;
  bool HasEyeshadow() const;
  void DefineNewAndOriginStates(bool new_props);
  void SavingMakeupState(int32_t piece_id);
  static bool HairHasVersion(const model::Item& item, int64_t version);
  void UpdateEyesColor(int64_t version, int64_t expire_time);
  void UpdateHairstyle(int64_t version, int64_t expire_time);
  void UpdateLipstick(int64_t version, int64_t expire_time);
  void UpdateEyeshadow(int64_t version, int64_t expire_time);
  static bool IsKittyCategory(int32_t category);
  static bool IsPuppyCategory(int32_t category);

  // ---- lists ----
  void SetItemToDressedList(const std::shared_ptr<model::Item>& item);
  void RemoveItemFromDressedList(const std::shared_ptr<model::Item>& item);
  void PlayerInfoRemoveItem(int32_t category);
  void SetAnimatorState(bool enabled);
  void AfterAvatarSaved(const std::shared_ptr<model::UserAvatar>& user_avatar);
  void AfterAvatarMakeupApplied(int32_t category, int64_t version);

  // ---- drawing ----
  void ApplyItem(const std::shared_ptr<model::Item>& item);
  void InitAvatarAsset(const std::shared_ptr<model::Item>& item, const model::ItemAsset& asset);
  void Render(const std::shared_ptr<model::Item>& item, const std::string& asset_id,
              std::shared_ptr<engine::Sprite> sprite);
  void OnAssetBundleDownloaded(shell::AssetBundleKeeper* keeper);
  AvatarSubBone* GetAvatarSubBone(PieceId asset_piece_id) const;
  void ClearRenderers(int32_t category);
  void ClearAllRenderers();
  void ClearRenderersByPieceId(int32_t piece_id);
  void ClearRenderersByPieceId(int32_t piece_id, int32_t category);
  void ClearCategoryRenderers(int64_t item_id, int32_t category);
  void UpdateSortingOrderForAssetPieceId(int32_t piece_id);
  void UpdateSortingOrderWithRelatedCategories(int32_t piece_id);
  void UpdateSoringOrderForBodyAsset(AvatarAsset& asset);
  int32_t OffsetBySubBone(const AvatarAsset& asset, const std::vector<int32_t>& related) const;
  void ShowCorrectFoot(int32_t asset_piece_id);
  void SwitchLegs(int32_t legs);
  void SwitchLegsDummy(int32_t) {}

  // The catalogue and picture pipeline in use (the pets share them).
  model::CatalogueController* Catalogue() const;
  void RequestBundle(std::shared_ptr<shell::AssetBundleKeeper> keeper);

 private:
  // Removes the pieces and re-sorts the groups they leave.
  void RemovePieces(const std::vector<AvatarAsset*>& pieces);
  std::vector<std::string> PicturesOfVersion(model::Item& item, int32_t piece_id,
                                             int64_t version) const;
  engine::Routine PoseRoutine();
  void DestroyCreatedPieces();

  // Live requests: their keepers must outlive the pipeline's reference to them.
  std::vector<std::shared_ptr<shell::AssetBundleKeeper>> requests_;
  int32_t legs_ = static_cast<int32_t>(AvatarSkeletonLegs::LEFT_FWD) |
                  static_cast<int32_t>(AvatarSkeletonLegs::RIGHT_FWD);
  engine::ScopedSubscription saved_subscription_;
  engine::ScopedSubscription makeup_subscription_;
};

}  // namespace game::avatar

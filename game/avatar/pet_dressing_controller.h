// The kitty and the puppy beside an avatar: each drawn like the avatar, as pieces on anchors, but
// on a body its skin item creates (one kitty body; one of seven puppy bodies by breed).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "game/avatar/avatar_parts.h"
#include "game/avatar/dressing_controller.h"
#include "game/avatar/rig.h"

namespace game::avatar {

class KittyBodyController : public engine::Component {
 public:
  static const std::array<const char*, 22>& PartNames();  // "Head" .. "RightEye"
  void Bind(const RigObjects& objects);
  const std::vector<engine::Ref<AvatarAsset>>& GetAvatarPartsAssets() const { return parts_; }
  AvatarSubBone* GetSubBone(PieceId asset_piece_id) const;

 private:
  std::array<engine::Ref<AvatarSubBone>, 22> anchors_;
  std::vector<engine::Ref<AvatarAsset>> parts_;
};

class PuppyBodyController : public engine::Component {
 public:
  // The fixed part pieces in declared order, each with its piece id.
  static const std::vector<std::pair<const char*, int32_t>>& PartPieces();
  void Bind(const RigObjects& objects);
  const std::vector<engine::Ref<AvatarAsset>>& GetAvatarPartsAssets() const { return parts_; }
  AvatarSubBone* GetSubBone(PieceId asset_piece_id) const;
  // The anchor field a puppy clothing piece hangs on; empty for one without.
  static std::string SubBoneFieldFor(int32_t piece_id);

 private:
  std::map<std::string, engine::Ref<AvatarSubBone>> anchors_;
  std::vector<engine::Ref<AvatarAsset>> parts_;
};

class PetDressingController : public engine::Component {
 public:
  engine::Prefab pieceTemplate;
  BodyAssetList BodyAssets;
  std::vector<int32_t> _originItems;
  std::shared_ptr<model::Item> _skinItem;
  model::Map<int32_t, std::shared_ptr<model::Item>> _dressedItems;
  // Where items are looked up and pictures requested; the avatar's drawer sets them.
  std::function<model::CatalogueController*()> catalogue;
  AssetBundleRequester requestAssetBundle;

  virtual AvatarSubBone* GetAvatarSubBone(PieceId asset_piece_id) const = 0;
  virtual void InstantiateAvatar(int32_t skin_item_id) = 0;
  virtual bool HasBody() const = 0;

  void Dress(const std::shared_ptr<model::Item>& item, int64_t version);
  void TakeOffClothes(int32_t category);
  void Undress();
  std::vector<int32_t> GetItems() const;
  void ResetItemsToOrigin() {}
  void DressAll(const std::vector<int32_t>& all_item_ids);
  static bool IsKittyOrPuppySkinCategory(int32_t category) {
    return category == 901 || category == 1001;
  }

  void DressAllNonSkinItems(const std::vector<std::shared_ptr<model::Item>>& items,
                            int32_t skin_item_id);
  void PlayerInfoRemoveItem(int32_t category);
  void RemoveItemFromDressedList(const std::shared_ptr<model::Item>& item);
  void SetItemToDressedList(const std::shared_ptr<model::Item>& item);
  std::vector<std::string> SelectAssetKeysForDefault(const model::ItemAssetList& assets) const {
    return pieces::SelectAssetKeysForDefault(assets);
  }
  void ClearRenderers(int32_t category);
  void ClearCategoryRenderers(int64_t item_id, int32_t category);
  void ApplyItem(const std::shared_ptr<model::Item>& item);
  void InitAvatarAsset(const std::shared_ptr<model::Item>& item, const model::ItemAsset& asset);
  void Render(const std::shared_ptr<model::Item>& item, const std::string& asset_id,
              std::shared_ptr<engine::Sprite> sprite);
  void OnAssetBundleDownloaded(shell::AssetBundleKeeper* keeper);
  void UpdateSortingOrderForAssetPieceId(int32_t piece_id);
  void UpdateSoringOrderForBodyAsset(AvatarAsset& asset);
  int32_t OffsetBySubBone(const AvatarAsset& asset, const std::vector<int32_t>& related) const;

 protected:
  // Copies a body template under this drawer keeping its world placement, then sets the given
  // local scale and position.
  engine::GameObject* PlaceBody(const engine::Prefab& body_template, engine::Vector3 position);

 private:
  std::vector<std::shared_ptr<shell::AssetBundleKeeper>> requests_;
};

class KittyDressingController : public PetDressingController {
 public:
  engine::Prefab kittyBodyTemplate;
  engine::Ref<KittyBodyController> _kittyBodyController;

  AvatarSubBone* GetAvatarSubBone(PieceId asset_piece_id) const override;
  void InstantiateAvatar(int32_t skin_item_id) override;
  bool HasBody() const override { return static_cast<bool>(_kittyBodyController); }
};

class PuppyDressingController : public PetDressingController {
 public:
  // Indexed by PuppyBreed: chihuahua, pug, yorkie, poodle, pom, dalmatian, retriever.
  std::array<engine::Prefab, 7> breedBodyTemplates;
  engine::Ref<PuppyBodyController> _puppyBodyController;
  PuppyBreed breed() const { return breed_; }

  AvatarSubBone* GetAvatarSubBone(PieceId asset_piece_id) const override;
  void InstantiateAvatar(int32_t skin_item_id) override;
  bool HasBody() const override { return static_cast<bool>(_puppyBodyController); }

 private:
  PuppyBreed breed_ = PuppyBreed::Pom;
};

// A placement aid of the scene editor: remembers its local x and y, and moves to them at the
// scale of a pet item's catalogue offsets when they are edited.
class MojoOffsets : public engine::Component {
 public:
  float xPos = 0;
  float yPos = 0;
  void Awake() override;
  void OnValidate();
};

// Body templates from rig data ("avatar/Kitty", "avatar/PuppyPug"): a root with its body
// controller and the rig built under it.
engine::Prefab KittyBodyTemplate(std::string_view rig_path = "avatar/Kitty");
engine::Prefab PuppyBodyTemplate(PuppyBreed breed);

}  // namespace game::avatar

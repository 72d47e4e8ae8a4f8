// The "Collection" scene: three tabs of collections, a filter that cycles four orders, rows that
// show each outfit on an avatar with its lock badge, unlocking or buying a locked collection,
// and sharing a bonus gift afterwards. The order panel is order_panel.h's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/sprite_atlas.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/texture.h"
#include "engine/ui/recycling_list.h"
#include "game/games/collections/collections_rules.h"
#include "game/model/stats.h"

namespace engine {
// Only pointers to these types appear here, so forward declarations are enough.
class Button;
class Image;
class Text;
}  // namespace engine

namespace game::avatar {
class DressingController;
}

namespace game::collections {

class Order;

// A tab button with its two looks. The raw pointers refer to scene objects this struct does not
// own, while the sprites are shared and stay alive as long as a tab holds them.
struct Tab {
  engine::GameObject* Obj = nullptr;
  engine::Transform* transform = nullptr;
  engine::Button* button = nullptr;
  engine::Image* image = nullptr;
  std::shared_ptr<engine::Sprite> ActiveIcon;
  std::shared_ptr<engine::Sprite> InactiveIcon;
};

struct Group {
  CollectionSceneCategory Type = CollectionSceneCategory::Regular;
  Tab tab;
  int AmountOfElements = 3;
  CollectionList Collections;
};

// Handles to the parts of a cell's lock badge, wired by CellTemplate. A GameObject here is a part
// that can be shown or hidden as a whole, and the Text beside it takes the matching string;
// freeUnlockTitle has no Text field because its caption is fixed. The fields follow LockBadge,
// which BadgeFor fills.
class LockBlock : public engine::Component {
 public:
  engine::GameObject* freeUnlockTitle = nullptr;
  engine::GameObject* freeUnlockBody = nullptr;
  engine::Text* freeUnlockBodyText = nullptr;
  engine::GameObject* requiredLevel = nullptr;
  engine::Text* requiredLevelText = nullptr;
  engine::GameObject* priceInCredits = nullptr;
  engine::Text* priceInCreditsText = nullptr;
  engine::GameObject* priceInCoins = nullptr;
  engine::Text* priceInCoinsText = nullptr;
};

// One cell of the list. CellTemplate creates it and sets the public pointers. Because cells are
// recycled, the same Element shows different collections over time, so nothing kept from the
// previous collection may show through after SetData.
class Element : public engine::Component, public engine::RecyclingListCell {
 public:
  static constexpr engine::Vector3 AvatarLocalScale{3, 3, 3};
  static constexpr engine::Vector3 AvatarLocalPosition{-215, 380, 0};

  // Set in the template.
  engine::Text* title = nullptr;
  engine::Image* labelBackground = nullptr;
  engine::Button* cellButton = nullptr;
  LockBlock* lockBlock = nullptr;
  engine::Image* avatarView = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  // The index is ignored: a cell takes its content from the collection passed to SetData.
  void ScrollCellIndex(int) override {}

  void SetData(std::shared_ptr<model::Collection> collection);
  void RenderCollection();
  void LockCollection();
  void OnClick();
  void OnUnlockConfirm();
  void OnPurchaseConfirm();
  void DoRequest();
  void OnPostSuccess(std::shared_ptr<model::Stats> stats);
  void OnPostError();
  void ShareBonusCollectionGift();
  void OnFriendsSelectedForShare(const std::vector<std::string>& ids);

  const std::shared_ptr<model::Collection>& collection() const { return _collection; }
  avatar::DressingController* avatar() const { return avatar_; }
  // The last app-request data sent for a bonus gift (for checks).
  static const std::string& last_shared_gift();

 private:
  void CreditCheck();
  void VipNotice();

  std::shared_ptr<model::Collection> _collection;
  avatar::DressingController* avatar_ = nullptr;
  engine::GameObject* stage_ = nullptr;
  std::shared_ptr<engine::Texture2D> avatar_texture_;
  engine::EventToken listening_;
};

class Controller : public engine::Component {
 public:
  // Callers must expect null; the tutorial actions test the result before using it.
  static Controller* Instance();

  // Set in the scene.
  engine::GameObject* blockRaycast = nullptr;
  engine::GameObject* orderWrapper = nullptr;
  Order* order = nullptr;
  engine::Button* filterButton = nullptr;
  engine::Text* filterButtonText = nullptr;
  engine::RecyclingList* scroller = nullptr;
  engine::Prefab tabTemplate;
  std::shared_ptr<engine::SpriteAtlas> collectionIconsSpriteAtlas;
  engine::Transform* tabWrapper = nullptr;

  Group* ActiveGroup = nullptr;
  // BuildCollectionScene captions the filter button "Lowest" to match, so change the two starting
  // values together.
  CollectionFilter ActiveFilter = CollectionFilter::Lowest;
  // Groups are held by value, so an ActiveGroup that points into this vector dangles once the
  // vector reallocates. Finish filling it before taking such a pointer.
  std::vector<Group> Groups;
  // The tutorial opens the order panel for the first entry, so the order here matters beyond the
  // display.
  CollectionList CurrentPool;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  void ShowGroup(CollectionSceneCategory type, CollectionFilter filter);
  void OnTabClick(CollectionSceneCategory type);
  void OnFilterClick();
  CollectionList GetByType(CollectionSceneCategory type);
  void FilterActiveGroupContent(CollectionFilter filter);
  void ShowOrder(const std::shared_ptr<model::Collection>& collection);
  void HideOrder();
  void OnOrderClose();
  static engine::Color GetActiveMultiplierColor(float transparency);
  static engine::Color GetInactiveMultiplierColor(float transparency);
  void AtTheEnd();

 private:
  const CollectionList& Cached(CollectionSceneCategory type);

  bool duplicate_ = false;
  // A flag per list, because an empty list cannot by itself tell a tab without collections from a
  // list not built yet.
  bool cached_[3] = {false, false, false};
  CollectionList Vip, Premium, Regular;
  std::vector<engine::EventToken> tab_tokens_;
  engine::EventToken filter_token_;
  engine::EventToken at_the_end_;
};

// The "Collection" scene, and what the first-run tutorial's steps 17, 19 and 20 do in it.
void RegisterCollectionScene(engine::SceneManager& scenes);
// Runs at registration, before the scene is built, so the actions look the controller up when they
// are called.
void InstallCollectionTutorialActions();
void BuildCollectionScene();

}  // namespace game::collections

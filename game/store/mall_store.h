// The visited stores: a mall's store ("MallStore") and a friend's store ("NeighborStore"), each
// the visited floor with a list of what can be bought there at the side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/enums.h"
#include "game/store/store_list_rules.h"

namespace engine {
class SceneManager;
}
namespace game::shell {
class ItemPreview;
}

namespace game::store {

class StoreGameObject;
class HairOrderModal;
class HairVersionCell;

// Sits on the canvas object of the mall scene. BuildMallStoreScene assigns the references below
// one at a time after AddComponent returns, so they are not yet set while the component is being
// added.
class MallStore : public engine::Component {
 public:
  static MallStore* Instance();
  // The mall being opened is for club members only; set by whoever opens it.
  static bool Overlay();
  static void SetOverlay(bool value);

  engine::Ref<StoreGameObject> storeGameObject;
  // NonVipBlocker is built switched off. BlockRaycast is the last panel added to the canvas, so it
  // lies over the other controls.
  engine::Ref<engine::GameObject> NonVipBlocker, BlockRaycast;
  engine::Ref<engine::Button> MallsButton, SlotMachineButton;
  bool DenyAccess = false;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnMallsClick();
  void OnSlotMachineButtonClick();

 private:
  // Pairs each button with the token its listener was registered under, so that the same listener
  // can be taken off again. The button pointers own nothing and are good only while the buttons
  // exist.
  std::vector<std::pair<engine::Button*, engine::EventToken>> listeners_;
};

// The counterpart of MallStore for a friend's floor. It has one button to listen to, so a single
// token takes the place of the list of pairs.
class NeighborStore : public engine::Component {
 public:
  static NeighborStore* Instance();

  engine::Ref<StoreGameObject> storeGameObject;
  engine::Ref<engine::GameObject> BlockRaycast;
  engine::Ref<engine::Button> NeighborsButton;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnNeighborsClick();

 private:
  engine::EventToken token_{};
};

// Both visiting scenes put this on the viewport of their sale list, so its code has to work for a
// mall and for a neighbour alike.
class MallStoreUI : public engine::Component {
 public:
  static MallStoreUI* Instance();

  engine::Ref<engine::RecyclingList> list;
  // Assigned in the mall scene only; in the neighbour's scene it stays unset.
  engine::Ref<HairOrderModal> hairOrderModal;
  std::vector<std::shared_ptr<model::Item>> allStoreItems;

  void Awake() override;
  void OnDestroy() override;
  void FillItemsView(const std::vector<std::shared_ptr<model::Item>>* items);
  void OpenItemPurchasePopup(int32_t item_id);
  void OpenHairPurchasePopup(std::shared_ptr<model::Item> item);
  void OnHairOrderSelectVersion(HairVersionCell& cell);
  // The purchase window's title for the store shown now.
  static std::string PurchaseWindowTitle();
};

class StoreItemButton : public engine::Component, public engine::RecyclingListCell {
 public:
  engine::Ref<engine::Text> itemName, textAmount, textPrice;
  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<engine::Button> button;
  // creditsIcon and the price text are children of priceTag, so switching priceTag off hides all
  // three together.
  engine::Ref<engine::GameObject> creditsIcon, priceTag;
  int32_t costCredits = 0;
  int32_t costDollars = 0;
  std::shared_ptr<model::Item> _item;

  bool IsHair() const { return _isHair; }
  void OnEnable() override;
  void OnDisable() override;
  // Ties the cell to a row of the list. A cell can be given another index later, so whatever
  // depends on the item has to be set again here.
  void ScrollCellIndex(int index) override;
  void InitPrice();
  void OnClick();
  void OnMallStoreItemClick();
  void OnNeighborStoreItemClick();

 private:
  bool _isHair = false;
  engine::EventToken token_{};
};

class StoreExpandButtonUI : public engine::Component {
 public:
  static constexpr float AnimationTime = 0.2f;
  // Equals the width the scene builder gives the list's viewport, and also the distance the
  // neighbour's elevator is moved aside. Change them together.
  static constexpr float kDefaultItemsWidth = 388;

  engine::Ref<engine::RectTransform> buttonExpand, canvasRectTransform, buttonHomeRectTransform;
  engine::Ref<engine::Button> expandButton;
  engine::Ref<engine::RecyclingList> list;

  ExpanderState state() const { return _state; }
  bool in_transition() const { return _isInTransition; }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnButtonExpandItemsClicked();
  static ExpanderState GetNextExpanderState(ExpanderState state) {
    // The store:: prefix selects the free function. Without it the name would resolve to this
    // member, which would then call itself without end.
    return store::GetNextExpanderState(state);
  }
  void SetExpanderState(ExpanderState state);
  void CollapseItems();
  void ExpandItems();
  void SetItemsViewPosition(bool off_screen);
  void ChangeItemsRectWidth(float width);
  void ChangeConstraintCountForWidth(float width);
  static float DefaultItemsWidth() { return kDefaultItemsWidth; }
  float ExpandedItemsWidth() const;
  void OnItemsRectWidthChanged();
  int columns() const { return columns_; }

 private:
  engine::RectTransform* Content() const;
  engine::Routine InertiaBackLater();
  bool _isInTransition = false;
  bool _shouldChangeConstraintCount = false;
  ExpanderState _state = ExpanderState::Normal;
  // Starts at 1 to match the default width: one cell of 370 fits into 388, a second does not.
  int columns_ = 1;
  engine::EventToken token_{};
};

void BuildMallStoreScene();
void BuildNeighborStoreScene();
// Registers "MallStore" and "NeighborStore", and the openers that visit them.
void RegisterVisitScenes(engine::SceneManager& scenes);
// Changes to the mall's store (false when the catalogue has no such mall) or to the
// neighbour's store.
bool VisitMallStore(int64_t mall_id);
// Returns nothing, unlike VisitMallStore, so the caller cannot tell from the call whether the
// visit started.
void VisitNeighborStore(int64_t user_id);

}  // namespace game::store

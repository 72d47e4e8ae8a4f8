// What fills the edit menu: the category tabs, the list cells of the stockroom and furniture
// menus (drag one up to place it) and of the decorations menu (tap to preview, then buy or
// apply), their price label and the delivery countdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/gfx/sprite.h"
#include "engine/input/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/enums.h"

namespace game::shell {
class ItemPreview;
}

namespace game::store {

class StockroomDraggableObject;

// Reports a tap to the store but doesn't restyle itself; MakeActive and MakeInactive have to be
// called for that.
class CategoryTab : public engine::Component {
 public:
  // Id handed to StoreGameObject::OnCategoryClick on a tap.
  int32_t category = 0;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::GameObject> shadow;
  std::shared_ptr<engine::Sprite> activeTabBackground, inactiveTabBackground;
  engine::Ref<engine::Image> _background;
  engine::Ref<engine::Button> _actionButton;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void MakeActive();
  void MakeInactive();
  void OnAction();

 private:
  // Refers to a registered listener only between OnEnable and OnDisable.
  engine::EventToken token_{};
};

// Idle until SetDeliveryTime gives it an arrival; from then on Update redraws the fill and the
// remaining time by itself.
class DeliveryBar : public engine::Component {
 public:
  engine::Ref<engine::Image> barFiller, barFillerRightEndCap;
  engine::Ref<engine::Text> barText;
  int64_t _deliveryIn = 0;  // unix seconds of arrival; 0 while unset
  // Whole duration in seconds, against which the remaining time is measured.
  int32_t _deliveryTimes = 0;
  // Set once the arrival has passed; Update then does nothing until the next SetDeliveryTime.
  bool _delivered = false;

  void SetProgress(float progress);
  void SetDeliveryTime(int32_t seconds, int64_t arrival_unix);
  void Update() override;
};

// Holds what the cell kinds share: the bound item, its preview and price, the info popup, and
// passing scroll events on to the list.
class BaseItemCell : public engine::Component,
                     public engine::RecyclingListCell,
                     public engine::ScrollHandler {
 public:
  engine::Ref<engine::Text> titleText, priceText;
  engine::Ref<engine::Image> priceIcon;
  engine::Ref<engine::GameObject> priceGroup;
  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<engine::Button> actionButton, infoButton;
  std::shared_ptr<engine::Sprite> creditPlaneIcon, coinPlaneIcon;
  // The item shown now. The list reuses cells, so a callback that runs later should hold its own
  // copy of the pointer.
  std::shared_ptr<model::Item> Item;

  void SetItemPreviewImage(model::Item& item);
  void SetPrice(const model::Item& item);
  static std::string ChangeTextFormat(int64_t value);
  void OnInfoClick();
  void OnItemDonated(const model::Item& item);
  static void UpdateInventoryAndRefreshCategory(int32_t item_id);
  void OnScroll(engine::PointerEventData& data) override;

 protected:
  static engine::RecyclingList* List();
};

namespace item_cell {

// Can be in one of two states, draggable or clickable, chosen anew by Initialize for each item. It
// takes the drag events itself and forwards the sideways ones to the list.
class ItemCell : public BaseItemCell,
                 public engine::InitializePotentialDragHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  engine::Ref<engine::Text> quantityText;
  engine::Ref<engine::Image> background;
  engine::Ref<DeliveryBar> deliveryBar;
  engine::Ref<engine::Animator> animator;
  std::shared_ptr<engine::Sprite> draggableBackground, clickableBackground;
  // The part of the cell that rises with the finger.
  engine::Ref<engine::RectTransform> body;

  // Menu the cell was last bound for; OnAction goes by this.
  model::HomeSceneCategory _category = model::HomeSceneCategory::None;
  // True in the clickable state: upward drags are ignored and taps may act.
  bool _dragBlocked = false;
  // Pieces in the stockroom at binding time, all of which Restock sends.
  int32_t _quantity = 0;
  // True from the spawning of the sprite to the end of the drag, so that one drag spawns one
  // sprite.
  bool _dragHappened = false;

  void OnEnable() override;
  void OnDisable() override;
  void ScrollCellIndex(int index) override;
  void Initialize(std::shared_ptr<model::Item> item, model::HomeSceneCategory category,
                  int32_t quantity);
  void SetToBeDraggable();
  void SetToBeClickable();
  static bool IsDeliveryItem(const model::Item& item);
  void OnAction();
  void Restock();

  void OnInitializePotentialDrag(engine::PointerEventData& data) override;
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 private:
  void SnapBack();
  // Matches the zero offset at which CellRoot places the body; the two have to change together.
  float RestY() const { return 0; }
  float Height() const;
  // Raw button pointers, so the buttons have to outlive their entries, which OnDisable clears.
  std::vector<std::pair<engine::Button*, engine::EventToken>> listeners_;
};

}  // namespace item_cell

// Works by taps alone: the first previews the decoration and brings up the button, which then buys
// it or applies an owned one.
class DecorationsItemCell : public BaseItemCell {
 public:
  engine::Ref<engine::Button> buyOrApplyButton;
  // As of the last SetupCellView; picks both the caption and the action of the button.
  bool _isOwned = false;

  void OnEnable() override;
  void OnDisable() override;
  void ScrollCellIndex(int index) override;
  void SetupCellView();
  void OnCellClick();
  void OnBuyOrApply();

 private:
  std::vector<std::pair<engine::Button*, engine::EventToken>> listeners_;
};

// The templates the edit menu's list and tab row are made from.
engine::GameObject* MakeCategoryTab(engine::Transform* parent);
// Returns the root, which holds the cell component, with the delivery bar switched off.
engine::GameObject* MakeItemCell(engine::Transform* parent);
engine::GameObject* MakeDecorationsItemCell(engine::Transform* parent);

}  // namespace game::store

/*
 * Binds catalogue items to the cells of a recycling list and turns taps and drags on them into
 * store actions. ScrollCellIndex asks StoreGameObject for the item at an index and redraws the
 * cell, so binding has to reset what the last item left behind. A stockroom or furniture cell
 * shares its drag with the list: sideways movement scrolls, upward movement lifts the cell body
 * until the list is disabled and a StockroomDraggableObject carries the item on. The list's
 * enabled flag thus tells OnDrag and OnEndDrag which phase they are in. The factories at the end
 * build the object trees the cells refer to.
 */
#include "game/store/store_item_cells.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/store/stockroom_draggable_object.h"
#include "game/store/store_game_object.h"
#include "game/store/store_list_rules.h"
#include "game/store/store_openers.h"

namespace game::store {

namespace {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;
using Menu = model::HomeSceneCategory;
// Compared with the store's ActiveCategory in ItemCell::Initialize: under this tab an item found
// in the user's deliveries gets its countdown bar.
constexpr int32_t kDelivery = 995;

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

void Click() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

void Message(std::string_view text, model::SystemMessageType type) {
  StoreOpeners::Get().ShowSystemMessage(text, type);
}

// False while there is no GameManager, so the helpers below show and hide nothing until one
// exists.
bool InTutorial() {
  auto* manager = Manager();
  return manager && manager->User()->Stats->Tutorial();
}

// The two steps in which the hint follows the drag: hidden while a cell is being lifted, shown
// again when the lift is given up.
bool AtTutorialDragStep() {
  int32_t step = net::Auth::TutorialStep();
  return InTutorial() && (step == 23 || step == 27);
}

// The names run two ahead of the step number: step 23 opens Step25 and step 27 opens Step29. At
// other steps nothing is opened.
void ShowTutorialHint() {
  if (!InTutorial()) return;
  int32_t step = net::Auth::TutorialStep();
  if (step == 23) StoreOpeners::Get().ShowStep("Step25");
  if (step == 27) StoreOpeners::Get().ShowStep("Step29");
}

void HideTutorialSteps() {
  if (AtTutorialDragStep()) Open(StoreOpeners::Get().HideAllSteps, "Tutorial.HideAllSteps");
}

}  // namespace

// ---- CategoryTab ------------------------------------------------------------------------------

void CategoryTab::Awake() {
  _background = game_object().GetComponent<engine::Image>();
  _actionButton = game_object().GetComponent<engine::Button>();
}

// The token is kept because RemoveListener needs it. Adding here and removing in OnDisable leaves
// a single listener however often the tab is switched off and on.
void CategoryTab::OnEnable() {
  if (_actionButton) token_ = _actionButton->on_click().AddListener([this] { OnAction(); });
}

void CategoryTab::OnDisable() {
  if (_actionButton) _actionButton->on_click().RemoveListener(token_);
}

// Changes the look only. Which category is active is held by the store, which learns of a tap
// through OnAction.
void CategoryTab::MakeActive() {
  if (_background) _background->SetSprite(activeTabBackground);
  if (_background) _background->SetColor(shell::ui::Theme::Accent());
  if (shadow) shadow->SetActive(false);
}

void CategoryTab::MakeInactive() {
  if (_background) _background->SetSprite(inactiveTabBackground);
  if (_background) _background->SetColor(shell::ui::Theme::Muted());
  if (shadow) shadow->SetActive(true);
}

void CategoryTab::OnAction() {
  if (StoreGameObject* store = StoreGameObject::Instance()) store->OnCategoryClick(category);
}

// ---- DeliveryBar ------------------------------------------------------------------------------

void DeliveryBar::SetProgress(float progress) {
  if (barFiller) barFiller->SetFillAmount(progress);
}

// Clears _delivered so that a bar reused for another item counts again after an earlier delivery
// ran out. Both arguments are in seconds but not interchangeable: the first is a duration, the
// second a point in time.
void DeliveryBar::SetDeliveryTime(int32_t seconds, int64_t arrival) {
  _deliveryIn = arrival;
  _deliveryTimes = seconds;
  _delivered = false;
}

// Works from the wall clock rather than from summed frame times, so the bar shows the right value
// at once after the cell was inactive for a while.
void DeliveryBar::Update() {
  if (_deliveryIn == 0 || _delivered) return;
  int64_t now = engine::Engine::Current().wall_clock().UnixSeconds();
  // The test is strict: during the arrival second itself remaining is 0 and the bar is still
  // drawn, at progress 1. From the next second on the updates stop.
  if (_deliveryIn < now) {
    _delivered = true;
    return;
  }
  int64_t remaining = _deliveryIn - now;
  // Elapsed share of the whole delivery. With _deliveryTimes 600, arrival at 1000 and now at 850,
  // remaining is 150 and progress is 1 - 150/600 = 0.75. A duration of zero counts as complete,
  // which also avoids the division.
  float progress = _deliveryTimes > 0
                       ? 1.0f - static_cast<float>(remaining) / static_cast<float>(_deliveryTimes)
                       : 1.0f;
  // The cap sits at the bar's right edge, so it appears only when the fill has all but reached it:
  // for a 600 second delivery, in the last 5 seconds.
  if (barFillerRightEndCap) barFillerRightEndCap->game_object().SetActive(progress > 0.99f);
  SetProgress(progress);
  if (barText) barText->SetText(TimeFormatting(static_cast<int32_t>(remaining)));
}

// ---- BaseItemCell -----------------------------------------------------------------------------

engine::RecyclingList* BaseItemCell::List() {
  StoreGameObject* store = StoreGameObject::Instance();
  return store ? store->itemsList.get() : nullptr;
}

// Looks through all assets for ST first and only then for SR, so the order of the list doesn't
// matter: given SR followed by ST, the ST asset is taken. If neither type is present, the preview
// is left untouched.
void BaseItemCell::SetItemPreviewImage(model::Item& item) {
  std::shared_ptr<model::ItemAsset> picked;
  for (DisplayType type : {DisplayType::ST, DisplayType::SR}) {
    for (const auto& asset : *item.Assets()) {
      if (asset && asset->DisplayType == type) {
        picked = asset;
        break;
      }
    }
    // The break above leaves just the asset loop; this one keeps the SR pass from replacing an ST
    // asset already found.
    if (picked) break;
  }
  if (picked && itemPreview) itemPreview->InitWithItemAndAsset(item.Id, picked);
}

// Item must be bound before the call: without it the method returns early, even though the price
// is worked out from the argument. PriceForPlayer settles amount and currency from the player's
// level, coins and credit, and its short_of result turns the text red.
void BaseItemCell::SetPrice(const model::Item& item) {
  shell::GameManager* manager = Manager();
  if (!manager || !Item) return;
  const model::Stats& stats = *manager->User()->Stats;
  ShownPrice price = PriceForPlayer(item, stats.Level(), stats.Coins, stats.Credit);
  if (priceText) {
    priceText->SetText(ChangeTextFormat(price.amount));
    // Our cells are light: the affordable price in ink rather than white.
    priceText->SetColor(price.short_of ? shell::SpriteHelper::ColorRed : shell::ui::Theme::Ink());
  }
  if (priceIcon) {
    priceIcon->SetSprite(price.coins ? coinPlaneIcon : creditPlaneIcon);
    priceIcon->SetColor(price.coins ? engine::Color::FromBytes(250, 200, 60)
                                    : engine::Color::FromBytes(214, 64, 185));
    priceIcon->SetEnabled(true);
  }
}

std::string BaseItemCell::ChangeTextFormat(int64_t value) { return store::ChangeTextFormat(value); }

// Fetches the item from the catalogue by id instead of passing on the bound one. Donating is
// offered under the inventory tab only; elsewhere the popup just shows the item.
void BaseItemCell::OnInfoClick() {
  Click();
  shell::GameManager* manager = Manager();
  if (!manager || !Item || !manager->CatalogueController()) return;
  auto item = manager->CatalogueController()->GetItem(Item->Id);
  auto* popups = shell::PopupsWindowManager::Instance();
  if (!popups) {
    engine::Log("PopupsWindowManager.OpenItemPreviewPopup: not available yet");
    return;
  }
  StoreGameObject* store = StoreGameObject::Instance();
  if (store && store->ActiveCategory == category::INVENTORY) {
    // The callback captures nothing of the cell, which may have been given another item by the
    // time the popup answers. A null argument leaves the inventory as it is.
    popups->StartRoutine(popups->OpenItemPreviewPopup(
        item, shell::ItemPreviewPopupMode::CanDonate, [](std::shared_ptr<model::Item> donated) {
          if (!donated) return;
          Message("Your Donation was Successful!", model::SystemMessageType::Success);
          UpdateInventoryAndRefreshCategory(donated->Id);
        }));
  } else {
    popups->StartRoutine(popups->OpenItemPreviewPopup(item, shell::ItemPreviewPopupMode::None));
  }
}

void BaseItemCell::OnItemDonated(const model::Item& item) {
  Message("Your Donation was Successful!", model::SystemMessageType::Success);
  UpdateInventoryAndRefreshCategory(item.Id);
}

// Static, so that popup and network callbacks can use it without a cell. The entry is erased
// whole, whatever its quantity, and before the refresh, so that the rebuilt tab no longer finds
// the item.
void BaseItemCell::UpdateInventoryAndRefreshCategory(int32_t item_id) {
  if (shell::GameManager* manager = Manager()) {
    manager->User()->Stockroom->Inventory->erase(item_id);
  }
  if (StoreGameObject* store = StoreGameObject::Instance()) {
    store->RefreshCategory(category::INVENTORY);
  }
}

// While an item is carried as a sprite the list has to stay where it is, so scroll events are
// dropped.
void BaseItemCell::OnScroll(engine::PointerEventData& data) {
  if (StockroomDraggableObject::DraggingSr()) return;
  if (engine::RecyclingList* list = List()) list->OnScroll(data);
}

// ---- ItemCell ---------------------------------------------------------------------------------

namespace item_cell {

// Each token is stored with its button so that OnDisable removes just what was added here. A cell
// without one of the buttons simply has a shorter list.
void ItemCell::OnEnable() {
  if (actionButton) {
    listeners_.emplace_back(actionButton.get(),
                            actionButton->on_click().AddListener([this] { OnAction(); }));
  }
  if (infoButton) {
    listeners_.emplace_back(infoButton.get(),
                            infoButton->on_click().AddListener([this] { OnInfoClick(); }));
  }
}

void ItemCell::OnDisable() {
  for (auto& [button, token] : listeners_) button->on_click().RemoveListener(token);
  // Without this the next OnDisable would go through tokens that were already removed.
  listeners_.clear();
}

// Called by the list, again each time the cell is reused for another index. With no store or no
// item for the index the cell keeps its former content.
void ItemCell::ScrollCellIndex(int index) {
  StoreGameObject* store = StoreGameObject::Instance();
  if (!store) return;
  auto item = store->GetItemForCellIndex(index);
  if (!item) return;
  Menu menu = store->ActiveMenuElement;
  // Only the stockroom menu counts pieces; 0 makes Initialize blank the quantity label.
  int32_t quantity = menu == Menu::STOCKROOM ? store->GetItemQuantity(item->Id) : 0;
  Initialize(item, menu, quantity);
}

// Cells are recycled, so what an earlier item may have changed is first put back: draggable look,
// price hidden, delivery bar hidden. The exceptions of each menu come after that and would be
// undone if the order were reversed.
void ItemCell::Initialize(std::shared_ptr<model::Item> item, Menu menu, int32_t quantity) {
  if (!item) return;
  SetToBeDraggable();
  Item = item;
  game_object().SetName("ItemCell " + std::to_string(item->Id));
  if (titleText) titleText->SetText(item->Name.value_or(""));
  if (quantityText) quantityText->SetText(quantity > 0 ? "x" + std::to_string(quantity) : "");
  if (priceIcon) priceIcon->SetEnabled(true);
  if (priceGroup) priceGroup->SetActive(false);
  if (quantityText) quantityText->game_object().SetActive(true);
  if (deliveryBar) deliveryBar->game_object().SetActive(false);
  _category = menu;
  _quantity = quantity;
  StoreGameObject* store = StoreGameObject::Instance();
  shell::GameManager* manager = Manager();
  if (menu == Menu::FURNITURE) {
    if (priceGroup) priceGroup->SetActive(true);
    SetPrice(*Item);
  } else if (menu == Menu::STOCKROOM && store && manager) {
    int32_t tab = store->ActiveCategory;
    if (tab == category::INVENTORY) {
      // Merchandise is keyed by the id as a string. An inventory item that is already sold in the
      // store is tapped to restock it; one that isn't stays draggable.
      if (manager->Store()->Merchandise->contains(std::to_string(item->Id))) SetToBeClickable();
    } else if (tab == kDelivery && IsDeliveryItem(*item)) {
      SetToBeClickable();
      if (deliveryBar) {
        deliveryBar->game_object().SetActive(true);
        // Uses the first delivery of this item and ignores later ones. The total duration comes
        // from the deliveryTimes entry with exactly the same quantity: for a delivery of 50
        // pieces, the entry for 50 gives the duration and the delivery itself gives the arrival.
        for (const auto& delivery : *manager->User()->Stockroom->Deliveries) {
          if (!delivery || delivery->ItemId != item->Id) continue;
          for (const auto& entry : *manager->Game()->deliveryTimes) {
            if (entry && entry->quantity == delivery->Quantity) {
              deliveryBar->SetDeliveryTime(entry->time, delivery->DeliveryTime);
              break;
            }
          }
          break;
        }
      }
    }
  }
  SetItemPreviewImage(*Item);
}

// The flag, the animator controller and the background change together here and in
// SetToBeClickable, so the look always tells the player whether to drag the cell or tap it.
void ItemCell::SetToBeDraggable() {
  _dragBlocked = false;
  if (animator) animator->SetController("Animators/Buttons/Common/ButtonDraggable");
  if (background) {
    background->SetSprite(draggableBackground);
    background->SetColor(engine::Color::FromBytes(255, 255, 255));
  }
}

void ItemCell::SetToBeClickable() {
  _dragBlocked = true;
  if (animator) animator->SetController("Animators/Buttons/Common/Button");
  if (background) {
    background->SetSprite(clickableBackground);
    background->SetColor(engine::Color::FromBytes(255, 236, 190));
  }
}

bool ItemCell::IsDeliveryItem(const model::Item& item) {
  shell::GameManager* manager = Manager();
  if (!manager) return false;
  const auto& deliveries = *manager->User()->Stockroom->Deliveries;
  return std::any_of(deliveries.begin(), deliveries.end(),
                     [&](const auto& d) { return d && d->ItemId == item.Id; });
}

// A draggable cell answers a tap with a hint. A clickable one restocks under the inventory tab;
// under any other it only plays the click sound.
void ItemCell::OnAction() {
  if (!_dragBlocked) {
    Message("Drag items to place them", model::SystemMessageType::Info);
    return;
  }
  Click();
  StoreGameObject* store = StoreGameObject::Instance();
  if (_category == Menu::STOCKROOM && store && store->ActiveCategory == category::INVENTORY) {
    Restock();
  }
}

void ItemCell::Restock() {
  Click();
  shell::GameManager* manager = Manager();
  if (!manager || !Item) return;
  // Copied because the answer comes later, when the list may have bound the cell to another item.
  // The callbacks work with these copies and with static helpers, not with the cell.
  std::shared_ptr<model::Item> item = Item;
  int32_t quantity = _quantity;
  StartRoutine(manager->Net()->RequestRestockGoodOnFurniture(
      net::Auth::StoreFloor(), item->Id, quantity,
      [item, quantity] {
        shell::GameManager* m = Manager();
        if (!m) return;
        // Brings the local data in line with the accepted request: with 3 on the shelf and 5
        // restocked the count becomes 8, and the inventory entry goes. A null count, for an item
        // no longer in the merchandise, skips only the addition.
        if (int32_t* count = m->Store()->Merchandise->get(std::to_string(item->Id))) {
          *count += quantity;
        }
        UpdateInventoryAndRefreshCategory(item->Id);
        Message(item->Name.value_or("") + " was restocked on a shelf",
                model::SystemMessageType::Success);
      },
      [] { Message("Ops, something went wrong", model::SystemMessageType::Error); }));
}

float ItemCell::Height() const {
  engine::RectTransform* rect = engine::RectTransform::Of(game_object());
  return rect ? rect->rect().height : 160;
}

// Resets the height alone and keeps x, since lifting moves the body only vertically.
void ItemCell::SnapBack() {
  if (body) body->SetAnchoredPosition({body->anchored_position().x, RestY()});
}

// The cell is the handler under the finger and gets the event in the list's place, so it has to
// pass it on.
void ItemCell::OnInitializePotentialDrag(engine::PointerEventData& data) {
  if (StockroomDraggableObject::DraggingSr()) return;
  if (engine::RecyclingList* list = List()) list->OnInitializePotentialDrag(data);
}

// Chooses between scrolling and lifting by the whole movement since the press, not by the last
// delta. Sideways goes to the list, up lifts the body unless dragging is blocked, and other
// directions do nothing yet.
void ItemCell::OnBeginDrag(engine::PointerEventData& data) {
  engine::RecyclingList* list = List();
  if (!list) return;
  // A drag never ends in a tap of this cell.
  data.eligible_for_click = false;
  auto direction = GetDragDirection(data.position - data.press_position);
  using D = model::DraggedDirection;
  if (direction == D::Right || direction == D::Left) {
    list->OnBeginDrag(data);
  } else if (direction == D::Up && !_dragBlocked) {
    if (auto* sound = shell::SoundManager::Instance()) {
      sound->PlaySingle(sound->storeStartDragSound);
    }
    HideTutorialSteps();
    if (body)
      body->SetAnchoredPosition(body->anchored_position() + engine::Vector2{0, data.delta.y});
  }
}

// Runs in two phases, told apart by list->enabled(). While the list is enabled the direction is
// judged anew on each event, so a lift can still turn into a scroll. Once it is disabled the item
// follows the finger as a sprite in any direction until OnEndDrag.
void ItemCell::OnDrag(engine::PointerEventData& data) {
  engine::RecyclingList* list = List();
  if (!list) return;
  using D = model::DraggedDirection;
  if (list->enabled()) {
    auto direction = GetDragDirection(data.position - data.press_position);
    if (direction == D::Right || direction == D::Left) {
      SnapBack();
      ShowTutorialHint();
      list->OnDrag(data);
    } else if (direction == D::Up && !_dragBlocked && body) {
      HideTutorialSteps();
      // The delta is already part of at.y and counts once more in the test below, so the hand-over
      // comes a step early. For a cell 170 high the limit is 85: from 70 with a delta of 8, at.y
      // is 78, and 78 + 8 = 86 passes it.
      engine::Vector2 at = body->anchored_position() + engine::Vector2{0, data.delta.y};
      body->SetAnchoredPosition(at);
      // Risen by half its height: the list stops and the item goes on as a sprite.
      if (at.y + data.delta.y > Height() / 2) list->SetEnabled(false);
    }
    // The event that disables the list ends here too; the sprite is spawned by the next drag
    // event.
    return;
  }
  // The body returns to its place in the menu, as from here on the sprite stands for the item.
  SnapBack();
  if (_dragBlocked) return;
  // Done once per drag, as _dragHappened stays set until OnEndDrag. DraggableObject is one shared
  // slot, so a sprite left in it is removed before the new one is spawned.
  if (!_dragHappened) {
    _dragHappened = true;
    StockroomDraggableObject::SetDraggingSr(true);
    StockroomDraggableObject::RemoveDraggedObject();
    StockroomDraggableObject* dragged = StockroomDraggableObject::Spawn();
    dragged->dragSource = model::StockroomDragSource::UI;
    // Shared by all drags: cleared so that an entity from an earlier drag isn't taken for the
    // source of this one.
    StockroomDraggableObject::SourceStockroomEntity = nullptr;
    dragged->Init(Item);
    dragged->OnBeginDrag(data);
  }
  if (StockroomDraggableObject::DraggingSr()) {
    HideTutorialSteps();
    // Looked up through the shared slot on each event instead of being kept in the cell, and
    // checked, as the sprite may be gone by now.
    engine::GameObject* object = StockroomDraggableObject::DraggableObject.get();
    if (auto* dragged = object ? object->GetComponent<StockroomDraggableObject>() : nullptr) {
      dragged->_newScreenPosition = data.position;
      dragged->SetPosition(data.position);
    }
  }
}

// Leaves the list enabled on each path that has one. Otherwise the menu would stay unscrollable
// and the next drag would begin in the sprite phase.
void ItemCell::OnEndDrag(engine::PointerEventData& data) {
  engine::RecyclingList* list = List();
  if (!list) return;
  if (!list->enabled()) {
    SnapBack();
    if (_dragBlocked) {
      list->SetEnabled(true);
      return;
    }
    _dragHappened = false;
    engine::GameObject* object = StockroomDraggableObject::DraggableObject.get();
    auto* dragged = object ? object->GetComponent<StockroomDraggableObject>() : nullptr;
    // If the finger lifts right after the list was disabled, no later drag event has spawned a
    // sprite, so there may be nothing to drop.
    if (StockroomDraggableObject::DraggingSr() && dragged) dragged->OnEndDrag(data);
    list->SetEnabled(true);
    return;
  }
  using D = model::DraggedDirection;
  auto direction = GetDragDirection(data.position - data.press_position);
  if (direction == D::Right || direction == D::Left) {
    list->OnEndDrag(data);
  } else if (direction == D::Up) {
    // Released before the hand-over: nothing was spawned, so the body just falls back and the hint
    // returns.
    SnapBack();
    ShowTutorialHint();
  }
}

}  // namespace item_cell

// ---- DecorationsItemCell ----------------------------------------------------------------------

void DecorationsItemCell::OnEnable() {
  // Skips a missing button and records the others for OnDisable.
  auto on = [this](engine::Button* button, std::function<void()> action) {
    if (button) listeners_.emplace_back(button, button->on_click().AddListener(action));
  };
  on(actionButton.get(), [this] { OnCellClick(); });
  on(infoButton.get(), [this] { OnInfoClick(); });
  on(buyOrApplyButton.get(), [this] { OnBuyOrApply(); });
}

void DecorationsItemCell::OnDisable() {
  for (auto& [button, token] : listeners_) button->on_click().RemoveListener(token);
  listeners_.clear();
}

void DecorationsItemCell::ScrollCellIndex(int index) {
  StoreGameObject* store = StoreGameObject::Instance();
  if (!store) return;
  if (auto item = store->GetItemForCellIndex(index)) {
    Item = item;
    SetupCellView();
  }
}

// Brings the cell to its untapped state, with the buy button hidden and disabled. It runs on
// binding and again after buying or applying, so ownership is read afresh each time.
void DecorationsItemCell::SetupCellView() {
  shell::GameManager* manager = Manager();
  if (!Item || !manager) return;
  game_object().SetName("DecorationCell " + std::to_string(Item->Id));
  if (titleText) titleText->SetText(Item->Name.value_or(""));
  if (priceIcon) priceIcon->SetEnabled(true);
  const auto& owned = *manager->User()->Stockroom->Decorations;
  _isOwned = std::find(owned.begin(), owned.end(), Item->Id) != owned.end();
  // Switched on first because a recycled cell may still have it hidden from an owned decoration;
  // it goes off again below if this one is owned too.
  if (priceGroup) priceGroup->SetActive(true);
  SetPrice(*Item);
  if (_isOwned && priceGroup) priceGroup->SetActive(false);
  SetItemPreviewImage(*Item);
  if (buyOrApplyButton) {
    buyOrApplyButton->game_object().SetActive(false);
    buyOrApplyButton->SetInteractable(false);
  }
}

void DecorationsItemCell::OnCellClick() {
  Click();
  StoreGameObject* store = StoreGameObject::Instance();
  if (!store || !Item) return;
  // Has to come before the button is shown: a cell bound again through ScrollCellIndex runs
  // SetupCellView, which hides the button. Done afterwards, the refresh could take away the one
  // just offered here.
  if (engine::RecyclingList* list = List()) list->RefreshVisible();
  store->SetCustomizationVisual(Item, store->ActiveCategory);
  if (buyOrApplyButton) {
    buyOrApplyButton->game_object().SetActive(true);
    buyOrApplyButton->SetInteractable(true);
    if (engine::Text* caption = shell::ui::CaptionOf(*buyOrApplyButton)) {
      caption->SetText(_isOwned ? "Apply" : "Buy");
    }
  }
}

// Relies on _isOwned as set by the last SetupCellView, the same value that chose the caption. An
// owned decoration is placed without paying. The closing call hides the button until the next tap.
void DecorationsItemCell::OnBuyOrApply() {
  Click();
  StoreGameObject* store = StoreGameObject::Instance();
  if (!store || !Item) return;
  if (_isOwned) {
    store->AddFurniture(Item, 0, 0, nullptr);
  } else {
    store->BuyFurniture(Item, 0, 0);
  }
  SetupCellView();
}

// ---- templates --------------------------------------------------------------------------------

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

shell::ui::LabelStyle Small(engine::Color colour = Theme::Ink()) {
  return {Theme::kSmallSize, colour, engine::TextAnchor::kMiddleCenter};
}

// The parts both cells share; `root` holds the cell's button.
template <class Cell>
Cell* BuildCellParts(engine::GameObject* root, engine::RectTransform* body) {
  // The root must already carry its Button, which is read back below as actionButton. The parts
  // hang from the body instead, so they move with it when it is lifted.
  auto* cell = root->AddComponent<Cell>();
  engine::Transform* b = &body->transform();
  engine::Image* picture =
      shell::ui::Panel(b, "Picture", {1, 1, 1, 1}, Anchor::kTop, {0, -8}, {120, 96});
  picture->SetPreserveAspect(true);
  // Takes no raycasts, so that a press on the picture reaches the root with its button and drag
  // handlers.
  picture->SetRaycastTarget(false);
  auto* preview = picture->game_object().AddComponent<shell::ItemPreview>();
  preview->itemImage = picture;
  cell->itemPreview = preview;
  cell->titleText = shell::ui::Label(b, "Title", "", Small(), Anchor::kBottom, {0, 34}, {140, 24});
  engine::RectTransform* price = shell::ui::Node(b, "Price", Anchor::kBottom, {0, 6}, {140, 26});
  cell->priceGroup = &price->game_object();
  cell->priceIcon = shell::ui::Panel(&price->transform(), "PriceIcon", {1, 1, 1, 1}, Anchor::kLeft,
                                     {8, 0}, {22, 22});
  cell->priceIcon->SetRaycastTarget(false);
  cell->priceText = shell::ui::Label(&price->transform(), "PriceText", "", Small(Theme::Ink()),
                                     Anchor::kRight, {-8, 0}, {100, 26});
  cell->infoButton = shell::ui::CaptionedButton(b, "InfoButton", "i", shell::ui::SecondaryButton(),
                                                Anchor::kTopRight, {-4, -4}, {30, 30});
  cell->actionButton = root->GetComponent<engine::Button>();
  return cell;
}

// Makes two layers of equal size: a fixed root that takes the input, and a body with the visible
// parts. Lifting the body therefore doesn't move the area being pressed.
engine::GameObject* CellRoot(engine::Transform* parent, std::string_view name,
                             engine::RectTransform** body) {
  engine::Button* root = shell::ui::CaptionedButton(parent, name, "", shell::ui::SecondaryButton(),
                                                    Anchor::kCenter, {0, 0}, {150, 170});
  if (auto* image = root->game_object().GetComponent<engine::Image>()) {
    // Almost transparent, as the visible background belongs to the body and has to rise with it.
    image->SetColor({1, 1, 1, 0.01f});
  }
  *body = shell::ui::Node(&root->transform(), "Body", Anchor::kCenter, {0, 0}, {150, 170});
  engine::Image* back = shell::ui::Panel(&(*body)->transform(), "Background", Theme::Panel(),
                                         Anchor::kCenter, {0, 0}, {146, 166});
  back->SetRaycastTarget(false);
  return &root->game_object();
}

}  // namespace

engine::GameObject* MakeCategoryTab(engine::Transform* parent) {
  engine::Button* button = shell::ui::CaptionedButton(
      parent, "Tab", "Tab", shell::ui::SecondaryButton(), Anchor::kLeft, {0, 0}, {150, 48});
  auto* tab = button->game_object().AddComponent<CategoryTab>();
  tab->label = shell::ui::CaptionOf(*button);
  engine::Image* shadow = shell::ui::Panel(&button->transform(), "Shadow", {0, 0, 0, 0.2f},
                                           Anchor::kBottom, {0, 0}, {150, 6});
  shadow->SetRaycastTarget(false);
  tab->shadow = &shadow->game_object();
  // The same two references that Awake looks up, set here so that they are filled whether or not
  // it has run.
  tab->_background = button->game_object().GetComponent<engine::Image>();
  tab->_actionButton = button;
  return &button->game_object();
}

engine::GameObject* MakeItemCell(engine::Transform* parent) {
  engine::RectTransform* body = nullptr;
  engine::GameObject* root = CellRoot(parent, "ItemCell", &body);
  auto* cell = BuildCellParts<item_cell::ItemCell>(root, body);
  cell->body = body;
  cell->animator = root->AddComponent<engine::Animator>();
  // Depends on the name CellRoot gives the panel. The result of Find is used unchecked, so
  // renaming the panel there would break this line.
  cell->background =
      body->transform().Find("Background")->game_object().GetComponent<engine::Image>();
  cell->quantityText = shell::ui::Label(&body->transform(), "Quantity", "", Small(Theme::Accent()),
                                        Anchor::kTopLeft, {6, -4}, {60, 24});
  // Takes the same place as the price group. Initialize never shows both: the price belongs to the
  // furniture menu, the bar to the stockroom.
  engine::Image* bar = shell::ui::Panel(&body->transform(), "DeliveryBar", Theme::Muted(),
                                        Anchor::kBottom, {0, 6}, {140, 24});
  bar->SetRaycastTarget(false);
  auto* delivery = bar->game_object().AddComponent<DeliveryBar>();
  delivery->barFiller = shell::ui::Panel(&bar->transform(), "Filler", Theme::Accent(),
                                         Anchor::kLeft, {0, 0}, {140, 24});
  // DeliveryBar::SetProgress sets only a fill amount, so the image has to be of the filled kind
  // for progress to show.
  delivery->barFiller->SetType(engine::Image::Type::kFilled);
  delivery->barFiller->SetFillMethod(engine::Image::FillMethod::kHorizontal);
  delivery->barFiller->SetRaycastTarget(false);
  delivery->barFillerRightEndCap = shell::ui::Panel(&bar->transform(), "EndCap", Theme::Accent(),
                                                    Anchor::kRight, {0, 0}, {6, 24});
  delivery->barFillerRightEndCap->SetRaycastTarget(false);
  delivery->barText = shell::ui::Label(&bar->transform(), "Time", "", Small(Theme::InkOnDark()));
  cell->deliveryBar = delivery;
  bar->game_object().SetActive(false);
  return root;
}

engine::GameObject* MakeDecorationsItemCell(engine::Transform* parent) {
  engine::RectTransform* body = nullptr;
  engine::GameObject* root = CellRoot(parent, "DecorationCell", &body);
  auto* cell = BuildCellParts<DecorationsItemCell>(root, body);
  cell->buyOrApplyButton =
      shell::ui::CaptionedButton(&body->transform(), "BuyOrApplyButton", "Buy",
                                 shell::ui::PrimaryButton(), Anchor::kCenter, {0, 10}, {110, 44});
  // Hidden until OnCellClick, which also sets the caption to match ownership.
  cell->buyOrApplyButton->game_object().SetActive(false);
  return root;
}

}  // namespace game::store

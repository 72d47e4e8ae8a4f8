/*
 * Runs visits to stores other than the player's own: entering a mall or a neighbor's floor,
 * listing the items on sale and sending clicks to the purchase popups. The Visit functions choose
 * the destination, and the scene components read it back when they start. MallStoreUI holds the
 * item list that the recycled StoreItemButton cells index into, so the list has to be filled
 * before the cells are refilled. StoreExpandButtonUI slides and widens that list through tweens
 * and ignores clicks until a change has finished.
 */
#include "game/store/mall_store.h"

#include <algorithm>

#include "engine/anim/tween.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/store_seams.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/store/hair_order_modal.h"
#include "game/store/home_camera_drag.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"
#include "game/store/store_openers.h"

namespace game::store {

namespace {

// Non-owning pointers behind the Instance() functions. Each is null outside its own scene, so
// callers have to test it.
MallStore* g_mall = nullptr;
NeighborStore* g_neighbor = nullptr;
MallStoreUI* g_mall_ui = nullptr;

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

void Click() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

// Maps 0..255 to 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
engine::Color ToColour(engine::Color32 c) {
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

}  // namespace

// Returns false without changing scene when there is no manager, no catalogue or no such mall, so
// the caller can tell that the visit did not begin.
bool VisitMallStore(int64_t mall_id) {
  shell::GameManager* manager = Manager();
  if (!manager || !manager->CatalogueController()) return false;
  std::string id = std::to_string(mall_id);
  if (!manager->CatalogueController()->GetMallById(id)) {
    engine::LogWarning("no mall " + id + " in the catalogue");
    return false;
  }
  return manager->OpenStoreView(id);
}

// A neighbor's store is identified by its owner, so the user id serves as both neighbor id and
// store id; PurchaseWindowTitle later compares that store id with the friends' ids. All three
// values have to be set before the fade, and a visit begins on floor 1.
void VisitNeighborStore(int64_t user_id) {
  shell::GameManager* manager = Manager();
  if (!manager || !manager->sceneControlsManager()) return;
  net::Auth::SetNeighborId(user_id);
  net::Auth::SetStoreId(user_id);
  net::Auth::SetStoreFloor(1);
  manager->sceneControlsManager()->FadeAndLoadScene("NeighborStore", {});
}

// ---- MallStore ----------------------------------------------------------------------------------

MallStore* MallStore::Instance() { return g_mall; }
bool MallStore::Overlay() { return shell::MallStoreOverlay::Get(); }
void MallStore::SetOverlay(bool value) { shell::MallStoreOverlay::Set(value); }

void MallStore::Awake() {
  // The first instance stays and a later one destroys its own game object. The early return keeps
  // the duplicate from taking over g_mall, and OnDestroy then leaves the pointer alone because it
  // belongs to the other instance.
  if (g_mall && g_mall != this) {
    engine::GameObject::Destroy(&game_object());
    return;
  }
  g_mall = this;
}

void MallStore::OnDestroy() {
  if (g_mall == this) g_mall = nullptr;
}

void MallStore::OnEnable() {
  if (MallsButton) {
    listeners_.emplace_back(MallsButton.get(),
                            MallsButton->on_click().AddListener([this] { OnMallsClick(); }));
  }
  if (SlotMachineButton) {
    listeners_.emplace_back(SlotMachineButton.get(), SlotMachineButton->on_click().AddListener(
                                                         [this] { OnSlotMachineButtonClick(); }));
  }
}

void MallStore::OnDisable() {
  for (auto& [button, token] : listeners_) button->on_click().RemoveListener(token);
  listeners_.clear();
}

// Decides access first, then shows the floor, then handles the slot machine, whose button depends
// on what has just been opened.
void MallStore::Start() {
  shell::GameManager* manager = Manager();
  // True only when the mall was entered as an overlay by a player who is not VIP; with no manager
  // the player counts as not VIP. StoreItemButton reads this flag too, so item clicks are refused
  // along with zooming.
  DenyAccess = Overlay() && !(manager && manager->User()->IsVip);
  if (QLHomeCameraDrag* camera = QLHomeCameraDrag::Instance()) camera->SetAllowZoom(!DenyAccess);
  if (NonVipBlocker) NonVipBlocker->SetActive(DenyAccess);
  if (BlockRaycast) BlockRaycast->SetActive(false);
  if (storeGameObject) storeGameObject->ShowStore();
  // Reset before the automatic opening below; done after it, the reset would hide the fact that
  // the machine is open and its button would appear over the panel.
  net::Auth::SetIsSlotMachineOpened(0);
  if (net::Auth::AutoOpenSlotMachine() == 1) {
    // Cleared before opening, so the request left by the Home scene's button is used once and a
    // later visit does not open the machine again.
    net::Auth::SetAutoOpenSlotMachine(0);
    Open(StoreOpeners::Get().OpenSlotMachine, "SlotMachineController.Open");
  }
  if (SlotMachineButton && manager) {
    // Not over a panel the scene has just opened.
    SlotMachineButton->game_object().SetActive(
        !manager->Store()->SlotMachine->RewardItems->empty() && !net::Auth::IsSlotMachineOpened());
  }
}

void MallStore::OnMallsClick() {
  Click();
  // The blocker is raised only when an opener exists, since otherwise no panel would come up to
  // lower it.
  if (!StoreOpeners::Get().OpenMalls) {
    Open(nullptr, "MallsController.Open");
    return;
  }
  if (BlockRaycast) BlockRaycast->SetActive(true);
  StoreOpeners::Get().OpenMalls();
}

void MallStore::OnSlotMachineButtonClick() {
  Click();
  Open(StoreOpeners::Get().OpenSlotMachine, "SlotMachineController.Open");
}

// ---- NeighborStore ------------------------------------------------------------------------------

NeighborStore* NeighborStore::Instance() { return g_neighbor; }

// Same rule as in MallStore::Awake: the first instance stays and a duplicate removes itself.
void NeighborStore::Awake() {
  if (g_neighbor && g_neighbor != this) {
    engine::GameObject::Destroy(&game_object());
    return;
  }
  g_neighbor = this;
}

void NeighborStore::OnDestroy() {
  if (g_neighbor == this) g_neighbor = nullptr;
}

void NeighborStore::OnEnable() {
  if (NeighborsButton) {
    token_ = NeighborsButton->on_click().AddListener([this] { OnNeighborsClick(); });
  }
}

void NeighborStore::OnDisable() {
  if (NeighborsButton) NeighborsButton->on_click().RemoveListener(token_);
}

// Clears the slot machine flag as well, because the item cells read it for their prices and a
// value left by an earlier mall visit would carry over. There is no access check here: the blocker
// is simply lowered.
void NeighborStore::Start() {
  net::Auth::SetIsSlotMachineOpened(0);
  if (BlockRaycast) BlockRaycast->SetActive(false);
  if (storeGameObject) storeGameObject->ShowNeighborStore();
}

void NeighborStore::OnNeighborsClick() {
  Click();
  if (!StoreOpeners::Get().OpenNeighbors) {
    Open(nullptr, "NeighborsController.Open");
    return;
  }
  if (BlockRaycast) BlockRaycast->SetActive(true);
  StoreOpeners::Get().OpenNeighbors();
}

// ---- MallStoreUI --------------------------------------------------------------------------------

MallStoreUI* MallStoreUI::Instance() { return g_mall_ui; }
void MallStoreUI::Awake() { g_mall_ui = this; }
void MallStoreUI::OnDestroy() {
  if (g_mall_ui == this) g_mall_ui = nullptr;
}

// Null means "no change" and keeps the previous items, while an empty vector really empties the
// list. The items are stored even without a list widget, since the purchase popup uses them too.
void MallStoreUI::FillItemsView(const std::vector<std::shared_ptr<model::Item>>* items) {
  if (!items) return;
  allStoreItems = *items;
  if (!list) return;
  // The copy above and this count come before Refill, because the cells read allStoreItems by
  // index.
  list->SetCount(static_cast<int>(allStoreItems.size()));
  list->Refill();
}

// The title depends on whose store is open: the mall's name, the friend's name, or "Items Preview"
// when the store is neither kind or a piece of data is missing.
std::string MallStoreUI::PurchaseWindowTitle() {
  StoreGameObject* store = StoreGameObject::Instance();
  shell::GameManager* manager = Manager();
  if (!store || !manager) return "Items Preview";
  std::string id = std::to_string(net::Auth::StoreId());
  if (store->IsMallStore) {
    auto mall =
        manager->CatalogueController() ? manager->CatalogueController()->GetMallById(id) : nullptr;
    // A store id the catalogue does not know keeps the generic title.
    if (!mall || !mall->Name) return "Items Preview";
    return MallWindowTitle(*mall->Name);
  }
  if (store->IsNeighborStore) {
    // Ids are compared as text, which is why the numeric store id was converted above. A neighbor
    // who is not among the friends gets the title made for an unknown name.
    for (const auto& relation : *manager->User()->friends) {
      if (relation && relation->id == id) return FriendWindowTitle(relation->name);
    }
    return FriendWindowTitle(std::nullopt);
  }
  return "Items Preview";
}

void MallStoreUI::OpenItemPurchasePopup(int32_t item_id) {
  std::string title = PurchaseWindowTitle();
  auto* popups = shell::PopupsWindowManager::Instance();
  if (!popups) {
    engine::Log("PopupsWindowManager.OpenMultipleShopperPopupForStore: not available yet");
    return;
  }
  shell::ItemList items = allStoreItems;
  popups->StartRoutine(popups->OpenMultipleShopperPopupForStore(items, item_id, title));
}

void MallStoreUI::OpenHairPurchasePopup(std::shared_ptr<model::Item> item) {
  if (!item) {
    engine::Log("can't open hair purchase popup for unknown item");
    return;
  }
  // A scene without hair on sale leaves the modal unset, so this is logged and the click has no
  // further effect.
  if (!hairOrderModal) {
    engine::Log("invalid game state, we don't show hair items in friends stores");
    return;
  }
  hairOrderModal->OnOpen(item);
}

void MallStoreUI::OnHairOrderSelectVersion(HairVersionCell& cell) {
  if (hairOrderModal) hairOrderModal->ActiveVersion(cell);
}

// ---- StoreItemButton ----------------------------------------------------------------------------

void StoreItemButton::OnEnable() {
  if (button) token_ = button->on_click().AddListener([this] { OnClick(); });
}

void StoreItemButton::OnDisable() {
  if (button) button->on_click().RemoveListener(token_);
}

// Called with a row index each time a recycled cell is given new content, so whatever depends on
// the item has to be set again here. An index outside the list leaves the cell as it was; a null
// item leaves _item empty, and clicks then open nothing.
void StoreItemButton::ScrollCellIndex(int index) {
  MallStoreUI* ui = MallStoreUI::Instance();
  if (!ui || index < 0 || index >= static_cast<int>(ui->allStoreItems.size())) return;
  _item = ui->allStoreItems[static_cast<size_t>(index)];
  if (!_item) return;
  // Has to be set before InitPrice, which hides the price tag for hair.
  _isHair = _item->Category == category::HAIR;
  game_object().SetName("StoreItemButton " + std::to_string(_item->Id));
  if (itemPreview) {
    itemPreview->InitWithItemAndAssetDisplayType(*_item,
                                                 model::ItemAsset::ItemAssetDisplayType::ST);
  }
  if (itemName) {
    std::string name = _item->Name.value_or("");
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    itemName->SetText(name);
  }
  InitPrice();
}

// Gathers the state of item, player and store into one input and leaves the decisions to SaleCell;
// this method just applies the resulting look. It has to run again when any of those inputs
// changes, as nothing here watches them.
void StoreItemButton::InitPrice() {
  shell::GameManager* manager = Manager();
  StoreGameObject* store = StoreGameObject::Instance();
  if (!manager || !_item) return;
  SaleCellInput in;
  // -1 stands for "no store object", which differs from a real amount of 0.
  in.amount = store ? store->GetAmountForItem(_item->Id) : -1;
  in.hair = _isHair;
  const auto& closet = *manager->User()->Wardrobe->Closet;
  in.owned = std::find(closet.begin(), closet.end(), _item->Id) != closet.end();
  in.status = _item->Status;
  in.cost_credits = _item->CostInCredits;
  in.cost_coins = _item->CostInCoins;
  in.required_level = _item->RequiredLevel;
  in.player_level = manager->User()->Stats->Level();
  in.slot_machine_open = net::Auth::IsSlotMachineOpened() == 1;
  in.markup = model::JsonGame::Markup;
  SaleCellLook look = SaleCell(in);
  costCredits = _item->CostInCredits;
  // Uses the same markup that went into SaleCell, so the stored price and the shown one start from
  // the same figure.
  costDollars = MallDollarPrice(_item->CostInCoins, in.markup);
  if (textAmount) {
    textAmount->SetText(look.amount_text);
    textAmount->game_object().SetActive(!look.amount_text.empty());
  }
  // Hair keeps its amount text but shows no price. The return leaves the old price text in a
  // reused cell, which does no harm while the tag is hidden.
  if (_isHair) {
    if (priceTag) priceTag->SetActive(false);
    return;
  }
  // Set even when true, because the cell may have shown a hair item before, with its tag switched
  // off.
  if (priceTag) priceTag->SetActive(look.price_tag);
  if (creditsIcon) creditsIcon->SetActive(look.credit_icon);
  if (textPrice) {
    textPrice->SetText(look.price);
    textPrice->SetColor(ToColour(look.colour));
  }
}

// In a store that is neither a mall nor a neighbor's, a click does nothing.
void StoreItemButton::OnClick() {
  StoreGameObject* store = StoreGameObject::Instance();
  if (!store) return;
  if (store->IsMallStore) {
    OnMallStoreItemClick();
  } else if (store->IsNeighborStore) {
    OnNeighborStoreItemClick();
  }
}

void StoreItemButton::OnMallStoreItemClick() {
  MallStore* mall = MallStore::Instance();
  // Comes before the click sound, so a blocked player gets no response at all.
  if (mall && mall->DenyAccess) return;
  Click();
  MallStoreUI* ui = MallStoreUI::Instance();
  if (!ui || !_item) return;
  if (_isHair) {
    ui->OpenHairPurchasePopup(_item);
  } else {
    ui->OpenItemPurchasePopup(_item->Id);
  }
}

// Has no hair branch, in line with the hair modal's log message that friends' stores show none.
void StoreItemButton::OnNeighborStoreItemClick() {
  Click();
  if (MallStoreUI* ui = MallStoreUI::Instance(); ui && _item) ui->OpenItemPurchasePopup(_item->Id);
}

// ---- StoreExpandButtonUI ------------------------------------------------------------------------

void StoreExpandButtonUI::Awake() {
  if (!list) list = game_object().GetComponent<engine::RecyclingList>();
}

void StoreExpandButtonUI::OnEnable() {
  if (expandButton) {
    token_ = expandButton->on_click().AddListener([this] { OnButtonExpandItemsClicked(); });
  }
}

void StoreExpandButtonUI::OnDisable() {
  if (expandButton) expandButton->on_click().RemoveListener(token_);
}

engine::RectTransform* StoreExpandButtonUI::Content() const {
  return engine::RectTransform::Of(game_object());
}

void StoreExpandButtonUI::OnButtonExpandItemsClicked() {
  Click();
  // A click during a running tween is dropped, not queued; starting another change now would set
  // two tweens against each other on the same rect.
  if (_isInTransition) return;
  SetExpanderState(GetNextExpanderState(_state));
}

// Sets the state at once, while the picture follows over AnimationTime. The transition flag raised
// here is lowered in OnItemsRectWidthChanged, when a tween completes.
void StoreExpandButtonUI::SetExpanderState(ExpanderState state) {
  _isInTransition = true;
  _state = state;
  switch (state) {
    case ExpanderState::Hidden:
      // Hiding also narrows the list, so when it slides back in as Normal it already has its
      // default width and column count.
      CollapseItems();
      SetItemsViewPosition(true);
      break;
    case ExpanderState::Normal:
      SetItemsViewPosition(false);
      break;
    case ExpanderState::Expanded:
      ExpandItems();
      break;
    default:
      break;
  }
}

void StoreExpandButtonUI::CollapseItems() {
  if (buttonExpand) buttonExpand->transform().SetLocalRotation(180);
  ChangeItemsRectWidth(DefaultItemsWidth());
  // Columns are reduced at once, before the width shrinks. ExpandItems does the reverse and waits
  // for the tween to end, so extra columns are not laid out before there is room for them.
  ChangeConstraintCountForWidth(DefaultItemsWidth());
}

void StoreExpandButtonUI::ExpandItems() {
  ChangeItemsRectWidth(ExpandedItemsWidth());
  if (buttonExpand) buttonExpand->transform().SetLocalRotation(0);
  _shouldChangeConstraintCount = true;
}

float StoreExpandButtonUI::ExpandedItemsWidth() const {
  float canvas = canvasRectTransform ? canvasRectTransform->rect().width : 1280;
  engine::RectTransform* content = Content();
  float x = content ? content->anchored_position().x : 0;
  float home = buttonHomeRectTransform ? buttonHomeRectTransform->rect().width : 0;
  // For a canvas of 1280, a content offset of 0 and a home button of 80 this gives 1280 + 0 - 120
  // = 1160, which leaves one and a half button widths free.
  return canvas + x - 1.5f * home;
}

void StoreExpandButtonUI::SetItemsViewPosition(bool off_screen) {
  engine::RectTransform* content = Content();
  if (!content) return;
  // Inertia is off while the rect moves, so leftover scrolling does not mix with the animation;
  // InertiaBackLater turns it on again.
  if (list) list->inertia = false;
  float from = content->anchored_position().x;
  float to = off_screen ? DefaultItemsWidth() : 0;
  engine::Ref<engine::RectTransform> rect = content;
  engine::Tweens::Value(from, to, AnimationTime,
                        [rect](float x) {
                          // Only x is animated; y is read again at each step, so a vertical change
                          // made meanwhile is kept.
                          if (rect) rect->SetAnchoredPosition({x, rect->anchored_position().y});
                        })
      .SetTarget(&game_object())
      .OnComplete([this] { OnItemsRectWidthChanged(); });
}

void StoreExpandButtonUI::ChangeItemsRectWidth(float width) {
  engine::RectTransform* content = Content();
  if (!content) return;
  if (list) list->inertia = false;
  float from = content->rect().width;
  engine::Ref<engine::RectTransform> rect = content;
  engine::Tweens::Value(from, width, AnimationTime,
                        [rect](float w) {
                          if (rect)
                            rect->SetSizeWithCurrentAnchors(
                                engine::RectTransform::Axis::kHorizontal, w);
                        })
      .SetTarget(&game_object())
      .OnComplete([this] { OnItemsRectWidthChanged(); });
}

void StoreExpandButtonUI::OnItemsRectWidthChanged() {
  // Both kinds of tween end here. Hiding starts two of them, so this can run twice for one click;
  // the second call finds _shouldChangeConstraintCount already false and just starts another
  // inertia wait.
  _isInTransition = false;
  engine::RectTransform* content = Content();
  if (_shouldChangeConstraintCount && content) {
    _shouldChangeConstraintCount = false;
    ChangeConstraintCountForWidth(content->rect().width);
  }
  StartRoutine(InertiaBackLater());
}

void StoreExpandButtonUI::ChangeConstraintCountForWidth(float width) {
  // The number of whole default widths that fit, and at least 1. If the default were 300, a width
  // of 950 would give 3 columns and one of 250 would still give 1.
  columns_ = std::max(1, static_cast<int>(width / DefaultItemsWidth()));
  // Reloading rebuilds the rows, so it is skipped when the column count has not changed.
  if (list && list->cells_per_row != columns_) {
    list->cells_per_row = columns_;
    list->Reload();
  }
}

engine::Routine StoreExpandButtonUI::InertiaBackLater() {
  // Waits a further AnimationTime after the tween has ended, so inertia returns about two
  // animation lengths after the click.
  co_await engine::WaitForSeconds(AnimationTime);
  if (list) list->inertia = true;
}

}  // namespace game::store

// Edit mode of the own store: the cross-fade between the two interfaces, the three menus with
// their tabs, the item list under them and the deliveries that arrive while the player looks.
#include <algorithm>
#include <chrono>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/store/home_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_item_cells.h"
#include "game/store/store_list_rules.h"

namespace game::store {

namespace {

using Menu = model::HomeSceneCategory;
// Category id of the tab for pending deliveries. GetCachedItems builds that list from the
// stockroom's deliveries, not from the catalogue.
constexpr int32_t kDelivery = 995;
// Item id of the single shelf that GetCachedItems lists under SHELVES while the tutorial runs.
constexpr int32_t kTutorialShelf = 34;

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// Takes a pointer to the clip member instead of the clip, so callers need no sound manager at
// hand. Without an instance nothing plays.
void PlaySound(shell::SoundManager::Clip shell::SoundManager::*clip) {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->*clip);
}

// Interactable and raycast blocking change together: a group faded to zero that still blocked
// raycasts could catch taps meant for the other interface.
void SetGroup(engine::CanvasGroup* group, float alpha, bool taps) {
  if (!group) return;
  group->SetAlpha(alpha);
  group->SetInteractable(taps);
  group->SetBlocksRaycasts(taps);
}

// Local wall-clock time in seconds with a fraction, used to measure the gap between two delivery
// reports. The test for due deliveries uses UnixSeconds instead, so the two values must not be
// compared with each other.
double LocalSeconds() {
  auto now = engine::Engine::Current().wall_clock().LocalNow();
  return std::chrono::duration<double>(now.time_since_epoch()).count();
}

// Categories whose lists come from the player's stockroom. RefreshCategory drops their cached
// lists, while a catalogue list stays as cached.
bool IsStockroomCategory(int32_t c) {
  return c == category::INVENTORY || c == category::STORAGE || c == kDelivery;
}

}  // namespace

// Static, so the gap between reports is kept when the store object is made anew. A negative value
// means that no store has been wired yet.
double StoreGameObject::_lastTimeDeliveriesCalled = -1;

// Connects the buttons and the two reactions to a mode change: OnEditModeChanged handles the gift
// box and starts the fade, OnEditModeStateChanged clears the selection. The callbacks capture
// this, so UnwireEditMode has to run before the object goes away.
void StoreGameObject::WireEditMode() {
  // The first wiring starts the clock, so the first report to the server waits until more than
  // kDeliveriesReportSeconds have passed since then.
  if (_lastTimeDeliveriesCalled < 0) _lastTimeDeliveriesCalled = LocalSeconds();
  auto on = [this](engine::Button* button, std::function<void()> action) {
    // Button and token are kept as a pair because removing a listener needs both. A button missing
    // from the scene is skipped.
    if (button) edit_listeners_.emplace_back(button, button->on_click().AddListener(action));
  };
  on(ButtonEnterEditMode.get(), [this] { SetEditMode(true); });
  on(ButtonExitEditMode.get(), [this] { SetEditMode(false); });
  edit_changed_token_ = OnEditModeChangedEvent.Subscribe([this](bool s) { OnEditModeChanged(s); });
  on(StockroomButton.get(), [this] { OnStockroomClick(); });
  on(FurnitureButton.get(), [this] { OnFurnitureClick(); });
  on(DecorationsButton.get(), [this] { OnDecorationsClick(); });
  on(BackButton.get(), [this] { OnBackClick(); });
  edit_state_token_ =
      OnEditModeChangedEvent.Subscribe([this](bool s) { OnEditModeStateChanged(s); });
}

void StoreGameObject::UnwireEditMode() {
  for (auto& [button, token] : edit_listeners_) button->on_click().RemoveListener(token);
  edit_listeners_.clear();
  OnEditModeChangedEvent.Unsubscribe(edit_changed_token_);
  OnEditModeChangedEvent.Unsubscribe(edit_state_token_);
}

// Entry point of the two mode buttons. The click sounds even when a running fade makes the tap
// count for nothing. Due deliveries are moved before the mode switches, so the lists opened
// afterwards already include them.
void StoreGameObject::SetEditMode(bool value) {
  PlaySound(&shell::SoundManager::clickMenuSound);
  if (IsInTransition) return;
  if (value) ReceiveDeliveriesIfReady();
  SetEditModeValue(value);
}

// Setting the current value again does nothing, so listeners hear real changes and no second fade
// starts. _editMode is written before the events are raised, so a listener that reads it sees the
// new value. On leaving, the menu is closed before OnEditModeChangedEvent starts the fade.
void StoreGameObject::SetEditModeValue(bool value) {
  if (_editMode == value) return;
  _editMode = value;
  ChangeStoreMode.Raise(value);
  if (!value) CloseEditMenu();
  OnEditModeChangedEvent.Raise(value);
}

// The gift box stays hidden in edit mode and returns on leaving only when there are received gifts
// waiting.
void StoreGameObject::OnEditModeChanged(bool state) {
  if (engine::GameObject* box = GiftBoxObject.get()) {
    if (auto* gift = box->GetComponent<GiftBox>()) {
      shell::GameManager* manager = Manager();
      if (state) {
        gift->Hide();
      } else if (manager && !manager->User()->ReceivedGifts->empty()) {
        gift->Show();
      }
    }
  }
  StartRoutine(CrossFade(state));
}

void StoreGameObject::OnEditModeStateChanged(bool) { StoreGrid::DeselectStoreItem(); }

// Runs over several frames with both interfaces active, since each has to be drawn while it fades.
// Taps are off on both until the end, and IsInTransition makes SetEditMode refuse a change, so two
// fades cannot be started over each other by the buttons.
engine::Routine StoreGameObject::CrossFade(bool to_edit) {
  IsInTransition = true;
  if (ObjectHomeDefaultUI) ObjectHomeDefaultUI->SetActive(true);
  if (ObjectHomeEditUI) ObjectHomeEditUI->SetActive(true);
  auto taps_off = [](engine::CanvasGroup* group) {
    if (!group) return;
    group->SetInteractable(false);
    group->SetBlocksRaycasts(false);
  };
  taps_off(CGHomeDefaultUI.get());
  taps_off(CGHomeEditUI.get());
  // On entering, these parts vanish at once instead of fading. On leaving, they come back after
  // the fade, in the last loop.
  if (to_edit) {
    for (auto& part : DefaultUIParts) {
      if (part) part->SetActive(false);
    }
  }
  float t = 0;
  auto alphas = [&] {
    // The two alphas add up to 1 and cross over in half a second. Entering with t = 0.25 gives 1 -
    // 0.5 = 0.5 for the default interface and 0.5 for the edit one; at t = 0.5 they are 0 and 1.
    float default_alpha = to_edit ? 1 - 2 * t : 2 * t;
    if (CGHomeDefaultUI) CGHomeDefaultUI->SetAlpha(default_alpha);
    if (CGHomeEditUI) CGHomeEditUI->SetAlpha(1 - default_alpha);
  };
  alphas();
  while (t < kCrossFadeSeconds) {
    co_await engine::NextFrame();
    t = std::clamp(t + engine::Engine::Current().time().delta_time(), 0.0f, kCrossFadeSeconds);
    alphas();
  }
  // Sets the exact end values and gives taps back to the interface that stays, whatever the last
  // frame's step was. The hidden one is then switched off.
  SetGroup(CGHomeDefaultUI.get(), to_edit ? 0 : 1, !to_edit);
  SetGroup(CGHomeEditUI.get(), to_edit ? 1 : 0, to_edit);
  if (ObjectHomeDefaultUI) ObjectHomeDefaultUI->SetActive(!to_edit);
  if (ObjectHomeEditUI) ObjectHomeEditUI->SetActive(to_edit);
  for (auto& part : DefaultUIParts) {
    if (part) part->SetActive(!to_edit);
  }
  IsInTransition = false;
}

// ---- menus ------------------------------------------------------------------------------------

void StoreGameObject::OnStockroomClick() {
  PlaySound(&shell::SoundManager::clickSound);
  TerminateCategoryTab();
  ActiveMenuElement = Menu::STOCKROOM;
  InitializeCategoryTab(Menu::STOCKROOM);
}

void StoreGameObject::OnFurnitureClick() {
  PlaySound(&shell::SoundManager::clickSound);
  TerminateCategoryTab();
  ActiveMenuElement = Menu::FURNITURE;
  InitializeCategoryTab(Menu::FURNITURE);
}

void StoreGameObject::OnDecorationsClick() {
  PlaySound(&shell::SoundManager::clickSound);
  TerminateCategoryTab();
  ActiveMenuElement = Menu::DECORATIONS;
  InitializeCategoryTab(Menu::DECORATIONS);
}

void StoreGameObject::OnBackClick() {
  PlaySound(&shell::SoundManager::clickSound);
  CloseEditMenu();
}

// Empties the tab row. The children are copied to a vector first, because SetParent takes them out
// of the list that the loop would be walking.
void StoreGameObject::TerminateCategoryTab() {
  engine::GameObject* tabs = TabsObject.get();
  if (!tabs) return;
  std::vector<engine::GameObject*> children;
  for (engine::Transform* child : tabs->transform().children()) {
    children.push_back(&child->game_object());
  }
  for (engine::GameObject* child : children) {
    // Out of the row at once: a new row is made in the same frame.
    child->transform().SetParent(nullptr, false);
    child->SetActive(false);
    engine::GameObject::Destroy(child);
  }
}

// Returns a tab without a parent, or null when the template is missing or carries no CategoryTab.
// In the latter case the copy is destroyed here, as no caller would get hold of it. A category
// without a label keeps the template's text.
engine::GameObject* StoreGameObject::InstantiateCategoryTab(int32_t c) {
  if (!categoryTabTemplate) return nullptr;
  engine::GameObject* tab = engine::Instantiate(categoryTabTemplate, nullptr);
  if (!tab) return nullptr;
  auto* component = tab->GetComponent<CategoryTab>();
  if (!component) {
    engine::GameObject::Destroy(tab);
    return nullptr;
  }
  component->category = c;
  if (auto label = CategoryTabLabel(c); label && component->label) {
    component->label->SetText(std::string(*label));
  }
  tab->SetName("Tab " + std::to_string(c));
  return tab;
}

// Builds the row for a menu and opens its first category. The callers empty the old row and set
// ActiveMenuElement beforehand, because PrepareCallback picks the cell template by that menu.
void StoreGameObject::InitializeCategoryTab(Menu menu) {
  std::span<const int32_t> categories = MenuCategories(menu);
  for (size_t i = 0; i < categories.size(); ++i) {
    engine::GameObject* tab = InstantiateCategoryTab(categories[i]);
    auto* component = tab ? tab->GetComponent<CategoryTab>() : nullptr;
    if (!component) continue;
    if (i == 0) {
      ActiveCategory = categories[i];
      component->MakeActive();
    } else {
      component->MakeInactive();
    }
    if (TabsObject) tab->transform().SetParent(&TabsObject->transform(), false);
    tab->transform().SetLocalScale({1, 1, 1});
  }
  if (menuButtonsGroup) menuButtonsGroup->SetActive(false);
  if (tabsAndListGroup) tabsAndListGroup->SetActive(true);
  if (ReflactionObject) ReflactionObject->SetActive(true);
  // The handle is kept so that a tap on another tab can stop this preparation before it fills the
  // list with the wrong category.
  preparations_.push_back(StartRoutine(PrepareEnumerator(ActiveCategory, true)));
}

// Switches to another tab of the open menu; a tap on the active tab closes the menu instead.
void StoreGameObject::OnCategoryClick(int32_t c) {
  // Only the list preparations: the clouds' removal and requests in flight go on.
  for (const auto& handle : preparations_) StopRoutine(handle);
  preparations_.clear();
  if (c == kDelivery || c == category::INVENTORY) ReceiveDeliveriesIfReady();
  PlaySound(&shell::SoundManager::clickSound);
  if (c == ActiveCategory) {
    CloseEditMenu();
    return;
  }
  // Has to come before ActiveCategory changes, since it is the tab being left whose customization
  // is deleted.
  DeleteCustomization(ActiveCategory, true);
  if (TabsObject) {
    for (engine::Transform* child : TabsObject->transform().children()) {
      auto* tab = child->game_object().GetComponent<CategoryTab>();
      if (!tab) continue;
      if (tab->category == c) {
        ActiveCategory = c;
        tab->MakeActive();
      } else {
        tab->MakeInactive();
      }
    }
  }
  if (ReflactionObject) ReflactionObject->SetActive(true);
  preparations_.push_back(StartRoutine(PrepareEnumerator(c, true)));
}

// Returns from the tabs to the three menu buttons. It is reached by the back button, by a tap on
// the active tab and by leaving edit mode. DeleteCustomization needs the old ActiveCategory, so
// the reset to NONE follows it; after that RefreshCategory starts no list for a closed menu.
void StoreGameObject::CloseEditMenu() {
  DeleteCustomization(ActiveCategory, true);
  ActiveCategory = category::NONE;
  TerminateCategoryTab();
  if (itemsList) itemsList->Clear();
  if (menuButtonsGroup) menuButtonsGroup->SetActive(true);
  if (tabsAndListGroup) tabsAndListGroup->SetActive(false);
}

// ---- lists ------------------------------------------------------------------------------------

engine::Routine StoreGameObject::PrepareEnumerator(int32_t c, bool need_refill) {
  if (EmptyItemsPoolText) {
    EmptyItemsPoolText->SetText("");
    EmptyItemsPoolText->game_object().SetActive(false);
  }
  // Gives up one frame before the list is built, so the cleared message and the object switched on
  // by the caller can show first.
  co_await engine::NextFrame();
  auto data = GetCachedItems(c);
  PrepareCallback(c, *data, need_refill);
}

// Fills _itemsAll and _quantitiesAll, two arrays read by the same index: entry i of one belongs to
// entry i of the other. Both are cleared and filled together, and they have to stay the same
// length.
void StoreGameObject::PrepareCallback(int32_t c, const model::Map<int32_t, int32_t>& data,
                                      bool refill) {
  if (EmptyItemsPoolText) {
    EmptyItemsPoolText->game_object().SetActive(data.empty());
    EmptyItemsPoolText->SetText(std::string(GetMessageForEmptyItemsPool(c)));
  }
  _itemsAll.clear();
  _quantitiesAll.clear();
  // Walks the map backwards, so its last entry comes first in the list. The step back precedes the
  // read because end() is not an entry; an empty map skips the loop.
  for (auto it = data.end(); it != data.begin();) {
    --it;
    _itemsAll.push_back(it->first);
    _quantitiesAll.push_back(it->second);
  }
  if (ReflactionObject) ReflactionObject->SetActive(false);
  engine::RecyclingList* list = itemsList.get();
  if (!list) return;
  list->SetDefaultTemplate(ActiveMenuElement == Menu::DECORATIONS ? 1 : 0);
  if (refill) {
    list->SetCount(static_cast<int>(_itemsAll.size()));
    list->Refill();
  } else {
    list->SetCount(static_cast<int>(_itemsAll.size()));
    list->RefreshVisible();
  }
}

// Call this after the contents of a category have changed. If its tab is open, the list is
// prepared again without a refill; otherwise a stockroom category is merely marked for rebuilding.
void StoreGameObject::RefreshCategory(int32_t c) {
  // Puts a new empty map in the cache, which GetCachedItems treats as absent. Clearing the old map
  // instead would wipe the player's stock, because for INVENTORY and STORAGE the cache holds the
  // stockroom's own map.
  if (IsStockroomCategory(c)) CachedItems[c] = std::make_shared<model::Map<int32_t, int32_t>>();
  if (c == ActiveCategory && c != category::NONE) {
    if (ReflactionObject) ReflactionObject->SetActive(true);
    preparations_.push_back(StartRoutine(PrepareEnumerator(c, false)));
  }
}

// Returns item ids with quantities for a category and fills CachedItemsData with the items behind
// them. An empty cached map counts as missing, so an empty category is built again at each
// request. Catalogue items get quantity 0, as they are offered and not owned.
std::shared_ptr<model::Map<int32_t, int32_t>> StoreGameObject::GetCachedItems(int32_t c) {
  if (auto it = CachedItems.find(c);
      it != CachedItems.end() && it->second && !it->second->empty()) {
    return it->second;
  }
  shell::GameManager* manager = Manager();
  auto fresh = std::make_shared<model::Map<int32_t, int32_t>>();
  if (!manager) return fresh;
  model::CatalogueController* catalogue = manager->CatalogueController().get();
  auto merge = [this](const std::shared_ptr<model::Item>& item) {
    // The first item object cached for an id stays; later ones with the same id are ignored.
    if (item && !CachedItemsData.contains(item->Id)) CachedItemsData[item->Id] = item;
  };
  auto by_category = [catalogue](int32_t wanted) {
    model::ItemMap items;
    if (!catalogue) return items;
    try {
      items = catalogue->GetItemsByCategory(wanted);
    } catch (const std::exception&) {
      // A category the catalogue does not have lists nothing.
    }
    return items;
  };
  model::Stockroom& stock = *manager->User()->Stockroom;
  bool tutorial = manager->User()->Stats->Tutorial();
  switch (c) {
    case category::SHELVES:
      // The tutorial offers one shelf and nothing else. Outside it, shelves take the same path as
      // the other catalogue categories.
      if (tutorial && catalogue) {
        auto shelf = catalogue->GetItem(kTutorialShelf);
        (*fresh)[kTutorialShelf] = 0;
        CachedItemsData[kTutorialShelf] = shelf;
        CachedItems[c] = fresh;
        return fresh;
      }
      [[fallthrough]];
    case category::RACKS:
    case category::COUNTER:
    case category::REGISTER:
    case category::DECORATIONS:
    case category::DISPLAYS:
    case category::PLANTS:
    case category::DECORATIVES:
    case category::FLOOR:
    case category::LIGHTING:
    case category::WALLPAPER:
    case category::SCENES: {
      // SCENES has no items of its own here: it shares those of WALLPAPER, and the picture's
      // version tells the two apart.
      int32_t source = c == category::SCENES ? category::WALLPAPER : c;
      for (const auto& [id, item] : by_category(source)) {
        merge(item);
        if (!item || !IsItemAvailable(*item)) continue;
        if (source == category::WALLPAPER) {
          std::shared_ptr<model::ItemAsset> store_picture;
          // The first SR asset decides. If its Version is 3, the item is listed under SCENES, if
          // 1, under WALLPAPER; with another version or no SR asset it is in neither.
          for (const auto& asset : *item->Assets()) {
            if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::SR) {
              store_picture = asset;
              break;
            }
          }
          int32_t wanted = c == category::SCENES ? 3 : 1;
          if (!store_picture || store_picture->Version != wanted) continue;
        }
        (*fresh)[id] = 0;
      }
      CachedItems[c] = fresh;
      return fresh;
    }
    case category::INVENTORY:
    case category::STORAGE: {
      // The stockroom's own map is returned, not a copy, so changes to the stock reach the cache
      // without a rebuild. Callers must treat it as read-only.
      auto live = c == category::INVENTORY ? stock.Inventory.get() : stock.Storage.get();
      CachedItems[c] = live;
      if (catalogue) {
        std::vector<int32_t> ids;
        for (const auto& [id, count] : *live) ids.push_back(id);
        for (const auto& [id, item] : catalogue->GetItems(ids)) merge(item);
      }
      return live;
    }
    case kDelivery: {
      std::vector<int32_t> ids;
      for (const auto& delivery : *stock.Deliveries) {
        // One row per item id: null entries and ids already listed are passed over.
        if (!delivery || fresh->contains(delivery->ItemId)) continue;
        (*fresh)[delivery->ItemId] = delivery->Quantity;
        ids.push_back(delivery->ItemId);
      }
      if (catalogue) {
        for (const auto& [id, item] : catalogue->GetItems(ids)) merge(item);
      }
      CachedItems[c] = fresh;
      return fresh;
    }
    default:
      return fresh;
  }
}

// Null for an index outside the list or an item without cached data, so a cell has to cope with
// getting no item.
std::shared_ptr<model::Item> StoreGameObject::GetItemForCellIndex(int index) const {
  if (_itemsAll.empty() || index < 0 || index >= static_cast<int>(_itemsAll.size())) {
    return nullptr;
  }
  const auto* item = CachedItemsData.get(_itemsAll[static_cast<size_t>(index)]);
  return item ? *item : nullptr;
}

// Looks in the list last prepared, not in the stockroom; an item outside the open category gives
// 0.
int32_t StoreGameObject::GetItemQuantity(int32_t item_id) const {
  auto it = std::find(_itemsAll.begin(), _itemsAll.end(), item_id);
  if (it == _itemsAll.end()) return 0;
  return _quantitiesAll[static_cast<size_t>(it - _itemsAll.begin())];
}

// Moves due deliveries into the inventory, then tells the server, though not more often than
// kDeliveriesReportSeconds allows. True means that a report was started; false can also mean that
// deliveries were moved without one.
bool StoreGameObject::ReceiveDeliveriesIfReady() {
  shell::GameManager* manager = Manager();
  if (!manager) return false;
  int64_t now = engine::Engine::Current().wall_clock().UnixSeconds();
  model::Stockroom& stock = *manager->User()->Stockroom;
  auto& deliveries = *stock.Deliveries;
  // Due deliveries are collected first, because erasing from the list while looping over it would
  // invalidate the loop.
  std::vector<model::Shared<model::Delivery>> due;
  for (const auto& delivery : deliveries) {
    if (delivery && delivery->DeliveryTime <= now) due.push_back(delivery);
  }
  if (due.empty()) return false;
  for (const auto& delivery : due) {
    deliveries.erase(std::find(deliveries.begin(), deliveries.end(), delivery));
    (*stock.Inventory)[delivery->ItemId] += delivery->Quantity;
  }
  RefreshCategory(kDelivery);
  RefreshCategory(category::INVENTORY);
  double local = LocalSeconds();
  if (local - _lastTimeDeliveriesCalled <= kDeliveriesReportSeconds) return false;
  _lastTimeDeliveriesCalled = local;
  // Fire and forget: the local move stands whatever the server answers.
  manager->StartRoutine(manager->Net()->RequestReceiveDeliveries());
  return true;
}

}  // namespace game::store

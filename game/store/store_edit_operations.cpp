// The floor's edits: each shows the overlay, sends its request and changes the record, the
// stockroom and the drawing only in its success handler.
#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/http/http_form.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/store/store_game_object.h"
#include "game/store/store_list_rules.h"
#include "game/store/store_openers.h"
#include "game/store/store_shelf.h"

namespace game::store {

namespace {

// Carries out what the player does to the floor: placing, buying, moving, storing and selling
// furniture, and placing, moving and taking off goods. An operation checks its input, builds a
// form of text fields and passes Net a success and an error callback. Store maps such as
// Identifiers, Positions and Goods share the shelf's identifier, as text, for their key. Handlers
// end by lifting the overlay, and a new early return must do so too; a successful purchase instead
// goes on to AddFurniture, whose handlers lift it. Callbacks hold Refs to scene objects, which may
// be gone when the answer arrives.
shell::GameManager* Manager() { return shell::GameManager::Instance(); }

engine::HttpForm Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
  engine::HttpForm form;
  for (const auto& [name, value] : fields) form.AddField(name, value);
  return form;
}

void PlayMenuClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->clickMenuSound);
}

// Turns a shelf's text identifier into the number the requests take. Empty, non-numeric and
// overflowing text gives 0, so 0 does not tell these cases apart: "12" gives 12, "" and "abc" give
// 0.
int32_t IdentifierNumber(const std::string& text) {
  if (text.empty()) return 0;
  try {
    return std::stoi(text);
  } catch (...) {
    return 0;
  }
}

// These categories are kept as one item id each in the store's Customization. Other pieces get an
// identifier, a position and a shelf object of their own.
bool IsDecoration(int32_t c) {
  return c == category::FLOOR || c == category::WALLPAPER || c == category::COUNTER ||
         c == category::REGISTER;
}

}  // namespace

// A purchase calls this twice, in BuyFurniture and again in AddFurniture, before a single
// OverlayOff. The calls therefore must not be turned into a count that has to balance.
void StoreGameObject::OverlayOn() {
  if (auto* manager = Manager(); manager && manager->sceneControlsManager()) {
    manager->sceneControlsManager()->PlayLoadingAnimation("");
  }
}

void StoreGameObject::OverlayOff() {
  if (auto* manager = Manager(); manager && manager->sceneControlsManager()) {
    manager->sceneControlsManager()->StopLoadingAnimation();
  }
}

void StoreGameObject::SomethingWentWrong() {
  StoreOpeners::Get().ShowSystemMessage("Something went wrong", model::SystemMessageType::Error);
}

bool StoreGameObject::InTutorial() const {
  auto* manager = Manager();
  return manager && manager->User()->Stats->Tutorial();
}

// The floor and the shelf travel in the address, while the item and the slot go in the form.
// Adding and deleting a good share it.
std::string StoreGameObject::GoodsAddress(const std::string& shelf_identifier) const {
  return net::UrlManager::Instance().BuildApiUrl(
      net::UrlManager::StoreGoodOnFurniture,
      net::Net::Parameters({{"floorId", std::to_string(net::Auth::StoreFloor())},
                            {"shelfIdentifier", shelf_identifier}}));
}

// Tells which currency the player is short of, before anything is sent. A price of 0 lacks
// nothing, whatever short_of says; a price in coins marked short_of gives Lack::Coins, otherwise
// Lack::Credit.
StoreGameObject::Lack StoreGameObject::CheckPrice(const model::Item& item, int32_t level,
                                                  int64_t coins, int64_t credit) {
  // The rule the price labels show.
  ShownPrice price = PriceForPlayer(item, level, coins, credit);
  if (price.amount == 0 || !price.short_of) return Lack::None;
  return price.coins ? Lack::Coins : Lack::Credit;
}

// ---- add ------------------------------------------------------------------------------------

void StoreGameObject::AddFurniture(std::shared_ptr<model::Item> item, int32_t grid_x,
                                   int32_t grid_y, IStockroomEntity*) {
  // Takes the row as the record stores it, one less than the row the shelf is drawn in. With
  // grid_y = 3 the form and the position hold 3, and the success handler draws the shelf in row 4.
  if (!item) return;
  OverlayOn();
  auto form = Form({{"itemId", std::to_string(item->Id)},
                    {"gridX", std::to_string(grid_x)},
                    {"gridY", std::to_string(grid_y)}});
  auto position = std::make_shared<model::Position>();
  position->GridX = grid_x;
  position->GridY = grid_y;
  StartRoutine(Manager()->Net()->RequestAddFurniture(
      std::move(form), item, position,
      [this](auto i, auto p, int32_t id) { OnAddFurnitureSuccess(i, p, id); },
      [this] { OnAddFurnitureError(); }));
}

// Splits by category: a decoration replaces an id in Customization, while furniture is entered
// under its new identifier and built as a shelf. The dragged picture is removed at the end in both
// cases.
void StoreGameObject::OnAddFurnitureSuccess(std::shared_ptr<model::Item> item,
                                            std::shared_ptr<model::Position> position,
                                            int32_t identifier) {
  StoreGrid::DeselectStoreItem();
  if (!DataItems.contains(item->Id)) DataItems[item->Id] = item;
  model::Store& store = StoreRecord();
  model::Stockroom& stock = Stockroom();
  int32_t c = item->Category;
  if (IsDecoration(c)) {
    model::Customization& custom = *store.Customization;
    if (c == category::COUNTER) custom.Counter = item->Id;
    if (c == category::REGISTER) custom.Register = item->Id;
    if (c == category::FLOOR) custom.Floor = item->Id;
    if (c == category::WALLPAPER) custom.Wallpaper = item->Id;
    ApplyingTemporaryCustomization = false;
    SetCustomizationVisual(item, c);
    auto& decorations = *stock.Decorations;
    // Decorations holds an id once, so applying the same one again adds no duplicate.
    if (std::find(decorations.begin(), decorations.end(), item->Id) == decorations.end()) {
      decorations.push_back(item->Id);
    }
    RefreshCategory(c);
  } else {
    std::string key = std::to_string(identifier);
    // An identifier already on record keeps its entries; only missing ones are added.
    if (!store.Identifiers->contains(key)) (*store.Identifiers)[key] = item->Id;
    if (!store.Positions->contains(key)) (*store.Positions)[key] = position;
    InitializeShelf(position->GridX, position->GridY + 1, item, key);
    // Furniture just bought never was in storage: it comes from another tab.
    int32_t* count = stock.Storage->get(item->Id);
    if (count && ActiveCategory == category::STORAGE) {
      // The last piece removes the entry instead of leaving a zero, which would still show as a
      // row in the list. So 3 becomes 2, and 1 disappears.
      if (*count <= 1) {
        stock.Storage->erase(item->Id);
      } else {
        --*count;
      }
      RefreshCategory(category::STORAGE);
    }
  }
  StockroomDraggableObject::RemoveDraggedObject();
  OverlayOff();
  if (InTutorial()) StoreOpeners::Get().DoClickOnStep(29);
}

// The tutorial moves on after a failure too, so that the player is not held at this step.
void StoreGameObject::OnAddFurnitureError() {
  StockroomDraggableObject::RemoveDraggedObject();
  if (InTutorial()) StoreOpeners::Get().DoClickOnStep(29);
  OverlayOff();
  SomethingWentWrong();
}

// ---- buy ------------------------------------------------------------------------------------

void StoreGameObject::BuyFurniture(std::shared_ptr<model::Item> item, int32_t x, int32_t y) {
  if (!item) return;
  _savedFurniturePositionX = x;
  _savedFurniturePositionY = y;
  _savedFurnitureItem = item;
  const model::Stats& stats = *Manager()->User()->Stats;
  switch (CheckPrice(*item, stats.Level(), stats.Coins, stats.Credit)) {
    case Lack::Coins:
      StoreOpeners::Get().OpenNotEnough(model::GameResourceType::Coins);
      StockroomDraggableObject::RemoveDraggedObject();
      return;
    case Lack::Credit:
      StoreOpeners::Get().OpenNotEnough(model::GameResourceType::Credit);
      StockroomDraggableObject::RemoveDraggedObject();
      return;
    case Lack::None:
      break;
  }
  OverlayOn();
  std::string me = std::to_string(net::Auth::UserId());
  StartRoutine(net::Net::RequestBuyItemAndUsersWardrobe(
      me, me, item->Id, "",
      [this](model::Shared<model::User> user, const std::string&) { OnBuyItemSuccess(user); },
      [this](model::ServerResponseErrorCode) { OnBuyItemError(); }));
}

// Takes the balances and the wardrobe from the server's answer instead of subtracting the price
// here. Either part may be absent, and the placing goes on regardless. The saved row is a drawn
// one, so 1 is subtracted for AddFurniture: a drop in row 4 is sent as 3.
void StoreGameObject::OnBuyItemSuccess(model::Shared<model::User> user) {
  shell::GameManager* manager = Manager();
  if (user && user->Stats.holds_value()) {
    model::Stats& stats = *manager->User()->Stats;
    stats.SetCredits(user->Stats->Credit);
    stats.SetCoins(user->Stats->Coins);
    stats.SetCoinBalance(user->Stats->CoinBalance);
    stats.SetEnergy(user->Stats->Energy);
    stats.SetExperience(user->Stats->Experience);
  }
  if (user && user->Wardrobe.holds_value()) {
    manager->User()->Wardrobe = user->Wardrobe;
    // The cached ids belong to the wardrobe just replaced, so an empty list takes their place.
    manager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
  }
  // The overlay stays on until the placement ends.
  AddFurniture(_savedFurnitureItem, _savedFurniturePositionX, _savedFurniturePositionY - 1,
               nullptr);
}

void StoreGameObject::OnBuyItemError() {
  StockroomDraggableObject::RemoveDraggedObject();
  OverlayOff();
  SomethingWentWrong();
  // In the tutorial, a failed purchase sets the step explicitly and shows its hint again, instead
  // of clicking on as a failed placement does.
  if (InTutorial()) {
    Open(StoreOpeners::Get().HideAllSteps, "Tutorial.HideAllSteps");
    net::Auth::SetTutorialStep(29);
    StoreOpeners::Get().ShowStep("Step31");
  }
}

// ---- move furniture -------------------------------------------------------------------------

void StoreGameObject::MoveFurniture(std::shared_ptr<model::Item> item, int32_t grid_x,
                                    int32_t grid_y, IStockroomEntity* entity) {
  // The piece is identified by the selection, not by entity, so the shelf must still be selected
  // when the drop arrives. Without a selection nothing is sent.
  StoreShelf* selected = StoreShelf::SelectedShelf.get();
  if (!item || !selected) return;
  OverlayOn();
  int32_t identifier = IdentifierNumber(selected->storeIdentifier);
  // Turns the drawn row into the stored one and keeps it within 0 to 7. Row 5 is sent as 4; row 0
  // would be -1 and becomes 0, row 9 would be 8 and becomes 7.
  int32_t sent_row = std::clamp(grid_y - 1, 0, 7);
  auto form = Form({{"itemId", std::to_string(item->Id)},
                    {"gridX", std::to_string(grid_x)},
                    {"gridY", std::to_string(sent_row)},
                    {"identifier", std::to_string(identifier)}});
  auto position = std::make_shared<model::Position>();
  position->GridX = grid_x;
  position->GridY = sent_row;
  StartRoutine(Manager()->Net()->RequestMoveFurniture(
      std::move(form), item, position, identifier, entity,
      [this, e = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(entity))](
          auto i, auto p, int32_t id, IStockroomEntity*) {
        OnMoveFurnitureSuccess(i, p, id, dynamic_cast<IStockroomEntity*>(e.get()));
      },
      [this] { OnMoveFurnitureError(); }));
}

// For a decoration just the column is stored, as CounterX, and the drawn counter, register and
// trophy are deleted. For furniture, a shelf is built in the new cell under the old identifier, so
// the goods recorded under that key still belong to it.
void StoreGameObject::OnMoveFurnitureSuccess(std::shared_ptr<model::Item> item,
                                             std::shared_ptr<model::Position> position,
                                             int32_t identifier, IStockroomEntity* entity) {
  StoreGrid::DeselectStoreItem();
  if (IsDecoration(item->Category)) {
    if (entity) entity->DragReferencePlaced();
    StoreRecord().Customization->CounterX = position->GridX;
    // COUNTER entries without a renderer are taken out of StoreStruct before DeleteCustomization
    // runs for the register and the counter.
    std::erase_if(StoreStruct, [](const StoreEntity& e) {
      return e.SubCategory == category::COUNTER && !e.Renderer;
    });
    DeleteCustomization(category::REGISTER, false);
    DeleteCustomization(category::COUNTER, true);
    if (engine::GameObject* trophy = _trophy.get()) engine::GameObject::Destroy(trophy);
    _trophy = nullptr;
  } else {
    if (entity) entity->DragReferencePlaced();
    std::string key = std::to_string(identifier);
    InitializeShelf(position->GridX, position->GridY + 1, item, key);
    (*StoreRecord().Positions)[key] = position;
  }
  StockroomDraggableObject::RemoveDraggedObject();
  OverlayOff();
}

// The record has not been changed at this point, so there is nothing to undo. Unlike a failed add,
// this shows no message.
void StoreGameObject::OnMoveFurnitureError() {
  StockroomDraggableObject::RemoveDraggedObject();
  OverlayOff();
}

// ---- goods ----------------------------------------------------------------------------------

void StoreGameObject::AddGoodOnFurniture(std::shared_ptr<model::Item> item, StoreShelf* shelf,
                                         int32_t shelf_slot) {
  // shelf_slot is the place the player dropped on; the slot number sent is what GetFreeSpotIndex
  // makes of it.
  if (!item || !shelf) return;
  OverlayOn();
  std::string address = GoodsAddress(shelf->storeIdentifier);
  auto form = Form({{"itemId", std::to_string(item->Id)},
                    {"shelfIndex", std::to_string(shelf->GetFreeSpotIndex(shelf_slot))}});
  StartRoutine(Manager()->Net()->RequestAddGoodOnFurniture(
      std::move(address), std::move(form), item, shelf, shelf_slot,
      [this, s = engine::Ref<StoreShelf>(shelf)](auto i, StoreShelf*, int32_t slot) {
        OnAddGoodOnFurnitureSuccess(i, s.get(), slot);
      },
      [this] { OnAddGoodOnFurnitureError(); }));
}

// Puts the good on the shelf and moves its whole stock on sale. One slot number serves both the
// drawing and the record, so the two agree.
void StoreGameObject::OnAddGoodOnFurnitureSuccess(std::shared_ptr<model::Item> item,
                                                  StoreShelf* shelf, int32_t shelf_slot) {
  if (!shelf) {
    StockroomDraggableObject::RemoveDraggedObject();
    OverlayOff();
    return;
  }
  model::Store& store = StoreRecord();
  model::Stockroom& stock = Stockroom();
  int32_t slot = shelf->GetFreeSpotIndex(shelf_slot);
  shelf->SetItem(item, slot);
  auto& slots = (*store.Goods)[shelf->storeIdentifier];
  if (!slots) slots = std::make_shared<model::Map<std::string, int32_t>>();
  (*slots)[std::to_string(slot)] = item->Id;
  // The count is read before the entry is erased. With 12 in the inventory, Merchandise gets 12
  // and the inventory loses the item; without an entry, Merchandise gets 0. The inventory is keyed
  // by number, Merchandise by text.
  const int32_t* in_stock = stock.Inventory->get(item->Id);
  (*store.Merchandise)[std::to_string(item->Id)] = in_stock ? *in_stock : 0;
  stock.Inventory->erase(item->Id);
  if (!DataItems.contains(item->Id)) DataItems[item->Id] = item;
  RefreshCategory(category::INVENTORY);
  StockroomDraggableObject::RemoveDraggedObject();
  OverlayOff();
  // Only step 23 of the tutorial waits for a good to be placed; a good added at another step
  // leaves the tutorial alone.
  if (InTutorial() && net::Auth::TutorialStep() == 23) StoreOpeners::Get().DoClickOnStep(25);
}

void StoreGameObject::OnAddGoodOnFurnitureError() {
  StockroomDraggableObject::RemoveDraggedObject();
  if (InTutorial() && net::Auth::TutorialStep() == 23) StoreOpeners::Get().DoClickOnStep(25);
  OverlayOff();
  SomethingWentWrong();
}

// Moves the selected good to another slot or shelf. indexInShelf counts from 0 and the server's
// slots from 1, so a good at index 2 is sent as 3. The quantity on sale stays as it is, so neither
// Inventory nor Merchandise changes.
void StoreGameObject::MoveGood(std::shared_ptr<model::Item> item, StoreShelf* target_item,
                               int32_t shelf_slot) {
  StoreItem* good = StoreItem::SelectedStoreItem.get();
  if (!item || !target_item || !good || !good->parentStoreShelf) return;
  OverlayOn();
  auto form = Form({{"itemId", std::to_string(item->Id)},
                    {"identifier", good->parentStoreShelf->storeIdentifier},
                    {"index", std::to_string(good->indexInShelf + 1)},
                    {"newIdentifier", target_item->storeIdentifier},
                    {"newIndex", std::to_string(target_item->GetFreeSpotIndex(shelf_slot))}});
  StartRoutine(Manager()->Net()->RequestMoveGood(
      std::move(form), good, target_item, shelf_slot,
      // Refs taken now: either may be gone when the answer comes.
      [this, g = engine::Ref<StoreItem>(good), t = engine::Ref<StoreShelf>(target_item)](
          StoreItem*, StoreShelf*, int32_t slot) { OnMoveGoodSuccess(g.get(), t.get(), slot); },
      [this] { OnMoveGoodError(); }));
}

void StoreGameObject::OnMoveGoodSuccess(StoreItem* store_item, StoreShelf* target_item,
                                        int32_t shelf_slot) {
  StoreItem* good = store_item;
  // Without the good, its item, its shelf or the target, there is nothing to redraw, so just the
  // drag and the overlay are cleared.
  if (!good || !good->item || !good->parentStoreShelf || !target_item) {
    StockroomDraggableObject::RemoveDraggedObject();
    OverlayOff();
    return;
  }
  model::Store& store = StoreRecord();
  int32_t id = good->item->Id;
  // The old place is read before DragReferencePlaced and SetItem, which may change what the good
  // refers to.
  std::string old_identifier = good->parentStoreShelf->storeIdentifier;
  std::string old_slot = std::to_string(good->indexInShelf + 1);
  int32_t new_slot = target_item->GetFreeSpotIndex(shelf_slot);
  if (!DataItems.contains(id)) DataItems[id] = good->item;
  // The old slot is emptied only if it still names this item, so a different good recorded there
  // is left alone. This has to precede the write of the new slot: when both are slot 2 of one
  // shelf, erasing last would delete the entry just written.
  if (store.Identifiers->contains(old_identifier)) {
    if (auto* slots = store.Goods->get(old_identifier); slots && *slots) {
      if (const int32_t* at = (*slots)->get(old_slot); at && *at == id) (*slots)->erase(old_slot);
    }
  }
  auto& target_slots = (*store.Goods)[target_item->storeIdentifier];
  if (!target_slots) target_slots = std::make_shared<model::Map<std::string, int32_t>>();
  (*target_slots)[std::to_string(new_slot)] = id;
  // This copy keeps the item alive for SetItem, whatever the calls in between do to the good.
  auto item = good->item;
  good->DragReferencePlaced();
  StoreGrid::DeselectStoreItem();
  target_item->SetItem(item, new_slot);
  StockroomDraggableObject::RemoveDraggedObject();
  OverlayOff();
}

void StoreGameObject::OnMoveGoodError() {
  StockroomDraggableObject::RemoveDraggedObject();
  OverlayOff();
}

// ---- remove, sell ---------------------------------------------------------------------------

StoreShelf* StoreGameObject::ShelfToTakeOff(engine::HttpForm* form) {
  PlayMenuClick();
  StoreShelf* shelf = StoreShelf::SelectedShelf.get();
  if (!shelf || !shelf->shelfItem || shelf->ContainsGoods()) return nullptr;
  // Deselects before the counter test, so the counter loses its selection although nothing is sent
  // for it.
  StoreShelf::SetIsShelfSelected(false);
  if (shelf->storeIdentifier.empty()) return nullptr;  // the counter stays
  OverlayOn();
  *form = Form(
      {{"itemId", std::to_string(shelf->shelfItem->Id)}, {"identifier", shelf->storeIdentifier}});
  return shelf;
}

void StoreGameObject::RemoveFurniture() {
  engine::HttpForm form;
  StoreShelf* shelf = ShelfToTakeOff(&form);
  if (!shelf) return;
  StartRoutine(Manager()->Net()->RequestRemoveFurniture(
      std::move(form), shelf->shelfItem, IdentifierNumber(shelf->storeIdentifier),
      [this, s = engine::Ref<StoreShelf>(shelf)](auto i, int32_t id) {
        // ShelfToTakeOff has cleared the selection, but the handler finds its shelf through
        // SelectedShelf, so it is set again first. The handler tests for null, in case the shelf
        // has gone.
        StoreShelf::SelectedShelf = s;
        OnRemoveFurnitureSuccess(i, id);
      },
      [this] { OnRemoveFurnitureError(); }));
}

// The piece goes back to storage, where its count rises by 1. The three maps lose the same key
// together; an entry left in one of them would describe a shelf that no longer exists.
void StoreGameObject::OnRemoveFurnitureSuccess(std::shared_ptr<model::Item> item,
                                               int32_t identifier) {
  if (StoreShelf* shelf = StoreShelf::SelectedShelf.get()) shelf->ReturnShelf();
  std::string key = std::to_string(identifier);
  model::Store& store = StoreRecord();
  store.Identifiers->erase(key);
  store.Positions->erase(key);
  store.Goods->erase(key);
  (*Stockroom().Storage)[item->Id] += 1;
  RefreshCategory(category::STORAGE);
  OverlayOff();
}

void StoreGameObject::OnRemoveFurnitureError() { OverlayOff(); }

void StoreGameObject::SellFurniture() {
  engine::HttpForm form;
  StoreShelf* shelf = ShelfToTakeOff(&form);
  if (!shelf) return;
  StartRoutine(Manager()->Net()->RequestSellFurniture(
      std::move(form), shelf->shelfItem, IdentifierNumber(shelf->storeIdentifier),
      [this, s = engine::Ref<StoreShelf>(shelf)](auto i, int32_t id, auto stats) {
        StoreShelf::SelectedShelf = s;
        OnSellFurnitureSuccess(i, id, stats);
      },
      [this] { OnSellFurnitureError(); }));
}

// Takes the new coin balance from the answer and leaves it alone when no stats came. Unlike a
// removal, nothing is added to Storage, because the piece is no longer owned.
void StoreGameObject::OnSellFurnitureSuccess(std::shared_ptr<model::Item>, int32_t identifier,
                                             std::shared_ptr<model::Stats> stats) {
  if (stats) Manager()->User()->Stats->SetCoins(stats->Coins);
  if (StoreShelf* shelf = StoreShelf::SelectedShelf.get()) shelf->SellShelf();
  std::string key = std::to_string(identifier);
  model::Store& store = StoreRecord();
  store.Identifiers->erase(key);
  store.Positions->erase(key);
  store.Goods->erase(key);
  OverlayOff();
}

void StoreGameObject::OnSellFurnitureError() { OverlayOff(); }

// ---- delete good ----------------------------------------------------------------------------

void StoreGameObject::DeleteGoodFromFurniture() {
  PlayMenuClick();
  StoreItem* good = StoreItem::SelectedStoreItem.get();
  if (!good || !good->item || !good->parentStoreShelf) return;
  OverlayOn();
  // The selection is dropped at once, so the code below goes on with the local pointer, and the
  // callback holds its own Ref.
  StoreItem::SetIsStoreItemSelected(false);
  std::string address = GoodsAddress(good->parentStoreShelf->storeIdentifier);
  auto form = Form({{"itemId", std::to_string(good->item->Id)},
                    {"shelfIndex", std::to_string(good->indexInShelf + 1)}});
  StartRoutine(Manager()->Net()->RequestDeleteGoodFromFurniture(
      std::move(address), std::move(form), good,
      [this, g = engine::Ref<StoreItem>(good)](StoreItem*) {
        OnDeleteGoodFromFurnitureSuccess(g.get());
      },
      [this] { OnDeleteGoodFromFurnitureError(); }));
}

// Takes a good off sale and returns its quantity to the inventory: the reverse of
// OnAddGoodOnFurnitureSuccess. If 12 were on sale, the inventory gains 12.
void StoreGameObject::OnDeleteGoodFromFurnitureSuccess(StoreItem* store_item) {
  StoreItem* good = store_item;
  if (!good || !good->item) {
    OverlayOff();
    return;
  }
  model::Store& store = StoreRecord();
  model::Stockroom& stock = Stockroom();
  std::string key = std::to_string(good->item->Id);
  // The quantity has to be added before Merchandise loses the entry, since on_sale points into
  // that map.
  if (const int32_t* on_sale = store.Merchandise->get(key)) {
    (*stock.Inventory)[good->item->Id] += *on_sale;
  }
  if (StoreShelf* shelf = good->parentStoreShelf.get()) {
    if (auto* slots = store.Goods->get(shelf->storeIdentifier); slots && *slots) {
      std::string slot = std::to_string(good->indexInShelf + 1);
      // The entries are erased only if the slot still names this item. The slot key counts from 1,
      // so index 0 is found under "1".
      if (const int32_t* at = (*slots)->get(slot); at && *at == good->item->Id) {
        store.Merchandise->erase(key);
        (*slots)->erase(slot);
      }
    }
    // Comes after the record is updated, because the slot and item id are read from the good. A
    // good without a shelf is destroyed directly, as no shelf can remove it.
    shelf->RemoveItem(good);
  } else {
    engine::GameObject::Destroy(&good->game_object());
  }
  RefreshCategory(category::INVENTORY);
  OverlayOff();
}

void StoreGameObject::OnDeleteGoodFromFurnitureError() { OverlayOff(); }

}  // namespace game::store

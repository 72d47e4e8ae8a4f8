/*
 * Draws the store on its grid and keeps the floor and the store record in step as goods and
 * decorations change. ShowStore and ShowNeighborStore clear the floor, load the catalogue items
 * into DataItems, place the shelves with their goods, then hand the sale list to MallStoreUI.
 * Counter and register are placed as a shelf and a good, while wallpaper and floor are drawn when
 * their picture bundle arrives. StoreStruct records decoration objects by category so they can be
 * found and replaced. ApplyingTemporaryCustomization turns away new previews while one is under
 * way.
 */
#include "game/store/store_game_object.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/gfx/texture.h"
#include "engine/routine/routine.h"
#include "game/avatar/dressing_controller.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_keeper.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"
#include "game/store/coin_balance_collector.h"
#include "game/store/mall_store.h"
#include "game/store/store_list_rules.h"
#include "game/store/store_openers.h"
#include "game/store/store_shelf.h"

namespace game::store {

namespace {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;
// Turns a world length into the local units of something parented to a grid cell, by undoing the
// grid's WorldScale.
constexpr float kToCell = 1.0f / StoreGrid::WorldScale;

StoreGameObject* g_store = nullptr;

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// Accepts a text only if the whole of it is a number that fits: "12" gives 12, while "", "12a", "
// 7" and "3000000000" give nothing. Callers use it for record keys and skip those that fail.
std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The first match in list order decides how a decoration is drawn, even if later assets match too.
// Null entries are skipped, and the result is null when neither type is present.
std::shared_ptr<model::ItemAsset> FirstSrOrDr(model::Item& item) {
  for (const auto& asset : *item.Assets()) {
    if (asset && (asset->DisplayType == DisplayType::SR || asset->DisplayType == DisplayType::DR)) {
      return asset;
    }
  }
  return nullptr;
}

// One object with a picture, a preview and a tap area, for a shelf or a good.
template <class T>
T* MakePictured(std::string_view name, engine::Transform* parent) {
  engine::GameObject* object = engine::GameObject::Create(name, parent);
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  auto* preview = object->AddComponent<shell::ItemPreview>();
  preview->behaviour = shell::ItemPreview::ComponentBehaviour::SpriteRenderer;
  preview->spriteRenderer = renderer;
  auto* box = object->AddComponent<engine::BoxCollider>();
  auto* piece = object->AddComponent<T>();
  piece->picture = renderer;
  piece->hitBox = box;
  // The preview field has a different name in the two classes. With if constexpr the branch that
  // doesn't fit T is discarded, so the missing field is no error.
  if constexpr (std::is_same_v<T, StoreShelf>) {
    piece->itemPreview = preview;
  } else {
    piece->_itemPreview = preview;
  }
  // Comes last, when picture, hit box and preview are already set on the piece.
  piece->Listen();
  return piece;
}

}  // namespace

StoreGameObject* StoreGameObject::Instance() { return g_store; }

void StoreGameObject::Awake() {
  g_store = this;
  // A shared cell holding this pointer. Download callbacks keep a weak reference to it, and
  // OnDestroy empties it, so a late callback can tell that the store is gone.
  self_ = std::make_shared<StoreGameObject*>(this);
  StoreStruct.clear();
}

void StoreGameObject::Start() {
  // No shelf or good is selected at the start, so the buttons that act on a selection are hidden.
  OnShelfSelectStateChange(false);
  OnStoreItemSelectStateChange(false);
}

void StoreGameObject::OnEnable() {
  net::StoreGameObjectLink::SetInstance(this);
  WireEditMode();
  // The order of these two subscriptions matters: OnDisable takes tokens_[0] for the shelf event
  // and tokens_[1] for the good event. A new subscription belongs after them.
  tokens_.push_back(
      StoreShelf::ShelfClick().Subscribe([this](bool s) { OnShelfSelectStateChange(s); }));
  tokens_.push_back(
      StoreItem::OnStoreItemClick().Subscribe([this](bool s) { OnStoreItemSelectStateChange(s); }));
  if (ButtonRemoveFurniture) {
    ButtonRemoveFurniture->on_click().AddListener([this] { RemoveFurniture(); });
  }
  if (ButtonSellFurniture) {
    ButtonSellFurniture->on_click().AddListener([this] { SellFurniture(); });
  }
  if (ButtonDeleteGoodFromFurniture) {
    ButtonDeleteGoodFromFurniture->on_click().AddListener([this] { DeleteGoodFromFurniture(); });
  }
}

void StoreGameObject::OnDisable() {
  UnwireEditMode();
  if (tokens_.size() >= 2) {
    StoreShelf::ShelfClick().Unsubscribe(tokens_[0]);
    StoreItem::OnStoreItemClick().Unsubscribe(tokens_[1]);
  }
  tokens_.clear();
  for (auto& button : {ButtonRemoveFurniture, ButtonSellFurniture, ButtonDeleteGoodFromFurniture}) {
    // Drops all listeners of the three buttons, so enabling the object again doesn't make one tap
    // act twice. Listeners added to them elsewhere go as well.
    if (button) button->on_click().RemoveAllListeners();
  }
  if (net::StoreGameObjectLink::Instance() == this) net::StoreGameObjectLink::SetInstance(nullptr);
}

void StoreGameObject::OnDestroy() {
  if (self_) *self_ = nullptr;
  // Cleared only if it still points here, because the Awake of a newer store may already have
  // replaced it. The selection below is static and would otherwise outlive the shelves it refers
  // to.
  if (g_store == this) g_store = nullptr;
  StoreShelf::SelectedShelf = nullptr;
  StoreItem::SelectedStoreItem = nullptr;
  StoreShelf::SetIsShelfSelected(false);
  StoreItem::SetIsStoreItemSelected(false);
  StockroomDraggableObject::ResetForScene();
}

// Both accessors dereference without a check, so they may only be called once the manager has a
// store and a user. The returned references are the live records, and changes through them are
// seen by everyone.
model::Store& StoreGameObject::StoreRecord() const { return *Manager()->Store(); }
model::Stockroom& StoreGameObject::Stockroom() const { return *Manager()->User()->Stockroom; }

bool StoreGameObject::IsMallWithHangers() const {
  return IsMallStore && MallWithHangers.contains(net::Auth::StoreId());
}

// Looks in the items loaded for this store first and asks the catalogue only on a miss. The
// counter, register, wallpaper and floor ids of the customization are not collected by
// LoadDataItems, so they often take the second way. Null means unknown or no catalogue.
std::shared_ptr<model::Item> StoreGameObject::CatalogueItem(int32_t item_id) {
  if (auto* known = DataItems.get(item_id)) return *known;
  shell::GameManager* manager = Manager();
  if (!manager || !manager->CatalogueController()) return nullptr;
  return manager->CatalogueController()->GetItem(item_id);
}

// ---- drawing --------------------------------------------------------------------------------

void StoreGameObject::LoadDataItems(const model::Store& store) {
  std::vector<int32_t> ids;
  // Keeps each id once, so an item that is furniture, stock and on a shelf is requested a single
  // time. The search is linear, which suits the short lists of one store.
  auto add = [&ids](int32_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  };
  for (const auto& [identifier, item_id] : *store.Identifiers) add(item_id);
  for (const auto& [key, count] : *store.Merchandise) {
    if (auto id = ParseInt(key)) add(*id);
  }
  for (const auto& [identifier, slots] : *store.Goods) {
    if (!slots) continue;
    for (const auto& [slot, item_id] : *slots) add(item_id);
  }
  // Emptied before the catalogue check, so without a catalogue the map is left empty and not
  // filled with items of the store drawn before.
  DataItems.clear();
  shell::GameManager* manager = Manager();
  if (!manager || !manager->CatalogueController()) return;
  for (const auto& [id, item] : manager->CatalogueController()->GetItems(ids)) {
    if (item) DataItems[id] = item;
  }
}

void StoreGameObject::DrawShelves(const model::Store& store, bool collect_for_sale) {
  // Copies: drawing may add merchandise entries.
  auto identifiers = *store.Identifiers;
  for (const auto& [identifier, item_id] : identifiers) {
    auto* item = DataItems.get(item_id);
    if (!item || !*item) continue;
    // Runs before the position check, so purchasable furniture is offered even if it has no place
    // on the floor.
    if (collect_for_sale && (*item)->IsPurchasable == 1) items_for_sale_.push_back(*item);
    if (const auto* position = store.Positions->get(identifier); position && *position) {
      // Stored rows count one lower than the rows of the grid: a record with GridY 4 is drawn in
      // row 5. Code that writes positions back has to take the one off again.
      InitializeShelf((*position)->GridX, (*position)->GridY + 1, *item, identifier);
    }
  }
}

void StoreGameObject::ClearFloor() {
  // Selection is dropped while the selected object still exists; the loops below destroy it. They
  // pass true to reach inactive children too.
  StoreGrid::DeselectStoreItem();
  if (StoreGrid* grid = storeGrid.get()) {
    for (StoreShelf* shelf : grid->game_object().GetComponentsInChildren<StoreShelf>(true)) {
      engine::GameObject::Destroy(&shelf->game_object());
    }
    for (StoreItem* good : grid->game_object().GetComponentsInChildren<StoreItem>(true)) {
      engine::GameObject::Destroy(&good->game_object());
    }
    for (StoreHanger* hanger : grid->game_object().GetComponentsInChildren<StoreHanger>(true)) {
      engine::GameObject::Destroy(&hanger->game_object());
    }
    // The pieces are gone but the grid would still count their cells as taken, and the next
    // drawing could not place anything there.
    grid->ClearOccupancy();
  }
  // Wallpaper and floor hang under StoreParent and not under the grid, so they are reached only
  // through this list.
  for (StoreEntity& entity : StoreStruct) {
    if (entity.Renderer) engine::GameObject::Destroy(&entity.Renderer->game_object());
  }
  StoreStruct.clear();
  if (engine::GameObject* trophy = _trophy.get()) engine::GameObject::Destroy(trophy);
  _trophy = nullptr;
  _counter = nullptr;
  items_for_sale_.clear();
}

void StoreGameObject::ShowStore() {
  // A second drawing (the mall draws again when the slot machine closes) starts from nothing.
  ClearFloor();
  shell::GameManager* manager = Manager();
  if (!manager) return;
  if (AvatarDressing) AvatarDressing->DressAll(manager->User()->Avatar);
  const model::Store& store = StoreRecord();
  LoadDataItems(store);
  if (!IsMallStore) {
    // The counter has to stand before the register, which is a good in its slot 1.
    // CustomizeRegister does nothing when there is no counter with a cell, or when StoreStruct
    // already lists a register.
    CustomizeCounter(store.Customization->Counter);
    CustomizeRegister(store.Customization->Register);
  }
  DrawShelves(store, true);
  // Must follow DrawShelves: a good on a shelf without a merchandise entry gets one there with
  // count 1, and only then is it picked up by this loop.
  for (const auto& [key, count] : *store.Merchandise) {
    auto id = ParseInt(key);
    if (!id) continue;
    if (auto* item = DataItems.get(*id); item && *item) items_for_sale_.push_back(*item);
  }
  if (IsMallStore && net::Auth::StoreId() == 58 && manager->CatalogueController()) {
    const int32_t hair[] = {category::HAIR};
    // Hair is added only if it is active and at least one of its versions has a cost. Reversing
    // the whole list afterwards puts the hair, added last, in front of the merchandise and
    // furniture.
    for (const auto& [id, item] : manager->CatalogueController()->GetItemsByCategories(hair)) {
      if (!item || item->Status == 0 || !item->HairVersionInfo) continue;
      bool priced = std::any_of(item->HairVersionInfo->begin(), item->HairVersionInfo->end(),
                                [](const auto& v) { return v && v->Cost != 0; });
      if (priced) items_for_sale_.push_back(item);
    }
    std::reverse(items_for_sale_.begin(), items_for_sale_.end());
  }
  CustomizeWallpaper(store.Customization->Wallpaper);
  CustomizeFloor(store.Customization->Floor);
  if (MallStoreUI* list = MallStoreUI::Instance(); list && IsMallStore) {
    list->FillItemsView(&items_for_sale_);
  }
}

void StoreGameObject::ShowNeighborStore() {
  ClearFloor();
  shell::GameManager* manager = Manager();
  if (!manager) return;
  if (AvatarDressing) AvatarDressing->DressAll(manager->Neighbor()->Avatar);
  const model::Store& store = StoreRecord();
  LoadDataItems(store);
  // Passing false keeps the neighbour's furniture out of the sale list, which then holds
  // merchandise only. Unlike in ShowStore, the list is also filled when this is not a mall.
  DrawShelves(store, false);
  for (const auto& [key, count] : *store.Merchandise) {
    auto id = ParseInt(key);
    if (!id) continue;
    if (auto* item = DataItems.get(*id); item && *item) items_for_sale_.push_back(*item);
  }
  CustomizeWallpaper(store.Customization->Wallpaper);
  CustomizeFloor(store.Customization->Floor);
  if (!IsMallStore) {
    CustomizeCounter(store.Customization->Counter);
    CustomizeRegister(store.Customization->Register);
  }
  if (MallStoreUI* list = MallStoreUI::Instance()) list->FillItemsView(&items_for_sale_);
}

StoreItem* StoreGameObject::MakeGood() { return MakePictured<StoreItem>("StoreGood", nullptr); }

StoreShelf* StoreGameObject::InitializeShelf(int32_t x, int32_t y,
                                             std::shared_ptr<model::Item> item,
                                             const std::string& identifier) {
  if (!item || !storeGrid) return nullptr;
  StoreShelf* shelf = MakePictured<StoreShelf>("StoreShelf", &storeGrid->transform());
  shelf->hangerSprite = hangerSprite;
  // A counter is registered before it is placed, so that CustomizeRegister and DeleteCustomization
  // can find it. SetShelf then looks for the anchor cell, and a shelf without one is destroyed and
  // reported to the caller as null.
  if (item->Category == category::COUNTER) {
    _counter = shelf;
    StoreStruct.push_back({item->Id, category::COUNTER, shelf->picture});
  }
  storeGrid->SetShelf(x, y, shelf, item, identifier);
  if (!shelf->cell) {
    // No anchor cell: nothing can stand on it.
    engine::GameObject::Destroy(&shelf->game_object());
    return nullptr;
  }
  if (item->Category == category::COUNTER) {
    // The counter's only good from the record is the register. It returns here because counters
    // are drawn with an empty identifier and have no entry in Goods to read.
    CustomizeRegister(StoreRecord().Customization->Register);
    return shelf;
  }
  model::Store& store = StoreRecord();
  if (const auto* slots = store.Goods->get(identifier); slots && *slots) {
    // Walks a copy, so the loop doesn't depend on what placing a good does to the record.
    auto copy = **slots;
    for (const auto& [slot_text, good_id] : copy) {
      auto slot = ParseInt(slot_text);
      // Slot keys are text and count from 1, so "0", "-1" and "x" are skipped. The hangers further
      // down are numbered from 0.
      if (!slot || *slot <= 0) continue;
      auto* good = DataItems.get(good_id);
      if (!good || !*good) continue;
      shelf->SetItem(*good, *slot);
      std::string key = std::to_string(good_id);
      // A good on display counts as at least one in stock. Without the entry, GetAmountForItem
      // would answer 0 and RemoveSoldItems would skip it when it is sold. An existing count is
      // left alone.
      if (!store.Merchandise->contains(key)) (*store.Merchandise)[key] = 1;
    }
  }
  // Malls get empty hangers only if their id is in MallWithHangers; ordinary stores always get
  // them on hanger shelves.
  if (IsMallStore && !MallWithHangers.contains(net::Auth::StoreId())) return shelf;
  if (shelf->isHanger) {
    for (int32_t i = 0; i < shelf->MaxGoods(); ++i) shelf->PlaceHanger(i);
  }
  return shelf;
}

void StoreGameObject::CustomizeCounter(int32_t item_id) {
  if (auto item = CatalogueItem(item_id)) {
    // The record holds only the column of the counter; its row is fixed at 6. The empty identifier
    // marks it as furniture without an entry in Identifiers.
    InitializeShelf(StoreRecord().Customization->CounterX, 6, item, "");
  }
}

void StoreGameObject::CustomizeRegister(int32_t item_id) {
  for (const StoreEntity& entity : StoreStruct) {
    // Keeps a second register from being stacked on the first. Whoever wants to swap it has to
    // remove the old entry with DeleteCustomization beforehand.
    if (entity.SubCategory == category::REGISTER) return;
  }
  // Guarded: a counter whose anchor was not found has no slots.
  StoreShelf* counter = _counter.get();
  if (!counter || !counter->cell) return;
  if (auto item = CatalogueItem(item_id)) counter->SetItem(item, 1);
}

void StoreGameObject::CustomizeWallpaper(int32_t item_id) {
  InitializeCustomization(CatalogueItem(item_id));
}

void StoreGameObject::CustomizeFloor(int32_t item_id) {
  InitializeCustomization(CatalogueItem(item_id));
}

void StoreGameObject::InitializeCustomization(std::shared_ptr<model::Item> item) {
  if (!item) return;
  auto asset = FirstSrOrDr(*item);
  if (!asset) return;
  shell::GameManager* manager = Manager();
  if (!manager) return;
  std::string url =
      net::UrlManager::Instance().BuildAssetBundleUrl(item->Id, model::AssetBundleType::Store);
  std::vector<std::string> ids;
  // The names under which the bundle holds its pictures. For asset 77, version 1 asks for "77" and
  // version 3 for the two pieces "77_0" and "77_1". In other cases the list stays empty, and the
  // callback draws nothing but still ends the preview.
  if (asset->DisplayType == DisplayType::SR && asset->Version == 1) {
    ids.push_back(std::to_string(asset->Id));
  } else if (asset->DisplayType == DisplayType::SR && asset->Version == 3) {
    ids.push_back(std::to_string(asset->Id) + "_0");
    ids.push_back(std::to_string(asset->Id) + "_1");
  }
  // The highest AssetVersion among all assets, and at least 1, so one changed asset is enough to
  // ask for a newer bundle.
  uint32_t version = 1;
  for (const auto& a : *item->Assets()) {
    if (a) version = std::max(version, a->AssetVersion);
  }
  // Captured weakly because the download can outlast this object. Two checks are needed in the
  // callback: the cell may be gone, or still exist but already emptied by OnDestroy.
  std::weak_ptr<StoreGameObject*> self = self_;
  auto keeper = std::make_shared<shell::AssetBundleKeeper>(
      item->Id, url, version, ids,
      [self](shell::AssetBundleKeeper& k) {
        auto alive = self.lock();
        if (alive && *alive) (*alive)->OnAssetBundleDownloaded(k);
      },
      item);
  // Stored before the request, so a callback that fires at once finds its entry to erase. The
  // watcher holds only a weak reference, which makes this list the owner on the store's side.
  keepers_.push_back(keeper);
  manager->RequestAssetBundle(keeper);
  StartRoutine(WatchDecorationDownload(keeper));
}

engine::Routine StoreGameObject::WatchDecorationDownload(
    std::weak_ptr<shell::AssetBundleKeeper> watched) {
  constexpr int kFramesAtMost = 30 * 32;
  // Checks once per frame, for at most 960 frames. A keeper missing from keepers_ was finished by
  // the callback, so there is nothing to clean up. A bundle that is neither being processed nor
  // available has failed and ends the wait early.
  for (int frame = 0; frame < kFramesAtMost; ++frame) {
    co_await engine::NextFrame();
    auto keeper = watched.lock();
    auto held = std::find(keepers_.begin(), keepers_.end(), keeper);
    if (!keeper || held == keepers_.end()) co_return;  // drawn
    bool running = shell::AssetBundleManager::Processing.contains(keeper->UniqueKey);
    if (!running && !shell::AssetBundleManager::Get(keeper->UniqueKey)) break;  // it failed
  }
  // A decoration that never arrives must not block every later preview.
  if (auto keeper = watched.lock()) {
    engine::LogWarning("decoration " + std::to_string(keeper->Id) + " did not arrive");
    // Taken off the waiting list before it is erased here, so the manager is not left waiting on a
    // keeper the store has given up. Clearing the flag afterwards lets the next preview start.
    shell::AssetBundleManager::RemoveFromWaiting(keeper.get());
    std::erase(keepers_, keeper);
  }
  ApplyingTemporaryCustomization = false;
}

void StoreGameObject::OnAssetBundleDownloaded(shell::AssetBundleKeeper& keeper) {
  // The position in AssetsIds becomes the piece index, so "77_1" is drawn as piece 1 even if
  // "77_0" didn't arrive.
  for (size_t i = 0; i < keeper.AssetsIds.size(); ++i) {
    auto it = keeper.Assets.find(keeper.AssetsIds[i]);
    if (it != keeper.Assets.end() && it->second) {
      Render(keeper.Item, static_cast<int32_t>(i), it->second);
    }
  }
  // Cleared whatever arrived: a failed download must not block every later preview.
  ApplyingTemporaryCustomization = false;
  // Kept last, because this may release the final reference to the keeper, which must not be used
  // afterwards.
  std::erase_if(keepers_, [&](const auto& k) { return k.get() == &keeper; });
}

void StoreGameObject::Render(const std::shared_ptr<model::Item>& item, int32_t index,
                             const std::shared_ptr<engine::Sprite>& picture) {
  if (!item || !picture || !StoreParent) return;
  auto asset = FirstSrOrDr(*item);
  if (!asset) return;
  std::string name =
      std::to_string(item->Category) + " " + std::to_string(item->Id) + "_" + std::to_string(index);
  engine::GameObject* object = engine::GameObject::Create(name, &StoreParent->transform());
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  // Recorded before the version check, so DeleteCustomization and ClearFloor also find an object
  // that ends up without a picture.
  StoreStruct.push_back({item->Id, item->Category, renderer});
  if (asset->Version != 1 && asset->Version != 3) return;
  renderer->SetSprite(picture);
  engine::Transform& t = object->transform();
  engine::Vector3 half = picture->bounds().extents();
  if (asset->Version == 1 && item->Category == category::FLOOR) {
    t.SetLocalPosition({0, -3.87f, 0});
    // Stretches any picture to the same area, 14.65 by 4.6 units. With a half width of 7.325 the
    // factor is 1465 / 732.5 * 0.5 = 1; a picture half as wide gets 2.
    t.SetLocalScale({1465 / (half.x * 100) * 0.5f, 460 / (half.y * 100) * 0.5f, 0});
    renderer->SetSortingOrder(sorting::Floor);
  } else if (asset->Version == 1 && item->Category == category::WALLPAPER) {
    t.SetLocalPosition({0, 0, 0});
    t.SetLocalScale(StoreGrid::GraphicsScale);
    // Repeats the picture over 46 by 14 units and does not stretch it; the scale set above then
    // applies to the whole area.
    renderer->SetDrawMode(engine::SpriteDrawMode::kTiled);
    renderer->SetSize({46, 14});
    renderer->SetSortingOrder(sorting::Wall);
  } else if (asset->Version == 3 && item->Category == category::FLOOR) {
    // Pieces stand side by side in steps of 10.24: piece 0 at x = 0 and piece 1 at 10.24. The
    // height of the picture decides how far it is raised from -4.6.
    t.SetLocalPosition({index * 10.24f, half.y - 4.6f, 0});
    t.SetLocalScale({0.5f, 0.5f, 0.5f});
    renderer->SetSortingOrder(sorting::Floor);
  } else if (asset->Version == 3 && item->Category == category::WALLPAPER) {
    t.SetLocalPosition({index * 10.24f, 0, 0});
    t.SetLocalScale({0.5f, 0.5f, 0.5f});
    renderer->SetSortingOrder(sorting::Wall);
  }
}

void StoreGameObject::SetCustomizationVisual(std::shared_ptr<model::Item> item, int32_t c) {
  if (ApplyingTemporaryCustomization || !item) return;
  ApplyingTemporaryCustomization = true;
  // Takes the old decoration away without drawing the saved one, since the preview takes its
  // place. The saved look comes back through DeleteCustomization with apply_default set.
  DeleteCustomization(c, false);
  if (c == category::REGISTER) {
    if (StoreShelf* counter = _counter.get()) {
      counter->SetItem(item, 1);
    } else {
      ApplyingTemporaryCustomization = false;
    }
  } else if (c == category::COUNTER) {
    // The register stands on the counter and has to go with it. InitializeShelf draws the saved
    // register again on the new counter, but only if StoreStruct no longer lists one, so this call
    // must come first.
    DeleteCustomization(category::REGISTER, false);
    if (!InitializeShelf(StoreRecord().Customization->CounterX, 6, item, "")) {
      ApplyingTemporaryCustomization = false;
    }
  } else if (c == category::SCENES || c == category::FLOOR || c == category::WALLPAPER) {
    InitializeCustomization(item);
  } else {
    ApplyingTemporaryCustomization = false;
  }
}

void StoreGameObject::DeleteCustomization(int32_t c, bool apply_default) {
  // Scenes are drawn and recorded as wallpaper, so removing one means removing the wallpaper
  // entries. A wallpaper of two pieces has two entries, and the loop destroys both.
  int32_t target = c == category::SCENES ? category::WALLPAPER : c;
  for (const StoreEntity& entity : StoreStruct) {
    if (entity.SubCategory != target) continue;
    if (engine::SpriteRenderer* renderer = entity.Renderer.get()) {
      engine::GameObject::Destroy(&renderer->game_object());
    }
  }
  // The entries have to be gone before anything is redrawn, or CustomizeRegister would see the old
  // register and return without placing the saved one.
  std::erase_if(StoreStruct, [&](const StoreEntity& e) { return e.SubCategory == target; });
  if (target == category::COUNTER) _counter = nullptr;
  if (!apply_default) return;
  const model::Customization& custom = *StoreRecord().Customization;
  switch (target) {
    case category::COUNTER:
      CustomizeCounter(custom.Counter);
      break;
    case category::REGISTER:
      CustomizeRegister(custom.Register);
      break;
    case category::FLOOR:
      CustomizeFloor(custom.Floor);
      break;
    case category::WALLPAPER:
      CustomizeWallpaper(custom.Wallpaper);
      break;
    default:
      break;
  }
}

void StoreGameObject::PlaceAvatar(float x) {
  avatar::DressingController* avatar = AvatarDressing.get();
  if (!avatar) return;
  float width =
      avatar->tapArea ? avatar->tapArea->size().x * avatar->transform().lossy_scale().x : 0.0f;
  // Stands on the floor row, left of the counter.
  float floor_y =
      storeGrid ? storeGrid->transform().TransformPoint(StoreCell::GetPosition(6, 0)).y : -3.9f;
  // Puts the right edge of the tap area 27 grid units left of x. With a width of 2 the centre is 1
  // plus that gap away from x. Without a tap area the width counts as 0.
  avatar->transform().SetPosition({x - (width * 0.5f + 27 * StoreGrid::WorldScale), floor_y, 1});
}

engine::Vector3 StoreGameObject::AvatarPosition() const {
  if (AvatarDressing) return AvatarDressing->transform().position();
  return {};
}

void StoreGameObject::PlaceTrophy(StoreShelf& counter, const model::Item& counter_item) {
  if (!counter.cell) return;
  engine::GameObject* trophy = _trophy.get();
  // One trophy is made and then reused, so later calls only refresh its picture and position.
  // ClearFloor resets the reference, and the next drawing creates a new one.
  if (!trophy) {
    trophy = engine::GameObject::Create("Trophy", &counter.cell->transform());
    auto* renderer = trophy->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(trophySprite);
    renderer->SetSortingOrder(sorting::Register + 10);
    _trophy = trophy;
  }
  // The owner's years in the game.
  if (shell::GameManager* manager = Manager()) {
    const auto& owner = IsNeighborStore ? manager->Neighbor() : manager->User();
    int64_t now = engine::Engine::Current().wall_clock().UnixSeconds();
    // If no picture belongs to these years, or it can't be loaded, the sprite the trophy already
    // has stays.
    if (auto picture = TrophyPictureFor(owner->Info->create_date, now)) {
      if (auto sprite = engine::Resources::Load<engine::Sprite>(*picture)) {
        trophy->GetComponent<engine::SpriteRenderer>()->SetSprite(sprite);
      }
    }
  }
  trophy->transform().SetLocalPosition(
      engine::Vector3{
          (counter_item.GoodsContainerX + counter_item.GoodsContainerWidth * 0.66f - 42.24f) /
              100.0f,
          (counter_item.GoodsContainerY + counter_item.GoodsContainerHeight - 42.24f) / -100.0f,
          0} *
      kToCell);
  trophy->transform().SetLocalScale(StoreGrid::GraphicsScale * kToCell);
}

void StoreGameObject::PlaceGiftBox(engine::Vector3 counter_cell_world) {
  engine::GameObject* box = GiftBoxObject.get();
  if (!box) return;
  box->transform().SetPosition(counter_cell_world +
                               engine::Vector3{100, -20, 0} * StoreGrid::WorldScale);
}

void StoreGameObject::PlaceCoinBalanceCollector(StoreItem& register_good) {
  // A register gets its collector once; a child of this name means it is already there, so
  // repeated calls are harmless.
  if (register_good.transform().Find("CoinBalanceCollector")) return;
  // Sits 0.8 above the top edge of the hit box. Without a box the height counts as 1.7, which
  // gives y = 0.85 + 0.8 = 1.65.
  float height = register_good.hitBox ? register_good.hitBox->size().y : 1.7f;
  CoinBalanceCollector* collector =
      CoinBalanceCollector::Create(&register_good.transform(), coinBubbleSprite, coinIconSprite);
  collector->transform().SetLocalPosition({0.6f, height * 0.5f + 0.8f, 0});
}

void StoreGameObject::OpenItemPurchasePopup(int32_t item_id) {
  // The sale list shows the popup itself when it exists; otherwise the request goes to the
  // registered openers.
  if (MallStoreUI* list = MallStoreUI::Instance()) {
    list->OpenItemPurchasePopup(item_id);
    return;
  }
  StoreOpeners::Get().OpenItemPurchasePopup(item_id);
}

// Each entry in sold_items stands for one sold piece, and an id listed twice is taken off twice. A
// count of 3 just becomes 2 and the floor stays as it is. At a count of 1 the good leaves the
// floor, its merchandise entry and one shelf slot. Ids without a merchandise entry are skipped,
// and a null list does nothing.
void StoreGameObject::RemoveSoldItems(const model::Shared<model::List<int64_t>>& sold_items) {
  if (!sold_items) return;
  model::Store& store = StoreRecord();
  for (int64_t id : *sold_items) {
    engine::Log("need to remove sold item: " + std::to_string(id));
    std::string key = std::to_string(id);
    int32_t* count = store.Merchandise->get(key);
    if (!count) continue;
    if (*count > 1) {
      --*count;
      continue;
    }
    // Goods are found by object name, so item 42 must be called "StoreGood42". If it isn't on the
    // floor, only the record is updated.
    engine::GameObject* good = engine::GameObject::Find("StoreGood" + key);
    if (good) {
      // Parent and position are read while the good still exists; the clouds hang beside it and
      // not on it, so they outlive its removal.
      engine::Transform* parent = good->transform().parent();
      engine::GameObject* clouds = engine::GameObject::Create("Clouds", parent);
      auto* renderer = clouds->AddComponent<engine::SpriteRenderer>();
      renderer->SetSprite(cloudsSprite);
      renderer->SetSortingOrder(sorting::Register + 20);
      engine::Vector3 at = good->transform().position();
      clouds->transform().SetPosition({at.x, at.y, 0});
      clouds->transform().SetLocalScale(StoreGrid::GraphicsScale * kToCell);
      StartRoutine(DestroyCloudsLater(clouds));
      // Goes through the shelf where there is one, so the shelf can give up its own hold on the
      // good. A good without a shelf is destroyed directly.
      if (auto* item = good->GetComponent<StoreItem>(); item && item->parentStoreShelf) {
        item->parentStoreShelf->RemoveItem(item);
      } else {
        engine::GameObject::Destroy(good);
      }
    }
    store.Merchandise->erase(key);
    // One slot, matching the one good taken off the floor.
    bool removed = false;
    for (auto& [identifier, slots] : *store.Goods) {
      if (!slots || removed) continue;
      for (auto it = slots->begin(); it != slots->end(); ++it) {
        if (it->second == id) {
          slots->erase(it->first);
          removed = true;
          // The iterator is no longer valid after the erase, so the loop has to stop here. The
          // flag then skips the remaining shelves, which may show the same item.
          break;
        }
      }
    }
  }
}

engine::Routine StoreGameObject::DestroyCloudsLater(engine::Ref<engine::GameObject> clouds) {
  co_await engine::WaitForSeconds(kCloudsSeconds);
  // The reference is read only after the wait, because a redraw or scene change may have destroyed
  // the clouds in the meantime.
  if (engine::GameObject* object = clouds.get()) engine::GameObject::Destroy(object);
}

// Tells two cases apart: -1 means that amounts don't apply or no store is loaded, as in a mall,
// while 0 means the store has none of this item.
int32_t StoreGameObject::GetAmountForItem(int32_t item_id) const {
  shell::GameManager* manager = Manager();
  if (IsMallStore || !manager || !manager->Store()) return -1;
  const int32_t* count = manager->Store()->Merchandise->get(std::to_string(item_id));
  return count ? *count : 0;
}

void StoreGameObject::RefreshSaleList() {
  MallStoreUI* ui = MallStoreUI::Instance();
  // Refreshes only a list that is on screen; a hidden or missing one is left alone.
  if (ui && ui->list && ui->game_object().active_in_hierarchy()) ui->list->RefreshVisible();
}

void StoreGameObject::OnShelfSelectStateChange(bool state) {
  StoreShelf* selected = StoreShelf::SelectedShelf.get();
  // Selling and removing are offered only for an empty shelf, so goods have to be taken off first.
  // Deselecting hides both buttons whatever the shelf holds.
  bool show = state && !(selected && selected->ContainsGoods());
  for (auto& button : {ButtonSellFurniture, ButtonRemoveFurniture}) {
    if (button) button->game_object().SetActive(show);
  }
}

void StoreGameObject::OnStoreItemSelectStateChange(bool state) {
  if (ButtonDeleteGoodFromFurniture) ButtonDeleteGoodFromFurniture->game_object().SetActive(state);
}

}  // namespace game::store

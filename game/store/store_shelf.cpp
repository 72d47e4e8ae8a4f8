/*
 * Places shelves and the goods on them, and lets the player select and drag them. Init on either
 * class records the item and asks the preview for a picture; the layout waits until SpriteReady
 * leads to OnPictureReady, which sets the hit box, position and draw order. A shelf's Init must
 * run before SetItem, since it sizes the slots, and SetItem creates each good and starts its Init.
 * Goods then lay themselves out from their shelf's container numbers. Selection is shared by all
 * pieces through two flags and one static reference for each class.
 */
#include "game/store/store_shelf.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/pointer_event_data.h"
#include "game/model/user.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"
#include "game/store/home_camera_drag.h"
#include "game/store/store_game_object.h"

namespace game::store {

namespace {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;

// Offsets are worked out in picture units; the grid's own scale is undone under a cell.
constexpr float kToCell = 1.0f / StoreGrid::WorldScale;
engine::Vector3 ToCell(engine::Vector3 v) { return v * kToCell; }

// The flag says that some shelf is selected and SelectedShelf says which one; code that needs a
// particular shelf tests both. The item flag and SelectedStoreItem work the same way.
bool g_shelf_selected = false;
bool g_item_selected = false;

engine::Event<bool>& ShelfClickEvent() {
  static engine::Event<bool> event;
  return event;
}
engine::Event<bool>& StoreItemClickEvent() {
  static engine::Event<bool> event;
  return event;
}

// The two selections exclude each other: a change of one clears the other.
void TieSelections() {
  // Both setters and both event getters call this first, so these handlers are in place before the
  // first Raise. The flag keeps a second pair from being subscribed.
  static bool tied = false;
  if (tied) return;
  tied = true;
  // Kept for the whole run, like the classes' own static events.
  (void)StoreItemClickEvent().Subscribe([](bool) { StoreShelf::SetIsShelfSelected(false); });
  (void)ShelfClickEvent().Subscribe([](bool) {
    // The event is raised on every change of the flag, so the sound also plays when a shelf is
    // deselected.
    if (auto* sound = shell::SoundManager::Instance()) {
      sound->PlaySingle(sound->storeShelfClickSound);
    }
    // The two handlers can call each other's setter in turn. A setter stores its flag before
    // raising and returns early on an unchanged value, which ends the exchange.
    StoreItem::SetIsStoreItemSelected(false);
  });
}

std::shared_ptr<model::ItemAsset> FirstAsset(model::Item& item, DisplayType a) {
  for (const auto& asset : *item.Assets()) {
    if (asset && asset->DisplayType == a) return asset;
  }
  return nullptr;
}

// The order of the item's list decides, not the order of the arguments: a list of DR then SR gives
// the DR asset.
std::shared_ptr<model::ItemAsset> FirstAsset(model::Item& item, DisplayType a, DisplayType b) {
  for (const auto& asset : *item.Assets()) {
    if (asset && (asset->DisplayType == a || asset->DisplayType == b)) return asset;
  }
  return nullptr;
}

// Any cell type other than Wall counts, and a shelf without a cell does not.
bool AnchoredOnCeilingOrFloor(const StoreShelf& shelf) {
  return shelf.cell && shelf.cell->storeCellType != StoreCell::StoreCellType::Wall;
}

// Extents are half the size, so for a picture with a centred pivot this moves its top left corner
// onto the origin. At scale 1 a picture 2 wide and 1 high gets (1, -0.5).
engine::Vector3 PivotFix(const engine::SpriteRenderer& picture, engine::Vector3 scale) {
  engine::Vector3 extents = picture.local_bounds().extents();
  return {extents.x * scale.x, -extents.y * scale.y, 0};
}

QLHomeCameraDrag* Camera() { return QLHomeCameraDrag::Instance(); }

}  // namespace

// A triangle wave with a period of one second that stays between 0.5 and 1: 0.5 on the whole
// second, 0.75 a quarter later and 1 at the half.
float PulseAlpha(float seconds) { return 1.0f - std::fabs((seconds - std::floor(seconds)) - 0.5f); }

void FitHitBox(engine::BoxCollider& box, const engine::SpriteRenderer& picture) {
  engine::Bounds bounds = picture.local_bounds();
  // Flat: the pieces are scaled up in z under the grid, and a deep box would reach behind the
  // camera and never take a tap.
  box.SetSize({bounds.size.x, bounds.size.y, 0});
  box.SetCenter({bounds.center.x, bounds.center.y, 0});
}

// ---- StoreShelf -----------------------------------------------------------------------------

engine::Ref<StoreShelf> StoreShelf::SelectedShelf;

bool StoreShelf::IsShelfSelected() { return g_shelf_selected; }
void StoreShelf::SetIsShelfSelected(bool value) {
  TieSelections();
  if (g_shelf_selected == value) return;
  g_shelf_selected = value;
  ShelfClickEvent().Raise(value);
}
engine::Event<bool>& StoreShelf::ShelfClick() {
  TieSelections();
  return ShelfClickEvent();
}

int32_t StoreShelf::MaxGoods() const {
  if (!shelfItem) return 1;
  // A count of 0 is read as 1, which gives the shelf one slot and keeps the divisor in
  // IndividualItemWidth from being zero.
  return shelfItem->MaxGoods == 0 ? 1 : shelfItem->MaxGoods;
}

int32_t StoreShelf::IndividualItemWidth() const {
  // Whole-number division in hundredths of a picture unit: a container 100 wide with 3 goods has
  // slots of 33, and the last unit stays unused at the right.
  return shelfItem ? shelfItem->GoodsContainerWidth / MaxGoods() : 0;
}

StoreShelf::GoodsOrientation StoreShelf::OrientationFor(const model::Item& item) {
  switch (item.Category) {
    case category::RACKS:
      return GoodsOrientation::Hanger;
    case category::DISPLAYS:
      // Only displays follow the orientation stored on the item; for the other categories the
      // category alone decides.
      switch (item.GoodsOrientation) {
        case model::Item::ItemGoodsOrientation::Shelf:
          return GoodsOrientation::Shelf;
        case model::Item::ItemGoodsOrientation::Hanger:
          return GoodsOrientation::Hanger;
        default:
          return GoodsOrientation::None;
      }
    case category::CEILING:
      return GoodsOrientation::Ceiling;
    default:
      return GoodsOrientation::Shelf;
  }
}

StoreShelf::GoodsOrientation StoreShelf::GetItemDisplayOrientation() const {
  return shelfItem ? OrientationFor(*shelfItem) : GoodsOrientation::None;
}

// The item must not be null, since its id and assets are read here. A null cell is accepted, and
// the shelf is then not entered in any cell.
void StoreShelf::Init(std::shared_ptr<model::Item> item, std::string identifier,
                      StoreCell* store_cell) {
  shelfItem = std::move(item);
  storeIdentifier = std::move(identifier);
  cell = store_cell;
  if (store_cell) store_cell->SetShelf(this);
  _items.assign(MaxGoods(), nullptr);
  _hangers.clear();
  // The cell's scale multiplies both the scale and the position of what hangs under it, so both go
  // through ToCell before they are set.
  transform().SetLocalScale(ToCell(StoreGrid::GraphicsScale));
  isHanger = GetItemDisplayOrientation() == GoodsOrientation::Hanger;
  game_object().SetName("StoreShelf" + std::to_string(shelfItem->Id) + "Identifier" +
                        storeIdentifier);
  // Asked for last, because OnPictureReady reads shelfItem and cell. Without an ST asset no
  // picture is requested, and the layout is not started from here.
  if (auto asset = FirstAsset(*shelfItem, DisplayType::ST); asset && itemPreview) {
    itemPreview->InitWithItemAndAsset(shelfItem->Id, asset);
  }
}

void StoreShelf::OnPictureReady() {
  if (!picture || !picture->sprite() || !shelfItem) return;
  if (hitBox && hitBox->game_object().active_in_hierarchy()) FitHitBox(*hitBox, *picture);
  int32_t order = sorting::Shelf;
  if (shelfItem->Category == category::DISPLAYS) {
    order = sorting::Display;
  } else if (shelfItem->Category == category::COUNTER) {
    if (StoreGameObject* store = StoreGameObject::Instance()) {
      float drawn_width = picture->bounds().size.x;
      // Uses the shelf's x as it stands before SetLocalPosition below moves it, so this block
      // can't simply be moved down. The avatar is placed first because the camera then centres on
      // it.
      store->PlaceAvatar(transform().position().x + drawn_width * 0.5f);
    }
    if (QLHomeCameraDrag* camera = Camera()) camera->CenterOnAvatar();
    order = sorting::Counter;
  }
  // Pieces on cells other than Wall get an order 10 higher than the same kind of piece on a wall.
  // Goods and hangers add the same 10, which keeps their order relative to the shelf.
  if (AnchoredOnCeilingOrFloor(*this)) order += 10;
  picture->SetSortingOrder(order);
  // Anchors are in hundredths and count downwards, hence the minus on y: anchors of 50 and 20 add
  // (0.5, -0.2) to the pivot shift.
  engine::Vector3 offset =
      PivotFix(*picture, StoreGrid::GraphicsScale) +
      engine::Vector3{shelfItem->GraphicXAnchor / 100.0f, -shelfItem->GraphicYAnchor / 100.0f, 0};
  transform().SetLocalPosition(ToCell(offset));
  // The picture may arrive in the middle of a drag, after the event was raised, so the current
  // state is applied by hand.
  OnDraggingSR(StockroomDraggableObject::DraggingSr());
  if (shelfItem->Category == category::COUNTER) {
    if (StoreGameObject* store = StoreGameObject::Instance()) {
      store->ApplyingTemporaryCustomization = false;
    }
  }
}

// Positions run from 1 to the slot count. On a shelf with 3 slots, index 3 fills _items[2], 0 is
// logged and 4 is dropped without a message. A good already in the slot is destroyed and replaced.
void StoreShelf::SetItem(std::shared_ptr<model::Item> item, int32_t index) {
  if (!item) return;
  if (index < 1) {
    engine::Log("can't add good: " + std::to_string(item->Id) +
                " to shelf on position: " + std::to_string(index));
    return;
  }
  // Also guards a shelf that was never initialised (its anchor cell was not found).
  if (index > static_cast<int32_t>(_items.size())) return;
  if (StoreItem* old = _items[index - 1].get()) engine::GameObject::Destroy(&old->game_object());
  StoreGameObject* store = StoreGameObject::Instance();
  StoreItem* good = store ? store->MakeGood() : nullptr;
  if (!good) return;
  _items[index - 1] = good;
  // The good keeps its index from 0, because its layout multiplies that by the slot width: the
  // first good is shifted by nothing.
  good->Init(std::move(item), this, index - 1);
}

// Takes and returns positions from 1. The wanted position wins if it is free; if it is taken or
// out of range the first free one is given, and -1 means the shelf is full. With only the first of
// three slots filled, asking for 1 returns 2.
int32_t StoreShelf::GetFreeSpotIndex(int32_t index) const {
  int32_t slots = static_cast<int32_t>(_items.size());
  if (index >= 1 && index <= slots && !_items[index - 1]) return index;
  for (int32_t i = 0; i < slots; ++i) {
    if (!_items[i]) return i + 1;
  }
  return -1;
}

bool StoreShelf::ContainsGoods() const {
  for (const auto& good : _items) {
    if (good) return true;
  }
  return false;
}

void StoreShelf::RemoveItem(StoreItem* store_item) {
  if (!store_item) return;
  for (auto& good : _items) {
    // Only a good found in this shelf's slots is destroyed; one that belongs elsewhere is left
    // alone. The slot is emptied first, so it does not keep referring to a destroyed object.
    if (good.get() == store_item) {
      good = nullptr;
      engine::GameObject::Destroy(&store_item->game_object());
      return;
    }
  }
}

void StoreShelf::PlaceHanger(int32_t index) {
  if (!cell || !shelfItem) return;
  // One hanger is kept for each index, so placing a second one destroys the first.
  if (auto it = _hangers.find(index); it != _hangers.end()) {
    if (engine::GameObject* old = it->second.get()) engine::GameObject::Destroy(old);
    _hangers.erase(it);
  }
  // Hangs under the cell, not under the shelf, so destroying the shelf does not take it along;
  // OnDestroy calls RemoveHangers for that.
  engine::GameObject* object = engine::GameObject::Create("Hanger", &cell->transform());
  auto* hanger = object->AddComponent<StoreHanger>();
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  renderer->SetSprite(hangerSprite);
  renderer->SetSortingOrder(sorting::Trempel +
                            (cell->storeCellType != StoreCell::StoreCellType::Wall ? 10 : 0));
  hanger->hangerTransform = object;
  hanger->hangerSpriteRenderer = renderer;
  object->transform().SetLocalScale(ToCell(StoreGrid::GraphicsScale));
  // Index 0 sits at the container's left edge. With the container at 20 and slots 30 wide, index 2
  // lands at 0.2 + 0.6 = 0.8 before the pivot shift.
  engine::Vector3 offset{
      shelfItem->GoodsContainerX / 100.0f + (IndividualItemWidth() * index) / 100.0f,
      -shelfItem->GoodsContainerY / 100.0f, 0};
  if (renderer->sprite()) offset = offset + PivotFix(*renderer, StoreGrid::GraphicsScale);
  object->transform().SetLocalPosition(ToCell(offset));
  _hangers[index] = object;
}

void StoreShelf::RemoveHangers() {
  for (auto& [index, hanger] : _hangers) {
    if (engine::GameObject* object = hanger.get()) engine::GameObject::Destroy(object);
  }
  _hangers.clear();
}

void StoreShelf::ReturnShelf() {
  // The cell must let go of the shelf before the object is destroyed.
  if (cell) cell->RemoveShelf();
  engine::GameObject::Destroy(&game_object());
}

void StoreShelf::SellShelf() { ReturnShelf(); }

void StoreShelf::RestoreColor() {
  // Pulsing has to stop as well, or the next Update could write a new alpha over the restored
  // colour.
  pulsing_ = false;
  if (picture) picture->SetColor({1, 1, 1, 1});
}

void StoreShelf::DragReferencePlaced() {
  if (cell) cell->Occupy(false);
  // Goods are children of the cell, so they would stay on the floor if only the shelf were
  // destroyed.
  for (auto& good : _items) {
    if (StoreItem* item = good.get()) engine::GameObject::Destroy(&item->game_object());
    good = nullptr;
  }
  engine::GameObject::Destroy(&game_object());
}

void StoreShelf::OnDraggingSR(bool state) {
  if (hitBox) hitBox->SetEnabled(!state);
}

// Each old subscription is removed before a new one is made, so calling this again does not make a
// handler run twice. The handlers capture this, which is why OnDisable has to remove them.
void StoreShelf::Listen() {
  StockroomDraggableObject::OnDraggingSr().Unsubscribe(dragging_token_);
  dragging_token_ =
      StockroomDraggableObject::OnDraggingSr().Subscribe([this](bool s) { OnDraggingSR(s); });
  if (itemPreview) {
    itemPreview->SpriteReady.Unsubscribe(sprite_token_);
    sprite_token_ = itemPreview->SpriteReady.Subscribe(
        [this](shell::ItemPreview*, const shell::ItemPreviewEventArgs&) { OnPictureReady(); });
  }
}

void StoreShelf::OnEnable() { Listen(); }

void StoreShelf::OnDisable() {
  StockroomDraggableObject::OnDraggingSr().Unsubscribe(dragging_token_);
  dragging_token_ = {};
  if (itemPreview) itemPreview->SpriteReady.Unsubscribe(sprite_token_);
  sprite_token_ = {};
}

void StoreShelf::OnDestroy() {
  RemoveHangers();
  if (SelectedShelf.get() == this) SelectedShelf = nullptr;
}

void StoreShelf::Update() {
  if (!pulsing_) return;
  // The pulse ends by itself once the selection moves away. The alpha stays where it was until
  // RestoreColor is called.
  if (!IsShelfSelected() || SelectedShelf.get() != this) {
    pulsing_ = false;
    return;
  }
  if (!pulse_waited_) {
    pulse_waited_ = true;  // the shelf's pulse starts one frame late
    return;
  }
  if (picture) {
    engine::Color c = picture->color();
    c.a = PulseAlpha(static_cast<float>(engine::Engine::Current().time().time()));
    picture->SetColor(c);
  }
}

void StoreShelf::OnPointerClick(engine::PointerEventData&) {
  QLHomeCameraDrag* camera = Camera();
  StoreGameObject* store = StoreGameObject::Instance();
  // A tap that ends a camera drag is not a selection, and outside edit mode shelves do not react.
  if ((camera && camera->DragHappened) || !store || !store->EditMode()) return;
  // Read before DeselectStoreItem, which may change SelectedShelf. A second tap on the selected
  // shelf therefore stops after the deselect.
  bool was_selected = SelectedShelf.get() == this;
  StoreGrid::DeselectStoreItem();
  if (was_selected) return;
  // Set before the flag, so that handlers of the click event already find the new shelf here.
  SelectedShelf = this;
  SetIsShelfSelected(!IsShelfSelected());
  pulsing_ = true;
  pulse_waited_ = false;
}

void StoreShelf::OnBeginDrag(engine::PointerEventData& data) {
  // A shelf hands over its cell when a drag begins and ends; the StoreItem versions of these calls
  // pass none.
  StockroomDraggableObject::BeginDragFromFloor(this, shelfItem, SelectedShelf.get() == this, data,
                                               cell.get());
}

void StoreShelf::OnDrag(engine::PointerEventData& data) {
  StockroomDraggableObject::DragFromFloor(SelectedShelf.get() == this, data);
}

void StoreShelf::OnEndDrag(engine::PointerEventData& data) {
  StockroomDraggableObject::EndDragFromFloor(SelectedShelf.get() == this, data, cell.get());
}

// ---- StoreItem ------------------------------------------------------------------------------

engine::Ref<StoreItem> StoreItem::SelectedStoreItem;

bool StoreItem::IsStoreItemSelected() { return g_item_selected; }
void StoreItem::SetIsStoreItemSelected(bool value) {
  TieSelections();
  if (g_item_selected == value) return;
  g_item_selected = value;
  StoreItemClickEvent().Raise(value);
}
engine::Event<bool>& StoreItem::OnStoreItemClick() {
  TieSelections();
  return StoreItemClickEvent();
}

void StoreItem::Init(std::shared_ptr<model::Item> store_item, StoreShelf* shelf,
                     int32_t shelf_index) {
  indexInShelf = shelf_index;
  parentStoreShelf = shelf;
  item = std::move(store_item);
  game_object().SetName("StoreGood" + std::to_string(item->Id));
  if (shelf && shelf->cell) {
    // Placed under the cell, not the shelf, so the shelf's own offset and scale do not apply. The
    // transform is reset so that OnPictureReady can measure from the cell's origin.
    transform().SetParent(&shelf->cell->transform(), false);
    transform().SetLocalPosition({0, 0, 0});
    transform().SetLocalScale({1, 1, 1});
  }
  StoreGameObject* store = StoreGameObject::Instance();
  std::shared_ptr<model::ItemAsset> asset;
  // A mall with hangers shows the ST picture; other stores prefer SR or DR and fall back to ST. An
  // item with none of these keeps its place on the shelf but requests no picture.
  if (store && store->IsMallWithHangers()) {
    asset = FirstAsset(*item, DisplayType::ST);
  } else {
    asset = FirstAsset(*item, DisplayType::SR, DisplayType::DR);
  }
  if (!asset) asset = FirstAsset(*item, DisplayType::ST);
  if (!asset) return;
  _asset = asset;
  if (item->Category == category::REGISTER && store) {
    store->StoreStruct.push_back({item->Id, category::REGISTER, picture});
  }
  if (_itemPreview) _itemPreview->InitWithItemAndAsset(item->Id, asset);
}

void StoreItem::OnPictureReady() {
  StoreShelf* shelf = parentStoreShelf.get();
  if (!picture || !picture->sprite() || !item || !shelf || !shelf->shelfItem) return;
  const model::Item& shelf_item = *shelf->shelfItem;
  bool hanger_good = StoreGrid::IsHangerItem(item->Category);
  if (hitBox && hitBox->game_object().active_in_hierarchy()) FitHitBox(*hitBox, *picture);
  engine::Vector3 scale = StoreGrid::GraphicsScale;
  // SR and DR pictures get neither the fit to the slot nor the pivot shift below.
  bool placed_picture =
      _asset && (_asset->DisplayType == DisplayType::SR || _asset->DisplayType == DisplayType::DR);
  int32_t slot_width = shelf->IndividualItemWidth();
  if (!placed_picture && shelf_item.Category != category::RACKS &&
      shelf_item.Category != category::COUNTER && slot_width != 0) {
    float drawn = picture->local_bounds().size.x * scale.x * 100.0f;
    if (std::nearbyint(drawn) != 0 && !hanger_good) {
      // Scales the picture to exactly the slot's width, up or down. At scale 1 a picture 0.5 wide
      // draws 50 hundredths, so a slot of 25 gives a factor of 0.5. Goods on hangers, racks and
      // counters keep their size, and a width that rounds to 0 is not divided by.
      float factor = slot_width / drawn;
      scale = {factor * scale.x, factor * scale.y, 1};
    }
  }
  // Needs the final scale, so it must come after the fit.
  _v3PivotFix = placed_picture ? engine::Vector3{} : PivotFix(*picture, scale);
  // An offset stored on the asset wins over the hanger default; below half a hundredth on both
  // axes it counts as none.
  if (std::nearbyint(_asset->OffsetX) != 0 || std::nearbyint(_asset->OffsetY) != 0) {
    _v3AssetOffsets = {_asset->OffsetX / 100.0f, _asset->OffsetY / -100.0f, 0};
  } else if (hanger_good) {
    float width_pixels = picture->sprite()->rect().width;
    // Shifts left by half the picture's width and back by 25 hundredths. A picture 100 pixels wide
    // at scale 1 moves by -0.25.
    _v3AssetOffsets = {(width_pixels * -0.5f * scale.x + 25) / 100.0f, -0.2f, 0};
  } else {
    _v3AssetOffsets = {};
  }
  _v3Container = {shelf_item.GoodsContainerX / 100.0f, shelf_item.GoodsContainerY / -100.0f, 0};
  if (!shelf->isHanger && shelf_item.Category != category::COUNTER) {
    // Goods that do not hang start from the container's bottom edge: a container at 40 with height
    // 60 gives y = -1.
    _v3Container.y = -(shelf_item.GoodsContainerY + shelf_item.GoodsContainerHeight) / 100.0f;
  }
  // Turns the pivot's downward shift into an equal upward one, so a picture with a centred pivot
  // stands on its base line. For a height of 0.5 the pivot gives -0.25 and this 0.5, leaving 0.25.
  // Hanger goods skip it and hang down from their line.
  _v3PivotReverse = hanger_good ? engine::Vector3{} : engine::Vector3{0, -2 * _v3PivotFix.y, 0};
  _v3InShelf = indexInShelf > 0 ? engine::Vector3{(slot_width * indexInShelf) / 100.0f, 0, 0}
                                : engine::Vector3{};
  engine::Vector3 position =
      _v3PivotFix + _v3Container + _v3InShelf + _v3PivotReverse + _v3AssetOffsets;
  StoreGameObject* store = StoreGameObject::Instance();
  bool is_register = item->Category == category::REGISTER;
  if (is_register) {
    float drawn_width = picture->local_bounds().size.x * scale.x;
    // Moves the register to the right end and bottom of the counter's container. With a container
    // width of 200 and a drawn width of 0.5 it goes 1.5 to the right. The height is subtracted
    // here because the counter was left out of the bottom edge case above.
    _v3ContainerSize = {shelf_item.GoodsContainerWidth / 100.0f - drawn_width,
                        -shelf_item.GoodsContainerHeight / 100.0f, 0};
    position = position + _v3ContainerSize;
    if (store && !store->IsMallStore) {
      store->PlaceTrophy(*shelf, shelf_item);
    }
  }
  transform().SetLocalScale(ToCell(scale));
  transform().SetLocalPosition(ToCell(position));
  if (store && shelf_item.Category == category::COUNTER && shelf->cell) {
    store->PlaceGiftBox(shelf->cell->transform().position());
  }
  int32_t order = is_register ? sorting::Register : sorting::Item;
  if (AnchoredOnCeilingOrFloor(*shelf)) order += 10;
  picture->SetSortingOrder(order);
  // Only the player's own store gets the collector, and the register's transform is already set
  // when it is placed.
  if (is_register && store && !store->IsMallStore && !store->IsNeighborStore) {
    store->PlaceCoinBalanceCollector(*this);
  }
  OnDraggingSr(StockroomDraggableObject::DraggingSr());
  if (is_register && store) store->ApplyingTemporaryCustomization = false;
}

void StoreItem::RestoreColor() {
  pulsing_ = false;
  if (picture) picture->SetColor({1, 1, 1, 1});
}

void StoreItem::OnDraggingSr(bool state) {
  if (hitBox) hitBox->SetEnabled(!state);
}

void StoreItem::DragReferencePlaced() {
  // Goes through the shelf so that the slot is emptied along with the object.
  if (StoreShelf* shelf = parentStoreShelf.get()) shelf->RemoveItem(this);
}

void StoreItem::Listen() {
  StockroomDraggableObject::OnDraggingSr().Unsubscribe(dragging_token_);
  dragging_token_ =
      StockroomDraggableObject::OnDraggingSr().Subscribe([this](bool s) { OnDraggingSr(s); });
  if (_itemPreview) {
    _itemPreview->SpriteReady.Unsubscribe(sprite_token_);
    sprite_token_ = _itemPreview->SpriteReady.Subscribe(
        [this](shell::ItemPreview*, const shell::ItemPreviewEventArgs&) { OnPictureReady(); });
  }
}

void StoreItem::OnEnable() { Listen(); }

void StoreItem::OnDisable() {
  StockroomDraggableObject::OnDraggingSr().Unsubscribe(dragging_token_);
  dragging_token_ = {};
  if (_itemPreview) _itemPreview->SpriteReady.Unsubscribe(sprite_token_);
  sprite_token_ = {};
  // A good gives up the selection reference as soon as it is disabled, while a shelf does so only
  // in OnDestroy.
  if (SelectedStoreItem.get() == this) SelectedStoreItem = nullptr;
}

void StoreItem::Update() {
  if (!pulsing_) return;
  if (!IsStoreItemSelected() || SelectedStoreItem.get() != this) {
    pulsing_ = false;
    return;
  }
  if (picture) {
    engine::Color c = picture->color();
    c.a = PulseAlpha(static_cast<float>(engine::Engine::Current().time().time()));
    picture->SetColor(c);
  }
}

void StoreItem::OnPointerClick(engine::PointerEventData&) {
  if (!item) {
    engine::LogWarning("StoreItem without an item was tapped");
    return;
  }
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->storeItemClickSound);
  StoreGameObject* store = StoreGameObject::Instance();
  bool is_register = item->Category == category::REGISTER;
  // In a visited store a tap on a good opens its purchase window whether or not edit mode is on.
  // The register is left out here and turned away by the next check, so it can be neither bought
  // nor selected.
  if (store && (store->IsNeighborStore || store->IsMallStore) && !is_register) {
    store->OpenItemPurchasePopup(item->Id);
    return;
  }
  QLHomeCameraDrag* camera = Camera();
  if ((camera && camera->DragHappened) || !store || !store->EditMode() || is_register) return;
  bool was_selected = SelectedStoreItem.get() == this;
  StoreGrid::DeselectStoreItem();
  if (was_selected) return;
  SelectedStoreItem = this;
  SetIsStoreItemSelected(true);
  pulsing_ = true;
}

void StoreItem::OnBeginDrag(engine::PointerEventData& data) {
  StockroomDraggableObject::BeginDragFromFloor(this, item, SelectedStoreItem.get() == this, data);
}

void StoreItem::OnDrag(engine::PointerEventData& data) {
  StockroomDraggableObject::DragFromFloor(SelectedStoreItem.get() == this, data);
}

void StoreItem::OnEndDrag(engine::PointerEventData& data) {
  StockroomDraggableObject::EndDragFromFloor(SelectedStoreItem.get() == this, data);
}

}  // namespace game::store

/*
 * Carries one item under the pointer and turns the place where it is let go into an edit of the
 * store. A drag runs through Spawn, Init, OnBeginDrag, OnDrag and OnEndDrag in that order; drags
 * that start on the floor enter through the three FromFloor functions, which pass the pointer on
 * to the camera when no selected piece is being carried. The grid cells and the dragged object
 * meet in StoreCell's static fields: Init publishes the item there and OnEndDrag reads the target
 * back. DispatchDrop then picks the edit, and StoreDrop forwards it to the StoreGameObject.
 */
#include "game/store/stockroom_draggable_object.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/gfx/camera.h"
#include "engine/input/collider.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "game/avatar/dressing_controller.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_keeper.h"
#include "game/shell/sound/sound_manager.h"
#include "game/store/home_camera_drag.h"
#include "game/store/store_game_object.h"
#include "game/store/store_list_rules.h"
#include "game/store/store_openers.h"
#include "game/store/store_shelf.h"

namespace game::store {

namespace {

using DisplayType = model::ItemAsset::ItemAssetDisplayType;

// One flag for the whole program. Change it through SetDraggingSr so that the panels and listeners
// follow; only the scene reset writes it directly.
bool g_dragging_sr = false;

// Hides a group without deactivating its objects. Alpha alone would not be enough, as an invisible
// group could still catch the pointer and block the grid. A null group is ignored.
void ShowGroup(engine::CanvasGroup* group, bool shown) {
  if (!group) return;
  group->SetAlpha(shown ? 1.0f : 0.0f);
  group->SetInteractable(shown);
  group->SetBlocksRaycasts(shown);
}

// Without a game manager the answer is no.
bool InTutorial() {
  auto* manager = shell::GameManager::Instance();
  return manager && manager->User()->Stats->Tutorial();
}

// The hint again after a drag that placed nothing.
void ShowTutorialHintAgain() {
  if (!InTutorial()) return;
  // The name of the hint runs two ahead of the stored step: step 23 shows Step25 and step 27 shows
  // Step29. Other steps show nothing.
  int32_t step = net::Auth::TutorialStep();
  if (step == 23) StoreOpeners::Get().ShowStep("Step25");
  if (step == 27) StoreOpeners::Get().ShowStep("Step29");
}

// Prefers the object named CAMERA_MAIN and falls back to the camera held by the drag component.
// The result can be null, which callers have to check.
engine::Camera* MainCamera() {
  if (engine::GameObject* object = engine::GameObject::Find("CAMERA_MAIN")) {
    if (auto* camera = object->GetComponent<engine::Camera>()) return camera;
  }
  QLHomeCameraDrag* drag = QLHomeCameraDrag::Instance();
  return drag ? drag->MainCamera.get() : nullptr;
}

// The edits a drop starts, on the floor's controller.
class StoreDrop : public DropController {
 public:
  // Lives only for the length of one DispatchDrop call, so it can hold the store by reference and
  // the source as a plain pointer. The source is used for furniture moves alone.
  StoreDrop(StoreGameObject& store, std::shared_ptr<model::Item> item, IStockroomEntity* source)
      : store_(store), item_(std::move(item)), source_(source) {}
  void DropMoveGood(StoreShelf* shelf, int32_t slot) override {
    store_.MoveGood(item_, shelf, slot);
  }
  void DropMoveFurniture(int32_t x, int32_t y) override {
    store_.MoveFurniture(item_, x, y, source_);
  }
  void DropBuyFurniture(int32_t x, int32_t y) override { store_.BuyFurniture(item_, x, y); }
  void DropAddGood(StoreShelf* shelf, int32_t slot) override {
    store_.AddGoodOnFurniture(item_, shelf, slot);
  }
  void DropAddFurniture(int32_t x, int32_t y) override {
    store_.AddFurniture(item_, x, y, nullptr);
  }

 private:
  StoreGameObject& store_;
  std::shared_ptr<model::Item> item_;
  IStockroomEntity* source_;
};

}  // namespace

// The single object being carried, or null. Spawn overwrites it without destroying the previous
// one, so call RemoveDraggedObject first.
engine::Ref<engine::GameObject> StockroomDraggableObject::DraggableObject;
// Points at the floor piece a drag began on and does not own it. ResetForScene clears it so that
// it does not reach into the next scene.
IStockroomEntity* StockroomDraggableObject::SourceStockroomEntity = nullptr;
model::Item::ItemType StockroomDraggableObject::_dragItemType = model::Item::ItemType::None;

bool StockroomDraggableObject::DraggingSr() { return g_dragging_sr; }

// The flag changes first and the event comes last, so a listener that asks DraggingSr() gets the
// new value and finds the panels already switched. Without a store the flag and the event still go
// through.
void StockroomDraggableObject::SetDraggingSr(bool state) {
  g_dragging_sr = state;
  if (StoreGameObject* store = StoreGameObject::Instance()) {
    ShowGroup(store->CGHomeEditUI.get(), !state);
    ShowGroup(store->CGStaticUI.get(), !state);
    if (avatar::DressingController* avatar = store->AvatarDressing.get();
        avatar && avatar->tapArea) {
      // The avatar takes no taps while something is being carried.
      avatar->tapArea->SetEnabled(!state);
    }
  }
  OnDraggingSr().Raise(state);
}

engine::Event<bool>& StockroomDraggableObject::OnDraggingSr() {
  // Created on first use and kept until the program ends, so a listener with a shorter life has to
  // remove itself.
  static engine::Event<bool> event;
  return event;
}

void StockroomDraggableObject::RemoveDraggedObject() {
  if (engine::GameObject* object = DraggableObject.get()) engine::GameObject::Destroy(object);
  DraggableObject = nullptr;
}

// Sets the flag directly instead of calling SetDraggingSr, so no event is raised and no panels are
// touched during the change of scene.
void StockroomDraggableObject::ResetForScene() {
  RemoveDraggedObject();
  SourceStockroomEntity = nullptr;
  g_dragging_sr = false;
  StoreCell::ResetDropState();
}

namespace {

// Null when nothing is carried, so each caller has to allow for a drag whose object has gone.
StockroomDraggableObject* Dragged() {
  engine::GameObject* object = StockroomDraggableObject::DraggableObject.get();
  return object ? object->GetComponent<StockroomDraggableObject>() : nullptr;
}

}  // namespace

void StockroomDraggableObject::BeginDragFromFloor(IStockroomEntity* piece,
                                                  const std::shared_ptr<model::Item>& item,
                                                  bool selected, engine::PointerEventData& data,
                                                  StoreCell* place) {
  // A piece that is not selected does not move; dragging across it scrolls the floor instead.
  if (!selected || !item) {
    if (QLHomeCameraDrag* camera = QLHomeCameraDrag::Instance()) camera->OnBeginDrag(data);
    return;
  }
  // Frees the piece's own place, so that it does not stand in the way of its own drop.
  // EndDragFromFloor takes the place again.
  if (place) place->Occupy(false);
  SetDraggingSr(true);
  // Has to come before Spawn, which would otherwise lose track of an object left from an earlier
  // drag.
  RemoveDraggedObject();
  StockroomDraggableObject* dragged = Spawn();
  dragged->dragSource = model::StockroomDragSource::Store;
  SourceStockroomEntity = piece;
  dragged->Init(item);
  dragged->OnBeginDrag(data);
}

void StockroomDraggableObject::DragFromFloor(bool selected, engine::PointerEventData& data) {
  // Tests the flag as well as the selection: if the drag has been ended in the meantime, the rest
  // of the movement goes to the camera.
  if (!DraggingSr() || !selected) {
    if (QLHomeCameraDrag* camera = QLHomeCameraDrag::Instance()) camera->OnDrag(data);
    return;
  }
  if (StockroomDraggableObject* dragged = Dragged()) dragged->OnDrag(&data);
}

void StockroomDraggableObject::EndDragFromFloor(bool selected, engine::PointerEventData& data,
                                                StoreCell* place) {
  if (!DraggingSr() || !selected) {
    if (QLHomeCameraDrag* camera = QLHomeCameraDrag::Instance()) camera->OnEndDrag(data);
    return;
  }
  // Done before the drop is evaluated, so a refused drop leaves the piece holding its old place.
  if (place) place->Occupy(true);
  if (StockroomDraggableObject* dragged = Dragged()) {
    dragged->OnEndDrag(data);
  } else {
    // With no dragged object there is no OnEndDrag to restore the panels, so it is done here.
    SetDraggingSr(false);
  }
}

// Makes the object without a picture or an item; the caller sets dragSource and calls Init.
// Resetting the drop state first keeps a target from the last drag from counting for this one.
StockroomDraggableObject* StockroomDraggableObject::Spawn() {
  StoreCell::ResetDropState();
  engine::GameObject* object = engine::GameObject::Create("Draggable");
  auto* renderer = object->AddComponent<engine::SpriteRenderer>();
  renderer->SetSortingOrder(sorting::Dragged);
  auto* dragged = object->AddComponent<StockroomDraggableObject>();
  dragged->_spriteRenderer = renderer;
  DraggableObject = object;
  return dragged;
}

void StockroomDraggableObject::Awake() {
  // A shared handle to this object for callbacks that may come back late. Init takes a weak copy
  // of it, so Awake must have run before Init.
  self_ = std::make_shared<StockroomDraggableObject*>(this);
}

void StockroomDraggableObject::OnDestroy() {
  // A download callback that still reaches the handle finds null and does nothing.
  if (self_) *self_ = nullptr;
  // Cleared only if it still refers to this object, because a newer drag may already have put its
  // own there.
  if (DraggableObject.get() == &game_object()) DraggableObject = nullptr;
  StoreCell::Dragged.reset();
  if (StoreGrid* grid = StoreGrid::Instance()) {
    grid->Visualize(false, category::NONE, model::Item::ItemType::None);
  }
}

void StockroomDraggableObject::Init(std::shared_ptr<model::Item> item) {
  if (!item) return;
  _item = item;
  itemType = item->Type;
  category = item->Category;
  // Only this type brings a footprint. The size published to the cells below is at least 1 each
  // way, so 0 by 2 would count as 1 by 2.
  if (itemType == model::Item::ItemType::StoreItem) {
    gridSlotsWidth = item->GridSlotsWidth;
    gridSlotsHeight = item->GridSlotsHeight;
  }
  _dragItemType = itemType;
  game_object().SetName("Draggable: " + std::to_string(item->Id));
  // What the grid cells read while the pointer moves over them.
  StoreCell::Dragged =
      DraggedThing{itemType, category, std::max(1, gridSlotsWidth), std::max(1, gridSlotsHeight)};

  std::shared_ptr<model::ItemAsset> asset;
  // The outer loop runs over the types, so SR wins wherever it stands: a list of ST then SR gives
  // the SR asset. ST is taken only when there is no SR. The inner break leaves just the asset
  // loop, hence the second check after it.
  for (DisplayType type : {DisplayType::SR, DisplayType::ST}) {
    for (const auto& a : *item->Assets()) {
      if (a && a->DisplayType == type) {
        asset = a;
        break;
      }
    }
    if (asset) break;
  }
  shell::GameManager* manager = shell::GameManager::Instance();
  if (asset && manager) {
    auto kind = asset->DisplayType == DisplayType::SR ? model::AssetBundleType::Store
                                                      : model::AssetBundleType::Preview;
    std::string url = net::UrlManager::Instance().BuildAssetBundleUrl(item->Id, kind);
    // The download can finish after the drag is over. The weak handle neither keeps the object
    // alive nor lets the callback touch it once it is destroyed.
    std::weak_ptr<StockroomDraggableObject*> self = self_;
    manager->RequestAssetBundle(std::make_shared<shell::AssetBundleKeeper>(
        item->Id, url, asset->AssetVersion, std::vector<std::string>{std::to_string(asset->Id)},
        [self](shell::AssetBundleKeeper& keeper) {
          auto alive = self.lock();
          if (alive && *alive) (*alive)->OnAssetBundleDownloaded(keeper);
        }));
  }
  // Only goods and store items light up the grid, and they do so at once without waiting for the
  // picture.
  if (itemType == model::Item::ItemType::PlayerGoods ||
      itemType == model::Item::ItemType::StoreItem) {
    if (StoreGrid* grid = StoreGrid::Instance()) grid->Visualize(true, category, itemType);
  }
}

// On an empty or incomplete result the object stays without a picture. The drag still works, as
// the drop depends on the item and the cells and not on the sprite.
void StockroomDraggableObject::OnAssetBundleDownloaded(shell::AssetBundleKeeper& keeper) {
  if (keeper.AssetsIds.empty()) return;
  auto it = keeper.Assets.find(keeper.AssetsIds.front());
  if (it == keeper.Assets.end() || !it->second || !_spriteRenderer) return;
  _spriteRenderer->SetSprite(it->second);
  _spriteRenderer->SetSortingOrder(sorting::Dragged);
  // Drawn at the floor's size: the grid draws its pictures at one third of their pixels.
  float scale = StoreGrid::Scale;
  transform().SetLocalScale({scale, scale, scale});
}

void StockroomDraggableObject::OnBeginDrag(engine::PointerEventData& data) {
  _newScreenPosition = data.position;
  SetPosition(_newScreenPosition);
}

void StockroomDraggableObject::OnDrag(engine::PointerEventData* data) {
  if (!data) return;
  // Remembered because Update needs it while the pointer rests and no drag events arrive.
  _newScreenPosition = data->position;
  SetPosition(_newScreenPosition);
}

void StockroomDraggableObject::SetPosition(engine::Vector2 screen) {
  engine::Camera* camera = MainCamera();
  if (!camera) return;
  engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
  // Offset by one world unit right and up from the pointer: a pointer over (3, 4) puts the object
  // at (4, 5).
  transform().SetPosition({world.x + 1, world.y + 1, 1});
}

void StockroomDraggableObject::Update() {
  float w = static_cast<float>(engine::Screen::width());
  float h = static_cast<float>(engine::Screen::height());
  float x = _newScreenPosition.x;
  float y = _newScreenPosition.y;
  // Gives a direction for each axis from the border strips of the screen. If the threshold were
  // 0.1 and the width 1000, x below 100 gives -1, above 900 gives 1 and anything else 0. In a
  // corner both axes are set and the camera moves diagonally.
  float dx = x < MoveScreenThreshold * w ? -1.0f : (x > (1 - MoveScreenThreshold) * w ? 1.0f : 0);
  float dy = y < MoveScreenThreshold * h ? -1.0f : (y > (1 - MoveScreenThreshold) * h ? 1.0f : 0);
  if (dx == 0 && dy == 0) return;
  if (QLHomeCameraDrag* drag = QLHomeCameraDrag::Instance()) {
    // The speed is in grid units; the camera moves in world units.
    drag->ManualMove({dx, dy, 0}, Speed * StoreGrid::WorldScale);
  }
  // The camera has moved under a resting pointer, so the same screen point is now another place in
  // the world and the object has to catch up.
  SetPosition(_newScreenPosition);
}

void StockroomDraggableObject::OnEndDrag(engine::PointerEventData&) {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->storeEndDragSound);
  // The panels come back whatever the outcome of the drop.
  SetDraggingSr(false);
  StoreGameObject* store = StoreGameObject::Instance();
  DropState drop;
  // Besides the cell's consent this needs a store and an item, which is why the store can be
  // dereferenced further down.
  drop.allowed = StoreCell::DropAllowed && store && _item;
  drop.grid_x = StoreCell::DropGridX;
  drop.grid_y = StoreCell::DropGridY;
  drop.shelf = StoreCell::DropShelf.get();
  // Falls back to column 0 when there is no shelf or the shelf has no cell.
  drop.shelf_column = drop.shelf && drop.shelf->cell ? drop.shelf->cell->column : 0;
  drop.good_x = StoreCell::GoodXPositionOnGrid;
  // A good needs its shelf still there.
  if (_dragItemType == model::Item::ItemType::PlayerGoods && !drop.shelf) drop.allowed = false;
  StoreCell::Dragged.reset();
  if (drop.allowed) {
    StoreDrop edits(*store, _item, SourceStockroomEntity);
    // When an edit was started the function ends here and leaves the dragged object in place; only
    // a drop that led to nothing destroys it below.
    if (DispatchDrop(dragSource, store->ActiveMenuElement, _dragItemType, drop, edits)) return;
  }
  // Shown for a refused drop only, not for an allowed one for which DispatchDrop found no edit.
  if (!drop.allowed) ShowTutorialHintAgain();
  engine::GameObject::Destroy(&game_object());
  DraggableObject = nullptr;
}

}  // namespace game::store

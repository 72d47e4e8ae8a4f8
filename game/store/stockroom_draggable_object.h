// The one object that moves anything in edit mode: a picture that follows the pointer over the
// floor, scrolls the camera near the screen's edges, and on release starts the edit the drop
// stands for.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/input/pointer_event_data.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/enums.h"

namespace game::shell {
class AssetBundleKeeper;
}

namespace game::store {

class IStockroomEntity;
class StoreCell;

class StockroomDraggableObject : public engine::Component {
 public:
  // The camera's speed at an edge, in grid units per second, and the edge zone's share of the
  // screen.
  static constexpr float Speed = 200;
  static constexpr float MoveScreenThreshold = 0.05f;

  static bool DraggingSr();
  // Hides the edit interface while true and shows it again when false.
  static void SetDraggingSr(bool state);
  static engine::Event<bool>& OnDraggingSr();
  // The dragged object's scene object, none when nothing is dragged.
  static engine::Ref<engine::GameObject> DraggableObject;
  static IStockroomEntity* SourceStockroomEntity;
  static model::Item::ItemType _dragItemType;
  // Removes the dragged object, when there is one.
  static void RemoveDraggedObject();
  // A new dragged object; the drop state of the grid starts cleared, so a release that never
  // entered a cell places nothing.
  static StockroomDraggableObject* Spawn();
  // Ends a drag of a placed piece that has no dragged object of its own.
  static void ResetForScene();

  // The drags of a piece placed on the floor (a shelf, a good). Only the selected piece drags:
  // it spawns the dragged object and steers it; any other drag pans the store's camera. The
  // piece's own `place` (a shelf's cell) is freed while the drag lasts and taken again at its
  // end, until the server has moved it.
  static void BeginDragFromFloor(IStockroomEntity* piece, const std::shared_ptr<model::Item>& item,
                                 bool selected, engine::PointerEventData& data,
                                 StoreCell* place = nullptr);
  static void DragFromFloor(bool selected, engine::PointerEventData& data);
  static void EndDragFromFloor(bool selected, engine::PointerEventData& data,
                               StoreCell* place = nullptr);

  model::Item::ItemType itemType = model::Item::ItemType::None;
  int32_t category = 0;
  model::StockroomDragSource dragSource = model::StockroomDragSource::None;
  int32_t gridSlotsWidth = 0;
  int32_t gridSlotsHeight = 0;
  engine::Ref<engine::SpriteRenderer> _spriteRenderer;
  std::shared_ptr<model::Item> _item;
  engine::Vector2 _newScreenPosition{};

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Init(std::shared_ptr<model::Item> item);
  void OnBeginDrag(engine::PointerEventData& data);
  void OnDrag(engine::PointerEventData* data);
  // The drop dispatcher.
  void OnEndDrag(engine::PointerEventData& data);
  void SetPosition(engine::Vector2 screen_position);
  void OnAssetBundleDownloaded(shell::AssetBundleKeeper& keeper);

 private:
  std::shared_ptr<StockroomDraggableObject*> self_;
};

}  // namespace game::store

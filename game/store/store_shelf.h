// Furniture on the grid and the goods in its numbered slots: layout in the goods container,
// hangers, selection with its pulse, and the hand-over of drags to the dragged object or the
// camera.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/input/collider.h"
#include "engine/input/event_handlers.h"
#include "engine/routine/routine.h"
#include "game/model/catalogue/catalogue.h"
#include "game/store/stockroom_draggable_object.h"
#include "game/store/store_grid.h"

namespace game::shell {
class ItemPreview;
struct ItemPreviewEventArgs;
}  // namespace game::shell

namespace game::store {

class StoreCell;

// The source of a move; told when the server accepted it.
class IStockroomEntity {
 public:
  virtual ~IStockroomEntity() = default;
  virtual void DragReferencePlaced() = 0;
};

class StoreShelf : public engine::Component,
                   public IStockroomEntity,
                   public engine::PointerClickHandler,
                   public engine::BeginDragHandler,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
 public:
  enum class GoodsOrientation : int32_t { None = 0, Shelf = 1, Hanger = 2, Ceiling = 3 };

  static engine::Ref<StoreShelf> SelectedShelf;
  static bool IsShelfSelected();
  static void SetIsShelfSelected(bool value);
  static engine::Event<bool>& ShelfClick();

  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<engine::SpriteRenderer> picture;
  engine::Ref<engine::BoxCollider> hitBox;
  engine::Ref<StoreCell> cell;
  std::shared_ptr<model::Item> shelfItem;
  std::string storeIdentifier;
  std::map<int32_t, engine::Ref<engine::GameObject>> _hangers;
  bool isHanger = false;
  std::vector<engine::Ref<class StoreItem>> _items;
  // Set by the store display: the hanger picture.
  std::shared_ptr<engine::Sprite> hangerSprite;

  // Values of the shelf's item.
  int32_t MaxGoods() const;
  int32_t IndividualItemWidth() const;

  void Init(std::shared_ptr<model::Item> item, std::string identifier, StoreCell* store_cell);
  void SetItem(std::shared_ptr<model::Item> item, int32_t index);
  int32_t GetFreeSpotIndex(int32_t index) const;
  bool ContainsGoods() const;
  // Removes exactly this good (not the first good with the same item id).
  void RemoveItem(StoreItem* store_item);
  void PlaceHanger(int32_t index);
  void ReturnShelf();
  void SellShelf();
  GoodsOrientation GetItemDisplayOrientation() const;
  static GoodsOrientation OrientationFor(const model::Item& item);
  void RestoreColor();
  void DragReferencePlaced() override;
  void OnDraggingSR(bool state);
  // Lays the shelf out once its picture is there (also called by tests with a picture set).
  void OnPictureReady();

  // (Re)subscribes to the preview and the drag state; the builder calls it once the parts are
  // set.
  void Listen();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 private:
  void RemoveHangers();
  engine::EventToken dragging_token_{};
  engine::EventToken sprite_token_{};
  bool pulsing_ = false;
  bool pulse_waited_ = false;
};

class StoreItem : public engine::Component,
                  public IStockroomEntity,
                  public engine::PointerClickHandler,
                  public engine::BeginDragHandler,
                  public engine::DragHandler,
                  public engine::EndDragHandler {
 public:
  static engine::Ref<StoreItem> SelectedStoreItem;
  static bool IsStoreItemSelected();
  static void SetIsStoreItemSelected(bool value);
  static engine::Event<bool>& OnStoreItemClick();

  std::shared_ptr<model::Item> item;
  int32_t indexInShelf = 0;
  engine::Ref<StoreShelf> parentStoreShelf;
  engine::Vector3 _v3PivotFix, _v3Container, _v3InShelf, _v3PivotReverse, _v3AssetOffsets,
      _v3ContainerSize;
  engine::Ref<engine::BoxCollider> hitBox;
  engine::Ref<shell::ItemPreview> _itemPreview;
  engine::Ref<engine::SpriteRenderer> picture;
  std::shared_ptr<model::ItemAsset> _asset;

  void Init(std::shared_ptr<model::Item> store_item, StoreShelf* shelf, int32_t shelf_index);
  void RestoreColor();
  void OnDraggingSr(bool state);
  void DragReferencePlaced() override;
  void OnPictureReady();

  void Listen();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;

 private:
  engine::EventToken dragging_token_{};
  engine::EventToken sprite_token_{};
  bool pulsing_ = false;
};

// The pulse of a selection: alpha swings between 0.5 and 1 once a second.
float PulseAlpha(float seconds);

// A world tap area sized to a picture and centred on it.
void FitHitBox(engine::BoxCollider& box, const engine::SpriteRenderer& picture);

}  // namespace game::store

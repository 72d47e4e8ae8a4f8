// One avatar piece the item-offset tool lets the player drag; it reports its snapped local
// offset (y negated, as the catalogue writes offsets) while it moves.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/input/event_handlers.h"

namespace engine {
class Camera;
}

namespace game::avatar {

class AvatarDraggableAsset : public engine::Component,
                             public engine::PointerDownHandler,
                             public engine::DragHandler {
 public:
  using UpdateAction =
      std::function<void(int32_t item_id, int32_t item_asset_id, float x, float y)>;
  void SetUpdateAction(int32_t item_id, int32_t item_asset_id, UpdateAction action);

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  // The same with the pointer's point in the part's world, for views that draw the avatar into
  // a picture and so find that point themselves.
  void BeginDragAt(engine::Vector3 world);
  void DragTo(engine::Vector3 world);

 private:
  engine::Vector3 PointerWorld(engine::PointerEventData& data) const;

  engine::Vector3 _offset;
  UpdateAction _updateAction;
  int32_t _itemId = 0;
  int32_t _itemAssetId = 0;
};

}  // namespace game::avatar

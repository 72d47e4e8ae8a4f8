/*
 * Turns pointer events into moves of one piece. A press stores the gap between the piece and the
 * pointer's world point in _offset; a drag adds that gap back, so the piece doesn't jump to the
 * pointer, then snaps the local position and calls the update action. BeginDragAt has to come
 * before DragTo, or the gap of an earlier press is used.
 */
#include "game/avatar/avatar_draggable_asset.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/input/pointer_event_data.h"

namespace game::avatar {

void AvatarDraggableAsset::SetUpdateAction(int32_t item_id, int32_t item_asset_id,
                                           UpdateAction action) {
  _itemId = item_id;
  _itemAssetId = item_asset_id;
  _updateAction = std::move(action);
}

engine::Vector3 AvatarDraggableAsset::PointerWorld(engine::PointerEventData& data) const {
  engine::Camera* camera =
      data.press_event_camera() ? data.press_event_camera() : engine::Camera::main();
  if (!camera) return game_object().transform().position();
  engine::Vector3 part = game_object().transform().position();
  // The pointer has no depth of its own, so the piece's screen depth is lent to it for the way
  // back to world space.
  float depth = camera->WorldToScreenPoint(part).z;
  engine::Vector3 world = camera->ScreenToWorldPoint({data.position.x, data.position.y, depth});
  world.z = part.z;
  return world;
}

void AvatarDraggableAsset::OnPointerDown(engine::PointerEventData& data) {
  BeginDragAt(PointerWorld(data));
}

void AvatarDraggableAsset::OnDrag(engine::PointerEventData& data) { DragTo(PointerWorld(data)); }

void AvatarDraggableAsset::BeginDragAt(engine::Vector3 world) {
  world.z = game_object().transform().position().z;
  _offset = game_object().transform().position() - world;
}

void AvatarDraggableAsset::DragTo(engine::Vector3 world) {
  world.z = game_object().transform().position().z;
  engine::Transform& transform = game_object().transform();
  transform.SetPosition(world + _offset);
  engine::Vector3 local = transform.local_position();
  // Offsets are kept in hundredths; halves round to the even neighbour.
  float x = std::nearbyint(local.x * 100) / 100;
  // A local y of -0.126 rounds to -13 hundredths and is kept as -0.13, which the action receives
  // as 0.13.
  float y = std::nearbyint(local.y * 100) / 100;
  transform.SetLocalPosition({x, y, 0});
  if (_updateAction) _updateAction(_itemId, _itemAssetId, x, -y);
}

}  // namespace game::avatar

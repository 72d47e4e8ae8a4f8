/*
 * Turns drags, pinches and wheel turns into camera position and orthographic size. OnBeginDrag
 * adds a pointer to Pointers, OnDrag updates it and calls Move for one pointer or Zoom for more,
 * and OnEndDrag removes it. SetOrthographicSize also recomputes _cameraBounds, the range allowed
 * for the camera's centre, and Clamp then pulls the camera into it. Code that sets the size
 * directly must call RecalculateCameraBounds before Clamp.
 */
#include "game/store/home_camera_drag.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/event_system.h"
#include "engine/input/pointer_event_data.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"

namespace game::store {

namespace {
QLHomeCameraDrag* g_camera = nullptr;
// Wheel notches to half-height change.
constexpr float kWheelZoom = 0.25f;
}  // namespace

float ClampToRange(float value, float lo, float hi) {
  // std::clamp is undefined when lo exceeds hi, so that case is handled first: 2 and -1 give 0.5.
  if (lo > hi) return (lo + hi) * 0.5f;
  return std::clamp(value, lo, hi);
}

engine::Bounds CameraBoundsFor(const engine::Bounds& screen, float size, float aspect) {
  // The view is 2 * size high and that times aspect wide. A 20 by 10 box with size 3 and aspect
  // 1.5 leaves 11 by 4 for the centre. Size 6 would leave a height of -2, putting min above max,
  // which ClampToRange resolves to the middle.
  engine::Vector3 extent{screen.size.x - 2 * size * aspect, screen.size.y - 2 * size,
                         screen.size.z};
  return {screen.center, extent};
}

engine::Vector3 QLHomeCameraDrag::PointerInfo::CalculateDelta(const engine::Camera& camera) const {
  engine::Vector3 from = camera.ScreenToWorldPoint({previousPosition.x, previousPosition.y, 0});
  engine::Vector3 to = camera.ScreenToWorldPoint({position.x, position.y, 0});
  // Previous minus current: the camera moves against the pointer, so the grabbed point stays under
  // it.
  return from - to;
}

QLHomeCameraDrag* QLHomeCameraDrag::Instance() { return g_camera; }

void QLHomeCameraDrag::Awake() {
  g_camera = this;
  shell::StoreCameraZoom::SetInstance(this);
  Pointers.clear();
  _screenBounds = boundsBox;
}

void QLHomeCameraDrag::Start() {
  // Copied again to pick up a boundsBox set after Awake.
  _screenBounds = boundsBox;
  StoreGameObject* store = StoreGameObject::Instance();
  if (MainCamera && ((store && store->IsMallStore) || startZoomedOut)) {
    MainCamera->SetOrthographicSize(OrthoSizeMax);
  }
  RecalculateCameraBounds();
}

void QLHomeCameraDrag::OnDestroy() {
  // Cleared only if still this one, since another camera's Awake may have taken over already.
  if (g_camera == this) g_camera = nullptr;
  if (shell::StoreCameraZoom::Instance() == this) shell::StoreCameraZoom::SetInstance(nullptr);
}

void QLHomeCameraDrag::OnPointerDown(engine::PointerEventData&) { OnBackgroundInteraction.Raise(); }

void QLHomeCameraDrag::OnPointerClick(engine::PointerEventData&) { StoreGrid::DeselectStoreItem(); }

void QLHomeCameraDrag::OnBeginDrag(engine::PointerEventData& data) {
  DragHappened = true;
  PointerInfo info;
  info.id = data.pointer_id;
  info.position = data.position;
  // Starts at rest: measuring from (0, 0) would make the first pinch jump to a limit.
  info.previousPosition = data.position;
  Pointers.push_back(info);
  OnBackgroundInteraction.Raise();
  StoreGrid::DeselectStoreItem();
}

void QLHomeCameraDrag::OnDrag(engine::PointerEventData& data) {
  for (PointerInfo& info : Pointers) {
    if (info.id == data.pointer_id && info.position != data.position) {
      info.SetPosition(data.position);
    }
  }
  if (Pointers.empty()) return;
  if (Pointers.size() == 1) {
    Move();
  } else {
    Zoom();
  }
  Clamp();
}

void QLHomeCameraDrag::OnEndDrag(engine::PointerEventData& data) {
  DragHappened = false;
  // While another finger is down only the lifted pointer goes; otherwise all are cleared, so no
  // stale entry can turn the next pan into a pinch.
  if (engine::Input::any_touch()) {
    std::erase_if(Pointers, [&](const PointerInfo& p) { return p.id == data.pointer_id; });
  } else {
    Pointers.clear();
  }
}

void QLHomeCameraDrag::OnScroll(engine::PointerEventData& data) {
  if (!allowZoom) return;
  // The 2 cancels the halving in SetOrthographicSize, so a scroll of 1 takes the size from 4 to
  // 3.75.
  SetOrthographicSize(-data.scroll_delta.y * kWheelZoom * 2);
  Clamp();
}

void QLHomeCameraDrag::Move() {
  if (!MainCamera || Pointers.empty()) return;
  PointerInfo& pointer = Pointers.front();
  engine::Vector3 delta = pointer.CalculateDelta(*MainCamera);
  MainCamera->transform().SetPosition(MainCamera->transform().position() + delta);
  // Marks the movement as used; otherwise a drag event without motion would apply it again.
  pointer.previousPosition = pointer.position;
}

void QLHomeCameraDrag::Zoom() {
  if (!allowZoom || Pointers.size() < 2) return;
  PointerInfo& a = Pointers[0];
  PointerInfo& b = Pointers[1];
  float before = (a.previousPosition - b.previousPosition).magnitude();
  float now = (a.position - b.position).magnitude();
  a.previousPosition = a.position;
  b.previousPosition = b.position;
  // Spreading fingers give a negative delta and zoom in: from 100 to 101 apart, the size falls by
  // 0.5. Pointers beyond the first two are ignored.
  SetOrthographicSize(before - now);
}

void QLHomeCameraDrag::SetOrthographicSize(float delta) {
  if (delta == 0 || !MainCamera) return;
  // The inner max keeps the range valid if OrthoSizeMax is below OrthoSizeMin; the size is then
  // OrthoSizeMin.
  float size = std::clamp(MainCamera->orthographic_size() + delta * 0.5f, OrthoSizeMin,
                          std::max(OrthoSizeMin, OrthoSizeMax));
  MainCamera->SetOrthographicSize(size);
  RecalculateCameraBounds();
}

void QLHomeCameraDrag::RecalculateCameraBounds() {
  if (!MainCamera) return;
  _cameraBounds =
      CameraBoundsFor(_screenBounds, MainCamera->orthographic_size(), MainCamera->aspect());
}

void QLHomeCameraDrag::Clamp() {
  if (!MainCamera) return;
  engine::Vector3 p = MainCamera->transform().position();
  p.x = ClampToRange(p.x, _cameraBounds.min().x, _cameraBounds.max().x);
  p.y = ClampToRange(p.y, _cameraBounds.min().y, _cameraBounds.max().y);
  MainCamera->transform().SetPosition(p);
}

void QLHomeCameraDrag::CenterOnAvatar() {
  // Refreshed first so that Clamp uses the range for the current size and aspect.
  RecalculateCameraBounds();
  StoreGameObject* store = StoreGameObject::Instance();
  if (!MainCamera || !store) return;
  engine::Vector3 avatar = store->AvatarPosition();
  engine::Vector3 p = MainCamera->transform().position();
  MainCamera->transform().SetPosition({avatar.x, avatar.y, p.z});
  Clamp();
}

// Speed is scaled by frame time, so calling this each frame moves at the same rate at any frame
// rate.
void QLHomeCameraDrag::ManualMove(engine::Vector3 delta, float speed) {
  if (!MainCamera) return;
  float dt = engine::Engine::Current().time().delta_time();
  MainCamera->transform().SetPosition(MainCamera->transform().position() + delta * (dt * speed));
  Clamp();
}

}  // namespace game::store

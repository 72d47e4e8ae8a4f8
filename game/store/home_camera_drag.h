// The store scenes' camera: one pointer on the background pans, two pinch-zoom, the wheel zooms,
// and the view never leaves the bounds box.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/geometry.h"
#include "engine/input/event_handlers.h"
#include "game/shell/windows/dialogs.h"

namespace game::store {

// Where a camera's centre may be so that a view of half-height `size` and aspect `aspect` stays
// inside `screen`. An axis on which the view is larger than the box gets the box's centre.
engine::Bounds CameraBoundsFor(const engine::Bounds& screen, float size, float aspect);
// `value` kept inside [lo, hi]; when lo > hi (a view larger than its box), their midpoint.
float ClampToRange(float value, float lo, float hi);

class QLHomeCameraDrag : public engine::Component,
                         public engine::PointerDownHandler,
                         public engine::PointerClickHandler,
                         public engine::BeginDragHandler,
                         public engine::DragHandler,
                         public engine::EndDragHandler,
                         public engine::ScrollHandler,
                         public shell::StoreCameraZoom {
 public:
  struct PointerInfo {
    int id = 0;
    engine::Vector2 previousPosition;
    engine::Vector2 position;
    void SetPosition(engine::Vector2 p) {
      previousPosition = position;
      position = p;
    }
    engine::Vector3 CalculateDelta(const engine::Camera& camera) const;
  };

  static QLHomeCameraDrag* Instance();

  engine::Event<> OnBackgroundInteraction;
  engine::Ref<engine::Camera> MainCamera;
  engine::Bounds boundsBox;  // world area the view may show, set in the scene
  float OrthoSizeMax = 4.0f;
  float OrthoSizeMin = 1.5f;
  bool allowZoom = true;  // AllowZoom
  std::vector<PointerInfo> Pointers;
  bool DragHappened = false;
  // Set by the scene: a mall store starts fully zoomed out.
  bool startZoomedOut = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerClick(engine::PointerEventData& data) override;
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  void OnScroll(engine::PointerEventData& data) override;

  // What the dialogs switch while they are open.
  bool AllowZoom() const override { return allowZoom; }
  void SetAllowZoom(bool allow) override { allowZoom = allow; }

  void CenterOnAvatar();
  void ManualMove(engine::Vector3 delta, float speed);
  void SetOrthographicSize(float delta);
  void RecalculateCameraBounds();
  void Clamp();
  void Move();
  void Zoom();
  const engine::Bounds& camera_bounds() const { return _cameraBounds; }

 private:
  engine::Bounds _screenBounds;
  engine::Bounds _cameraBounds;
};

}  // namespace game::store

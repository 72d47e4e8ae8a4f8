// The elevator's dial of floor buttons and the floor purchase.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/input/event_handlers.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game::social {

class ElevatorController;

class FloorPicker : public engine::Component,
                    public engine::BeginDragHandler,
                    public engine::DragHandler,
                    public engine::EndDragHandler {
 public:
  static constexpr float MinAngle = 75;
  static constexpr float Sensitivity = 0.1f;
  static constexpr float kRadius = 235;

  static FloorPicker* Instance();

  // Set in the scene: the hidden probe that tries a rotation before the dial makes it.
  engine::Ref<engine::GameObject> requireForRotate;
  // The floor-button template; none makes no buttons.
  engine::Prefab floorButtonTemplate;

  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void OnDisable() override;

  void CreateButtons();
  void CreateFloorButton(int32_t floorNumber, std::optional<std::string> buttonText);
  void RemoveAllTabs();
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  // The offer is always the next floor; the argument is not used.
  void FloorUnlock(int32_t floor);
  void OnFloorPurchaseConfirm();

  static engine::Vector3 RandomCircle(engine::Vector3 center, float radius, int angle);
  // The dial's angle read back in [0, 360).
  float angle() const;
  float max_angle() const { return _maxAngle; }

 private:
  engine::Vector2 _mouseReference;
  engine::Vector2 _mouseOffset;
  engine::Vector3 _rotation;
  float _maxAngle = MinAngle;
};

class FloorButton : public engine::Component {
 public:
  engine::Ref<engine::Text> numberText;
  engine::Ref<engine::Button> actionButton;
  engine::Ref<engine::Image> activeButtonBackground;
  engine::Ref<engine::Image> defaultButtonBackground;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void Render(int32_t floorNumber, std::optional<std::string> buttonText);
  static void OnActionButtonClick(int32_t floorNumber);
  int32_t floor_number() const { return _floorNumber; }

 private:
  int32_t _floorNumber = 0;
  engine::EventToken token_;
};

// Builds the elevator into the store screen's canvas.
ElevatorController* BuildElevator(engine::Transform* canvas);
// Makes the home scene add the elevator.
void InstallElevator();

}  // namespace game::social

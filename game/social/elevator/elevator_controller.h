// The elevator of the store scenes: a small button with the floor shown that opens into a dial of
// floor buttons on a circle, turned by dragging. A floor button reloads the scene on that floor;
// in the player's own store a "+" offers the next floor for coins, or for credits below the
// floor's level.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/input/event_handlers.h"
#include "game/model/enums.h"

namespace engine {
class Animator;
class Button;
class Image;
class Text;
}  // namespace engine

namespace game::social {

// The buttons the dial shows: one per owned floor, labelled with its number, and in the own
// store a "+" for the next floor while fewer than seven are owned.
struct FloorButtonSpec {
  int32_t floor = 0;
  std::string text;
};
std::vector<FloorButtonSpec> FloorButtonsFor(int32_t floors, bool own_store);
// The dial's largest angle after those buttons: 30 x (last floor - 1) + 15; 75 without buttons.
float MaxAngleFor(const std::vector<FloorButtonSpec>& buttons);

// The offer of the floor after `owned_floors`; none when all are owned.
struct FloorOffer {
  int32_t floor = 0;
  int32_t price = 0;
  bool credits = false;  // below the floor's level the price is in credits
  std::string question;
};
std::optional<FloorOffer> NextFloorOffer(int32_t owned_floors, int32_t level);

class ElevatorController : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> expandButton;
  engine::Ref<engine::Text> floorText;
  engine::Ref<engine::GameObject> closeButtonObject;
  engine::Ref<engine::GameObject> rotator;

  bool IsActive = false;
  bool IsAnimating = false;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnExpandButtonClick();
  void OnCloseButtonClick();
  // Animation events.
  void OnOpeningStarted();
  void OnOpeningFinished();
  void OnClosingStarted();
  void OnClosingFinished();
  void OnFloorButtonClick(int32_t floor);

 private:
  engine::Animator* _animator = nullptr;
  engine::EventToken expand_token_;
  engine::EventToken close_token_;
};

// Whether the scene shows a neighbour's store, and that neighbour's floors.
bool InNeighborStore();
int32_t FloorsCounted();

}  // namespace game::social

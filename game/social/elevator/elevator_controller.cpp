/*
 * Works out which floor buttons the dial shows and what the next floor costs, and runs the opening
 * and closing of the elevator. A click on either button sets the two state flags and fires an
 * animator trigger. The animation's messages then do the visible work: they swap the buttons,
 * switch the rotator and clear IsAnimating. Until the finishing message has come, further clicks
 * on the two buttons just make their sound.
 */
#include "game/social/elevator/elevator_controller.h"

#include <optional>

#include "engine/anim/animator.h"
#include "engine/anim/message_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/store.h"
#include "game/net/auth.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/social/common/social_common.h"
#include "game/store/store_game_object.h"

namespace game::social {

std::vector<FloorButtonSpec> FloorButtonsFor(int32_t floors, bool own_store) {
  std::vector<FloorButtonSpec> buttons;
  for (int32_t floor = 1; floor <= floors; ++floor)
    buttons.push_back({floor, std::to_string(floor)});
  // The floor table is the cap: once as many floors are owned as it lists, no "+" follows. Its
  // entry carries the floor it would buy, so three owned floors give 1, 2, 3 and a "+" for floor
  // 4.
  if (own_store && floors >= 0 && floors < static_cast<int32_t>(model::Floor::Floors().size())) {
    buttons.push_back({floors + 1, "+"});
  }
  return buttons;
}

float MaxAngleFor(const std::vector<FloorButtonSpec>& buttons) {
  // back() on an empty vector is undefined, so this case has to leave first. With "+" for floor 4
  // as the last button the result is 30 x 3 + 15 = 105.
  if (buttons.empty()) return 75;
  return 30.0f * static_cast<float>(buttons.back().floor - 1) + 75 - 60;
}

std::optional<FloorOffer> NextFloorOffer(int32_t owned_floors, int32_t level) {
  const model::Floor* next = model::Floor::Next(owned_floors);
  if (!next) return std::nullopt;
  FloorOffer offer;
  offer.floor = owned_floors + 1;
  // Reaching the required level is enough for coins: with LevelReq 10, level 9 pays credits and
  // level 10 pays coins.
  offer.credits = level < next->LevelReq;
  offer.price = offer.credits ? next->CreditCost : next->Cost;
  offer.question = "Unlock and Purchase Floor " + std::to_string(offer.floor) + " NOW for " +
                   shell::NumberFormatting::ToPriceFormat(offer.price) + " " +
                   (offer.credits ? "Mall Credits" : "Mall Dollars");
  return offer;
}

bool InNeighborStore() {
  store::StoreGameObject* store = store::StoreGameObject::Instance();
  return store && store->IsNeighborStore;
}

int32_t FloorsCounted() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return 0;
  return InNeighborStore() ? manager->Neighbor()->Floors : manager->User()->Floors;
}

void ElevatorController::Awake() {
  _animator = game_object().GetComponent<engine::Animator>();
  engine::MessageHandlers& handlers = engine::MessageHandlers::On(game_object());
  handlers.Register(
      "OnOpeningStarted", [this](int) { OnOpeningStarted(); }, this);
  handlers.Register(
      "OnOpeningFinished", [this](int) { OnOpeningFinished(); }, this);
  handlers.Register(
      "OnClosingStarted", [this](int) { OnClosingStarted(); }, this);
  handlers.Register(
      "OnClosingFinished", [this](int) { OnClosingFinished(); }, this);
}

void ElevatorController::Start() {
  // A neighbour with a single floor has no other floor to visit, so the button is hidden and the
  // floor text is left alone.
  bool usable = !(InNeighborStore() && FloorsCounted() < 2);
  if (expandButton) expandButton->game_object().SetActive(usable);
  if (usable && floorText) floorText->SetText(std::to_string(net::Auth::StoreFloor()));
  if (closeButtonObject) closeButtonObject->SetActive(false);
}

void ElevatorController::OnEnable() {
  if (expandButton) {
    expand_token_ = expandButton->on_click().AddListener([this] { OnExpandButtonClick(); });
  }
  if (closeButton) {
    close_token_ = closeButton->on_click().AddListener([this] { OnCloseButtonClick(); });
  }
}

void ElevatorController::OnDisable() {
  if (expandButton) expandButton->on_click().RemoveListener(expand_token_);
  if (closeButton) closeButton->on_click().RemoveListener(close_token_);
}

void ElevatorController::OnExpandButtonClick() {
  PlayClick();
  // IsActive flips at the click and not at the end of the animation, so IsAnimating has to block
  // both handlers until the finishing message.
  if (IsActive || IsAnimating) return;
  IsActive = true;
  IsAnimating = true;
  if (_animator) _animator->SetTrigger("Opened");
}

void ElevatorController::OnCloseButtonClick() {
  PlayClick();
  if (!IsActive || IsAnimating) return;
  IsActive = false;
  IsAnimating = true;
  if (_animator) _animator->SetTrigger("Closed");
}

void ElevatorController::OnOpeningStarted() {
  if (expandButton) expandButton->game_object().SetActive(false);
  if (closeButtonObject) closeButtonObject->SetActive(true);
}

void ElevatorController::OnOpeningFinished() {
  IsAnimating = false;
  // The rotator carries the FloorPicker, whose OnEnable makes the floor buttons; switching it off
  // in OnClosingStarted removes them again.
  if (rotator) rotator->SetActive(true);
}

void ElevatorController::OnClosingStarted() {
  if (rotator) rotator->SetActive(false);
}

void ElevatorController::OnClosingFinished() {
  IsAnimating = false;
  if (expandButton) expandButton->game_object().SetActive(true);
  if (closeButtonObject) closeButtonObject->SetActive(false);
}

void ElevatorController::OnFloorButtonClick(int32_t floor) {
  PlayClick();
  net::Auth::SetStoreFloor(floor);
}

}  // namespace game::social

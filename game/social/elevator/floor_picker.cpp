/*
 * Lays the floor buttons on a circle, turns that circle with the pointer and handles travel to a
 * floor or the purchase of the next one. Enabling the dial builds its buttons from the current
 * floor count and disabling it destroys them, so each opening starts fresh. A click on a button
 * goes either to a scene load or, for a floor not yet owned, through the single live picker to a
 * dialog and a server request. BuildElevator wires the dial and the elevator together while their
 * root is inactive.
 */
#include "game/social/elevator/floor_picker.h"

#include <cmath>
#include <numbers>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/dialogs.h"
#include "game/social/common/social_common.h"
#include "game/social/elevator/elevator_controller.h"
#include "game/store/store_openers.h"

namespace game::social {

namespace {

// Not owning: Awake sets it and OnDestroy clears it, so users look it up again and test for null.
FloorPicker* g_picker = nullptr;

// fmod keeps the sign of its input, hence the second step: -30 becomes 330, while 390 becomes 30.
float Normalised(float degrees) {
  float value = std::fmod(degrees, 360.0f);
  return value < 0 ? value + 360.0f : value;
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

// ---- FloorPicker ------------------------------------------------------------------------------

FloorPicker* FloorPicker::Instance() { return g_picker; }

void FloorPicker::Awake() { g_picker = this; }

void FloorPicker::OnDestroy() {
  // A newer picker may have taken the place already; the old one must not clear it.
  if (g_picker == this) g_picker = nullptr;
}

void FloorPicker::OnEnable() { CreateButtons(); }

void FloorPicker::OnDisable() { RemoveAllTabs(); }

void FloorPicker::CreateButtons() {
  transform().SetLocalRotation(MinAngle);
  // The starting value for a dial without buttons. Each CreateFloorButton overwrites it, so the
  // last button made decides the limit and floors must come in ascending order.
  _maxAngle = MinAngle;
  for (const FloorButtonSpec& spec : FloorButtonsFor(FloorsCounted(), !InNeighborStore())) {
    // A plain number is passed as no text and Render writes the number itself; in practice just
    // the "+" travels as text.
    CreateFloorButton(spec.floor, spec.text == std::to_string(spec.floor)
                                      ? std::nullopt
                                      : std::optional<std::string>(spec.text));
  }
}

void FloorPicker::CreateFloorButton(int32_t floorNumber, std::optional<std::string> buttonText) {
  if (!floorButtonTemplate) return;
  engine::GameObject* made = engine::Instantiate(floorButtonTemplate, &transform(), false);
  FloorButton* button = made ? made->GetComponent<FloorButton>() : nullptr;
  if (!button) {
    // A template without a FloorButton could not be rendered or clicked, so its copy is removed at
    // once instead of staying on the dial.
    if (made) engine::GameObject::Destroy(made);
    return;
  }
  made->SetName("FloorButton " + std::to_string(floorNumber));
  made->transform().SetLocalScale({1, 1, 1});
  // Sine for x and cosine for y put floor 1 at the top and go clockwise in steps of 30 degrees:
  // floor 4 is at 90 degrees, which is (235, 0).
  float a = 30.0f * static_cast<float>(floorNumber - 1);
  // Around the dial's own centre: a child's position is already relative to it.
  made->transform().SetLocalPosition(
      {kRadius * std::sin(Radians(a)), kRadius * std::cos(Radians(a)), 0});
  // Floor 4 gives 90 + 75 - 60 = 105, the same figure as MaxAngleFor. Floor 3 gives exactly
  // MinAngle, and a dial that ends at floor 1 or 2 gets a limit below MinAngle, so OnDrag finds no
  // angle it accepts.
  _maxAngle = a + MinAngle - 60;
  button->Render(floorNumber, std::move(buttonText));
}

void FloorPicker::RemoveAllTabs() {
  for (engine::Transform* child : transform().children())
    engine::GameObject::Destroy(&child->game_object());
  // Back to the starting angle, so that buttons made next are seen from floor 1 again.
  transform().SetLocalRotation(MinAngle);
}

void FloorPicker::OnBeginDrag(engine::PointerEventData& data) { _mouseReference = data.position; }

void FloorPicker::OnDrag(engine::PointerEventData& data) {
  engine::GameObject* probe = requireForRotate.get();
  if (!probe) return;
  // The probe starts from the dial's present angle, so the step can be judged before the dial
  // itself is touched.
  probe->transform().SetLocalRotation(transform().local_rotation());
  _mouseOffset = {data.position.x - _mouseReference.x, data.position.y - _mouseReference.y};
  // Both axes count and the sign is reversed: 30 units along x and 10 along y make 40 x -0.1 = -4
  // degrees.
  _rotation = {0, 0, (_mouseOffset.x + _mouseOffset.y) * -Sensitivity};
  probe->transform().Rotate(_rotation.z);
  // Brought into [0, 360) first, because the limits are plain numbers in that range and a negative
  // reading would fail the comparison.
  float tried = Normalised(probe->transform().local_rotation());
  if (tried >= MinAngle && tried <= _maxAngle) {
    transform().Rotate(_rotation.z);
    // The reference moves on with an accepted step alone. After a refused one the next offset is
    // still measured from the last accepted position.
    _mouseReference = data.position;
    transform().SetLocalRotation(transform().local_rotation() + _rotation.z);
  }
}

void FloorPicker::OnEndDrag(engine::PointerEventData&) {}

float FloorPicker::angle() const { return Normalised(transform().local_rotation()); }

engine::Vector3 FloorPicker::RandomCircle(engine::Vector3 center, float radius, int angle) {
  float a = Radians(static_cast<float>(angle));
  return {center.x + radius * std::sin(a), center.y + radius * std::cos(a), center.z};
}

// Works out the offer from the user's floors and level and asks for confirmation; nothing is
// bought here. With every floor owned, or without a dialog manager, the click has no effect.
void FloorPicker::FloorUnlock(int32_t) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  std::optional<FloorOffer> offer =
      NextFloorOffer(manager->User()->Floors, manager->User()->Stats->Level());
  if (!offer) return;
  shell::ModalWindowManager* dialogs = shell::ModalWindowManager::Instance();
  if (!dialogs) return;
  dialogs->Open("Expansion", offer->question, "Buy now", [] {
    // The dialog can outlive the dial, so the picker is looked up when "Buy now" is pressed
    // instead of being captured.
    if (FloorPicker* picker = FloorPicker::Instance()) picker->OnFloorPurchaseConfirm();
  });
}

void FloorPicker::OnFloorPurchaseConfirm() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  const model::Stats& stats = *manager->User()->Stats;
  // Worked out anew, since floors, level and balance may have changed while the dialog was open.
  std::optional<FloorOffer> offer = NextFloorOffer(manager->User()->Floors, stats.Level());
  if (!offer) return;
  // An exact balance is enough: 50 credits buy a floor priced at 50. A shortage is answered
  // locally with the matching window and no request is sent.
  if (offer->credits && stats.Credit < offer->price) {
    store::StoreOpeners::Get().OpenNotEnough(model::GameResourceType::Credit);
    return;
  }
  if (!offer->credits && stats.Coins < offer->price) {
    store::StoreOpeners::Get().OpenNotEnough(model::GameResourceType::Coins);
    return;
  }
  // Shown after the last early return, because from here on just the two answer handlers take it
  // away again.
  ShowOverlay();
  // The request can outlast the dial; the reference lets the answer test for it before rebuilding
  // the buttons.
  engine::Ref<FloorPicker> self(this);
  auto success = [self, manager](std::shared_ptr<model::Stats> counters, int32_t floors) {
    // An answer without a floor count leaves the owned floors as they were.
    if (floors > 0) manager->User()->Floors = floors;
    // The floor count has to be stored before this, as CreateButtons reads it: after floor 4 is
    // bought the dial shows a numbered 4 and, if the table goes on, a "+" for floor 5.
    if (self) {
      self->RemoveAllTabs();
      self->CreateButtons();
    }
    HideOverlay();
    if (counters) {
      manager->User()->Stats->SetCredits(counters->Credit);
      manager->User()->Stats->SetCoins(counters->Coins);
    } else {
      // The server took the price but did not say what is left: read the counters again.
      manager->RefreshUserStats({}, false);
    }
    ShowMessage("Success!", model::SystemMessageType::Success);
  };
  auto error = [] {
    HideOverlay();
    ShowMessage("Unable to buy now. Please try again later.", model::SystemMessageType::Error);
  };
  StartRoutine(manager->Net()->RequestFloorUnlock(success, error));
}

// ---- FloorButton ------------------------------------------------------------------------------

void FloorButton::OnEnable() {
  if (actionButton) {
    // The floor is read at the click and not when the listener is added, so a later Render still
    // counts.
    token_ = actionButton->on_click().AddListener([this] { OnActionButtonClick(_floorNumber); });
  }
}

void FloorButton::OnDisable() {
  if (actionButton) actionButton->on_click().RemoveListener(token_);
}

// Undoes the dial's turn each frame, so the number stays upright wherever the button has travelled
// to.
void FloorButton::Update() { transform().SetRotation(0); }

void FloorButton::Render(int32_t floorNumber, std::optional<std::string> buttonText) {
  _floorNumber = floorNumber;
  if (numberText) numberText->SetText(buttonText ? *buttonText : std::to_string(floorNumber));
  // The floor now shown gets the active background, every other button the default one.
  bool current = net::Auth::StoreFloor() == floorNumber;
  if (activeButtonBackground) activeButtonBackground->game_object().SetActive(current);
  if (defaultButtonBackground) defaultButtonBackground->game_object().SetActive(!current);
}

// The order of the tests matters: the current floor is answered with a message, then a floor not
// yet owned leads to the purchase, and what remains is a change of scene.
void FloorButton::OnActionButtonClick(int32_t floorNumber) {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  if (net::Auth::StoreFloor() == floorNumber) {
    ShowMessage("You are on this Floor at the moment. Scroll to get to another one.",
                model::SystemMessageType::Alert);
    return;
  }
  bool neighbour = InNeighborStore();
  // In the player's own store a number above the owned count belongs to the "+": with three floors
  // owned it carries 4. A neighbour's dial has no "+", so there the test is skipped.
  if (!neighbour && floorNumber > manager->User()->Floors) {
    if (FloorPicker* picker = FloorPicker::Instance()) picker->FloorUnlock(floorNumber);
    return;
  }
  // Stored before the load, because the elevator of the loaded scene reads it for its caption and
  // the dial for its highlighted button.
  net::Auth::SetStoreFloor(floorNumber);
  if (manager->sceneControlsManager()) {
    manager->sceneControlsManager()->FadeAndLoadScene(neighbour ? "NeighborStore" : "Home", {});
  }
}

// ---- the widget -------------------------------------------------------------------------------

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// Serves as the dial's template: Instantiate gets a function that builds the button instead of a
// stored object.
engine::GameObject* BuildFloorButton(engine::Transform* parent) {
  engine::RectTransform* root = engine::RectTransform::Create("FloorButton", parent);
  root->SetSizeDelta({88, 88});
  auto* button_view = root->game_object().AddComponent<FloorButton>();
  button_view->defaultButtonBackground =
      shell::ui::FullPanel(&root->transform(), "Default", Theme::Secondary());
  button_view->activeButtonBackground =
      shell::ui::FullPanel(&root->transform(), "Active", Theme::Accent());
  // Neither background takes the pointer; the nearly transparent image on the root does, whichever
  // background is showing.
  button_view->defaultButtonBackground->SetRaycastTarget(false);
  button_view->activeButtonBackground->SetRaycastTarget(false);
  auto* hit = root->game_object().AddComponent<engine::Image>();
  hit->SetColor({1, 1, 1, 0.01f});
  auto* button = root->game_object().AddComponent<engine::Button>();
  button->SetTargetGraphic(hit);
  button_view->actionButton = button;
  button_view->numberText =
      shell::ui::Label(&root->transform(), "Number", "", {Theme::kHeadingSize, Theme::InkOnDark()});
  return &root->game_object();
}

}  // namespace

ElevatorController* BuildElevator(engine::Transform* canvas) {
  engine::RectTransform* root =
      shell::ui::Node(canvas, "Elevator", Anchor::kRight, {-Theme::kPadding, -110}, {120, 120});
  // Inactive while it is put together: ElevatorController::OnEnable adds listeners just to buttons
  // that are already set, so the references must be in place before the root is switched on at the
  // end.
  root->game_object().SetActive(false);
  auto* animator = root->game_object().AddComponent<engine::Animator>();
  animator->SetController("Animators/Elevator");
  auto* elevator = root->game_object().AddComponent<ElevatorController>();

  // The dial turns about a point on the screen's right edge below the widget, so its floors
  // pass over the widget's upper left.
  engine::RectTransform* dial = engine::RectTransform::Create("Rotator", &root->transform());
  dial->SetSizeDelta({560, 560});
  dial->SetAnchoredPosition({60, -140});
  auto* disc = dial->game_object().AddComponent<engine::Image>();
  disc->SetColor({0, 0, 0, 0.01f});  // takes the drags, shows nothing
  auto* picker = dial->game_object().AddComponent<FloorPicker>();
  picker->floorButtonTemplate = BuildFloorButton;
  engine::GameObject* probe = engine::GameObject::Create("RequireForRotate");
  // The probe hangs beside the dial and not under it. As a child it would turn along with the
  // dial, and RemoveAllTabs would destroy it with the floor buttons.
  probe->transform().SetParent(&root->transform(), false);
  probe->SetActive(false);
  picker->requireForRotate = probe;
  // Off until the opening animation has finished; OnOpeningFinished switches it on, and that makes
  // the buttons.
  dial->game_object().SetActive(false);
  elevator->rotator = &dial->game_object();

  // The widget's handlers click.
  shell::ui::ButtonStyle primary = shell::ui::PrimaryButton();
  primary.click_sound = false;
  shell::ui::ButtonStyle secondary = shell::ui::SecondaryButton();
  secondary.click_sound = false;
  engine::Button* expand = shell::ui::CaptionedButton(&root->transform(), "ExpandButton", "1",
                                                      primary, Anchor::kCenter, {0, 0}, {112, 112});
  shell::ui::Label(&expand->transform(), "Label", "Floor", {Theme::kSmallSize, Theme::InkOnDark()},
                   Anchor::kTop, {0, -6}, {100, 24});
  elevator->expandButton = expand;
  // The caption inside the expand button doubles as the floor display, so Start replaces the "1"
  // given above with the current floor.
  elevator->floorText = shell::ui::CaptionOf(*expand);
  engine::Button* close = shell::ui::CaptionedButton(&root->transform(), "CloseButton", "X",
                                                     secondary, Anchor::kCenter, {0, 0}, {80, 80});
  elevator->closeButton = close;
  elevator->closeButtonObject = &close->game_object();
  root->game_object().SetActive(true);
  return elevator;
}

void InstallElevator() {
  // The hook has no use for the controller, so the lambda drops BuildElevator's result.
  store::StoreOpeners::Get().AddElevator = [](engine::Transform* canvas) { BuildElevator(canvas); };
}

}  // namespace game::social

// The panel's layout, and how the mall store opens it.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/games/slot_machine/slot_machine.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/widgets/shared_widgets.h"
#include "game/store/mall_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_openers.h"

namespace game::games::slot_machine {

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// Three of these stand side by side with centres 230 apart, so a width of 200 leaves 30 between
// neighbours.
constexpr engine::Vector2 kReelSize{200, 300};

// Returns a builder, not a cell: each call of the prefab makes a fresh "Symbol" object under the
// parent it is given. previewImage is the link through which the cell reaches its picture, which
// starts without a sprite.
engine::Prefab CellTemplate() {
  return [](engine::Transform* parent) {
    engine::RectTransform* root = engine::RectTransform::Create("Symbol", parent);
    auto* cell = root->game_object().AddComponent<CellView>();
    // At 190 wide the picture leaves 5 free on either side of a 200-wide reel.
    engine::Image* image = shell::ui::Icon(&root->transform(), "Preview", nullptr, Anchor::kCenter,
                                           {0, 0}, {190, 190});
    image->SetPreserveAspect(true);
    // The picture takes no pointer hits, so it does not stand in the way of input on the reel.
    image->SetRaycastTarget(false);
    cell->previewImage = image;
    return &root->game_object();
  };
}

// Builder for the prize picture. The glow is loaded when a picture is made, not when the template
// is, and the two images are handed to the view at the end so that it can reach them later.
engine::Prefab RewardPictureTemplate() {
  return [](engine::Transform* parent) {
    engine::RectTransform* root =
        shell::ui::Node(parent, "RewardView", Anchor::kCenter, {0, 0}, {220, 220});
    auto* view = root->game_object().AddComponent<RewardView>();
    std::shared_ptr<engine::Sprite> glow =
        engine::Resources::Load<engine::Sprite>("Sprites/SlotMachine/Glow");
    engine::Image* lights =
        shell::ui::Icon(&root->transform(), "Lights", glow, Anchor::kCenter, {0, 0}, {300, 300});
    // Without the glow sprite the image would be a plain block, so it gets a translucent warm tint
    // instead.
    if (!glow) lights->SetColor({1, 0.9f, 0.5f, 0.6f});
    lights->SetRaycastTarget(false);
    engine::Image* icon = shell::ui::Icon(&root->transform(), "ItemIcon", nullptr, Anchor::kCenter,
                                          {0, 0}, {180, 180});
    icon->SetPreserveAspect(true);
    icon->SetRaycastTarget(false);
    view->Lights = lights;
    view->ItemIcon = icon;
    return &root->game_object();
  };
}

// Builds one reel window and returns it switched off. The scrolling list and the Reel component
// share one object, and the list scrolls the separate "Content" child inside the mask.
Reel* BuildReel(engine::Transform* parent, std::string_view name, int number, float x) {
  engine::Image* viewport =
      shell::ui::Panel(parent, name, Theme::Panel(), Anchor::kCenter, {x, 40}, kReelSize);
  engine::GameObject& object = viewport->game_object();
  // Switched off before the components are added, so cellTemplate and ReelNumber are filled in
  // while the reel is still inactive.
  object.SetActive(false);
  object.AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = object.AddComponent<engine::ReelList>();
  list->SetContent(content);
  auto* reel = object.AddComponent<Reel>();
  reel->cellTemplate = CellTemplate();
  reel->ReelNumber = number;
  return reel;
}

}  // namespace

// Builds the whole panel under the parent and returns its controller with the root inactive;
// OpenSlotMachine wires the store's buttons and then calls Open. Widgets placed in body move with
// the machine plate, those placed in root with the full screen.
SlotMachineController* BuildSlotMachinePanel(engine::Transform* parent) {
  shell::ui::EnsureEventSystem();
  engine::RectTransform* root = shell::ui::FullNode(parent, "SlotMachine");
  engine::GameObject& object = root->game_object();
  object.SetActive(false);
  // Taps meant for the store behind wait until the panel is closed.
  shell::ui::FullPanel(&root->transform(), "Backdrop", Theme::Blocker());
  engine::Image* machine = shell::ui::Panel(&root->transform(), "Machine", Theme::PanelEdge(),
                                            Anchor::kCenter, {0, 10}, {780, 540});
  engine::Transform* body = &machine->transform();
  shell::ui::Label(body, "Title", "Fashion Match", {Theme::kTitleSize, Theme::InkOnDark()},
                   Anchor::kTop, {0, -16}, {600, 56});

  auto* animator = object.AddComponent<engine::Animator>();
  animator->SetController("Animators/SlotMachine");
  auto* controller = object.AddComponent<SlotMachineController>();
  // The outer reels reach from -330 to 330, inside the plate's -390 to 390. Numbers run from 1 at
  // the left to 3 at the right.
  controller->reelLeft = BuildReel(body, "ReelLeft", 1, -230);
  controller->reelMiddle = BuildReel(body, "ReelMiddle", 2, 0);
  controller->reelRight = BuildReel(body, "ReelRight", 3, 230);
  controller->pullUiButton =
      shell::ui::CaptionedButton(body, "PullUiButton", "Pull", shell::ui::PrimaryButton(),
                                 Anchor::kBottom, {0, Theme::kPadding}, {220, 72});
  // Not to be confused with pullUiButton above: this one is captioned "Spin" and sits in the
  // corner, the other is captioned "Pull" and sits in the middle.
  controller->pullButton = shell::ui::CaptionedButton(
      body, "PullButton", "Spin", shell::ui::SecondaryButton(), Anchor::kBottomLeft,
      {Theme::kPadding, Theme::kPadding}, {140, 72});
  // The positive x offset pushes the arm outward over the plate's right edge, where the other
  // right-hand buttons are offset inward. It has no caption because a picture is meant to cover
  // it.
  controller->armButton = shell::ui::CaptionedButton(
      body, "ArmButton", "", shell::ui::PrimaryButton(), Anchor::kRight, {50, 60}, {44, 220});
  // If the sprite does not load, the arm keeps the look of a primary button and still works as
  // one.
  if (auto arm = engine::Resources::Load<engine::Sprite>("Sprites/SlotMachine/Arm")) {
    if (auto* image = controller->armButton->game_object().GetComponent<engine::Image>()) {
      image->SetSprite(arm);
    }
  }
  controller->closeButton = shell::ui::CaptionedButton(
      body, "CloseButton", "X", shell::ui::SecondaryButton(), Anchor::kTopRight,
      {-Theme::kGap, -Theme::kGap}, Theme::kCloseButtonSize);
  controller->buyTokensButton = shell::ui::CaptionedButton(
      body, "BuyTokensButton", "x0", shell::ui::SecondaryButton(), Anchor::kBottomRight,
      {-Theme::kPadding, Theme::kPadding}, {140, 72});
  // A child of root, so it sits in the screen's corner and not in the plate's, where the "Spin"
  // button has the same anchor and offset.
  engine::Button* closet = shell::ui::CaptionedButton(
      &root->transform(), "ClosetButton", "Closet", shell::ui::SecondaryButton(),
      Anchor::kBottomLeft, {Theme::kPadding, Theme::kPadding}, {160, 64});
  closet->game_object().AddComponent<shell::ClosetIconButton>();
  controller->closetButton = closet;
  // The closet button doubles as the place that prizes fly to.
  controller->targetClosetTransform = &closet->game_object();
  // Added after the plate and the closet button, which makes it the last child of root.
  controller->targetCanvasTransform =
      &shell::ui::FullNode(&root->transform(), "Flights")->game_object();
  // A template is stored here; no prize picture exists until the controller makes one.
  controller->rewardPicture = RewardPictureTemplate();
  controller->slotMachineSpriteAtlas =
      engine::Resources::Load<engine::SpriteAtlas>("Sprites/SlotMachine/Symbols");
  // Close and token buttons start hidden, so the controller has to show them when they apply.
  controller->closeButton->game_object().SetActive(false);
  controller->buyTokensButton->game_object().SetActive(false);
  return controller;
}

// Reuses a panel if there is one and builds it otherwise, then connects it to the store and opens
// it. Calling it again is fine: hooks already set are kept, while the store's buttons are read
// afresh.
void OpenSlotMachine() {
  SlotMachineController* panel = SlotMachineController::Instance();
  // A freshly built panel is inactive, so the search is asked to include inactive objects. Missing
  // one would build a second panel.
  if (!panel) panel = engine::GameObject::FindObjectOfType<SlotMachineController>(true);
  if (!panel) {
    engine::Canvas* canvas = shell::ui::ScreenCanvas("SlotMachineCanvas", 400);
    panel = BuildSlotMachinePanel(&canvas->transform());
  }
  SlotMachineMallStore& mall = SlotMachineController::MallStore();
  // The mall store of the scene, looked up at each call, where nothing else was given.
  if (!mall.SetDenyAccess) {
    mall.SetDenyAccess = [](bool deny) {
      if (store::MallStore* mall_store = store::MallStore::Instance())
        mall_store->DenyAccess = deny;
    };
  }
  // The list gets a pointer to a local vector, which is valid only until the call returns. Item
  // ids are dropped and the map's own order is kept.
  if (!mall.FillItemsView) {
    mall.FillItemsView = [](const model::ItemMap& items) {
      store::MallStoreUI* list = store::MallStoreUI::Instance();
      if (!list) return;
      std::vector<std::shared_ptr<model::Item>> shown;
      for (const auto& [id, item] : items) shown.push_back(item);
      list->FillItemsView(&shown);
    };
  }
  // Done at every opening, unlike the hooks, because these are pointers into the current store.
  // Without a home button beside the malls button, homeButton is reset to null.
  if (store::MallStore* mall_store = store::MallStore::Instance()) {
    panel->mallsButton = mall_store->MallsButton;
    panel->slotMachineButton = mall_store->SlotMachineButton;
    // The visit's home button sits beside the malls button on the store's canvas.
    engine::Transform* canvas =
        mall_store->MallsButton ? mall_store->MallsButton->transform().parent() : nullptr;
    engine::Transform* home = canvas ? canvas->Find("HomeButton") : nullptr;
    panel->homeButton = home ? home->game_object().GetComponent<engine::Button>() : nullptr;
  }
  if (!mall.ShowStore) {
    mall.ShowStore = [] {
      if (store::StoreGameObject* store = store::StoreGameObject::Instance()) store->ShowStore();
    };
  }
  // Last, so that the panel opens with its hooks and buttons in place.
  panel->Open();
}

// Must run before the store tries to open the game, since this is what puts the opener in its
// slot.
void InstallSlotMachineOpener() {
  store::StoreOpeners::Get().OpenSlotMachine = [] { OpenSlotMachine(); };
}

}  // namespace game::games::slot_machine

// "MallStore" and "NeighborStore": the visited floor, the sale list at the right with its
// expander, the way home and the panels' buttons.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "game/shell/game_manager.h"
#include "game/shell/hud/resource_counters.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/store/hair_order_modal.h"
#include "game/store/home_store.h"
#include "game/store/mall_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_openers.h"

namespace game::store {

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// Builds one empty row for the recycling list and wires its parts into StoreItemButton. Name,
// amount and price are created blank, because the same cell serves whichever item it is given
// later.
engine::GameObject* MakeSaleCell(engine::Transform* parent) {
  engine::Button* root =
      shell::ui::CaptionedButton(parent, "StoreItemButton", "", shell::ui::SecondaryButton(),
                                 Anchor::kCenter, {0, 0}, {370, 120});
  // Recolours the button's own background, so the row looks like a panel while the whole of it can
  // still be pressed.
  if (auto* image = root->game_object().GetComponent<engine::Image>()) {
    image->SetColor(Theme::Panel());
  }
  engine::Transform* r = &root->transform();
  auto* cell = root->game_object().AddComponent<StoreItemButton>();
  cell->button = root;
  engine::Image* picture =
      shell::ui::Panel(r, "Picture", {1, 1, 1, 1}, Anchor::kLeft, {8, 0}, {104, 104});
  picture->SetPreserveAspect(true);
  // Lets the pointer pass through the picture to the button beneath it. The credits icon below is
  // set up the same way.
  picture->SetRaycastTarget(false);
  auto* preview = picture->game_object().AddComponent<shell::ItemPreview>();
  preview->itemImage = picture;
  cell->itemPreview = preview;
  // The text column starts at 124, which is 12 past the picture's right edge (8 + 104 = 112). With
  // a width of 236 it ends at 360, leaving 10 of the cell's 370 free.
  cell->itemName = shell::ui::Label(
      r, "ItemName", "", {Theme::kSmallSize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
      Anchor::kTopLeft, {124, -10}, {236, 40});
  cell->textAmount = shell::ui::Label(r, "Amount", "", {Theme::kSmallSize, Theme::Muted()},
                                      Anchor::kTopRight, {-8, -48}, {80, 24});
  // A parent for the icon and the price, so that one object can hide both. Inside it the icon
  // takes 0 to 28 and the text 36 to 236, the full width of the tag.
  engine::RectTransform* tag =
      shell::ui::Node(r, "PriceTag", Anchor::kBottomLeft, {124, 10}, {236, 40});
  cell->priceTag = &tag->game_object();
  engine::Image* credits =
      shell::ui::Panel(&tag->transform(), "CreditsIcon", engine::Color::FromBytes(214, 64, 185),
                       Anchor::kLeft, {0, 0}, {28, 28});
  credits->SetRaycastTarget(false);
  cell->creditsIcon = &credits->game_object();
  cell->textPrice =
      shell::ui::Label(&tag->transform(), "Price", "",
                       {Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
                       Anchor::kLeft, {36, 0}, {200, 40});
  return &root->game_object();
}

// What the two scene builders need to go on from the shared part. The pointers own nothing; the
// objects belong to the scene.
struct VisitParts {
  StoreGameObject* store;
  engine::Canvas* canvas;
  engine::Transform* top;
  MallStoreUI* ui;
};

// Builds what both visits have in common: the floor, the counters, the way home and the sale list.
// The caller adds its own root component and buttons under the returned top. Since later siblings
// are drawn over earlier ones, what the caller adds lies above everything made here.
VisitParts BuildVisit(std::string_view canvas_name, bool mall) {
  StoreGameObject* store = BuildStoreFloorWorld();
  // Exactly one of the two flags below ends up true, chosen by the mall argument.
  store->IsMallStore = mall;
  store->IsNeighborStore = !mall;
  engine::Canvas* canvas = shell::ui::ScreenCanvas(canvas_name, 0);
  engine::Transform* top = &canvas->transform();
  shell::BuildResourceCounters(top);

  engine::Button* home = shell::ui::CaptionedButton(
      top, "HomeButton", "Home", shell::ui::PrimaryButton(), Anchor::kBottomRight,
      {-Theme::kPadding, Theme::kPadding}, {160, 60});
  // The manager is looked up when the button is pressed, not when the scene is built, and the
  // lambda captures nothing that could go stale. If the manager or its scene controls are absent,
  // the press does nothing.
  home->on_click().AddListener([] {
    shell::GameManager* manager = shell::GameManager::Instance();
    if (manager && manager->sceneControlsManager()) {
      manager->sceneControlsManager()->FadeAndLoadScene("Home", {});
    }
  });

  // The sale list: one column of 388 at the right edge, widened or hidden by the expander.
  engine::Image* viewport = shell::ui::Panel(top, "Items", {0.98f, 0.95f, 0.98f, 0.9f},
                                             Anchor::kRight, {0, -20}, {388, 520});
  // Clips the rows to the viewport, as the content that holds them can be longer than the visible
  // area.
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  // A row is the cell's height of 120 plus a gap of 8. With the padding of 8 at the start, four
  // rows fill the viewport exactly: 8 + 4 * 128 = 520.
  list->row_size = 128;
  list->padding_start = 8;
  // Hands over the function itself, so the list can make as many cells as it needs.
  list->AddTemplate(MakeSaleCell);
  auto* ui = viewport->game_object().AddComponent<MallStoreUI>();
  ui->list = list;
  auto* expander = viewport->game_object().AddComponent<StoreExpandButtonUI>();
  expander->list = list;
  expander->canvasRectTransform = engine::RectTransform::Of(canvas->game_object());
  expander->buttonHomeRectTransform = engine::RectTransform::Of(home->game_object());
  // A child of the canvas and not of the viewport, so the mask does not clip it. Its offset of 400
  // puts it 12 to the left of the list's edge at 388.
  engine::Button* expand =
      shell::ui::CaptionedButton(top, "ExpandButton", "<>", shell::ui::SecondaryButton(),
                                 Anchor::kRight, {-400, 220}, {56, 56});
  expander->expandButton = expand;
  expander->buttonExpand = engine::RectTransform::Of(expand->game_object());
  return {store, canvas, top, ui};
}

}  // namespace

// Adds the mall's own parts to the shared scene. The order of creation is also the order of
// drawing, so moving a block here changes what covers what.
void BuildMallStoreScene() {
  VisitParts parts = BuildVisit("MallStoreCanvas", true);
  auto* root = parts.canvas->game_object().AddComponent<MallStore>();
  root->storeGameObject = parts.store;
  root->MallsButton = shell::ui::CaptionedButton(parts.top, "MallsButton", "Malls",
                                                 shell::ui::PrimaryButton(), Anchor::kBottomLeft,
                                                 {Theme::kPadding, Theme::kPadding}, {160, 60});
  // Shifted by 180, the 160 of the Malls button plus a gap of 20.
  root->SlotMachineButton = shell::ui::CaptionedButton(
      parts.top, "SlotMachineButton", "Slots", shell::ui::PrimaryButton(), Anchor::kBottomLeft,
      {Theme::kPadding + 180, Theme::kPadding}, {160, 60});
  // Made after the two buttons, so it covers whatever part of them it overlaps once it is switched
  // on.
  engine::Image* blocker = shell::ui::Panel(parts.top, "NonVipBlocker", {0.1f, 0.05f, 0.15f, 0.6f},
                                            Anchor::kLeft, {0, 0}, {880, 720});
  shell::ui::Label(&blocker->transform(), "Text", "This mall is for VIP Club members",
                   {Theme::kHeadingSize, Theme::InkOnDark()});
  root->NonVipBlocker = &blocker->game_object();
  // Hidden from the start; the reference kept in root is what lets it be shown later.
  blocker->game_object().SetActive(false);
  // The hair salon's window, over everything.
  parts.ui->hairOrderModal = BuildHairOrderModal(parts.top);
  // Added last, so it covers the full screen above all the other controls. It is not hidden here,
  // unlike NonVipBlocker.
  engine::Image* block = shell::ui::FullPanel(parts.top, "BlockRaycast", {0, 0, 0, 0.35f});
  root->BlockRaycast = &block->game_object();
}

// Uses the same base as the mall but sets no hair window, which leaves hairOrderModal empty in
// this scene.
void BuildNeighborStoreScene() {
  VisitParts parts = BuildVisit("NeighborStoreCanvas", false);
  auto* root = parts.canvas->game_object().AddComponent<NeighborStore>();
  root->storeGameObject = parts.store;
  root->NeighborsButton = shell::ui::CaptionedButton(
      parts.top, "NeighborsButton", "Neighbors", shell::ui::PrimaryButton(), Anchor::kBottomLeft,
      {Theme::kPadding, Theme::kPadding}, {180, 60});
  // The neighbour's floors, as on "Home", but left of the sale list, which takes the right edge.
  if (StoreOpeners::Get().AddElevator) StoreOpeners::Get().AddElevator(parts.top);
  // The elevator comes from a hook that may be unset, so it is looked up by name afterwards and
  // the shift is skipped when there is none.
  if (engine::Transform* elevator = parts.top->Find("Elevator")) {
    if (engine::RectTransform* rect = engine::RectTransform::Of(elevator->game_object())) {
      engine::Vector2 at = rect->anchored_position();
      // Moves it left by the list's default width of 388 and keeps its height: an x of -20 would
      // become -408.
      rect->SetAnchoredPosition({at.x - StoreExpandButtonUI::DefaultItemsWidth(), at.y});
    }
  }
  engine::Image* block = shell::ui::FullPanel(parts.top, "BlockRaycast", {0, 0, 0, 0.35f});
  root->BlockRaycast = &block->game_object();
}

void RegisterVisitScenes(engine::SceneManager& scenes) {
  // The builders have no use for the Scene argument, so the lambdas drop it. The names are the
  // keys under which the scenes are loaded.
  scenes.Register("MallStore", [](engine::Scene&) { BuildMallStoreScene(); });
  scenes.Register("NeighborStore", [](engine::Scene&) { BuildNeighborStoreScene(); });
}

}  // namespace game::store

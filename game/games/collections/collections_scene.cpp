// The "Collection" scene: the tabs, the filter, the list of collections with their avatars and
// lock badges, and the order panel behind its blocker.
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/collections/order_panel.h"
#include "game/shell/game_manager.h"
#include "game/shell/hud/resource_counters.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/tutorial/tutorial.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/widgets/shared_widgets.h"
#include "game/store/store_openers.h"

namespace game::collections {

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// Paints a small texture in a single colour and wraps it in a sprite, so the tab icons and the
// toggle need no image files.
std::shared_ptr<engine::Sprite> Swatch(engine::Color color) {
  auto texture = engine::Texture2D::Create(8, 8);
  texture->Fill(engine::Color32::FromColor(color));
  texture->Apply();
  return engine::Sprite::Create(texture);
}

// Builds an atlas with a pale and a stronger swatch for each of the three tabs. Sprites in it are
// found by name, so these strings are keys: renaming one here means changing whatever looks it up.
std::shared_ptr<engine::SpriteAtlas> TabIcons() {
  auto atlas = std::make_shared<engine::SpriteAtlas>("CollectionIcons");
  const struct {
    const char* name;
    engine::Color color;
  } icons[] = {
      {"RegularIcon", {0.6f, 0.7f, 0.85f, 1}}, {"RegularActiveIcon", {0.3f, 0.45f, 0.8f, 1}},
      {"PremiumIcon", {0.85f, 0.7f, 0.6f, 1}}, {"PremiumActiveIcon", {0.85f, 0.5f, 0.2f, 1}},
      {"VipIcon", {0.85f, 0.6f, 0.8f, 1}},     {"VipActiveIcon", {0.8f, 0.25f, 0.6f, 1}}};
  for (const auto& icon : icons) atlas->Add(icon.name, Swatch(icon.color));
  return atlas;
}

// Shortens the many label calls below. Without a font or colour it gives body-size text in the
// dark ink meant for light panels, so text on the badge and the summary passes InkOnDark.
engine::Text* Line(engine::Transform* parent, const char* name, const char* text, Anchor anchor,
                   engine::Vector2 at, engine::Vector2 size, float font = Theme::kBodySize,
                   engine::Color color = Theme::Ink()) {
  return shell::ui::Label(parent, name, text, {font, color}, anchor, at, size);
}

// Each call makes the next tab, in the order Regular, Premium, VIP. The third call has i = 2 and
// places VipTab at x = 400; with a width of 190 it ends at 590, inside the 600 wide wrapper.
engine::GameObject* TabTemplate(engine::Transform* parent) {
  static int made = 0;
  const char* names[] = {"RegularTab", "PremiumTab", "VipTab"};
  const char* captions[] = {"Regular", "Premium", "VIP"};
  // The counter lives as long as the program and is never reset. Tabs must therefore be made in
  // full sets of three, or the next scene load would start with the wrong name and place.
  int i = made++ % 3;
  engine::Button* tab =
      shell::ui::CaptionedButton(parent, names[i], captions[i], shell::ui::SecondaryButton(),
                                 Anchor::kLeft, {200.0f * static_cast<float>(i), 0}, {190, 56});
  return &tab->game_object();
}

// Builds one list cell and connects its parts to an Element and a LockBlock. Texts start empty,
// since the template knows no collection yet. The background is 520 high in a 470 high root, so it
// reaches 25 past the root at the top and the bottom.
engine::GameObject* CellTemplate(engine::Transform* parent) {
  engine::RectTransform* root = engine::RectTransform::Create("Collection", parent);
  root->SetSizeDelta({590, 470});
  engine::Image* background = shell::ui::Panel(&root->transform(), "Background", Theme::Panel(),
                                               Anchor::kCenter, {0, 0}, {590, 520});
  auto* cell = root->game_object().AddComponent<Element>();
  // The button sits on the background, not on the root, so the background is both what takes the
  // tap and what shows the button's state.
  auto* button = background->game_object().AddComponent<engine::Button>();
  button->SetTargetGraphic(background);
  cell->cellButton = button;
  engine::Image* view = shell::ui::Panel(&root->transform(), "AvatarView", engine::Color::White(),
                                         Anchor::kCenter, {0, 20}, {240, 360});
  view->SetPreserveAspect(true);
  // The avatar view, the label and the badge lie over the background. With raycasts off they let
  // taps through to the cell's button; leaving one on would make a dead area in the cell.
  view->SetRaycastTarget(false);
  cell->avatarView = view;
  engine::Image* label =
      shell::ui::Panel(&root->transform(), "LabelBackground", engine::Color::White(),
                       Anchor::kBottom, {0, 8}, {560, 56});
  label->SetRaycastTarget(false);
  cell->labelBackground = label;
  cell->title = Line(&label->transform(), "Title", "", Anchor::kCenter, {0, 0}, {540, 50},
                     Theme::kHeadingSize);

  engine::Image* badge =
      shell::ui::Panel(&root->transform(), "LockBlock", {0.2f, 0.14f, 0.26f, 0.85f},
                       Anchor::kTopRight, {-10, -10}, {220, 150});
  badge->SetRaycastTarget(false);
  auto* lock = badge->game_object().AddComponent<LockBlock>();
  engine::Transform* b = &badge->transform();
  engine::Color ink = Theme::InkOnDark();
  // Keeps the label's own object, as this caption never changes and only needs showing or hiding.
  lock->freeUnlockTitle = &Line(b, "FreeUnlockTitle", "Free unlock", Anchor::kTop, {0, -8},
                                {210, 36}, Theme::kBodySize, ink)
                               ->game_object();
  engine::RectTransform* body =
      shell::ui::Node(b, "FreeUnlockBody", Anchor::kTop, {0, -50}, {210, 40});
  lock->freeUnlockBody = &body->game_object();
  lock->freeUnlockBodyText = Line(&body->transform(), "Text", "", Anchor::kCenter, {0, 0},
                                  {210, 40}, Theme::kBodySize, ink);
  // Shares the top of the badge with the free unlock title. They do not collide because BadgeFor
  // returns as soon as it finds a free unlock, before it looks at the level.
  engine::RectTransform* level =
      shell::ui::Node(b, "RequiredLevel", Anchor::kTop, {0, -8}, {210, 40});
  lock->requiredLevel = &level->game_object();
  lock->requiredLevelText = Line(&level->transform(), "Text", "", Anchor::kCenter, {0, 0},
                                 {210, 40}, Theme::kBodySize, ink);
  engine::RectTransform* credits =
      shell::ui::Node(b, "PriceInCredits", Anchor::kBottom, {0, 8}, {210, 40});
  lock->priceInCredits = &credits->game_object();
  Line(&credits->transform(), "Unit", "Credits", Anchor::kRight, {0, 0}, {100, 40},
       Theme::kSmallSize, ink);
  lock->priceInCreditsText = Line(&credits->transform(), "Text", "", Anchor::kLeft, {0, 0},
                                  {110, 40}, Theme::kBodySize, ink);
  // Stands above the credits line: credits take 8 to 48 from the bottom and coins 52 to 92, so the
  // two would not overlap even if both were shown.
  engine::RectTransform* coins =
      shell::ui::Node(b, "PriceInCoins", Anchor::kBottom, {0, 52}, {210, 40});
  lock->priceInCoins = &coins->game_object();
  Line(&coins->transform(), "Unit", "Coins", Anchor::kRight, {0, 0}, {100, 40}, Theme::kSmallSize,
       ink);
  lock->priceInCoinsText = Line(&coins->transform(), "Text", "", Anchor::kLeft, {0, 0}, {110, 40},
                                Theme::kBodySize, ink);
  cell->lockBlock = lock;
  return &root->game_object();
}

// Builds one item row of the order panel. Rows are 68 high and 74 apart, so six fill the 450 high
// content box: the sixth starts at y = -380 and ends at -448.
engine::GameObject* RowTemplate(engine::Transform* parent) {
  static int made = 0;
  // The seventh call returns to the top place. The counter is kept between calls and not reset, so
  // rows land from the top down only when they are made in sets of six.
  float y = -10.0f - 74.0f * static_cast<float>(made++ % 6);
  engine::RectTransform* root = shell::ui::Node(parent, "Item", Anchor::kTop, {0, y}, {500, 68});
  auto* row = root->game_object().AddComponent<Item>();
  engine::Image* unselected =
      shell::ui::Panel(&root->transform(), "UnselectedBackground", {0.9f, 0.88f, 0.92f, 1},
                       Anchor::kCenter, {0, 0}, {500, 68});
  // Has the same place and size as the unselected background and is made after it, so it covers
  // that one while shown. Raycasts are off so that it does not take the row's taps.
  engine::Image* selected =
      shell::ui::Panel(&root->transform(), "SelectedBackground", {0.66f, 0.86f, 0.62f, 1},
                       Anchor::kCenter, {0, 0}, {500, 68});
  selected->SetRaycastTarget(false);
  auto* button = root->game_object().AddComponent<engine::Button>();
  button->SetTargetGraphic(unselected);
  row->button = button;
  row->UnselectedBackground = &unselected->game_object();
  row->SelectedBackground = &selected->game_object();
  engine::Image* picture = shell::ui::Panel(&root->transform(), "Picture", engine::Color::White(),
                                            Anchor::kLeft, {6, 0}, {60, 60});
  picture->SetPreserveAspect(true);
  picture->SetRaycastTarget(false);
  // The preview component sits on the picture itself and draws into that same image.
  auto* preview = picture->game_object().AddComponent<shell::ItemPreview>();
  preview->itemImage = picture;
  row->itemPreview = preview;
  row->Title = Line(&root->transform(), "Title", "", Anchor::kLeft, {80, 0}, {280, 60});
  row->Price = Line(&root->transform(), "Price", "", Anchor::kRight, {-10, 0}, {130, 60});
  return &root->game_object();
}

// Builds one quantity button with its discount tag. Buttons are 120 wide and 130 apart, so four
// fit the 520 wide Multipliers node: the fourth starts at 390 and ends at 510.
engine::GameObject* MultiplierTemplate(engine::Transform* parent) {
  // Must be read before the button is added, or the button would count itself. Unlike the tab and
  // row templates this keeps no counter, so an emptied parent starts again from the left.
  int index = static_cast<int>(parent->child_count());
  engine::Button* button =
      shell::ui::CaptionedButton(parent, "Multiplier", "", shell::ui::PrimaryButton(),
                                 Anchor::kLeft, {130.0f * static_cast<float>(index), 0}, {120, 64});
  // Goes on the button's own object, because the tutorial fetches the Multiplier straight from the
  // parent's third child.
  auto* multiplier = button->game_object().AddComponent<Multiplier>();
  multiplier->button = button;
  multiplier->Title = shell::ui::CaptionOf(*button);
  engine::Image* offer = shell::ui::Panel(&button->transform(), "Offer", Theme::Accent(),
                                          Anchor::kTop, {0, 26}, {90, 28});
  offer->SetRaycastTarget(false);
  multiplier->Offer = &offer->game_object();
  multiplier->Discount = Line(&offer->transform(), "Discount", "", Anchor::kCenter, {0, 0},
                              {90, 28}, Theme::kSmallSize, Theme::InkOnDark());
  return &button->game_object();
}

// Builds the order panel and connects it to the controller as well as returning it. The item list
// is on the left, with the quantity buttons and the summary on the right. Item rows and quantity
// buttons are not made here.
Order* BuildOrderPanel(engine::Transform* top, Controller* controller) {
  // Below the counters along the top, which stay readable over it.
  engine::Image* frame =
      shell::ui::Panel(top, "Order", Theme::Panel(), Anchor::kBottom, {0, 10}, {1100, 620});
  engine::Transform* f = &frame->transform();
  auto* order = frame->game_object().AddComponent<Order>();
  order->Title = Line(f, "Title", "", Anchor::kTop, {0, -10}, {800, 50}, Theme::kTitleSize);
  order->CloseButton = shell::ui::CaptionedButton(
      f, "CloseButton", "X", shell::ui::SecondaryButton(), Anchor::kTopRight, {-10, -10}, {64, 64});
  engine::Image* list = shell::ui::Panel(f, "Content", {0.97f, 0.95f, 0.98f, 1}, Anchor::kTopLeft,
                                         {20, -80}, {520, 450});
  order->Content = &list->transform();
  order->SelectAllButton =
      shell::ui::CaptionedButton(f, "SelectAllButton", "Select all", shell::ui::SecondaryButton(),
                                 Anchor::kBottomLeft, {20, 20}, {240, 60});
  order->Multipliers =
      &shell::ui::Node(f, "Multipliers", Anchor::kTopRight, {-20, -90}, {520, 64})->transform();
  // Pairs a caption with a pointer to the Order member that will hold its value label, so one loop
  // can build the four lines and fill four different fields.
  struct Row {
    const char* name;
    const char* caption;
    engine::Text* Order::*field;
  };
  const Row rows[] = {{"YouPay", "You pay", &Order::YouPayText},
                      {"YouEarn", "You earn", &Order::YouEarnText},
                      {"DeliveryIn", "Delivery in", &Order::DeliveryInText},
                      {"DeliverySlots", "Delivery slots", &Order::DeliverySlotsText}};
  // Measured from the top of the frame, while the summary panel starts at -180; adding 180
  // converts it. The lines land at -10, -70, -130 and -190, and the last ends at -240, above the
  // instant delivery row, which begins at -260.
  float y = -190;
  engine::Image* summary = shell::ui::Panel(f, "Summary", {0.28f, 0.22f, 0.34f, 1},
                                            Anchor::kTopRight, {-20, -180}, {520, 330});
  for (const Row& row : rows) {
    engine::RectTransform* line =
        shell::ui::Node(&summary->transform(), row.name, Anchor::kTop, {0, y + 180}, {500, 50});
    Line(&line->transform(), "Caption", row.caption, Anchor::kLeft, {10, 0}, {240, 50},
         Theme::kBodySize, Theme::InkOnDark());
    order->*row.field = Line(&line->transform(), "Value", "", Anchor::kRight, {-10, 0}, {240, 50},
                             Theme::kBodySize, Theme::InkOnDark());
    y -= 60;
  }
  engine::RectTransform* instant = shell::ui::Node(&summary->transform(), "DeliveryInstant",
                                                   Anchor::kBottom, {0, 10}, {500, 60});
  auto on = Swatch({0.39f, 0.68f, 0.37f, 1});
  auto off = Swatch({0.5f, 0.5f, 0.55f, 1});
  order->toggleIconOn = on;
  order->toggleIconOff = off;
  engine::Image* toggle_image =
      shell::ui::Panel(&instant->transform(), "DeliveryInstantToggle", engine::Color::White(),
                       Anchor::kLeft, {10, 0}, {90, 50});
  // Starts with the same sprite as toggleIconOff, so the toggle reads as off before the order
  // first updates it.
  toggle_image->SetSprite(off);
  auto* toggle = toggle_image->game_object().AddComponent<engine::Button>();
  toggle->SetTargetGraphic(toggle_image);
  order->DeliveryInstantToggleButton = toggle;
  Line(&instant->transform(), "Caption", "Instant", Anchor::kLeft, {110, 0}, {150, 50},
       Theme::kBodySize, Theme::InkOnDark());
  order->DeliveryInstantPrice =
      Line(&instant->transform(), "DeliveryInstantPrice", "", Anchor::kRight, {-70, 0}, {120, 50},
           Theme::kBodySize, Theme::InkOnDark());
  // Kept as an object of its own so it can be shown or hidden apart from the price. It takes the
  // space from 60 to 20 left of the edge, and the price text ends at 70.
  order->DeliveryInstantIconObject =
      &shell::ui::Panel(&instant->transform(), "CreditIcon", {0.3f, 0.8f, 0.4f, 1}, Anchor::kRight,
                        {-20, 0}, {40, 40})
           ->game_object();
  order->OrderButton =
      shell::ui::CaptionedButton(f, "OrderButton", "Order", shell::ui::PrimaryButton(),
                                 Anchor::kBottomRight, {-20, 20}, {260, 70});
  // Handed over as functions, so rows and quantity buttons come into being when these are called
  // with a parent.
  order->rowTemplate = RowTemplate;
  order->multiplierTemplate = MultiplierTemplate;
  controller->order = order;
  // This is the very object that carries the Order component, so deactivating the wrapper also
  // disables the order.
  controller->orderWrapper = &frame->game_object();
  return order;
}

}  // namespace

// Builds the whole scene in code, from back to front: background, tabs, filter, list, bottom
// buttons, blocker, order panel, counters. Later siblings lie over earlier ones, so the order of
// these blocks is part of the layout.
void BuildCollectionScene() {
  shell::ui::EnsureEventSystem();
  engine::Canvas* canvas = shell::ui::ScreenCanvas("CollectionCanvas", 0);
  engine::Transform* top = &canvas->transform();
  shell::ui::FullPanel(top, "Background", {0.9f, 0.86f, 0.94f, 1})->SetRaycastTarget(false);

  engine::GameObject* root = engine::GameObject::Create("Collections", top);
  // Kept inactive while it is wired. On an active object the controller's Awake and OnEnable could
  // run as soon as it is added, with its scene pointers still null.
  root->SetActive(false);
  auto* controller = root->AddComponent<Controller>();
  controller->collectionIconsSpriteAtlas = TabIcons();
  engine::RectTransform* tabs = shell::ui::Node(top, "CollectionTabWrapper", Anchor::kTopLeft,
                                                {Theme::kPadding, -90}, {600, 56});
  tabs->game_object().SetTag("CollectionTabWrapper");
  controller->tabWrapper = &tabs->transform();
  controller->tabTemplate = TabTemplate;
  engine::Button* filter =
      shell::ui::CaptionedButton(top, "FilterButton", "Lowest", shell::ui::PrimaryButton(),
                                 Anchor::kTopLeft, {660, -90}, {220, 56});
  controller->filterButton = filter;
  controller->filterButtonText = shell::ui::CaptionOf(*filter);

  engine::Image* viewport =
      shell::ui::Panel(top, "List", {0, 0, 0, 0}, Anchor::kBottom, {0, 90}, {1240, 476});
  // Clips the cells to the 1240 wide viewport, which shows about two of them at a time.
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  list->axis = engine::RecyclingList::Axis::kHorizontal;
  // The list runs sideways, so this is the step in width: a 590 wide cell plus a gap of 14. Change
  // it together with the root size in CellTemplate.
  list->row_size = 604;
  list->AddTemplate(CellTemplate);
  controller->scroller = list;

  engine::RectTransform* controls = shell::ui::Node(
      top, "Controls", Anchor::kBottomRight, {-Theme::kPadding, Theme::kPadding / 2}, {420, 64});
  engine::Button* closet =
      shell::ui::CaptionedButton(&controls->transform(), "Closet", "Closet",
                                 shell::ui::PrimaryButton(), Anchor::kLeft, {0, 0}, {200, 64});
  closet->game_object().AddComponent<shell::ClosetIconButton>();
  engine::Button* home =
      shell::ui::CaptionedButton(&controls->transform(), "HomeButton", "Home",
                                 shell::ui::SecondaryButton(), Anchor::kRight, {0, 0}, {200, 64});
  // This button needs no handler here: its component is told the target scene and does the rest.
  home->game_object().AddComponent<shell::TransitionButton>()->TargetScene = model::GameScene::Home;

  // Comes after the tabs, filter, list and bottom buttons so that it covers them, and before the
  // order panel so that the panel stays within reach while the blocker is up.
  engine::Image* blocker = shell::ui::FullPanel(top, "BlockRaycast", Theme::Blocker());
  controller->blockRaycast = &blocker->game_object();
  BuildOrderPanel(top, controller);
  shell::BuildResourceCounters(top);
  // Must stay last: the controller starts here, and by now its buttons, list, blocker and order
  // panel are set.
  root->SetActive(true);
}

// Fills three hooks that the tutorial calls by name. The lambdas capture nothing and ask for the
// controller on each call, so they stay valid when the scene is left and loaded again, and do
// nothing while there is no controller.
void InstallCollectionTutorialActions() {
  shell::TutorialActions& actions = shell::TutorialActions::Get();
  actions.show_first_collection_order = [] {
    Controller* controller = Controller::Instance();
    if (!controller || controller->CurrentPool.empty()) return;
    const auto& first = controller->CurrentPool.front();
    // The order opens only if the first collection shown is unlocked; a null or locked first entry
    // leaves the screen as it is.
    if (first && first->ForceUnlock) controller->ShowOrder(first);
  };
  actions.tap_third_multiplier = [] {
    Controller* controller = Controller::Instance();
    Order* order = controller ? controller->order : nullptr;
    // The count check keeps GetChild(2) in range when the quantity buttons have not been made yet
    // or there are fewer than three.
    if (!order || !order->Multipliers || order->Multipliers->child_count() < 3) return;
    auto* third = order->Multipliers->GetChild(2)->game_object().GetComponent<Multiplier>();
    // Calls the handler directly, so the tutorial step does not depend on a touch reaching the
    // button.
    if (third) third->OnClick();
  };
  actions.make_instant_order = [] {
    Controller* controller = Controller::Instance();
    if (controller && controller->order) controller->order->MakeOrder(true);
  };
}

// Makes the scene available: sets the tutorial hooks, gives the store a way to open the screen,
// and registers the builder. The name "Collection" must be the same in the load call and in the
// registration.
void RegisterCollectionScene(engine::SceneManager& scenes) {
  InstallCollectionTutorialActions();
  store::StoreOpeners::Get().OpenCollections = [] {
    auto* manager = shell::GameManager::Instance();
    // The managers are looked up at the moment of the call, not at registration. If either is
    // missing, the request is dropped without a message.
    if (manager && manager->sceneControlsManager()) {
      manager->sceneControlsManager()->FadeAndLoadScene("Collection", {});
    }
  };
  scenes.Register("Collection", [](engine::Scene&) { BuildCollectionScene(); });
}

}  // namespace game::collections

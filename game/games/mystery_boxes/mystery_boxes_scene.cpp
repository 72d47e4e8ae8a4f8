// The "MysteryBox" scene: the player's avatar, the six collection pictures, the six slots with
// their boxes, and the control bar with the closet and the way home.
#include <memory>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/games/mystery_boxes/mystery_boxes_main.h"
#include "game/games/mystery_boxes/mystery_boxes_stage.h"
#include "game/shell/game_manager.h"
#include "game/shell/hud/resource_counters.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/widgets/shared_widgets.h"
#include "game/store/store_openers.h"

namespace game::mystery_boxes {

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// World position of the avatar's stage. Avatar and camera are both children of an object placed
// here, so their own coordinates stay small: the camera's local (0, 48, -10) becomes (-30000, 48,
// -10) in the world.
constexpr engine::Vector3 kStage{-30000, 0, 0};

// A plain square of one colour, standing in for a picture. Apply has to follow Fill, since the
// fill changes the texture's pixels and Apply is what hands them on for drawing.
std::shared_ptr<engine::Sprite> Swatch(engine::Color color) {
  auto texture = engine::Texture2D::Create(8, 8);
  texture->Fill(engine::Color32::FromColor(color));
  texture->Apply();
  return engine::Sprite::Create(texture);
}

// Builds the atlas that MysteryBoxesReward::InitWithRewardType searches by name. The four names
// added here must stay equal to the four it asks for, or the reward of that prize kind finds no
// picture.
std::shared_ptr<engine::SpriteAtlas> RewardIcons() {
  auto atlas = std::make_shared<engine::SpriteAtlas>("MysteryBoxIcons");
  // Adds a picture under its atlas name, which may differ from the resource's name: "Credits" is
  // read from "Credit". When the resource does not load, a coloured square takes the name, so a
  // lookup still finds an entry.
  auto load = [&](const char* name, const char* resource, engine::Color fallback) {
    auto sprite =
        engine::Resources::Load<engine::Sprite>(std::string("Sprites/Resources/") + resource);
    atlas->Add(name, sprite ? sprite : Swatch(fallback));
  };
  load("Coins", "Coins", {0.95f, 0.78f, 0.2f, 1});
  load("Credits", "Credit", {0.3f, 0.8f, 0.4f, 1});
  atlas->Add("Inventory", Swatch({0.55f, 0.4f, 0.25f, 1}));
  atlas->Add("mb_question_icon", Swatch({0.85f, 0.3f, 0.65f, 1}));
  return atlas;
}

// Returns a function that builds a new box under the given parent at each call. The atlas pointer
// is captured by value, so the icons outlive this call and are shared by the boxes built from one
// template.
engine::Prefab BoxTemplate(std::shared_ptr<engine::SpriteAtlas> icons) {
  return [icons](engine::Transform* parent) -> engine::GameObject* {
    engine::RectTransform* root =
        shell::ui::Node(parent, "Box", Anchor::kCenter, {0, 0}, {150, 150});
    engine::GameObject* object = &root->game_object();
    // The button reacts on the back panel, the largest part.
    engine::Image* back = shell::ui::Panel(&root->transform(), "Back", {0.42f, 0.26f, 0.52f, 1},
                                           Anchor::kCenter, {0, 10}, {140, 120});
    auto* button = object->AddComponent<engine::Button>();
    button->SetTargetGraphic(back);
    engine::Image* reward_image = shell::ui::Panel(
        &root->transform(), "Reward", engine::Color::White(), Anchor::kCenter, {0, -10}, {80, 80});
    reward_image->SetPreserveAspect(true);
    // The reward, the bottom and the top all refuse raycasts. A tap on them therefore falls
    // through to the back panel, the graphic the button answers for.
    reward_image->SetRaycastTarget(false);
    auto* preview = reward_image->game_object().AddComponent<shell::ItemPreview>();
    preview->itemImage = reward_image;
    auto* reward = reward_image->game_object().AddComponent<MysteryBoxesReward>();
    reward->currentTransform = engine::RectTransform::Of(reward_image->game_object());
    reward->itemPreview = preview;
    reward->iconsSpriteAtlas = icons;
    engine::Image* bottom = shell::ui::Panel(&root->transform(), "Bottom", {0.62f, 0.36f, 0.74f, 1},
                                             Anchor::kBottom, {0, 0}, {150, 70});
    bottom->SetRaycastTarget(false);
    engine::Image* top = shell::ui::Panel(&root->transform(), "Top", {0.84f, 0.46f, 0.86f, 1},
                                          Anchor::kTop, {0, 0}, {160, 80});
    top->SetRaycastTarget(false);
    // Added after the button on purpose: the box's Awake fetches the button from this same object
    // and keeps the pointer, and OnEnable subscribes through it. The part pointers may be filled
    // in afterwards, because neither of those two methods reads them.
    auto* box = object->AddComponent<MysteryBoxesBox>();
    box->backImage = back;
    box->bottomImage = bottom;
    box->topImage = top;
    box->reward = reward;
    return object;
  };
}

}  // namespace

// Builds the whole scene in code and wires it by pointers: the avatar, the item container, the box
// controller and the control bar are created one after the other and each is handed to the main
// component. The slots must exist and be laid out before boxes are shown, because boxes copy the
// slots' world positions.
void BuildMysteryBoxScene() {
  shell::ui::EnsureEventSystem();
  engine::Canvas* canvas = shell::ui::ScreenCanvas("MysteryBoxCanvas", 0);
  engine::Transform* top = &canvas->transform();
  shell::ui::FullPanel(top, "Background", {0.93f, 0.88f, 0.95f, 1})->SetRaycastTarget(false);
  engine::GameObject* root = engine::GameObject::Create("MysteryBox", top);
  engine::RectTransform* main_rect = engine::RectTransform::Of(*root);
  if (!main_rect) main_rect = shell::ui::FullNode(top, "MysteryBoxLayer");
  auto* main = root->AddComponent<MysteryBoxesMain>();
  // Started on its own, without the boot scene's run-long object, the scene is its own test bed.
  main->dataProvider = shell::GameManager::Instance()
                           ? MysteryBoxesMain::MysteryBoxesDataProvider::GraphApi
                           : MysteryBoxesMain::MysteryBoxesDataProvider::MockObject;
  main->currentRectTransform = shell::ui::FullNode(top, "FlyingRewards");

  // The player's avatar, drawn by its own camera far from the stage.
  engine::GameObject* stage = engine::GameObject::Create("MysteryBoxAvatarStage");
  stage->transform().SetPosition(kStage);
  auto* camera = engine::GameObject::Create("MysteryBoxAvatarCamera", &stage->transform())
                     ->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(340);
  camera->SetBackgroundColor(engine::Color::FromBytes(236, 232, 244, 255));
  camera->game_object().transform().SetLocalPosition({0, 48, -10});
  // The texture has the same proportions as the panel that shows it: 360 / 600 and 270 / 450 are
  // both 0.6. Change one without the other and the preserved aspect leaves empty margins around
  // the avatar.
  auto avatar_texture = engine::Texture2D::Create(360, 600);
  camera->SetTargetTexture(avatar_texture);
  engine::Image* view = shell::ui::Panel(top, "AvatarView", engine::Color::White(), Anchor::kLeft,
                                         {Theme::kPadding, -40}, {270, 450});
  view->SetSprite(engine::Sprite::Create(avatar_texture));
  view->SetPreserveAspect(true);
  view->SetRaycastTarget(false);
  avatar::AvatarOptions options;
  options.name = "MysteryBoxAvatar";
  main->avatarDressingController = avatar::InstantiateAvatar(&stage->transform(), options);

  // The collection's six pictures, each with its glow.
  engine::RectTransform* items =
      shell::ui::Node(top, "CollectionItems", Anchor::kTop, {120, -80}, {780, 120});
  auto* container = items->game_object().AddComponent<MysteryBoxesItemsContainer>();
  // Six places 130 apart, centred on the row: x runs -325, -195, -65, 65, 195, 325. The outermost
  // glow ends at 325 + 58 = 383, inside the row's half width of 390.
  for (int i = 0; i < 6; ++i) {
    engine::Vector2 at{-325.0f + 130.0f * static_cast<float>(i), 0};
    // The glow is made before its picture and at the same spot. Being 116 wide against 100, it
    // shows as a rim of 8 units on each side.
    engine::Image* light = shell::ui::Panel(&items->transform(), "Light" + std::to_string(i),
                                            {1, 0.9f, 0.4f, 1}, Anchor::kCenter, at, {116, 116});
    light->SetRaycastTarget(false);
    engine::Image* picture =
        shell::ui::Panel(&items->transform(), "Image" + std::to_string(i), engine::Color::White(),
                         Anchor::kCenter, at, {100, 100});
    picture->SetPreserveAspect(true);
    picture->SetRaycastTarget(false);
    auto* preview = picture->game_object().AddComponent<shell::ItemPreview>();
    preview->itemImage = picture;
    // The same index ties a picture to its glow, so both arrays have to be filled in step.
    container->images[i] = preview;
    container->lights[i] = light;
  }
  main->itemsContainer = container;

  // Six slots laid out by a grid that widens with the screen.
  engine::RectTransform* slots_rect =
      shell::ui::Node(top, "Slots", Anchor::kCenter, {150, -70}, {1280, 1000});
  // The slot area is laid out in large units and shrunk as a whole: its height of 1000 covers 450
  // on the canvas. Boxes are not children of it, so they take over the scaled positions but not
  // the scale.
  slots_rect->transform().SetLocalScale({0.45f, 0.45f, 1});
  auto* grid = slots_rect->game_object().AddComponent<engine::GridLayoutGroup>();
  grid->constraint = engine::GridLayoutGroup::Constraint::kFixedColumnCount;
  // Three columns turn the six slots into two rows.
  grid->constraint_count = 3;
  grid->child_alignment = engine::TextAnchor::kMiddleCenter;
  auto* slots = slots_rect->game_object().AddComponent<MysteryBoxesSlotsContainer>();
  for (int i = 0; i < 6; ++i) {
    engine::RectTransform* slot = shell::ui::Node(
        &slots_rect->transform(), "Slot" + std::to_string(i), Anchor::kTopLeft, {0, 0}, {100, 100});
    slot->game_object().AddComponent<MysteryBoxesSlot>();
    // The order of pushing defines the slot index, which PositionForSlot and the boxes' own
    // boxIndex rely on.
    slots->slots.push_back(&slot->game_object());
  }
  auto* fitter = slots_rect->game_object().AddComponent<MysteryBoxesSlotsFitter>();
  fitter->slotsContainer = slots_rect;
  fitter->grid = grid;
  // Run by hand so that the width and cell size are set before the layout pass on the next line.
  // Without the two calls in this order the slots could still sit at their creation places when
  // the first boxes read them.
  fitter->Update();
  engine::RunLayouts(*slots_rect);

  // Boxes get a full-size layer of their own, since the controller spawns them under its own
  // transform. Under the slot area the grid would arrange them too and work against the shuffle's
  // movements.
  engine::RectTransform* stage_rect = shell::ui::FullNode(top, "Boxes");
  auto* boxes = stage_rect->game_object().AddComponent<MysteryBoxesController>();
  boxes->slotsContainer = slots;
  // The atlas is built once here and shared through the template, not once per box.
  boxes->boxTemplate = BoxTemplate(RewardIcons());
  main->boxesController = boxes;

  // The control bar: the closet (where a won piece flies) and the way home.
  engine::RectTransform* controls = shell::ui::Node(top, "Controls", Anchor::kBottomRight,
                                                    {-Theme::kPadding, Theme::kPadding}, {440, 64});
  engine::Button* closet =
      shell::ui::CaptionedButton(&controls->transform(), "Closet", "Closet",
                                 shell::ui::PrimaryButton(), Anchor::kLeft, {0, 0}, {200, 64});
  closet->game_object().AddComponent<shell::ClosetIconButton>();
  engine::Button* home =
      shell::ui::CaptionedButton(&controls->transform(), "HomeButton", "Home",
                                 shell::ui::SecondaryButton(), Anchor::kRight, {0, 0}, {200, 64});
  home->game_object().AddComponent<shell::TransitionButton>()->TargetScene = model::GameScene::Home;
  main->controls = &controls->transform();
  shell::BuildResourceCounters(top);
}

// Connects the scene in two ways: the opener lets other screens ask for it, and the registration
// tells the scene manager how to build it. Both use the name "MysteryBox", which has to match for
// the opener to reach the builder.
void RegisterMysteryBoxScene(engine::SceneManager& scenes) {
  store::StoreOpeners::Get().OpenMysteryBoxes = [] {
    // The manager is looked up at the time of the call, not when the opener is installed. Without
    // a manager or its scene controls, the request does nothing.
    auto* manager = shell::GameManager::Instance();
    if (manager && manager->sceneControlsManager()) {
      manager->sceneControlsManager()->FadeAndLoadScene("MysteryBox", {});
    }
  };
  scenes.Register("MysteryBox", [](engine::Scene&) { BuildMysteryBoxScene(); });
}

}  // namespace game::mystery_boxes

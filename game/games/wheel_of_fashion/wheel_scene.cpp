/*
 * Builds the wheel screen in code: camera, turning disc, sector templates, avatar, buttons and the
 * component that runs a spin. The helpers at the top return sprites or prefabs, and a prefab here
 * is a function that creates its objects only when it is called with a parent.
 * BuildWheelOfFashionScene makes the world objects first, then the canvas, and last hands what a
 * spin needs to WheelOfFashionInit, which the spin button calls. Components with fields to fill
 * are mostly added under inactive objects, so that activation finds them complete. The free-spin
 * notice is built separately, on a canvas of its own.
 */
#include "game/games/wheel_of_fashion/wheel_scene.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/text.h"
#include "engine/gfx/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/games/wheel_of_fashion/wheel_of_fashion.h"
#include "game/shell/game_manager.h"
#include "game/shell/hud/resource_counters.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::games {

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;
using Reward = model::WheelOfFashion::Reward;

// The disc, the pointer and the running lights are placed from this point, so changing it moves
// them together; the avatar has a fixed position of its own.
constexpr engine::Vector3 kWheelCentre{-3.6f, 0.3f, 0};
// Sector content sits this far out from the centre, and is drawn in these units (an icon's
// larger side is 28 of them).
constexpr float kContentRadius = 4.3f;
// At this scale a 28-unit icon measures 28 * 0.045 = 1.26 world units on its larger side.
constexpr float kContentScale = 0.045f;

// A one-colour square with its pivot in the middle, at 100 pixels to the unit: a size of 64 gives
// a sprite 0.64 units wide.
std::shared_ptr<engine::Sprite> Plain(int size, engine::Color32 colour) {
  auto texture = engine::Texture2D::Create(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) texture->SetPixel32(x, y, colour);
  }
  return engine::Sprite::Create(texture, {0, 0, float(size), float(size)}, {0.5f, 0.5f}, 100);
}

// A picture missing from the resources is replaced by a 64-pixel square in the fallback colour, so
// the scene can still be built without its art.
std::shared_ptr<engine::Sprite> WheelSprite(const std::string& name, engine::Color32 fallback) {
  if (auto sprite = engine::Resources::Load<engine::Sprite>("Sprites/WheelOfFashion/" + name)) {
    return sprite;
  }
  return Plain(64, fallback);
}

// A sector template: the icon of its type (28 units on its larger side) at the rim end and,
// for amounts, a column of digits below it.
engine::Prefab SectorTemplate(std::string type) {
  // The type is captured by copy because the prefab is called after SectorTemplate has returned.
  return [type](engine::Transform* parent) {
    engine::GameObject* sector = engine::GameObject::Create("Sector", parent);
    engine::GameObject* content = engine::GameObject::Create("Content", &sector->transform());
    // The sector's origin stays at its parent's origin and only the content is pushed out along y,
    // so rotating the sector swings the content round the rim.
    content->transform().SetLocalPosition({0, kContentRadius, -0.01f});
    content->transform().SetLocalScale({kContentScale, kContentScale, 1});
    auto* item = sector->AddComponent<WheelOfFashionRewardItem>();
    item->rewardType = type;
    engine::GameObject* icon = engine::GameObject::Create("TitleIcon", &content->transform());
    auto* renderer = icon->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(WheelSprite("Sector" + type, {200, 200, 200, 255}));
    if (renderer->sprite()) {
      engine::Bounds drawn = renderer->sprite()->bounds();
      float larger = std::max(drawn.size.x, drawn.size.y);
      // The fallback square is 0.64 units wide, which gives 28 / 0.64 = 43.75. A sprite without
      // size keeps a scale of 1, which avoids dividing by zero.
      float scale = larger > 0 ? 28.0f / larger : 1;
      icon->transform().SetLocalScale({scale, scale, 1});
    }
    icon->transform().SetLocalPosition({0, 0, 0});
    item->titleIcon = renderer;
    // Only the two amount types get digits; for the others bodyText is not assigned here. The text
    // hangs from its top centre, 18 units below the icon's centre, which leaves 4 units under the
    // lower edge of a square icon at -14.
    if (type == Reward::RewardTypeMallCredits || type == Reward::RewardTypeMallDollars) {
      engine::GameObject* text = engine::GameObject::Create("BodyText", &content->transform());
      text->transform().SetLocalPosition({0, -18, 0});
      auto* body = text->AddComponent<engine::TextRenderer>();
      body->SetFont(engine::Font::Default());
      body->SetFontSize(32);
      body->SetCharacterSize(0.3f);
      body->SetAnchor(engine::TextAnchor::kUpperCenter);
      body->SetColor(engine::Color::FromBytes(44, 30, 56));
      // Above the disc (1) and below the running dots (6) and the pointer (8).
      body->SetSortingOrder(4);
      item->bodyText = body;
    }
    return sector;
  };
}

engine::Prefab RewardViewTemplate() {
  return [](engine::Transform* parent) {
    engine::RectTransform* root =
        shell::ui::Node(parent, "RewardView", Anchor::kCenter, {0, 0}, {200, 200});
    auto* view = root->game_object().AddComponent<WheelOfFashionRewardView>();
    engine::Image* glow =
        shell::ui::Icon(&root->transform(), "Lights", WheelSprite("Glow", {255, 230, 120, 160}),
                        Anchor::kCenter, {0, 0}, {260, 260});
    // Neither picture takes raycasts, so a prize shown over a button does not swallow the click.
    glow->SetRaycastTarget(false);
    // The icon starts without a sprite, which has to be set through view->itemIcon. Its aspect is
    // preserved, so a picture that is not square is fitted into the 150 by 150 area without
    // stretching.
    engine::Image* icon = shell::ui::Icon(&root->transform(), "ItemIcon", nullptr, Anchor::kCenter,
                                          {0, 0}, {150, 150});
    icon->SetPreserveAspect(true);
    icon->SetRaycastTarget(false);
    view->lights = glow;
    view->itemIcon = icon;
    return &root->game_object();
  };
}

engine::Prefab DotTemplate() {
  return [](engine::Transform* parent) {
    engine::GameObject* dot = engine::GameObject::Create("Dot", parent);
    auto* renderer = dot->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(WheelSprite("Dot", {255, 246, 200, 255}));
    renderer->SetSortingOrder(6);
    return dot;
  };
}

}  // namespace

void BuildWheelOfFashionScene() {
  shell::ui::EnsureEventSystem();
  engine::GameObject* camera_object = engine::GameObject::Create("Main Camera");
  camera_object->SetTag("MainCamera");
  auto* camera = camera_object->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(8.2f);
  camera->SetBackgroundColor({0.21f, 0.15f, 0.28f, 1});
  camera_object->transform().SetPosition({0, 0, -10});

  // The holder turns freely; the wheel inside it is set to the stop angle.
  engine::GameObject* holder = engine::GameObject::Create("WheelHolder");
  holder->transform().SetPosition(kWheelCentre);
  // The wheel is a child of the holder, so the angle on screen is the sum of both rotations: a
  // holder at 90 degrees with the wheel at 30 shows the disc at 120.
  engine::GameObject* wheel = engine::GameObject::Create("Wheel", &holder->transform());
  auto* disc = wheel->AddComponent<engine::SpriteRenderer>();
  disc->SetSprite(WheelSprite("Wheel", {214, 64, 140, 255}));
  disc->SetSortingOrder(1);
  engine::GameObject* pointer = engine::GameObject::Create("Pointer");
  auto* pointer_image = pointer->AddComponent<engine::SpriteRenderer>();
  pointer_image->SetSprite(WheelSprite("Pointer", {200, 40, 60, 255}));
  pointer_image->SetSortingOrder(8);
  pointer_image->SetFlipY(true);
  // The height is 0.3 + 5.6 = 5.9, beyond the sector content at radius 4.3. The pointer is no
  // child of the holder, so it stays still while the wheel turns.
  pointer->transform().SetPosition(kWheelCentre + engine::Vector3{0, 5.6f, -0.1f});

  engine::GameObject* lights = engine::GameObject::Create("RunningCircles");
  lights->transform().SetPosition(kWheelCentre);
  lights->SetActive(false);
  auto* circles = lights->AddComponent<WheelOfFashionRunningCirclesFX>();
  circles->circle = DotTemplate();
  // The lights object lies outside the holder, so dots placed under it do not turn with the disc.
  circles->parent = lights;
  lights->SetActive(true);

  engine::GameObject* rewards_object = engine::GameObject::Create("Rewards");
  rewards_object->SetActive(false);
  auto* rewards = rewards_object->AddComponent<WheelOfFashionRewards>();
  for (std::string_view type :
       {Reward::RewardTypeWhammy, Reward::RewardTypeMallDollars, Reward::RewardTypeMallCredits,
        Reward::RewardTypePremiumGift, Reward::RewardTypeMysteryGift, Reward::RewardTypeFreeSpin,
        Reward::RewardTypeMojo, Reward::RewardTypeCollection, Reward::RewardTypeStockroom}) {
    // Each entry pairs a type's text with its template, and both keep their own string copy. A
    // type absent from the list above has no template here, so a new reward type must be added to
    // it.
    rewards->rewards.push_back({std::string(type), SectorTemplate(std::string(type))});
  }
  rewards_object->SetActive(true);

  // The model beside the wheel.
  avatar::AvatarOptions avatar_options;
  avatar_options.name = "WheelAvatar";
  // Without a game manager the options keep their default catalogue, and the avatar is still
  // requested.
  if (shell::GameManager* manager = shell::GameManager::Instance()) {
    avatar_options.catalogue = manager->CatalogueController();
  }
  avatar::DressingController* model = avatar::InstantiateAvatar(nullptr, avatar_options);
  // The result can be null; the same pointer goes to init->avatarDressingController below, so that
  // field can be null too.
  if (model) {
    model->transform().SetLocalScale({0.02f, 0.02f, 1});
    model->transform().SetPosition({7.2f, -4.2f, 0});
  }

  // The screen: counters, the spin and home buttons, where prizes fly.
  engine::Canvas* canvas = shell::ui::ScreenCanvas("WheelCanvas", 0);
  engine::Transform* top = &canvas->transform();
  shell::BuildResourceCounters(top);
  engine::Button* spin =
      shell::ui::CaptionedButton(top, "SpinButton", "Spin", shell::ui::PrimaryButton(),
                                 Anchor::kBottom, {-180, Theme::kPadding}, {220, 72});
  engine::Button* home =
      shell::ui::CaptionedButton(top, "HomeButton", "Home", shell::ui::SecondaryButton(),
                                 Anchor::kTopRight, {-Theme::kPadding, -96}, {160, 52});
  engine::RectTransform* closet_target = shell::ui::Node(
      top, "ClosetTarget", Anchor::kBottomLeft, {Theme::kPadding, Theme::kPadding}, {80, 80});
  shell::ui::Label(&closet_target->transform(), "Caption", "Closet",
                   {Theme::kSmallSize, Theme::InkOnDark()});
  engine::RectTransform* stockroom_target = shell::ui::Node(
      top, "StockroomTarget", Anchor::kBottomRight, {-Theme::kPadding, Theme::kPadding}, {80, 80});
  shell::ui::Label(&stockroom_target->transform(), "Caption", "Stock",
                   {Theme::kSmallSize, Theme::InkOnDark()});
  engine::RectTransform* flights = shell::ui::FullNode(top, "Flights");

  engine::GameObject* root = engine::GameObject::Create("WheelOfFashionInit");
  // The root is switched off before the spinner is created beneath it, so neither the spinner nor
  // init is active until the fields of both are set.
  root->SetActive(false);
  engine::GameObject* spinner_object = engine::GameObject::Create("Spinner", &root->transform());
  auto* spinner = spinner_object->AddComponent<WheelOfFashionSpinner>();
  spinner->wheel = wheel;
  spinner->wheelHolder = holder;
  auto* init = root->AddComponent<WheelOfFashionInit>();
  init->rewardsInfo = rewards;
  init->spinner = spinner;
  // The parent is the wheel and not the holder, so whatever is placed under it follows both the
  // stop angle and the free turn.
  init->rewardsParent = wheel;
  init->avatarDressingController = model;
  init->rewardView = RewardViewTemplate();
  init->transformCanvas = &flights->game_object();
  init->targetCloset = &closet_target->game_object();
  init->targetStockroom = &stockroom_target->game_object();
  init->collectionUnlockIcon = WheelSprite("CollectionUnlock", {120, 200, 120, 255});
  init->moxieIcon = WheelSprite("Moxie", {255, 170, 40, 255});
  root->SetActive(true);

  // The listener holds a Ref and tests it at each click, so a click that comes after the component
  // is gone does nothing.
  engine::Ref<WheelOfFashionInit> spin_target(init);
  spin->on_click().AddListener([spin_target] {
    if (spin_target) spin_target->Spin();
  });
  home->on_click().AddListener([] {
    // The manager is looked up at each click instead of being captured; without it or its scene
    // controls the button does nothing.
    shell::GameManager* manager = shell::GameManager::Instance();
    if (manager && manager->sceneControlsManager()) {
      manager->sceneControlsManager()->FadeAndLoadScene("Home", {});
    }
  });
}

void RegisterWheelOfFashionScene(engine::SceneManager& scenes) {
  // Only the builder is stored here, and no object is created until it is called. It ignores its
  // Scene argument because the objects go into the scene being built.
  scenes.Register(kWheelOfFashionScene, [](engine::Scene&) { BuildWheelOfFashionScene(); });
}

void AddWheelOfFashionPopups() {
  engine::Canvas* canvas = shell::ui::ScreenCanvas("WheelPopupsCanvas", 690);
  engine::GameObject* holder =
      engine::GameObject::Create("WheelOfFashionPopups", &canvas->transform());
  holder->AddComponent<engine::RectTransform>();
  shell::ui::Stretch(engine::RectTransform::Of(*holder));
  // The holder stays off until popups has both its notice and its button.
  holder->SetActive(false);
  auto* popups = holder->AddComponent<WheelOfFashionPopups>();
  engine::Image* notice = shell::ui::Panel(holder->transform().parent(), "FreeSpinNotice",
                                           Theme::Panel(), Anchor::kCenter, {0, 0}, {520, 260});
  // The panel is created under the canvas and then moved under the holder, whose active state
  // governs it from here on.
  notice->transform().SetParent(&holder->transform(), false);
  shell::ui::Label(&notice->transform(), "Text", "You got a free spin!",
                   {Theme::kHeadingSize, Theme::Ink()}, Anchor::kTop, {0, -40}, {480, 80});
  engine::Button* accept = shell::ui::CaptionedButton(
      &notice->transform(), "AcceptButton", "Accept", shell::ui::PrimaryButton(), Anchor::kBottom,
      {0, Theme::kPadding}, {220, 64});
  popups->popUpFreeSpinObject = &notice->game_object();
  popups->acceptButton = accept;
  // Switched off before the holder is switched on, so the notice does not appear at once; it shows
  // when popUpFreeSpinObject is activated.
  notice->game_object().SetActive(false);
  holder->SetActive(true);
}

}  // namespace game::games

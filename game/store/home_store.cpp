/*
 * Builds the player's own store scene and runs its controls: the panel buttons, the greeting
 * popups, the drop-down menu and the gift box. BuildHomeStoreScene creates the floor world first,
 * then the canvas, and ties both together in one HomeStore component. Clicks go through the shared
 * StoreOpeners table, and a raycast blocker is raised just before a panel opens over the floor.
 * When the scene starts, players outside the tutorial get greeting popups, while those still in it
 * are sent back to their step by AtTheEnd. The slot machine lives in the mall scene, so it is
 * reached by leaving values in net::Auth for that scene's own start.
 */
#include "game/store/home_store.h"

#include <algorithm>
#include <string>

#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/texture.h"
#include "engine/routine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/hud/resource_counters.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/store_seams.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/bundle_offer_popup.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shop/shop_scene.h"
#include "game/store/home_camera_drag.h"
#include "game/store/mall_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_openers.h"

namespace game::store {

namespace {

// Non-owning pointer to the current HomeStore, set in Awake and cleared in OnDestroy. Callers of
// Instance() have to test it, since it is null outside the Home scene.
HomeStore* g_home = nullptr;
shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// Stays silent when there is no sound manager, so menu code can call it without a check of its
// own.
void PlayMenuClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->clickMenuSound);
}

bool WebBuild() { return net::Settings::RuntimePlatform() == std::string_view("webgl"); }

}  // namespace

// Several stored steps share one object, because the tutorial resumes at the start of a group
// rather than in its middle: a stored step of 17 gives "Step16", and 12 gives "Step13" although
// its number is lower. Step 20, zero, negative values and anything above 22 give nullopt, so
// nothing is resumed. The returned views point at string literals and stay valid for the whole
// run.
std::optional<std::string_view> TutorialStepObjectFor(int32_t step) {
  if (step >= 1 && step <= 11) return "Step1";
  if (step >= 12 && step <= 14) return "Step13";
  if (step >= 15 && step <= 19) return "Step16";
  if (step >= 21 && step <= 22) return "Step22";
  return std::nullopt;
}

// Pure decision with no side effects; ShowInitPopups acts on the result and records what was
// shown. With five_day_shown true, fashion_show_shown false, web_build false and able_to_join_show
// true, the result is the rate prompt plus the fashion show and no calendar.
InitPopups ChooseInitPopups(bool five_day_shown, bool fashion_show_shown, bool web_build,
                            bool able_to_join_show) {
  InitPopups popups;
  // Independent of the other two, so the rate prompt can follow a calendar or a fashion show
  // popup.
  popups.rate_prompt = !web_build;
  popups.calendar = !five_day_shown;
  // Reads popups.calendar, so it has to come after the line that sets it. That keeps the calendar
  // and the fashion show from opening on top of each other; the show waits for a later start of
  // the scene.
  popups.fashion_show_join =
      !popups.calendar && !web_build && !fashion_show_shown && able_to_join_show;
  return popups;
}

// ---- HomeStore ------------------------------------------------------------------------------

HomeStore* HomeStore::Instance() { return g_home; }

// The newest instance takes over without checking for an older one, unlike MallStore, where the
// first one stays.
void HomeStore::Awake() { g_home = this; }

void HomeStore::OnDestroy() {
  // When a new Home scene has already registered itself, the old one being destroyed must not wipe
  // the new pointer.
  if (g_home == this) g_home = nullptr;
}

// Pairs with OnDisable: each listener added here is stored in listeners_ with its token, so that a
// disable and enable cycle does not leave a button firing twice. Null buttons are skipped, so the
// fields have to be assigned before this runs.
void HomeStore::OnEnable() {
  // Plays the menu click before the action, so the sound is heard even when the action finds
  // nothing to open.
  auto on = [this](engine::Button* button, std::function<void()> action) {
    if (!button) return;
    listeners_.emplace_back(button, button->on_click().AddListener([action] {
      PlayMenuClick();
      action();
    }));
  };
  // The blocker goes over the floor only when a panel really opens.
  auto panel = [this](const std::function<void()>& open, std::string_view name) {
    // With an empty opener the blocker must stay off: no panel would appear, so nothing would be
    // there to lower it again and the floor would stay covered.
    if (!open) {
      store::Open(nullptr, name);
      return;
    }
    if (blockRaycast) blockRaycast->SetActive(true);
    open();
  };
  // The lambdas below keep a reference to this table and read its entries at click time, so an
  // opener filled in after OnEnable is still found.
  StoreOpeners& o = StoreOpeners::Get();
  // The opener takes a callback, so it is wrapped to fit the plain void() that panel expects. The
  // wrapper itself is never empty, which is why the entry is tested first and an empty function
  // passed in its place; otherwise panel would raise the blocker for a closet that cannot open.
  on(closetButton.get(), [panel, &o] {
    panel(o.OpenOwnCloset ? [&o] {
      o.OpenOwnCloset([] {
        if (auto* m = Manager(); m && m->sceneControlsManager()) {
          m->sceneControlsManager()->StopLoadingAnimation();
        }
      });
    } : std::function<void()>(), "ClosetController.OpenOwnCloset");
  });
  // Passes false where GiftBox::OnPointerClick passes true, so the opener can tell the button from
  // the box on the counter.
  on(giftsButton.get(), [panel, &o] {
    panel(o.OpenGifts ? [&o] { o.OpenGifts(false); } : std::function<void()>(),
          "GiftsController.Open");
  });
  on(settingsButton.get(), [panel, &o] { panel(o.OpenSettings, "AppSettings.Open"); });
  on(calendarButton.get(), [panel, &o] { panel(o.OpenCalendar, "CalendarController.Open"); });
  on(mallsButton.get(), [panel, &o] { panel(o.OpenMalls, "MallsController.Open"); });
  on(neighborsButton.get(), [panel, &o] { panel(o.OpenNeighbors, "NeighborsController.Open"); });
  // The slot machine is shown by the mall scene, so this prepares a visit instead of opening a
  // panel. The store id, floor and auto-open flag have to be set before the fade begins, because
  // MallStore::Start reads them; turning the overlay off makes its DenyAccess false, so players
  // who are not VIP get in too.
  on(slotMachineButton.get(), [] {
    shell::GameManager* m = Manager();
    if (!m) return;
    net::Auth::SetStoreId(m->Game()->slotMachineMallId);
    net::Auth::SetStoreFloor(1);
    net::Auth::SetAutoOpenSlotMachine(1);
    shell::MallStoreOverlay::Set(false);
    if (m->sceneControlsManager()) m->sceneControlsManager()->FadeAndLoadScene("MallStore", {});
  });
  on(fashionShowButton.get(),
     [panel, &o] { panel(o.OpenFashionShowLobby, "FashionShowController.Open"); });
  // Registered without the on helper, so logging out plays no menu click.
  if (logOutButton) {
    listeners_.emplace_back(logOutButton.get(), logOutButton->on_click().AddListener([] {
      if (auto* m = Manager()) m->LogOut();
    }));
  }
  if (auto* controls = engine::GameObject::FindObjectOfType<shell::SceneControlsManager>(true)) {
    // The null button marks this entry as the scene controls' event and not a click; OnDisable
    // relies on that to choose where the token is given back.
    listeners_.emplace_back(nullptr, controls->AtTheEnd.Subscribe([this] { AtTheEnd(); }));
  }
}

void HomeStore::OnDisable() {
  for (auto& [button, token] : listeners_) {
    if (button) {
      // The token belongs to this button's own click event, so listeners added by other code stay
      // in place.
      button->on_click().RemoveListener(token);
    } else if (auto* controls =
                   engine::GameObject::FindObjectOfType<shell::SceneControlsManager>(true)) {
      // The controls object is looked up again instead of being kept, so if it has gone in the
      // meantime there is simply nothing to unsubscribe from.
      controls->AtTheEnd.Unsubscribe(token);
    }
  }
  listeners_.clear();
}

// Runs once the scene is built: it trims the buttons for guests, lowers the blocker, shows the
// floor and then offers the popups. The blocker goes down before any popup is opened, so a popup
// that raises it is not undone here.
void HomeStore::Start() {
  if (!net::Auth::VisitedHomeScene()) net::Auth::ForgetVisitedHomeScene();
  if (net::Auth::IsGuest()) {
    // The unread badge is a child of the gifts button, so it disappears along with it.
    if (giftsButton) giftsButton->game_object().SetActive(false);
    if (neighborsButton) neighborsButton->game_object().SetActive(false);
  }
  if (blockRaycast) blockRaycast->SetActive(false);
  if (storeGameObject) storeGameObject->ShowStore();
  shell::GameManager* m = Manager();
  // The opposite condition to the one in AtTheEnd, so a player gets either the greeting popups or
  // the resumed tutorial step, not both.
  if (m && !m->User()->Stats->Tutorial()) ShowInitPopups();
  ShowPersonalizedAdsPopup();
}

void HomeStore::ShowInitPopups() {
  shell::GameManager* m = Manager();
  if (!m) return;
  engine::Log("DeepLinksManager.ProcessClearanceHelpRequestIfAny");
  // The two "already shown" flags are kept on the game manager and not on this component, so they
  // do not depend on how long this HomeStore lives.
  InitPopups popups = ChooseInitPopups(m->FiveDayGiftsPopupShowed, m->FashionShowPopupShowed,
                                       WebBuild(), m->IsAbleToJoinFashionShow());
  // No flag is recorded for the rate prompt here, so outside the web build it is scheduled each
  // time this method runs.
  if (popups.rate_prompt) StartRoutine(AskRatePromptLater());
  if (popups.calendar) {
    // Set before the opener is called, so the popup counts as shown even when no opener is
    // registered.
    m->FiveDayGiftsPopupShowed = true;
    Open(StoreOpeners::Get().OpenCalendar, "CalendarController.Open");
  } else if (popups.fashion_show_join) {
    m->FashionShowPopupShowed = true;
    Open(StoreOpeners::Get().OpenFashionShowJoin, "FashionShowController.Open(Join)");
  }
}

// The opener is looked up after the wait, not before it, so one registered during the delay is
// still used.
engine::Routine HomeStore::AskRatePromptLater() {
  co_await engine::WaitForSeconds(kRatePromptDelay);
  Open(StoreOpeners::Get().AskRatePrompt, "Rate prompt");
}

void HomeStore::ShowPersonalizedAdsPopup() {
  shell::GameManager* m = Manager();
  if (!m || !m->User() || !m->User()->Info.holds_value()) return;
  // Kept as the game does it: an unanswered question is recorded as consent (see the issue).
  if (m->User()->Info->Personalized_Ads == model::PersonalizedAds::Na) {
    m->User()->Info->Personalized_Ads = model::PersonalizedAds::Yes;
    m->SetPersonalizedAdsForUser(true);
  }
}

// Works in one direction only: it clears the badge and the jumping box once the gift list is
// empty, and leaves both alone while gifts remain. GiftBox::Show and the scene builder are what
// make them visible.
void HomeStore::CheckReceivedGiftsAmount() {
  shell::GameManager* m = Manager();
  if (!m || !m->User()->ReceivedGifts->empty()) return;
  if (giftsUnreadCounter) giftsUnreadCounter->SetActive(false);
  if (giftJumpingBox) {
    if (auto* box = giftJumpingBox->GetComponent<GiftBox>()) box->Hide();
  }
}

// Follows the calendar with at most one bundle offer: the campaign of highest priority that
// CheckIfCanBeShown accepts. Missing game data ends it quietly, and a standard exception is
// logged, so a bad campaign cannot break the closing of the calendar.
void HomeStore::OnCalendarClose() {
  try {
    shell::GameManager* m = Manager();
    if (!m || !m->Game() || !m->Game()->campaigns || !m->Game()->campaigns->bundle) return;
    // A copy is sorted, so the list in the game data keeps its own order.
    auto campaigns = *m->Game()->campaigns->bundle;
    // Highest priority first, with a null campaign counted as 0. The sort is stable, so equal
    // priorities keep their listed order: for A=1, B=5, C=5 the tries go B, C, A.
    std::stable_sort(campaigns.begin(), campaigns.end(), [](const auto& a, const auto& b) {
      return (a ? a->Priority : 0) > (b ? b->Priority : 0);
    });
    for (const auto& campaign : campaigns) {
      // Null entries have to be dropped here because the sort keeps them in the list.
      if (!campaign || !shell::BundleOfferQuilloraPopup::CheckIfCanBeShown(campaign)) continue;
      if (auto* popups = shell::PopupsWindowManager::Instance()) {
        popups->StartRoutine(popups->OpenBundleOfferPopup(campaign));
      } else {
        engine::Log("PopupsWindowManager.OpenBundleOfferPopup: not available yet");
      }
      // Stops at the first eligible campaign even when the popup manager is missing, so lower
      // priorities are not tried in its place.
      return;
    }
  } catch (const std::exception& e) {
    engine::Log(std::string("fail to show bundle popup: ") + e.what());
  }
}

// Listens to the scene controls' event of the same name and resumes the tutorial there. Steps
// without an object, such as 20, show nothing.
void HomeStore::AtTheEnd() {
  shell::GameManager* m = Manager();
  if (!m || !m->User()->Stats->Tutorial()) return;
  if (auto step = TutorialStepObjectFor(net::Auth::TutorialStep())) {
    StoreOpeners::Get().ShowStep(*step);
  }
}

// ---- SubMenu --------------------------------------------------------------------------------

void SubMenu::OnEnable() {
  if (actionButton) {
    // The token is kept, but _isActive alone decides whether the one button opens or closes, so
    // Open and Close have to keep that flag in step with what is on screen.
    action_token_ = actionButton->on_click().AddListener([this] {
      if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
      if (_isActive) {
        Close();
      } else {
        Open();
      }
    });
  }
}

void SubMenu::OnDisable() {
  if (actionButton) actionButton->on_click().RemoveAllListeners();
}

// The entries get their click listeners here and lose them in Close, so they respond only while
// the menu is open. Open and Close have to alternate: a second Open without a Close would add each
// listener again.
void SubMenu::Open() {
  _isActive = true;
  if (animator) animator->SetTrigger("Opened");
  // The panel lies behind the menu and catches clicks outside it, which is how tapping elsewhere
  // closes the menu.
  if (eventTriggerPanelButton) eventTriggerPanelButton->game_object().SetActive(true);
  auto add = [this](engine::Button* button, std::function<void()> action) {
    if (button) open_listeners_.emplace_back(button, button->on_click().AddListener(action));
  };
  add(eventTriggerPanelButton.get(), [this] { Close(); });
  add(lookBookButton.get(), [] {
    PlayMenuClick();
    // Guests get the alert and the menu stays open, so they can still pick another entry.
    if (net::Auth::IsGuest()) {
      StoreOpeners::Get().ShowSystemMessage(
          "This option is only available when you connect with Facebook!",
          model::SystemMessageType::Alert);
      return;
    }
    shell::GameManager* m = Manager();
    if (!m) return;
    // Has to be set before the fade, since the next scene has no other word from here about whose
    // look book to show.
    m->lookBookLaunchUserId = net::Auth::UserId();
    if (m->sceneControlsManager()) m->sceneControlsManager()->FadeAndLoadScene("LookBook", {});
  });
  add(clearanceButton.get(), [this] {
    // Closes first, so the menu's panel is already gone when the popup opens.
    Close();
    store::Open(StoreOpeners::Get().OpenClearance, "PopupsWindowManager.OpenClearancePopup");
  });
  add(fashionShowButton.get(), [this] { Close(); });
  // Keeps the toggle on top of its siblings, so it can still be pressed to close the menu.
  if (actionButton) actionButton->transform().SetAsLastSibling();
}

void SubMenu::Close() {
  _isActive = false;
  if (animator) animator->SetTrigger("Closed");
  if (eventTriggerPanelButton) eventTriggerPanelButton->game_object().SetActive(false);
  // Close can run from inside a click on one of these very buttons, so the listener being executed
  // may be among those removed. Nothing after this loop may count on the entries still being
  // registered.
  for (auto& [button, token] : open_listeners_) button->on_click().RemoveListener(token);
  open_listeners_.clear();
}

// ---- GiftBox --------------------------------------------------------------------------------

void GiftBox::Start() {
  shell::GameManager* m = Manager();
  if (!m || m->User()->ReceivedGifts->empty()) {
    Hide();
  } else {
    Show();
  }
}

// Picture, tap area, animator and flag change together here and in Hide. IsReceived is false while
// gifts are waiting; if the tap area were left on in Hide, an invisible box would still take
// clicks.
void GiftBox::Show() {
  if (_image) _image->SetEnabled(true);
  if (_tapArea) _tapArea->SetEnabled(true);
  if (_animator) _animator->SetBool("IsReceived", false);
  IsReceived = false;
}

void GiftBox::Hide() {
  if (_image) _image->SetEnabled(false);
  if (_tapArea) _tapArea->SetEnabled(false);
  if (_animator) _animator->SetBool("IsReceived", true);
  IsReceived = true;
}

void GiftBox::OnPointerClick(engine::PointerEventData&) {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  // Checked before the blocker is raised, for the same reason as in HomeStore::OnEnable: without a
  // panel nothing would lower it.
  if (!StoreOpeners::Get().OpenGifts) {
    store::Open(nullptr, "GiftsController.Open");
    return;
  }
  if (HomeStore* home = HomeStore::Instance(); home && home->blockRaycast) {
    home->blockRaycast->SetActive(true);
  }
  StoreOpeners::Get().OpenGifts(true);
}

// ---- the scene ------------------------------------------------------------------------------

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// A plain square picture, for pieces the content does not ship.
std::shared_ptr<engine::Sprite> PlainSprite(int size, engine::Color32 colour, engine::Vector2 pivot,
                                            float ppu) {
  auto texture = engine::Texture2D::Create(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      texture->SetPixel32(x, y, edge ? engine::Color32(255, 255, 255, 255) : colour);
    }
  }
  return engine::Sprite::Create(texture, {0, 0, float(size), float(size)}, pivot, ppu);
}

// Never returns the missing picture as null: a 64-pixel square in the fallback colour takes its
// place, so the scene stays usable without that content.
std::shared_ptr<engine::Sprite> StoreSprite(std::string_view name, engine::Color32 fallback) {
  if (auto sprite = engine::Resources::Load<engine::Sprite>("Sprites/Store/" + std::string(name))) {
    return sprite;
  }
  return PlainSprite(64, fallback, {0.5f, 0.5f}, 100);
}

}  // namespace

// Shared by the store scenes, so it holds nothing specific to Home. The returned object is linked
// to its parent, grid and avatar, but its floor is not shown until a scene component calls
// ShowStore or ShowNeighborStore.
StoreGameObject* BuildStoreFloorWorld() {
  shell::ui::EnsureEventSystem();
  // The world: camera, background that pans, the floor's pictures and the grid.
  engine::GameObject* camera_object = engine::GameObject::Create("CAMERA_MAIN");
  camera_object->SetTag("MainCamera");
  auto* camera = camera_object->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  // Lies inside the 1.4 to 3.3 zoom range given to the drag component below, so the first zoom
  // does not make the view jump.
  camera->SetOrthographicSize(3.0f);
  camera->SetBackgroundColor({0.16f, 0.13f, 0.2f, 1});
  camera_object->transform().SetPosition({7.5f, -2.4f, -10});

  // The grid spans x 0.86 .. 14.86 and y -0.67 .. -5.3 in the world.
  // Down to below the floor row, so the buttons at the bottom do not hide it.
  engine::Bounds floor_box({7.8f, -3.0f, 0}, {15.8f, 6.8f, 1});
  engine::GameObject* background = engine::GameObject::Create("Background");
  auto* background_box = background->AddComponent<engine::BoxCollider>();
  // Depth 5 puts the collider behind the store parent at depth 2, as seen from the camera at -10,
  // so things on the floor come before the background when a tap is resolved.
  background_box->SetCenter({floor_box.center.x, floor_box.center.y, 5});
  // Much larger than the floor box, so a drag can also begin outside the floor's pictures.
  background_box->SetSize({60, 40, 1});
  auto* drag = background->AddComponent<QLHomeCameraDrag>();
  drag->MainCamera = camera;
  drag->boundsBox = floor_box;
  drag->OrthoSizeMin = 1.4f;
  drag->OrthoSizeMax = 3.3f;

  engine::GameObject* store_parent = engine::GameObject::Create("StoreParent");
  store_parent->transform().SetPosition({0, 0, 2});

  engine::GameObject* store_object = engine::GameObject::Create("StoreGameObject");
  auto* store = store_object->AddComponent<StoreGameObject>();
  store->StoreParent = store_parent;
  store->hangerSprite = StoreSprite("Hanger", {170, 170, 180, 255});
  store->cloudsSprite = StoreSprite("Clouds", {240, 240, 250, 220});
  store->coinBubbleSprite = StoreSprite("CoinBubble", {255, 240, 200, 255});
  // Loaded without a fallback, unlike its neighbours, so this sprite may be null.
  store->coinIconSprite = engine::Resources::Load<engine::Sprite>("Sprites/Resources/Coins");
  store->trophySprite = StoreSprite("Trophy", {205, 127, 50, 255});

  engine::GameObject* grid_object = engine::GameObject::Create("StoreGrid");
  auto* grid = grid_object->AddComponent<StoreGrid>();
  // The pivot {0, 1} places a cell by its top left corner, so cells run right and down from their
  // position.
  grid->cellSprite = PlainSprite(62, {255, 255, 255, 255}, {0, 1}, 1);
  // Reaches only the cells that exist once StoreGrid has been added; a cell made later has to take
  // its picture from grid->cellSprite.
  for (StoreCell* cell : grid_object->GetComponentsInChildren<StoreCell>(true)) {
    if (cell->sRenderer) cell->sRenderer->SetSprite(grid->cellSprite);
  }
  store->storeGrid = grid;

  // The owner's avatar.
  avatar::AvatarOptions avatar_options;
  avatar_options.name = "StoreAvatar";
  avatar_options.is_user_avatar = true;
  if (shell::GameManager* manager = Manager()) {
    avatar_options.catalogue = manager->CatalogueController();
  }
  if (avatar::DressingController* avatar = avatar::InstantiateAvatar(nullptr, avatar_options)) {
    // The figure is drawn in far larger units than the world: 1000 of its units become 3.4 here.
    avatar->transform().SetLocalScale({0.0034f, 0.0034f, 1});
    avatar->transform().SetPosition({3.5f, -5.0f, 1});
    store->AvatarDressing = avatar;
  }

  return store;
}

// The order matters in places: the floor comes first because HomeStore points to it, the gifts
// button has to exist before its badge, and DefaultUIParts is filled before the elevator is
// appended to it.
void BuildHomeStoreScene() {
  StoreGameObject* store = BuildStoreFloorWorld();
  // The gift box on the counter.
  engine::GameObject* gift_object = engine::GameObject::Create("GiftBox");
  auto* gift_image = gift_object->AddComponent<engine::SpriteRenderer>();
  gift_image->SetSprite(StoreSprite("GiftBox", {220, 60, 90, 255}));
  gift_image->SetSortingOrder(sorting::Register + 15);
  auto* gift_box_area = gift_object->AddComponent<engine::BoxCollider>();
  if (gift_image->sprite()) {
    // The collider takes the sprite's unscaled size; the scale set on the object afterwards
    // applies to picture and tap area alike, so they keep matching.
    engine::Bounds b = gift_image->sprite()->bounds();
    gift_box_area->SetCenter(b.center);
    gift_box_area->SetSize({b.size.x, b.size.y, 1});
  }
  auto* gift_box = gift_object->AddComponent<GiftBox>();
  gift_box->_image = gift_image;
  gift_box->_tapArea = gift_box_area;
  auto* gift_animator = gift_object->AddComponent<engine::Animator>();
  gift_animator->SetController("Animators/GiftJumpingBox");
  gift_box->_animator = gift_animator;
  gift_object->transform().SetLocalScale(StoreGrid::GraphicsScale);
  store->GiftBoxObject = gift_object;

  // The screen.
  engine::Canvas* canvas = shell::ui::ScreenCanvas("HomeCanvas", 0);
  engine::Transform* top = &canvas->transform();
  shell::BuildResourceCounters(top);
  auto* home = canvas->game_object().AddComponent<HomeStore>();
  home->storeGameObject = store;
  home->giftJumpingBox = gift_object;

  // Created before the button bar, so in sibling order it lies beneath the buttons. It starts out
  // active and HomeStore::Start switches it off.
  engine::Image* blocker = shell::ui::FullPanel(top, "BlockRaycast", {0, 0, 0, 0.35f});
  home->blockRaycast = &blocker->game_object();

  // Pairs each button with the HomeStore field that receives it. The order of the table is the
  // order on screen from left to right, so a new button needs just a row here, a field and a
  // listener in OnEnable, as long as the bar has room.
  struct Entry {
    const char* name;
    const char* caption;
    engine::Ref<engine::Button> HomeStore::*field;
  };
  const Entry entries[] = {
      {"ClosetButton", "Closet", &HomeStore::closetButton},
      {"GiftsButton", "Gifts", &HomeStore::giftsButton},
      {"CalendarButton", "Calendar", &HomeStore::calendarButton},
      {"MallsButton", "Malls", &HomeStore::mallsButton},
      {"NeighborsButton", "Neighbors", &HomeStore::neighborsButton},
      {"SlotMachineButton", "Slots", &HomeStore::slotMachineButton},
      {"FashionShowButton", "Fashion Show", &HomeStore::fashionShowButton},
      {"SettingsButton", "Settings", &HomeStore::settingsButton},
  };
  engine::RectTransform* bar =
      shell::ui::Node(top, "Buttons", Anchor::kBottom, {0, Theme::kPadding}, {1240, 64});
  float x = -620 + 78;
  for (const Entry& entry : entries) {
    engine::Button* button = shell::ui::CaptionedButton(
        &bar->transform(), entry.name, entry.caption, shell::ui::PrimaryButton(), Anchor::kLeft,
        {x - 78 + 620, 0}, {146, 60});
    (home->*entry.field) = button;
    x += 156;
  }
  // The shop, the club and the rewarded ad: a row under the counters, between the menu and
  // "Log out", where it hides no part of the floor's middle.
  engine::RectTransform* shop_row =
      shell::ui::Node(top, "ShopButtons", Anchor::kTop, {0, -96}, {1240, 64});
  shop::AddHomeShopButtons(&shop_row->transform());
  engine::Button* log_out =
      shell::ui::CaptionedButton(top, "LogOutButton", "Log out", shell::ui::SecondaryButton(),
                                 Anchor::kTopRight, {-Theme::kPadding, -96}, {160, 52});
  home->logOutButton = log_out;

  // The gifts badge over the gifts button.
  engine::Image* badge =
      shell::ui::Panel(&home->giftsButton->transform(), "GiftsUnreadCounter",
                       {0.86f, 0.2f, 0.3f, 1}, Anchor::kTopRight, {8, 8}, {28, 28});
  home->giftsUnreadCounter = &badge->game_object();
  // Starts hidden when there is no manager or no gift; later on CheckReceivedGiftsAmount hides it
  // once the list is empty.
  if (shell::GameManager* m = Manager(); !m || m->User()->ReceivedGifts->empty()) {
    badge->game_object().SetActive(false);
  }

  // The drop-down menu.
  engine::RectTransform* menu_node =
      shell::ui::Node(top, "SubMenu", Anchor::kTopLeft, {Theme::kPadding, -96}, {200, 240});
  auto* sub_menu = menu_node->game_object().AddComponent<SubMenu>();
  engine::Button* panel = shell::ui::CaptionedButton(
      top, "SubMenuPanel", "", shell::ui::SecondaryButton(), Anchor::kCenter, {0, 0}, {1280, 720});
  if (auto* image = panel->game_object().GetComponent<engine::Image>()) {
    // Almost invisible, but the image stays in place so that the panel can still receive clicks.
    image->SetColor({0, 0, 0, 0.01f});
  }
  panel->game_object().SetActive(false);
  sub_menu->eventTriggerPanelButton = panel;
  sub_menu->actionButton =
      shell::ui::CaptionedButton(&menu_node->transform(), "MenuButton", "More",
                                 shell::ui::SecondaryButton(), Anchor::kTopLeft, {0, 0}, {160, 52});
  sub_menu->lookBookButton = shell::ui::CaptionedButton(&menu_node->transform(), "LookBookButton",
                                                        "Look Book", shell::ui::SecondaryButton(),
                                                        Anchor::kTopLeft, {0, -60}, {160, 52});
  sub_menu->clearanceButton = shell::ui::CaptionedButton(&menu_node->transform(), "ClearanceButton",
                                                         "Clearance", shell::ui::SecondaryButton(),
                                                         Anchor::kTopLeft, {0, -120}, {160, 52});
  sub_menu->fashionShowButton = shell::ui::CaptionedButton(
      &menu_node->transform(), "MenuFashionShowButton", "Shows", shell::ui::SecondaryButton(),
      Anchor::kTopLeft, {0, -180}, {160, 52});
  // The side games.
  const std::pair<const char*, const char*> games[] = {{"CollectionsButton", "Collections"},
                                                       {"MysteryBoxButton", "Mystery"}};
  // Continues the column of menu entries, which sit 60 apart, so these two land at -240 and -300.
  float game_y = -240;
  for (const auto& [name, caption] : games) {
    engine::Button* button = shell::ui::CaptionedButton(&menu_node->transform(), name, caption,
                                                        shell::ui::SecondaryButton(),
                                                        Anchor::kTopLeft, {0, game_y}, {160, 52});
    bool collections = std::string_view(name) == "CollectionsButton";
    // These two are wired once here and not in SubMenu::Open, so they do not depend on the menu
    // being open and do not close it. The bool is captured by value, because the loop variables
    // are gone by the time of a click.
    button->on_click().AddListener([collections] {
      if (collections) {
        Open(StoreOpeners::Get().OpenCollections, "Collections");
      } else {
        Open(StoreOpeners::Get().OpenMysteryBoxes, "MysteryBoxes");
      }
    });
    game_y -= 60;
  }
  // The click-catching panel was created after the menu node and would otherwise cover it, so that
  // each press on an entry would only close the menu.
  menu_node->transform().SetAsLastSibling();

  // The selection buttons of edit mode.
  store->ButtonRemoveFurniture = shell::ui::CaptionedButton(
      top, "ButtonRemoveFurniture", "To stock", shell::ui::SecondaryButton(), Anchor::kRight,
      {-Theme::kPadding, 60}, {160, 52});
  store->ButtonSellFurniture =
      shell::ui::CaptionedButton(top, "ButtonSellFurniture", "Sell", shell::ui::SecondaryButton(),
                                 Anchor::kRight, {-Theme::kPadding, 0}, {160, 52});
  store->ButtonDeleteGoodFromFurniture = shell::ui::CaptionedButton(
      top, "ButtonDeleteGoodFromFurniture", "To stock", shell::ui::SecondaryButton(),
      Anchor::kRight, {-Theme::kPadding, -60}, {160, 52});

  // These parts are listed on the store object, while the button bar and the counters are handed
  // to BuildEditModeUi separately. Any other control that should give way in edit mode belongs in
  // this list.
  store->DefaultUIParts = {&shop_row->game_object(), &log_out->game_object(),
                           &menu_node->game_object()};
  engine::Transform* counters = top->Find("ResourceCounters");
  BuildEditModeUi(top, store, &bar->game_object(), counters ? &counters->game_object() : nullptr);
  if (StoreOpeners::Get().AddElevator) StoreOpeners::Get().AddElevator(top);
  // Floors are changed outside edit mode; there the widget would stand over the tabs' row and
  // the selection buttons at the right edge.
  if (engine::Transform* elevator = top->Find("Elevator")) {
    store->DefaultUIParts.push_back(&elevator->game_object());
  }
}

// The Home scene is built by the callback when it is loaded, not at registration, so it sees the
// game manager's state of that moment.
void RegisterStoreScenes(engine::SceneManager& scenes) {
  scenes.Register("Home", [](engine::Scene&) { BuildHomeStoreScene(); });
  RegisterVisitScenes(scenes);
}

}  // namespace game::store

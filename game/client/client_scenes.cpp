/*
 * Wires the client's subsystems into the engine's scene list and the boot scene.
 * RegisterClientScenes registers the scenes at once but only stores the work for the run-long
 * screens in the shell options; that part runs when the boot scene is built. AddPersistentScreens
 * then adds the screens and connects the tutorial with the store in both directions. The order of
 * the calls is part of the behaviour in both functions.
 */
#include "game/client/client_scenes.h"

#include <utility>

#include "engine/core/event.h"
#include "engine/core/scene.h"
#include "game/closet/closet_controller.h"
#include "game/closet/closet_test_scenes.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/fashion_show/fashion_show_lobby.h"
#include "game/games/fashion_show/fashion_show_runway.h"
#include "game/games/look_book/look_book_controller.h"
#include "game/games/mystery_boxes/mystery_boxes_main.h"
#include "game/games/slot_machine/slot_machine.h"
#include "game/games/wheel_of_fashion/wheel_scene.h"
#include "game/shell/tutorial/tutorial.h"
#include "game/shell/tutorial_link.h"
#include "game/social/calendar/calendar_controller.h"
#include "game/social/clearance/clearance_popup.h"
#include "game/social/elevator/floor_picker.h"
#include "game/social/gifts/gifts_controller.h"
#include "game/social/malls/malls_controller.h"
#include "game/social/neighbors/neighbors_controller.h"
#include "game/social/selectors/friend_selectors.h"
#include "game/social/settings/app_settings.h"
#include "game/store/home_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_openers.h"

namespace game::client {

namespace {
// The store screens the tutorial's steps act on, and the tutorial the store's screens reach.
void InstallTutorialActions() {
  // Each action looks the store up at the moment it is called, not here, so the actions can be
  // installed before a store exists. While there is none, they do nothing.
  shell::TutorialActions& actions = shell::TutorialActions::Get();
  actions.set_edit_mode = [](bool on) {
    if (auto* store = store::StoreGameObject::Instance()) store->SetEditMode(on);
  };
  actions.on_stockroom_click = [] {
    if (auto* store = store::StoreGameObject::Instance()) store->OnStockroomClick();
  };
  actions.on_back_click = [] {
    if (auto* store = store::StoreGameObject::Instance()) store->OnBackClick();
  };
  actions.on_furniture_click = [] {
    if (auto* store = store::StoreGameObject::Instance()) store->OnFurnitureClick();
  };
  // The coin bubble listens to the steps through the store's seam. Through the link's events:
  // the tutorial's component wakes only after the boot scene's builder, which runs this.
  // One pair for the run: a boot scene built again replaces them.
  static engine::ScopedSubscription change, render;
  // The step number is passed on unchanged, so a listener on the store's side sees the same value
  // the tutorial raised.
  change = shell::TutorialLink::Change().SubscribeScoped(
      [](int32_t step) { store::StoreOpeners::TutorialChange().Raise(step); });
  render = shell::TutorialLink::Render().SubscribeScoped(
      [](int32_t step) { store::StoreOpeners::TutorialRender().Raise(step); });
  store::StoreOpeners& openers = store::StoreOpeners::Get();
  // The opposite direction: store code calls these openers and they forward to the tutorial link.
  openers.DoClickOnStep = [](int32_t step) { shell::TutorialLink::DoClickOnStep(step); };
  openers.HideAllSteps = [] { shell::TutorialLink::HideAllSteps(); };
  openers.ShowStep = [](std::string_view step) { shell::TutorialLink::ShowStep(step); };
}
}  // namespace

// Runs while the boot scene is being built. The closet has to exist before the tutorial that
// drives it.
void AddPersistentScreens() {
  closet::AddCloset();
  // After the closet, which it drives.
  shell::AddTutorial();
  InstallTutorialActions();
  games::fashion_show::InstallFashionShowOpeners();
  social::InstallElevator();
  social::InstallCalendar();
  social::InstallAppSettings();
  social::AddClearance();
  social::AddFriendSelectors();
  social::AddGiftsPanel();
  social::AddNeighborsPanel();
  social::AddMallsPanel();
  games::AddWheelOfFashionPopups();
  games::slot_machine::InstallSlotMachineOpener();
}

void RegisterClientScenes(engine::SceneManager& scenes, shell::ShellSceneOptions options) {
  // The caller's callback is moved out first because the next statement overwrites that field. It
  // still runs, after the client's own screens, and may be unset.
  auto extra = std::move(options.add_persistent_screens);
  options.add_persistent_screens = [extra = std::move(extra)] {
    AddPersistentScreens();
    if (extra) extra();
  };
  // The store scenes first: "Home" is theirs.
  store::RegisterStoreScenes(scenes);
  closet::RegisterClosetTestScenes(scenes);
  collections::RegisterCollectionScene(scenes);
  mystery_boxes::RegisterMysteryBoxScene(scenes);
  games::fashion_show::RegisterFashionShowScene(scenes);
  games::look_book::RegisterLookBookScene(scenes);
  games::RegisterWheelOfFashionScene(scenes);
  // The shell comes last so that its plain "Home" can give way to the store's. `options` is moved
  // from here and must not be used afterwards.
  shell::RegisterShellScenes(scenes, std::move(options));
}

// The name must match exactly. On false nothing has been registered, so the caller can go on to
// the full client.
bool RegisterStandAloneScene(engine::SceneManager& scenes, std::string_view name) {
  if (name != "MysteryBox") return false;
  mystery_boxes::RegisterMysteryBoxScene(scenes);
  return true;
}

}  // namespace game::client

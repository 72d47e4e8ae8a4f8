#include "game/client/client_scenes.h"

#include <utility>

#include "engine/core/scene.h"
#include "game/closet/closet_controller.h"
#include "game/games/slot_machine/slot_machine.h"
#include "game/games/wheel_of_fashion/wheel_scene.h"
#include "game/store/home_store.h"

namespace game::client {

void AddPersistentScreens() {
  closet::AddCloset();
  games::AddWheelOfFashionPopups();
  games::slot_machine::InstallSlotMachineOpener();
}

void RegisterClientScenes(engine::SceneManager& scenes, shell::ShellSceneOptions options) {
  auto extra = std::move(options.add_persistent_screens);
  options.add_persistent_screens = [extra = std::move(extra)] {
    AddPersistentScreens();
    if (extra) extra();
  };
  // The store scenes first: "Home" is theirs.
  store::RegisterStoreScenes(scenes);
  games::RegisterWheelOfFashionScene(scenes);
  shell::RegisterShellScenes(scenes, std::move(options));
}

}  // namespace game::client

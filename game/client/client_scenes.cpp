#include "game/client/client_scenes.h"

#include <utility>

#include "engine/core/scene.h"
#include "game/closet/closet_controller.h"
#include "game/social/calendar/calendar_controller.h"
#include "game/social/clearance/clearance_popup.h"
#include "game/social/elevator/floor_picker.h"
#include "game/social/settings/app_settings.h"
#include "game/store/home_store.h"

namespace game::client {

void AddPersistentScreens() {
  closet::AddCloset();
  social::InstallElevator();
  social::InstallCalendar();
  social::InstallAppSettings();
  social::AddClearance();
}

void RegisterClientScenes(engine::SceneManager& scenes, shell::ShellSceneOptions options) {
  auto extra = std::move(options.add_persistent_screens);
  options.add_persistent_screens = [extra = std::move(extra)] {
    AddPersistentScreens();
    if (extra) extra();
  };
  // The store scenes first: "Home" is theirs.
  store::RegisterStoreScenes(scenes);
  shell::RegisterShellScenes(scenes, std::move(options));
}

}  // namespace game::client

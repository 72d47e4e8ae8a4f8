#include "game/client/client_scenes.h"

#include <utility>

#include "engine/core/scene.h"
#include "game/closet/closet_controller.h"
#include "game/social/gifts/gifts_controller.h"
#include "game/social/malls/malls_controller.h"
#include "game/social/neighbors/neighbors_controller.h"
#include "game/social/selectors/friend_selectors.h"
#include "game/store/home_store.h"

namespace game::client {

void AddPersistentScreens() {
  closet::AddCloset();
  social::AddFriendSelectors();
  social::AddGiftsPanel();
  social::AddNeighborsPanel();
  social::AddMallsPanel();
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

#include "game/client/client_scenes.h"

#include <utility>

#include "engine/core/scene.h"
#include "game/closet/closet_controller.h"
#include "game/games/fashion_show/fashion_show_lobby.h"
#include "game/games/fashion_show/fashion_show_runway.h"
#include "game/games/look_book/look_book_controller.h"
#include "game/store/home_store.h"

namespace game::client {

void AddPersistentScreens() {
  closet::AddCloset();
  games::fashion_show::InstallFashionShowOpeners();
}

void RegisterClientScenes(engine::SceneManager& scenes, shell::ShellSceneOptions options) {
  auto extra = std::move(options.add_persistent_screens);
  options.add_persistent_screens = [extra = std::move(extra)] {
    AddPersistentScreens();
    if (extra) extra();
  };
  // The store scenes first: "Home" is theirs.
  store::RegisterStoreScenes(scenes);
  games::fashion_show::RegisterFashionShowScene(scenes);
  games::look_book::RegisterLookBookScene(scenes);
  shell::RegisterShellScenes(scenes, std::move(options));
}

}  // namespace game::client

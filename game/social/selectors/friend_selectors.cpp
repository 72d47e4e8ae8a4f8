#include "game/social/selectors/friend_selectors.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/social/selectors/multi_friend_selector.h"
#include "game/social/selectors/single_friend_selector.h"

namespace game::social {

void AddFriendSelectors() {
  // The boot scene is still being built: its pop-up manager has not woken yet.
  shell::PopupsWindowManager* popups = shell::PopupsWindowManager::Instance();
  if (!popups) popups = engine::GameObject::FindObjectOfType<shell::PopupsWindowManager>(true);
  if (!popups) {
    engine::LogWarning("The friend selectors need the pop-up manager of the boot scene");
    return;
  }
  AddSingleFriendSelector(*popups);
  AddMultiFriendSelector(*popups);
}

}  // namespace game::social

/*
 * Starts the scene's loading animation when a ticket is made and stops it at most once per ticket,
 * whoever asks first.
 */
#include "game/shell/windows/loading_overlay.h"

#include "game/shell/game_manager.h"

namespace game::shell {

namespace {
SceneControls* Controls() {
  GameManager* manager = GameManager::Instance();
  return manager ? manager->sceneControlsManager() : nullptr;
}
}  // namespace

std::shared_ptr<LoadingOverlayTicket> LoadingOverlayTicket::Show() {
  // Plain new, because std::make_shared cannot reach the private constructor.
  std::shared_ptr<LoadingOverlayTicket> ticket(new LoadingOverlayTicket());
  if (SceneControls* controls = Controls()) controls->PlayLoadingAnimation("");
  return ticket;
}

void LoadingOverlayTicket::Hide() {
  if (hidden_) return;
  // Set before stopping, so the destructor's own Hide finds nothing left to do.
  hidden_ = true;
  if (SceneControls* controls = Controls()) controls->StopLoadingAnimation();
}

}  // namespace game::shell

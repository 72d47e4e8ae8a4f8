/*
 * Small helpers for the game screens that reach the shared managers and pass one request on. The
 * sound or game manager is looked up afresh on each call and a missing one turns the call into
 * nothing, so screens can use them without checks of their own.
 */
#include "game/games/common/games_shared.h"

#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "game/shell/game_manager.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/sound/sound_manager.h"

namespace game::games {

void SetShown(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}
void SetShown(engine::Component* component, bool shown) {
  if (component) component->game_object().SetActive(shown);
}

void PlayClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

void PlayMenuClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->clickMenuSound);
}

void PlayOverlay() {
  auto* manager = shell::GameManager::Instance();
  if (manager && manager->sceneControlsManager())
    manager->sceneControlsManager()->PlayLoadingAnimation("");
}

void StopOverlay() {
  auto* manager = shell::GameManager::Instance();
  if (manager && manager->sceneControlsManager())
    manager->sceneControlsManager()->StopLoadingAnimation();
}

void ChangeScene(std::string_view scene) {
  auto* manager = shell::GameManager::Instance();
  if (manager && manager->sceneControlsManager())
    manager->sceneControlsManager()->FadeAndLoadScene(scene, {});
}

void BlockSceneInput(bool block) {
  auto* manager = shell::GameManager::Instance();
  if (!manager) return;
  // The input block belongs to the concrete scene controls class, hence the cast; controls of
  // another type are left alone.
  if (auto* controls = dynamic_cast<shell::SceneControlsManager*>(manager->sceneControlsManager()))
    controls->BlockRaycasts(block);
}

model::DictionaryFashionShow::Duration TimeLeft(const model::DictionaryFashionShow& show) {
  // The clock is read on each call, so a running countdown has to ask again to move on.
  return show.TimeLeft(engine::Engine::Current().wall_clock());
}

// Both arguments are taken by value: the routine outlives the call that starts it, and its frame
// keeps them alive while it waits.
engine::Routine AfterRequest(engine::Routine request, std::function<void()> after) {
  co_await request;
  if (after) after();
}

}  // namespace game::games

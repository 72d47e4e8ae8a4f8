/*
 * Supplies the shared frame of home-screen panels, their button bindings, and null-tolerant access
 * to sound and the loading overlay. A panel is built with its two closing buttons unbound, binds
 * them through PanelListeners, and unbinds them with RemoveAll. Closing finishes in the frame's
 * clip-end handler, which hides the objects, so a close action has to lead to that clip.
 */
#include "game/social/home_panel/home_panel.h"

#include "engine/anim/message_handlers.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "game/shell/game_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/store/home_store.h"
#include "game/store/store_openers.h"

namespace game::social {

shell::ui::WindowParts BuildHomePanel(engine::Transform* canvas, std::string_view name,
                                      std::string title, engine::Vector2 size) {
  shell::ui::WindowParts parts = shell::ui::BuildWindow(canvas, name, std::move(title), size);
  // Drops whatever BuildWindow bound, so a tap runs only what the panel adds later.
  parts.close_button->on_click().RemoveAllListeners();
  parts.blocker_button->on_click().RemoveAllListeners();
  engine::GameObject* blocker = &parts.blocker->game_object();
  engine::GameObject* root = parts.root;
  // Captures plain pointers by value because `parts` is a local that is gone when the clip ends;
  // both objects must still exist then.
  engine::MessageHandlers::On(*parts.frame).Register("OnCloseClipFinished", [blocker, root](int) {
    blocker->SetActive(false);
    root->SetActive(false);
    // The home screen raised its own blocker when the panel's button was tapped.
    if (store::HomeStore* home = store::HomeStore::Instance(); home && home->blockRaycast) {
      home->blockRaycast->SetActive(false);
    }
  });
  return parts;
}

engine::Transform* HomeCanvas() {
  store::HomeStore* home = store::HomeStore::Instance();
  return home ? &home->transform() : nullptr;
}

void LogNoHomeScreen(std::string_view name) { engine::Log(std::string(name) + ": no home screen"); }

// A null button is skipped; otherwise its token is kept, since removal needs the button and token
// together.
void PanelListeners::Add(engine::Button* button, std::function<void()> action) {
  if (button) listeners_.emplace_back(button, button->on_click().AddListener(std::move(action)));
}

void PanelListeners::AddClose(engine::Button* close, engine::Button* blocker,
                              std::function<void()> close_panel) {
  Add(close, [close_panel] {
    PlayClick();
    close_panel();
  });
  Add(blocker, close_panel);
}

void PanelListeners::RemoveAll() {
  // The stored buttons are raw pointers, so this must run while they are still alive. Clearing
  // afterwards makes a repeated call harmless and stops bindings piling up when the panel is
  // reactivated.
  for (auto& [button, token] : listeners_) button->on_click().RemoveListener(token);
  listeners_.clear();
}

void PlayClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

void Message(std::string_view text, model::SystemMessageType type) {
  store::StoreOpeners::Get().ShowSystemMessage(text, type);
}

namespace {
shell::SceneControls* Controls() {
  shell::GameManager* manager = shell::GameManager::Instance();
  return manager ? manager->sceneControlsManager() : nullptr;
}
}  // namespace

void StartOverlay() {
  if (auto* controls = Controls()) controls->PlayLoadingAnimation("");
}

void StopOverlay() {
  if (auto* controls = Controls()) controls->StopLoadingAnimation();
}

}  // namespace game::social

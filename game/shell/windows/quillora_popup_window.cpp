/*
 * Ties shared pop-ups to their animation: Close only runs a callback and fires a trigger, and the
 * clip events registered through HookWindowClips then raise the blocker, play the click and
 * finally deactivate the window. Adopt binds a window skeleton's parts, after which
 * AddCloseListeners can connect the two buttons. ModalWindowEvent takes the same clip events but
 * also resets scale and alpha.
 */
#include "game/shell/windows/quillora_popup_window.h"

#include "engine/anim/animator.h"
#include "engine/anim/message_handlers.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/sound/sound_manager.h"

namespace game::shell {

void FadeWholeFrame(const ui::WindowParts& parts) {
  auto* group = parts.frame->GetComponent<engine::CanvasGroup>();
  if (!group || !parts.animator) return;
  // Both callbacks test this reference on each call; with the group gone, reads give 1.0 and
  // writes do nothing.
  engine::Ref<engine::CanvasGroup> target(group);
  parts.animator->SetAlphaTarget(
      engine::AlphaTarget([target] { return target ? target->alpha() : 1.0f; },
                          [target](float alpha) {
                            if (target) target->SetAlpha(alpha);
                          },
                          group));
}

void QuilloraPopupWindow::Close() {
  if (OnClose) OnClose();
  if (animator) animator->SetTrigger(engine::Animator::StringToHash("Closed"));
}

void QuilloraPopupWindow::OnOpenClipStarted() {
  if (blockRaycast) blockRaycast->SetActive(true);
}

void QuilloraPopupWindow::OnCloseClipStarted() {
  if (CloseSoundEnabled && soundManager) soundManager->PlayClickSound();
}

void QuilloraPopupWindow::OnCloseClipFinished() {
  if (blockRaycast) blockRaycast->SetActive(false);
  game_object().SetActive(false);
}

void QuilloraPopupWindow::Adopt(const ui::WindowParts& parts) {
  closeButton = parts.close_button;
  titleLabel = parts.title;
  animator = parts.animator;
  blockRaycast = &parts.blocker->game_object();
  blockRaycastButton = parts.blocker_button;
  FadeWholeFrame(parts);
  // Clears whatever is on the buttons, so AddCloseListeners has to run after Adopt, or its
  // listeners would be removed here too.
  parts.close_button->on_click().RemoveAllListeners();
  parts.blocker_button->on_click().RemoveAllListeners();
  HookWindowClips(*parts.frame, this);
}

void QuilloraPopupWindow::AddCloseListeners() {
  // Keeps a repeated call from leaving two listeners on a button, which would run Close twice per
  // click.
  RemoveCloseListeners();
  if (closeButton) close_token_ = closeButton->on_click().AddListener([this] { Close(); });
  if (blockRaycastButton) {
    blocker_token_ =
        blockRaycastButton->on_click().AddListener([this] { CloseOnOutOfBoundsAction(); });
  }
}

void QuilloraPopupWindow::RemoveCloseListeners() {
  if (closeButton && close_token_) closeButton->on_click().RemoveListener(close_token_);
  if (blockRaycastButton && blocker_token_) {
    blockRaycastButton->on_click().RemoveListener(blocker_token_);
  }
  // With empty tokens a second removal does nothing.
  close_token_ = {};
  blocker_token_ = {};
}

void ModalWindowEvent::Awake() { canvasGroup = game_object().GetComponent<engine::CanvasGroup>(); }

void ModalWindowEvent::OnCloseClipFinished() {
  if (blockRaycast && blockRaycast->active_in_hierarchy()) blockRaycast->SetActive(false);
  game_object().SetActive(false);
  // Reset once the object is inactive, so the next opening starts at full scale and zero alpha.
  game_object().transform().SetLocalScale({1, 1, 1});
  if (canvasGroup) canvasGroup->SetAlpha(0);
}

void ModalWindowEvent::HookAnimationEvents() { HookWindowClips(game_object(), this); }

void DropWindowClipHooks(engine::GameObject& animated) {
  engine::MessageHandlers& handlers = engine::MessageHandlers::On(animated);
  // Keep these names equal to the ones HookWindowClips registers, or an old hook would stay in
  // place.
  for (const char* name :
       {"OnOpenClipStarted", "OnOpenClipFinished", "OnCloseClipStarted", "OnCloseClipFinished"}) {
    handlers.Unregister(name);
  }
}

void RegisterWindowClipHook(engine::GameObject& animated, const char* name,
                            std::function<void()> hook, engine::Component* owner) {
  // The event passes an int that the hooks do not need, so the wrapper discards it.
  engine::MessageHandlers::On(animated).Register(
      name, [hook = std::move(hook)](int) { hook(); }, owner);
}

}  // namespace game::shell

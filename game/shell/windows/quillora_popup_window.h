// The base of the shared pop-ups of the boot scene, and the closing hook of the other modal
// windows. A pop-up opens with the trigger "Opened" and closes with "Closed" on its "Window"
// animator; the clips' events show and hide its blocker and deactivate it at the end of the closing
// clip, which frees it for the next request to open it.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/shell/ui/window.h"

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

namespace game::shell {

class SoundManager;

class QuilloraPopupWindow : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Text> titleLabel;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::GameObject> blockRaycast;
  engine::Ref<engine::Button> blockRaycastButton;
  engine::Ref<SoundManager> soundManager;
  // A subclass clears it before closing to close without the click.
  bool CloseSoundEnabled = true;
  std::function<void()> OnClose;

  // Runs OnClose, then "Closed"; the window stays up until its closing clip ends.
  void Close();
  void CloseOnOutOfBoundsAction() { Close(); }

  // Animation events of the window's clips.
  void OnOpenClipStarted();
  void OnOpenClipFinished() {}
  void OnCloseClipStarted();
  void OnCloseClipFinished();

  // Takes over a window skeleton: its parts become this window's, the skeleton's own close
  // wiring is dropped (the subclass wires its buttons when it becomes active) and the clips'
  // events call the four hooks above.
  void Adopt(const ui::WindowParts& parts);

 protected:
  // The close button to Close and the blocker's button to CloseOnOutOfBoundsAction; the tokens
  // are kept for RemoveCloseListeners.
  void AddCloseListeners();
  void RemoveCloseListeners();

 private:
  engine::EventToken close_token_;
  engine::EventToken blocker_token_;
};

// The window's clips fade its whole frame (the frame's fading group), not only the frame's own
// picture, so a group faded out at the end of a close comes back with the next opening.
void FadeWholeFrame(const ui::WindowParts& parts);

// The four animation-event hooks of a window's clips on `animated`, calling `window`'s, in place of
// any registered there before.
template <class Window>
void HookWindowClips(engine::GameObject& animated, Window* window);

// On a modal window's animated object: the end of its closing clip hides it.
class ModalWindowEvent : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  // The blocker that belongs to this window. The hook hides this one only, never another
  // window's blocker that happens to carry the same tag.
  engine::Ref<engine::GameObject> blockRaycast;

  void Awake() override;

  void OnOpenClipStarted() {}
  void OnOpenClipFinished() {}
  void OnCloseClipStarted() {}
  // Hides its own blocker when it is still up, then the window; scale back to 1, alpha to 0.
  void OnCloseClipFinished();

  // Registers the four hooks on the object's animation events.
  void HookAnimationEvents();
};

// ---- implementation ----------------------------------------------------------------------------

void DropWindowClipHooks(engine::GameObject& animated);
void RegisterWindowClipHook(engine::GameObject& animated, const char* name,
                            std::function<void()> hook, engine::Component* owner);

template <class Window>
void HookWindowClips(engine::GameObject& animated, Window* window) {
  DropWindowClipHooks(animated);
  RegisterWindowClipHook(
      animated, "OnOpenClipStarted", [window] { window->OnOpenClipStarted(); }, window);
  RegisterWindowClipHook(
      animated, "OnOpenClipFinished", [window] { window->OnOpenClipFinished(); }, window);
  RegisterWindowClipHook(
      animated, "OnCloseClipStarted", [window] { window->OnCloseClipStarted(); }, window);
  RegisterWindowClipHook(
      animated, "OnCloseClipFinished", [window] { window->OnCloseClipFinished(); }, window);
}

}  // namespace game::shell

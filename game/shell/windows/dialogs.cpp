/*
 * Drives the confirmation dialog, the information window and the toast, each manager being
 * reachable through a pointer that Awake sets and OnDestroy clears. A request to the confirmation
 * dialog becomes a routine that waits until the dialog is hidden, after which Present fills and
 * shows it. The information window and the toast do not wait: they overwrite what is on display.
 * Close triggers the closing animation but leaves DialogueObject active, and a waiting request
 * goes on only once that object is inactive. Both managers withdraw and return the store camera's
 * zoom through one helper, each with its own saved state.
 */
#include "game/shell/windows/dialogs.h"

#include <utility>

#include "engine/anim/animator.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/platform/system_message_seam.h"
#include "game/shell/shop_seams.h"
#include "game/shell/sound/sound_manager.h"

namespace game::shell {

namespace {

// None of these pointers owns its object, so each has to be cleared before the object dies; for
// the camera that means a SetInstance call with null.
StoreCameraZoom* store_camera = nullptr;
ModalWindowManager* modal_instance = nullptr;
InfoWindowManager* info_instance = nullptr;

// Takes the pointer by reference so that an object found by the search is remembered and later
// calls skip the search. While nothing is found, each call searches and logs again.
template <class T>
T* FindInstance(T*& registered, std::string_view missing) {
  if (!registered) registered = engine::GameObject::FindObjectOfType<T>();
  if (!registered) engine::LogError(missing);
  return registered;
}

// Withdraws the camera's zoom, or gives back what this caller withdrew.
void ApplyZoomBlock(bool block, bool& withdrawn, bool& before) {
  StoreCameraZoom* camera = StoreCameraZoom::Instance();
  if (block) {
    // A second block must not save again: the permission is already false by then, and storing
    // that as the earlier value would leave zoom off after the release.
    if (!camera || withdrawn) return;
    before = camera->AllowZoom();
    camera->SetAllowZoom(false);
    withdrawn = true;
    return;
  }
  // The flag is cleared even when the camera has gone, so an old saved value is not applied to a
  // camera registered later.
  if (withdrawn && camera) camera->SetAllowZoom(before);
  withdrawn = false;
}

struct NotEnoughRow {
  model::GameResourceType type;
  const char* title;
  const char* icon;
};
// The icon column holds sprite names for iconsSpriteAtlas; they are not always the title's word,
// as with "Spin" for spins.
constexpr NotEnoughRow kNotEnough[] = {
    {model::GameResourceType::Credit, "Not enough credits", "Credits"},
    {model::GameResourceType::Coins, "Not enough coins", "Coins"},
    {model::GameResourceType::Spins, "Not enough spins", "Spin"},
    {model::GameResourceType::Energy, "Not enough energy", "Energy"},
    {model::GameResourceType::Tokens, "Not enough tokens", "Token"},
};

}  // namespace

StoreCameraZoom* StoreCameraZoom::Instance() { return store_camera; }
void StoreCameraZoom::SetInstance(StoreCameraZoom* camera) { store_camera = camera; }

// ---- ModalWindowManager ---------------------------------------------------------------------

ModalWindowManager* ModalWindowManager::Instance() {
  return FindInstance(modal_instance, "ModalWindowManager has not been created yet.");
}

void ModalWindowManager::Awake() {
  modal_instance = this;
  if (!soundManager) soundManager = SoundManager::Instance();
}

void ModalWindowManager::OnDestroy() {
  // Only the registered manager clears the pointer, so destroying a duplicate does not unregister
  // the one in use.
  if (modal_instance == this) modal_instance = nullptr;
}

// Looks at the whole hierarchy, so a dialog under an inactive parent counts as hidden and lets the
// next one open.
bool ModalWindowManager::IsShown() const {
  return DialogueObject && DialogueObject->active_in_hierarchy();
}

void ModalWindowManager::OnEnable() {
  if (CloseButton) CloseButton->on_click().AddListener([this] { OnClose(); });
  if (BlockRaycastButton) BlockRaycastButton->on_click().AddListener([this] { Close(); });
}

// Removes every listener of these buttons, including those added from elsewhere. OnEnable restores
// its own two, but the action button gets its listeners back only from the next Present.
void ModalWindowManager::OnDisable() {
  if (CloseButton) CloseButton->on_click().RemoveAllListeners();
  if (BlockRaycastButton) BlockRaycastButton->on_click().RemoveAllListeners();
  if (ActionButton) ActionButton->on_click().RemoveAllListeners();
}

void ModalWindowManager::Open(std::string label, std::string question, std::string action_text,
                              std::function<void()> action, std::shared_ptr<engine::Sprite> icon) {
  StartRoutine(OpenCurotine(std::move(label), std::move(question), std::move(action_text),
                            std::move(action), std::move(icon)));
}

// The arguments are taken by value because the routine outlives the call that creates it;
// references to the caller's strings could dangle by the time Present runs.
engine::Routine ModalWindowManager::OpenCurotine(std::string label, std::string question,
                                                 std::string action_text,
                                                 std::function<void()> action,
                                                 std::shared_ptr<engine::Sprite> icon) {
  engine::Ref<ModalWindowManager> self(this);
  co_await WhileShown(self);
  // The manager may have been destroyed during the wait. The wait's predicate turns false in that
  // case too, so the routine gets here and ends instead of waiting for good.
  if (!self) co_return;
  Present(std::move(label), std::move(question), std::move(action_text), std::move(action),
          std::move(icon));
}

// Kept out of the routine's body: GCC 12 mishandles lambdas that capture a routine's locals.
engine::PredicateWait ModalWindowManager::WhileShown(engine::Ref<ModalWindowManager> self) {
  return engine::WaitWhile([self] { return self && self->IsShown(); });
}

void ModalWindowManager::Present(std::string label, std::string question, std::string action_text,
                                 std::function<void()> action,
                                 std::shared_ptr<engine::Sprite> icon) {
  if (!DialogueObject) return;
  if (BlockRaycast) BlockRaycast->SetActive(true);
  DialogueObject->SetActive(true);
  if (ModalWindowAnimator) ModalWindowAnimator->SetTrigger("Opened");
  if (Label) Label->SetText(std::move(label));
  if (Question) Question->SetText(std::move(question));
  if (Icon) {
    // Without an icon the whole object is hidden, so the previous dialog's picture does not show.
    Icon->game_object().SetActive(icon != nullptr);
    if (icon) Icon->SetSprite(std::move(icon));
  }
  if (!ActionButton) return;
  // An empty function marks a dialog that only informs, as OpenNotice and OpenError do; the action
  // button is then hidden and action_text goes unused.
  if (!action) {
    ActionButton->game_object().SetActive(false);
    return;
  }
  ActionButton->game_object().SetActive(true);
  // The button is shared by successive dialogs, so without this a click would also run the actions
  // of earlier ones.
  ActionButton->on_click().RemoveAllListeners();
  ActionButton->on_click().AddListener(std::move(action));
  engine::Ref<ModalWindowManager> self(this);
  // Closing is a listener of its own, so a caller's action does not have to close the dialog.
  ActionButton->on_click().AddListener([self] {
    if (self) self->Close();
  });
  if (ActionButtonText) ActionButtonText->SetText(std::move(action_text));
}

void ModalWindowManager::OpenNotice(std::string question, std::shared_ptr<engine::Sprite> icon) {
  Open("Info", std::move(question), "", {}, std::move(icon));
}

void ModalWindowManager::OpenError(std::string question, std::shared_ptr<engine::Sprite> icon) {
  Open("Error", std::move(question), "", {}, std::move(icon));
}

void ModalWindowManager::OpenNotEnough(model::GameResourceType type) {
  std::string title;
  std::shared_ptr<engine::Sprite> icon;
  // Starts as a function that does nothing, not as an empty one, so Present still shows the
  // button. A type without a row in kNotEnough gets an empty title, no icon and a button that only
  // closes.
  std::function<void()> action = [] {};
  for (const NotEnoughRow& row : kNotEnough) {
    if (row.type != type) continue;
    title = row.title;
    if (iconsSpriteAtlas) icon = iconsSpriteAtlas->GetSprite(row.icon);
    action = [type] { ShopSeams::OpenStoreTab(type); };
  }
  Open(std::move(title), "Do you want to get more?", "Enter Shop", std::move(action),
       std::move(icon));
}

// Returns the zoom on every way out, as the close button, the tap outside and the action button
// all end here. Calling it with no zoom withdrawn changes nothing on the camera.
void ModalWindowManager::Close() {
  BlockSceneZoom(false);
  if (BlockRaycast) BlockRaycast->SetActive(false);
  if (ModalWindowAnimator) ModalWindowAnimator->SetTrigger("Closed");
}

void ModalWindowManager::OnClose() {
  if (soundManager) soundManager->PlayClickSound();
  Close();
}

void ModalWindowManager::BlockSceneZoom(bool block) {
  ApplyZoomBlock(block, zoom_withdrawn_, zoom_before_);
}

// ---- InfoWindowManager ----------------------------------------------------------------------

InfoWindowManager* InfoWindowManager::Instance() {
  return FindInstance(info_instance, "InfoWindowManager has not been created yet.");
}

void InfoWindowManager::Awake() {
  info_instance = this;
  if (!soundManager) soundManager = SoundManager::Instance();
  // The lambda captures nothing and looks the manager up for each message, so it cannot hold on to
  // a destroyed one.
  SystemMessageSeam::SetShower([](std::string_view message, model::SystemMessageType type) {
    if (InfoWindowManager* manager = InfoWindowManager::Instance()) {
      manager->ShowSystemMessage(message, type);
    }
  });
}

void InfoWindowManager::OnDestroy() {
  // A duplicate leaves early here; otherwise its end would also cut the living manager off from
  // the system messages.
  if (info_instance != this) return;
  info_instance = nullptr;
  SystemMessageSeam::SetShower(nullptr);
}

void InfoWindowManager::OnEnable() {
  if (CloseButton) CloseButton->on_click().AddListener([this] { OnClose(); });
  if (BlockRaycastButton) BlockRaycastButton->on_click().AddListener([this] { Close(); });
}

void InfoWindowManager::OnDisable() {
  if (CloseButton) CloseButton->on_click().RemoveAllListeners();
  if (BlockRaycastButton) BlockRaycastButton->on_click().RemoveAllListeners();
}

void InfoWindowManager::ShowSystemMessage(std::string_view message, model::SystemMessageType type) {
  if (!SystemMessageText) return;
  // The toast object may be a parent of the text or the text's own object; switching it must cover
  // whichever carries the animation.
  engine::GameObject& toast =
      SystemMessageObject ? *SystemMessageObject : SystemMessageText->game_object();
  // Switched off first so that switching it on below is a real change even while an earlier toast
  // is up; that change is what starts the animation over.
  toast.SetActive(false);
  engine::Color colour = engine::Color::White();
  switch (type) {
    case model::SystemMessageType::Success:
      colour = SpriteHelper::ColorGreen;
      break;
    case model::SystemMessageType::Alert:
      colour = SpriteHelper::ColorYellow;
      break;
    case model::SystemMessageType::Error:
      colour = SpriteHelper::ColorRed;
      break;
    // Info and other kinds without a case keep white, which also resets the colour left by an
    // earlier toast.
    default:
      break;
  }
  SystemMessageText->SetColor(colour);
  SystemMessageText->SetText(std::string(message));
  toast.SetActive(true);
}

// Shows its content at once, so a second call replaces the title and picture of a window that is
// already open.
void InfoWindowManager::Open(std::string title, std::shared_ptr<engine::Sprite> sprite) {
  if (BlockRaycast) BlockRaycast->SetActive(true);
  if (DialogueObject) DialogueObject->SetActive(true);
  if (ModalWindowAnimator) ModalWindowAnimator->SetTrigger("Opened");
  if (Label) Label->SetText(std::move(title));
  if (Icon) {
    Icon->SetSprite(std::move(sprite));
    Icon->SetEnabled(true);
  }
}

// Empties the title and picture before the closing animation is triggered, so the window closes
// blank. The icon is disabled here and enabled again by Open.
void InfoWindowManager::Close() {
  if (Label) Label->SetText("");
  if (Icon) {
    Icon->SetSprite(nullptr);
    Icon->SetEnabled(false);
  }
  BlockSceneZoom(false);
  if (BlockRaycast) BlockRaycast->SetActive(false);
  if (ModalWindowAnimator) ModalWindowAnimator->SetTrigger("Closed");
}

void InfoWindowManager::OnClose() {
  if (soundManager) soundManager->PlayClickSound();
  Close();
}

void InfoWindowManager::BlockSceneZoom(bool block) {
  ApplyZoomBlock(block, zoom_withdrawn_, zoom_before_);
}

// Can be called before the information window exists: the text then goes to the log, after the
// error that Instance logs for the missing manager.
void ShowSystemMessage(std::string_view message, model::SystemMessageType type) {
  if (InfoWindowManager* manager = InfoWindowManager::Instance()) {
    manager->ShowSystemMessage(message, type);
  } else {
    engine::Log(std::string("System message: ") + std::string(message));
  }
}

}  // namespace game::shell

// The one confirmation dialog of the game, and the information window with the one-line toast
// that shows the results of the player's actions. Both live in the boot scene for the whole run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/model/enums.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Image;
class Sprite;
class SpriteAtlas;
class Text;
}  // namespace engine

namespace game::shell {

class SoundManager;

// What the dialogs need of the store camera of the store scenes: its zoom permission. The camera
// registers itself while it lives.
class StoreCameraZoom {
 public:
  virtual ~StoreCameraZoom() = default;
  virtual bool AllowZoom() const = 0;
  virtual void SetAllowZoom(bool allow) = 0;

  // None outside the store scenes.
  static StoreCameraZoom* Instance();
  static void SetInstance(StoreCameraZoom* camera);
};

class ModalWindowManager : public engine::Component {
 public:
  // The registered instance, else an active one found in the loaded scenes; none (logged) when
  // there is none.
  static ModalWindowManager* Instance();

  // Set in the scene.
  engine::Ref<engine::GameObject> BlockRaycast;
  engine::Ref<engine::GameObject> DialogueObject;  // shown while active in the hierarchy
  engine::Ref<engine::Text> Label;
  engine::Ref<engine::Text> Question;
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::Button> CloseButton;
  engine::Ref<engine::Button> ActionButton;
  engine::Ref<engine::Text> ActionButtonText;
  engine::Ref<engine::Button> BlockRaycastButton;
  engine::Ref<engine::Animator> ModalWindowAnimator;
  std::shared_ptr<engine::SpriteAtlas> iconsSpriteAtlas;
  engine::Ref<SoundManager> soundManager;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Opens once the dialog is free (started on this manager); returns at once.
  void Open(std::string label, std::string question, std::string action_text,
            std::function<void()> action = {}, std::shared_ptr<engine::Sprite> icon = {});
  // The opening routine, for a caller to start on a component of its own.
  engine::Routine OpenCurotine(std::string label, std::string question, std::string action_text,
                               std::function<void()> action = {},
                               std::shared_ptr<engine::Sprite> icon = {});
  void OpenNotice(std::string question, std::shared_ptr<engine::Sprite> icon = {});
  void OpenError(std::string question, std::shared_ptr<engine::Sprite> icon = {});
  // "Not enough ..." with "Enter Shop", which opens the shop on that currency's tab.
  void OpenNotEnough(model::GameResourceType type);
  // Without a sound (a tap outside, the action button).
  void Close();
  // With the click (the close button).
  void OnClose();
  // True withdraws the store camera's zoom while a dialog is up; false gives back only a
  // permission this call withdrew, so a scene that had withdrawn zoom itself keeps it withdrawn.
  void BlockSceneZoom(bool block);

  bool IsShown() const;

 private:
  static engine::PredicateWait WhileShown(engine::Ref<ModalWindowManager> self);
  void Present(std::string label, std::string question, std::string action_text,
               std::function<void()> action, std::shared_ptr<engine::Sprite> icon);

  bool zoom_withdrawn_ = false;
  bool zoom_before_ = true;
};

class InfoWindowManager : public engine::Component {
 public:
  static InfoWindowManager* Instance();

  // Set in the scene.
  engine::Ref<engine::GameObject> BlockRaycast;
  engine::Ref<engine::GameObject> DialogueObject;
  engine::Ref<engine::Text> Label;
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::Button> CloseButton;
  engine::Ref<engine::Button> BlockRaycastButton;
  engine::Ref<engine::Animator> ModalWindowAnimator;
  engine::Ref<engine::Text> SystemMessageText;
  // The object that plays the toast's own animation from its start each time it is switched on:
  // the text's own object when not set.
  engine::Ref<engine::GameObject> SystemMessageObject;
  engine::Ref<engine::Animator> SystemMessageAnimator;
  engine::Ref<SoundManager> soundManager;

  // Registers the toast as the system-message shower of the platform hooks.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The toast, coloured by kind; a new one replaces the shown one and restarts its animation.
  void ShowSystemMessage(std::string_view message, model::SystemMessageType type);
  void Open(std::string title, std::shared_ptr<engine::Sprite> sprite);
  void Close();
  void OnClose();
  void BlockSceneZoom(bool block);

 private:
  bool zoom_withdrawn_ = false;
  bool zoom_before_ = true;
};

// The toast of the information window; only logged when there is none.
void ShowSystemMessage(std::string_view message, model::SystemMessageType type);

}  // namespace game::shell

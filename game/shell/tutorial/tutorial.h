// The first-run tutorial: a step number kept on the device and 24 step objects in the boot scene,
// hints that each show one step and, when their button is tapped, record and perform it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace game::closet {
class ClosetController;
}

namespace game::shell {

class GameManager;
class SoundManager;

// What the steps do on screens the tutorial does not own; unset ones log.
struct TutorialActions {
  // Edit mode and its menus on the player's floor.
  std::function<void(bool on)> set_edit_mode;
  std::function<void()> on_stockroom_click;
  std::function<void()> on_back_click;
  std::function<void()> on_furniture_click;
  // Step 17: the first collection of the collection screen's pool; when it is force-unlocked its
  // order panel opens.
  std::function<void()> show_first_collection_order;
  // Step 19: the third quantity button of the open order panel.
  std::function<void()> tap_third_multiplier;
  // Step 20: places the open panel's order with instant delivery.
  std::function<void()> make_instant_order;

  static TutorialActions& Get();
};

class Tutorial : public engine::Component {
 public:
  static Tutorial* Instance();

  engine::Ref<engine::GameObject> Step1, Step2, Step4, Step6, Step7, Step9, Step10, Step13, Step14,
      Step15, Step16, Step17, Step18, Step19, Step20, Step21, Step22, Step23, Step25, Step26,
      Step27, Step29, Step31, Step32;

  engine::Event<int32_t> Change;
  engine::Event<int32_t> Render;

  // Records `step` and performs it.
  void DoClickOnStep(int32_t step);
  void HideAllSteps();
  // The step object of that name ("Step13"), or null.
  engine::GameObject* StepObject(std::string_view name) const;
  // Activates a step object, as the screens do.
  void ShowStep(std::string_view name);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The 24 step fields in their order.
  std::array<engine::Ref<engine::GameObject>*, 24> AllSteps();

 private:
  void Show(engine::Ref<engine::GameObject>& step);
  void PlayMenuClick();
  void PlayClick();

  GameManager* manager_ = nullptr;
  SoundManager* sound_ = nullptr;
  closet::ClosetController* closet_ = nullptr;
  // Steps hidden because their screen went away; shown again when it is back.
  std::set<int32_t> waiting_;
};

class TutorialStep : public engine::Component {
 public:
  int32_t Number = 0;
  // The object whose button advances the step (optional).
  engine::Ref<engine::GameObject> Iteractable;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool rendered_ = false;
  engine::EventToken listener_;
  engine::Ref<engine::Button> listened_;
  SoundManager* sound_ = nullptr;
};

// Whether the screen a step belongs to is up: the closet for the dressing steps, "Collection" for
// the ordering steps, "Home" (without the closet over it) for the others.
bool TutorialScreenIsUp(int32_t step);

// Builds the tutorial's canvas and its 24 step objects in the boot scene and registers it with
// the screens. Returns the component.
Tutorial* AddTutorial();

}  // namespace game::shell

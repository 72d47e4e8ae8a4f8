// The "Home" scene: the player's own store floor with the avatar, the counters, the eight
// buttons, the drop-down menu, the gift box and the coin bubble.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/input/collider.h"
#include "engine/input/event_handlers.h"
#include "engine/routine/routine.h"
#include "engine/ui/selectable.h"
#include "game/model/json_game.h"

namespace engine {
class SceneManager;
}

namespace game::store {

class StoreGameObject;

// The tutorial step object that a stored step resumes, or none.
std::optional<std::string_view> TutorialStepObjectFor(int32_t stored_step);

// What greets the player when "Home" starts.
struct InitPopups {
  bool calendar = false;
  bool rate_prompt = false;  // asked after 4 seconds
  bool fashion_show_join = false;
};
InitPopups ChooseInitPopups(bool five_day_shown, bool fashion_show_shown, bool web_build,
                            bool able_to_join_show);

class HomeStore : public engine::Component {
 public:
  static constexpr float kRatePromptDelay = 4.0f;

  static HomeStore* Instance();

  engine::Ref<StoreGameObject> storeGameObject;
  engine::Ref<engine::GameObject> blockRaycast;
  engine::Ref<engine::GameObject> giftsUnreadCounter;
  engine::Ref<engine::GameObject> giftJumpingBox;
  engine::Ref<engine::Button> closetButton, giftsButton, settingsButton, calendarButton,
      mallsButton, neighborsButton, slotMachineButton, fashionShowButton, logOutButton;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Start() override;

  void CheckReceivedGiftsAmount();
  void OnCalendarClose();
  void AtTheEnd();
  void ShowInitPopups();
  void ShowPersonalizedAdsPopup();

 private:
  engine::Routine AskRatePromptLater();
  std::vector<std::pair<engine::Button*, engine::EventToken>> listeners_;
};

class SubMenu : public engine::Component {
 public:
  engine::Ref<engine::Button> eventTriggerPanelButton, actionButton, lookBookButton,
      clearanceButton, fashionShowButton;
  engine::Ref<engine::Animator> animator;
  bool _isActive = false;

  void OnEnable() override;
  void OnDisable() override;
  void Open();
  void Close();

 private:
  engine::EventToken action_token_{};
  std::vector<std::pair<engine::Button*, engine::EventToken>> open_listeners_;
};

class GiftBox : public engine::Component, public engine::PointerClickHandler {
 public:
  engine::Ref<engine::SpriteRenderer> _image;
  engine::Ref<engine::BoxCollider> _tapArea;
  engine::Ref<engine::Animator> _animator;
  bool IsReceived = false;

  void Start() override;
  void Show();
  void Hide();
  void OnPointerClick(engine::PointerEventData& data) override;
};

// Registers "Home" (before the shell's stand-in).
void RegisterStoreScenes(engine::SceneManager& scenes);
void BuildHomeStoreScene();
// The floor every store scene shows: camera, background drag, grid, store object and avatar.
StoreGameObject* BuildStoreFloorWorld();
// The edit-mode interface over `top`; `default_ui` is hidden in edit mode, `static_ui` only
// while something is dragged.
void BuildEditModeUi(engine::Transform* top, StoreGameObject* store, engine::GameObject* default_ui,
                     engine::GameObject* static_ui);

}  // namespace game::store

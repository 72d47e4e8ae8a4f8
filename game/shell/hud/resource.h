// A head-up counter of one of the player's resources: credits, coins, spins and tokens roll to a
// new value, experience shows the level and its bar, energy a bar out of 100. A tap opens the
// shop on that currency's tab.
#pragma once

#include <cstdint>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/enums.h"
#include "game/model/stats.h"

namespace game::shell {

class GameManager;
class SoundManager;

class Resource : public engine::Component {
 public:
  static constexpr std::string_view Changed = "Changed";

  // Set in the scene.
  model::GameResourceType Type = model::GameResourceType::None;
  bool HasActionButton = false;
  engine::Ref<engine::Text> IconText;
  engine::Ref<engine::Animator> IconAnimationController;
  engine::Ref<engine::Text> BarText;
  engine::Ref<engine::Button> ActionButton;
  engine::Ref<engine::Image> BarFiller;
  engine::Ref<engine::Image> BarFillerLeftEndCap;
  engine::Ref<engine::Image> BarFillerRightEndCap;

  void SetProgress(float fill);
  void UpdateText(model::GameResourceType type, int64_t new_value, int64_t difference);
  void UserStatsChange(model::GameResourceType type, int64_t difference);
  void OnAction();
  // "#,0" with a blank between the groups: 1 234 567.
  static std::string ChangeTextFormat(int64_t value);
  // The value of one counter in a Stats record.
  static int64_t ValueOf(const model::Stats& stats, model::GameResourceType type);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Refilling(int64_t current, int64_t income);
  void PlayChange();
  void SetText(const engine::Ref<engine::Text>& text, std::string value);
  static void Show(const engine::Ref<engine::Image>& image, bool shown);
  static void Show(const engine::Ref<engine::Text>& text, bool shown);

  GameManager* _gameManager = nullptr;
  SoundManager* _soundManager = nullptr;
  std::shared_ptr<model::Stats> listened_;
  engine::EventToken listening_;
};

}  // namespace game::shell

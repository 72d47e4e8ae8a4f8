// Keeps the player's counters in step with the game server while the game runs, and sends the
// game back to the log-in scene after a long absence so identity and data load again. A component
// of the boot scene that lives for the whole run.
#pragma once

#include <optional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "game/model/shared.h"
#include "game/net/answers.h"

namespace game::net {

class ProgressChecker : public engine::Component {
 public:
  // Real time: the poll goes on while the game's time scale is 0.
  static constexpr float kRepeatSeconds = 60;
  // Strictly more than this away changes to "Login".
  static constexpr double kAbsenceSeconds = 15 * 60;

  // Follows the window's focus and pause notices from here on.
  void Awake() override;
  // Asks at once, then every 60 seconds for as long as the component lives.
  void Start() override;

  // The platform's notices; each sets the paused state and runs the absence check. Absence is
  // measured on the engine's monotonic clock, so a change of the device's clock means nothing.
  void OnApplicationFocus(bool has_focus);
  void OnApplicationPause(bool paused);

  bool is_paused() const { return is_paused_; }

 private:
  engine::Routine Repeat();
  // Sends nothing for a player at experience 7 or less, without a user id, or while the shown
  // store is in edit mode.
  void RequestProgress();
  void OnProgress(const model::Shared<ChangeResponse>& answer);
  void CheckAbsence();

  bool is_paused_ = false;
  std::optional<double> pause_seconds_;
  engine::ScopedSubscription focus_;
  engine::ScopedSubscription pause_;
};

}  // namespace game::net

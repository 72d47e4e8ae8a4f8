// What Net and the progress poll need of the run-long state owner (GameManager): its two server
// flags, the log-out, running a routine that outlives the caller, and the scene fader's scene
// change and hide after a download.
#pragma once

#include <string_view>

#include "engine/routine/routine.h"

namespace game::net {

class GameManagerLink {
 public:
  virtual ~GameManagerLink() = default;

  virtual bool ForceBuildUpdate() const = 0;
  virtual void SetForceBuildUpdate(bool value) = 0;
  virtual bool Maintenance() const = 0;
  virtual void SetMaintenance(bool value) = 0;
  virtual void LogOut() = 0;
  // Starts `routine` on the run-long object, so it outlives the component that asked for it.
  virtual void StartRunLongRoutine(engine::Routine routine) = 0;
  // SceneControlsManager.HideFadingImageIfNecessary when the scene-change component exists.
  virtual void HideFadingImageIfNecessary() = 0;
  // SceneControlsManager.FadeAndLoadScene with no parameters, when that component exists.
  virtual void FadeAndLoadScene(std::string_view scene_name) = 0;

  // The run's owner; none before it starts (Net then skips what needs it).
  static GameManagerLink* Current();
  static void SetCurrent(GameManagerLink* link);
};

}  // namespace game::net

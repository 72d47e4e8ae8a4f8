// The scene-change component of the boot scene as the run-long state and the requests use it:
// the only way to change the game scene, and the loading overlay around a request. The scene
// change component implements it and registers with GameManager.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game::shell {

using SceneParameters = std::vector<std::string>;

class SceneControls {
 public:
  virtual ~SceneControls() = default;

  // Ignored while a fade runs.
  virtual void FadeAndLoadScene(std::string_view scene_name, SceneParameters parameters) = 0;
  virtual void PlayLoadingAnimation(std::string_view message) = 0;
  virtual void StopLoadingAnimation() = 0;
  virtual void HideFadingImageIfNecessary() = 0;
};

}  // namespace game::shell

// The scene-change component of the boot scene: loads the starting scene, performs every later
// change of the game scene with its fades and data request, and owns the loading overlay.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "game/model/enums.h"
#include "game/shell/scene_controls.h"

namespace engine {
class Animator;
class CanvasGroup;
class Text;
}  // namespace engine

namespace game::shell {

class SceneControlsManager : public engine::Component, public SceneControls {
 public:
  static constexpr std::string_view SceneParamSkipUserRequest = "skipUserRequest";

  engine::Event<> BeforeSceneUnload;
  engine::Event<> AfterSceneLoad;
  engine::Event<> AtTheEnd;

  // Set in the boot scene.
  engine::CanvasGroup* FaderCanvasGroup = nullptr;
  engine::CanvasGroup* LoadingAnimationCanvasGroup = nullptr;
  engine::Animator* LoadingAnimationAnimator = nullptr;
  engine::Text* LoadingAnimationText = nullptr;
  float FadeDuration = 0.1f;
  std::string StartingSceneName = "Login";
  // Drops the downloaded asset bundles between the scenes; none until pictures are loaded.
  std::function<engine::Routine()> unload_all_asset_bundles;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The last change asked is kept and starts once no fade runs and no change is under way; a
  // change asked while another is between its fades replaces that one's target. Only a second
  // change asked by a player's tap (in the input phase) while a change or fade runs is ignored.
  void FadeAndLoadScene(std::string_view scene_name, SceneParameters parameters) override;
  void PlayLoadingAnimation(std::string_view message) override;
  void StopLoadingAnimation() override;
  void BlockRaycasts(bool block);
  // After the picture downloads of a scene end: uncovers a screen still covered and raises
  // AtTheEnd again; nothing while a change or fade runs.
  void HideFadingImageIfNecessary() override;

  bool IsFading() const { return running_fades_ > 0; }
  bool IsChanging() const { return changing_; }
  std::optional<std::string> PendingScene() const;

  // The data request a change to `scene` runs before loading it; an empty routine for none.
  static engine::Routine DataRequestFor(model::GameScene scene, const SceneParameters& parameters);

 private:
  struct Change {
    std::string scene;
    SceneParameters parameters;
  };
  class FadeCount;

  engine::Routine RunStart();
  engine::Routine RunChanges();
  engine::Routine FaderFade(float target);
  engine::Routine OverlayFade();
  engine::Routine LoadAndActivate(std::string scene_name, SceneParameters parameters,
                                  bool* superseded);
  void StartChanges();

  std::optional<Change> pending_;
  bool changing_ = false;
  bool starting_ = false;
  int running_fades_ = 0;
  bool is_screen_covered_ = false;
  float fade_loading_animation_final_alpha_ = 0;
};

}  // namespace game::shell

/*
 * Runs scene changes as routines. A request goes into a single pending slot, and one loop takes it
 * out, covers the screen, unloads the old scene, fetches the data the next one needs, loads it and
 * uncovers the screen. The slot keeps just the newest request, and the loading step looks at it to
 * give up early when a newer one has arrived. Fader and overlay fades share a counter that holds
 * back the next change, while the starting and changing flags keep a second loop from being
 * started.
 */
#include "game/shell/scenes/scene_controls_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"

namespace game::shell {

// Counts a running fade for as long as the routine frame that holds it lives, so a fade stopped
// with its component still lets the guard clear.
class SceneControlsManager::FadeCount {
 public:
  // Counts through a reference to the component's member, so the routine frame that holds this
  // must not outlive the component.
  explicit FadeCount(int& count) : count_(count) { ++count_; }
  ~FadeCount() { --count_; }
  // A copy would take the count down twice for one fade.
  FadeCount(const FadeCount&) = delete;
  FadeCount& operator=(const FadeCount&) = delete;

 private:
  int& count_;
};

namespace {

// Clears a flag when the routine that set it ends, however it ends.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// Lands exactly on the target once it is within one step, which the fade loops rely on because
// they compare alpha for equality. Towards 1 with a step of 0.1, 0.5 becomes 0.6 and 0.95 becomes
// 1 instead of overshooting.
float MoveTowards(float current, float target, float step) {
  if (std::fabs(target - current) <= step) return target;
  return current + (target > current ? step : -step);
}

}  // namespace

void SceneControlsManager::Awake() {
  if (GameManager* manager = GameManager::Instance()) manager->SetSceneControlsManager(this);
}

void SceneControlsManager::OnDestroy() {
  GameManager* manager = GameManager::Instance();
  // Clears the link only while it still points here, so a component that has since taken its place
  // stays registered.
  if (manager && manager->sceneControlsManager() == this) manager->SetSceneControlsManager(nullptr);
}

void SceneControlsManager::Start() { StartRoutine(RunStart()); }

// Empty again as soon as RunChanges takes the change out, even though that change is still being
// carried out.
std::optional<std::string> SceneControlsManager::PendingScene() const {
  if (!pending_) return std::nullopt;
  return pending_->scene;
}

engine::Routine SceneControlsManager::RunStart() {
  // While this is set, FadeAndLoadScene only stores a request; the check at the end of this
  // routine picks it up.
  FlagScope starting(starting_);
  if (FaderCanvasGroup) FaderCanvasGroup->SetAlpha(1);
  if (LoadingAnimationCanvasGroup) LoadingAnimationCanvasGroup->SetAlpha(0);
  bool superseded = false;
  engine::Routine load = LoadAndActivate(StartingSceneName, SceneParameters(), &superseded);
  co_await load;
  // Uncovers the starting scene without waiting; the fade holds the guard, so a change asked
  // meanwhile waits for it.
  StartRoutine(FaderFade(0));
  if (pending_) StartChanges();
}

void SceneControlsManager::FadeAndLoadScene(std::string_view scene_name,
                                            SceneParameters parameters) {
  // Refused before anything is stored, so a wrong name neither covers the screen nor unloads the
  // current scene.
  if (!model::EnumFromName<model::GameScene>(scene_name)) {
    engine::LogError("Scene change to an unknown scene \"" + std::string(scene_name) + "\"");
    return;
  }
  bool busy = changing_ || starting_ || running_fades_ > 0 || pending_.has_value();
  // The test is on the frame phase, not on the caller: the same call made in another phase passes
  // and replaces whatever is pending.
  if (busy && engine::Engine::Current().phase() == engine::FramePhase::kInput) {
    // A second tap while the screen changes.
    engine::Log("Scene change to " + std::string(scene_name) + " ignored: a change is under way");
    return;
  }
  pending_ = Change{std::string(scene_name), std::move(parameters)};
  // A running fade does not hold back the start here, because RunChanges waits for fades itself.
  if (!changing_ && !starting_) StartChanges();
}

void SceneControlsManager::StartChanges() {
  // Set before the routine is started, so the guard holds whether or not the routine's first step
  // runs at once. RunChanges clears it when it ends.
  changing_ = true;
  StartRoutine(RunChanges());
}

engine::Routine SceneControlsManager::RunChanges() {
  FlagScope changing(changing_);
  // Each pass carries out one change. A request made during a pass, even by an AtTheEnd handler,
  // is only stored and is found here on the next check.
  while (pending_) {
    // Never starts while the fader or the overlay is fading.
    while (running_fades_ > 0) co_await engine::NextFrame();
    // Taken only after the wait, so a request made during it still replaces the target. Once the
    // slot is emptied, a filled slot means that something newer was asked.
    Change change = std::move(*pending_);
    pending_.reset();

    // The uncovering fade below leaves this set; HideFadingImageIfNecessary clears it.
    is_screen_covered_ = true;
    engine::Routine cover = FaderFade(1);
    co_await cover;

    engine::SceneManager& scenes = engine::Engine::Current().scenes();
    engine::Scene* active = scenes.active_scene();
    // The boot scene holds this component and the other run-long objects, so it is never unloaded
    // here. When it is the active scene, there is nothing to remove.
    if (active && !active->is_boot()) {
      BeforeSceneUnload.Raise();
      std::shared_ptr<engine::SceneOperation> unload = scenes.UnloadSceneAsync(active->name());
      co_await engine::WaitForSceneOperation(unload);
      // Waits for the unload to finish first, since assets the old scene still held would count as
      // in use.
      engine::UnloadUnusedAssetsOperation release = engine::Resources::UnloadUnusedAssetsAsync();
      co_await release;
      if (unload_all_asset_bundles) {
        engine::Routine bundles = unload_all_asset_bundles();
        co_await bundles;
      }
    }

    bool superseded = false;
    engine::Routine load =
        LoadAndActivate(std::move(change.scene), std::move(change.parameters), &superseded);
    co_await load;
    // A change asked meanwhile (a log-out from the data request) is the one that remains; the
    // screen stays covered for it.
    if (superseded || pending_) continue;

    // Raised while the screen is still covered, so handlers can prepare the new scene before it is
    // seen; AtTheEnd follows once the fade is over.
    AfterSceneLoad.Raise();
    engine::Routine uncover = FaderFade(0);
    co_await uncover;
    AtTheEnd.Raise();
  }
}

// Takes the name and parameters by value so that the routine's frame owns them across its waits.
// The flag behind the pointer belongs to the caller, which must keep it alive until this ends.
engine::Routine SceneControlsManager::LoadAndActivate(std::string scene_name,
                                                      SceneParameters parameters,
                                                      bool* superseded) {
  std::optional<model::GameScene> scene = model::EnumFromName<model::GameScene>(scene_name);
  // A change asked while the screen was being covered or the old scene unloaded makes this data
  // request needless.
  if (pending_) {
    *superseded = true;
    co_return;
  }
  if (scene) {
    engine::Routine request = DataRequestFor(*scene, parameters);
    if (request.valid()) co_await request;
  }
  // Checked again because the request takes time and can itself lead to another change.
  if (pending_) {
    *superseded = true;
    co_return;
  }
  engine::SceneManager& scenes = engine::Engine::Current().scenes();
  std::shared_ptr<engine::SceneOperation> load = scenes.LoadSceneAsync(scene_name);
  co_await engine::WaitForSceneOperation(load);
  // The superseded flag stays false on a failed load, so the callers go on to uncover the screen
  // instead of leaving it dark.
  if (!load->succeeded()) {
    engine::LogError("Scene " + scene_name + " could not be loaded: " + load->error);
    co_return;
  }
  // The next change finds the scene to unload through the active scene.
  if (engine::Scene* loaded = scenes.GetSceneByName(scene_name)) scenes.SetActiveScene(*loaded);
}

// This is a plain function that hands back a routine, so the parameters are read during the call
// and the reference is not kept across a wait.
engine::Routine SceneControlsManager::DataRequestFor(model::GameScene scene,
                                                     const SceneParameters& parameters) {
  using model::GameScene;
  switch (scene) {
    case GameScene::Home: {
      // Skipping the request also leaves the stored store id and floor as they are.
      if (std::find(parameters.begin(), parameters.end(), SceneParamSkipUserRequest) !=
          parameters.end()) {
        return {};
      }
      net::Auth::SetStoreId(net::Auth::UserId());
      GameManager* manager = GameManager::Instance();
      int64_t floors = manager ? manager->User()->Floors : 0;
      // A floor the player does not have falls back to the first: with 3 floors, a stored 4
      // becomes 1 and a stored 3 stays. Without a manager the count is 0, so floors from 1 up
      // become 1.
      if (net::Auth::StoreFloor() > floors) net::Auth::SetStoreFloor(1);
      return net::Net::RequestUserAndStore(false);
    }
    case GameScene::WheelOfFashion:
    case GameScene::MysteryBox:
      return net::Net::RequestUserWithWardrobe();
    case GameScene::MallStore:
      return net::Net::RequestUserAndStore(true);
    case GameScene::Collection:
      return net::Net::RequestUserWithWardrobeAndStockroom();
    case GameScene::NeighborStore:
      return net::Net::RequestUserAndNeighborAndStore();
    case GameScene::FashionShow:
      return net::Net::RequestUserAndFashionShow();
    case GameScene::Login:
    case GameScene::LookBook:
    case GameScene::Persistent:
      return {};
  }
  return {};
}

engine::Routine SceneControlsManager::FaderFade(float target) {
  FadeCount count(running_fades_);
  if (!FaderCanvasGroup) co_return;
  FaderCanvasGroup->SetBlocksRaycasts(true);
  // The speed comes from the distance at the start, so a partial fade also takes FadeDuration.
  // From 1 to 0 in 0.1 seconds it is 10 per second, or 0.2 in a frame of 0.02 seconds. The lower
  // bound keeps a zero duration from dividing by zero.
  float speed = std::fabs(FaderCanvasGroup->alpha() - target) / std::max(FadeDuration, 1e-4f);
  while (FaderCanvasGroup->alpha() != target) {
    float step = speed * engine::Engine::Current().time().delta_time();
    FaderCanvasGroup->SetAlpha(MoveTowards(FaderCanvasGroup->alpha(), target, step));
    co_await engine::NextFrame();
  }
  FaderCanvasGroup->SetBlocksRaycasts(false);
}

engine::Routine SceneControlsManager::OverlayFade() {
  FadeCount count(running_fades_);
  if (!LoadingAnimationCanvasGroup) co_return;
  if (LoadingAnimationAnimator) {
    LoadingAnimationAnimator->SetBool("Activated", fade_loading_animation_final_alpha_ > 0);
  }
  float speed =
      std::fabs(LoadingAnimationCanvasGroup->alpha() - fade_loading_animation_final_alpha_) /
      std::max(FadeDuration, 1e-4f);
  // The target is read anew each frame: a later show or hide redirects a running fade.
  while (LoadingAnimationCanvasGroup->alpha() != fade_loading_animation_final_alpha_) {
    // A fade that began at its target and was redirected moves at the full rate.
    float rate = speed > 0 ? speed : 1 / std::max(FadeDuration, 1e-4f);
    float step = rate * engine::Engine::Current().time().delta_time();
    LoadingAnimationCanvasGroup->SetAlpha(MoveTowards(LoadingAnimationCanvasGroup->alpha(),
                                                      fade_loading_animation_final_alpha_, step));
    co_await engine::NextFrame();
  }
}

void SceneControlsManager::PlayLoadingAnimation(std::string_view message) {
  if (LoadingAnimationCanvasGroup) LoadingAnimationCanvasGroup->SetBlocksRaycasts(true);
  // Set before the fade starts, because OverlayFade reads it for the animator and the speed. A
  // hide still running turns towards the same target instead of pulling against the new fade.
  fade_loading_animation_final_alpha_ = 1;
  StartRoutine(OverlayFade());
  if (LoadingAnimationText) LoadingAnimationText->SetText(std::string(message));
}

void SceneControlsManager::StopLoadingAnimation() {
  // Taps pass through at once, without waiting for the overlay to fade out.
  if (LoadingAnimationCanvasGroup) LoadingAnimationCanvasGroup->SetBlocksRaycasts(false);
  fade_loading_animation_final_alpha_ = 0;
  StartRoutine(OverlayFade());
  if (LoadingAnimationText) LoadingAnimationText->SetText("");
}

// Changes the blocking without showing the overlay; the next PlayLoadingAnimation or
// StopLoadingAnimation overrides it.
void SceneControlsManager::BlockRaycasts(bool block) {
  if (LoadingAnimationCanvasGroup) LoadingAnimationCanvasGroup->SetBlocksRaycasts(block);
}

void SceneControlsManager::HideFadingImageIfNecessary() {
  // A completion left over from the old scene must not uncover a change under way.
  if (running_fades_ > 0 || changing_ || starting_ || !is_screen_covered_) return;
  // Cleared first, so further calls do nothing until another change sets it. If the fader is
  // already clear, the fade has no distance to cover and its loop does not run.
  is_screen_covered_ = false;
  StartRoutine(FaderFade(0));
  AtTheEnd.Raise();
}

}  // namespace game::shell

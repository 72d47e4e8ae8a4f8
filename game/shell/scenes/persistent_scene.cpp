/*
 * Registers the shell's scenes as build callbacks and assembles the boot scene. Building it first
 * installs the shop's hooks, then adds the run-long manager with its platform and sound
 * components, then the windows, the shop and the scene controls. The order matters where one step
 * feeds the next: the shop takes its pop-ups from the windows made just before it. The scene
 * controls receive pointers to the overlay and fader built beside them and drive both from then
 * on.
 */
#include <string>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/event_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/net/progress/progress_checker.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/platform/platform_hooks.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/scenes/shell_scenes.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/widgets/fix_drag_threshold.h"
#include "game/shell/windows/persistent_windows.h"
#include "game/shop/shop_scene.h"
#include "game/shop/shop_seams_install.h"

namespace game::shell {

void BuildLoginScene();
void BuildHomeScene();

namespace {

using ui::Anchor;
using ui::Theme;

// The loading overlay and the fader above every screen.
void BuildSceneControls(float fade_duration, const std::string& starting_scene) {
  engine::GameObject* object = engine::GameObject::Create("SceneControlsManager");
  auto* controls = object->AddComponent<SceneControlsManager>();
  controls->FadeDuration = fade_duration;
  // An empty name leaves the component's own default, "Login", in place.
  if (!starting_scene.empty()) controls->StartingSceneName = starting_scene;
  // RunChanges waits for this routine after the old scene is unloaded and before the next one
  // loads.
  controls->unload_all_asset_bundles = [] { return AssetBundleManager::UnloadAll(); };

  engine::Canvas* overlay = ui::ScreenCanvas("LoadingAnimation", 900);
  auto* overlay_group = overlay->game_object().AddComponent<engine::CanvasGroup>();
  // The overlay starts invisible and lets taps through; PlayLoadingAnimation and
  // StopLoadingAnimation change both from here on.
  overlay_group->SetAlpha(0);
  overlay_group->SetBlocksRaycasts(false);
  engine::Transform* top = &overlay->transform();
  ui::FullPanel(top, "Dim", {0, 0, 0, 0.45f});
  engine::Image* spinner =
      ui::Panel(top, "Spinner", Theme::Accent(), Anchor::kCenter, {0, 30}, {72, 72});
  spinner->SetRaycastTarget(false);
  auto* animator = spinner->game_object().AddComponent<engine::Animator>();
  animator->SetController("Animators/LoadingAnimation");
  engine::Text* text = ui::Label(top, "Text", "", {Theme::kBodySize, Theme::InkOnDark()},
                                 Anchor::kCenter, {0, -50}, {800, 40});
  controls->LoadingAnimationCanvasGroup = overlay_group;
  controls->LoadingAnimationAnimator = animator;
  controls->LoadingAnimationText = text;

  engine::Canvas* fader = ui::ScreenCanvas("Fader", 1000);
  auto* fader_group = fader->game_object().AddComponent<engine::CanvasGroup>();
  // The fader starts opaque, so the screen is covered until the starting scene has loaded and
  // RunStart fades it out.
  fader_group->SetAlpha(1);
  fader_group->SetBlocksRaycasts(false);
  ui::FullPanel(&fader->transform(), "Cover", Theme::Fader());
  controls->FaderCanvasGroup = fader_group;
}

void BuildPersistent(const ShellSceneOptions& options) {
  // The product list is made first of the run-long object's records.
  shop::InstallShopSeams();
  engine::GameObject* root = engine::GameObject::Create("GameManager");
  GameManager* manager = root->AddComponent<GameManager>();
  manager->catalogue_options.cache_folder = options.catalogue_cache_folder;
  manager->catalogue_options.fetcher = options.catalogue_fetcher;
  manager->catalogue_options.set_loading_text = [](std::string_view text) {
    LoadingMode::SetCurrentTaskText(text);
  };
  AddPlatformHooks(*root);
  root->AddComponent<net::ProgressChecker>();
  AddSoundManager();
  // Has to come before the lookup below, which would otherwise find no event system to carry the
  // drag threshold.
  ui::EnsureEventSystem();
  // The drag threshold follows the screen's density.
  if (auto* events = engine::GameObject::FindObjectOfType<engine::EventSystem>(true)) {
    events->game_object().AddComponent<FixDragThreshold>();
  }
  PersistentWindows windows = AddPersistentWindows();
  shop::AddShop(windows.popups);
  BuildSceneControls(options.fade_duration, options.starting_scene);
  // The check is needed because calling an empty std::function throws.
  if (options.add_persistent_screens) options.add_persistent_screens();
}

}  // namespace

void AddPlatformHooks(engine::GameObject& persistent) { AddPlatformHookComponents(persistent); }

// The callback for "Persistent" takes ownership of the options, so the cache folder, the fetcher
// and the extra screens stay available until that scene is built, after this call has returned.
void RegisterShellScenes(engine::SceneManager& scenes, ShellSceneOptions options) {
  scenes.Register("Persistent",
                  [options = std::move(options)](engine::Scene&) { BuildPersistent(options); });
  scenes.Register("Login", [](engine::Scene&) { BuildLoginScene(); });
  // A "Home" registered before this call is kept, so a subsystem with its own must register it
  // first.
  if (!scenes.IsRegistered("Home"))
    scenes.Register("Home", [](engine::Scene&) { BuildHomeScene(); });
}

}  // namespace game::shell

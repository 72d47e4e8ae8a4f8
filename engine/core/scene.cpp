/*
 * Builds, activates and unloads scenes, and keeps each scene's list of root objects. Load and
 * unload calls only queue an operation; ProcessPending later takes one from the front, does the
 * work and marks it done, which is what a waiting routine polls. LoadBoot bypasses the queue and
 * builds at once. Build points building_ at the new scene while its builder runs, so that new
 * parentless objects land there. Unloaded scenes move to a second list instead of being freed.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"

namespace engine {

std::vector<GameObject*> Scene::root_objects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (GameObject* object : roots_) {
    // Destroyed roots stay in roots_ until they are freed, so root_count() can be larger than this
    // list.
    if (!object->is_destroyed()) out.push_back(object);
  }
  return out;
}

void Scene::AddRoot(GameObject* object) { roots_.push_back(object); }

void Scene::RemoveRoot(GameObject* object) { std::erase(roots_, object); }

SceneOperationWait WaitForSceneOperation(std::shared_ptr<SceneOperation> op) {
  return SceneOperationWait(std::move(op));
}

SceneManager::~SceneManager() = default;

// Registering a name again replaces its builder; scenes already built are not touched.
void SceneManager::Register(std::string name, Builder builder) {
  builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) const {
  return builders_.find(name) != builders_.end();
}

Scene& SceneManager::Build(std::string_view name, bool is_boot) {
  scenes_.push_back(std::make_unique<Scene>(std::string(name), is_boot));
  Scene& scene = *scenes_.back();
  auto it = builders_.find(name);
  // Saved and put back so that a build started inside another builder returns new objects to the
  // outer scene afterwards.
  Scene* previous = building_;
  building_ = &scene;
  {
    Engine::BuildScope scope(engine_);
    if (it != builders_.end() && it->second) {
      GuardedCall([&scene] { return "Scene '" + scene.name() + "' builder"; },
                  [&] { it->second(scene); });
    }
  }
  building_ = previous;
  // Set only after the builder, so during the build GetSceneByName skips this scene and
  // SetActiveScene refuses it.
  scene.loaded_ = true;
  return scene;
}

Scene& SceneManager::LoadBoot(std::string_view name) {
  if (boot_) {
    if (boot_->name() != name) {
      LogWarning("Boot scene already loaded as '" + boot_->name() + "'");
    }
    return *boot_;
  }
  if (!IsRegistered(name)) LogWarning("Boot scene '" + std::string(name) + "' has no builder");
  boot_ = &Build(name, true);
  // The boot scene also takes over from an active scene that has no roots, such as an unused
  // "Untitled" one.
  if (!active_ || active_->root_count() == 0) active_ = boot_;
  scene_loaded.RaiseGuarded("Scene loaded", *boot_);
  return *boot_;
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneOperation>(SceneOperation::Kind::kLoad, std::string(name));
  pending_.push_back({op, engine_.time().frame_count()});
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneOperation>(SceneOperation::Kind::kUnload, std::string(name));
  pending_.push_back({op, engine_.time().frame_count()});
  return op;
}

void SceneManager::Finish(SceneOperation& op, bool ok, std::string error) {
  op.ok = ok;
  op.error = std::move(error);
  // Set last, so the outcome and error are in place once is_done() turns true.
  op.done = true;
  if (!ok) LogError("Scene '" + op.scene_name + "': " + op.error);
}

void SceneManager::ProcessPending() {
  if (pending_.empty()) return;
  // Asked in this frame: completes in a later one.
  if (pending_.front().asked_frame >= engine_.time().frame_count()) return;
  // Holds its own reference and leaves the queue before any work, because builders and event
  // handlers may queue more requests.
  std::shared_ptr<SceneOperation> op = pending_.front().op;
  pending_.pop_front();

  if (op->kind == SceneOperation::Kind::kUnload) {
    Scene* scene = GetSceneByName(op->scene_name);
    if (!scene) return Finish(*op, false, "not loaded");
    if (scene->is_boot()) return Finish(*op, false, "the boot scene is never unloaded");
    Unload(*scene);
    return Finish(*op, true);
  }

  // Both refusals come before any unloading, so a bad request leaves the current game scene in
  // place.
  if (!IsRegistered(op->scene_name)) return Finish(*op, false, "no such scene");
  if (boot_ && op->scene_name == boot_->name()) {
    return Finish(*op, false, "the boot scene is loaded only once");
  }
  // One game scene at a time: the others go before the new one wakes.
  for (;;) {
    // The search restarts after each unload, since Unload erases from scenes_ and runs handlers
    // that may change it.
    Scene* other = nullptr;
    for (const auto& scene : scenes_) {
      if (!scene->is_boot()) {
        other = scene.get();
        break;
      }
    }
    if (!other) break;
    Unload(*other);
  }
  Scene& scene = Build(op->scene_name, false);
  SetActiveScene(scene);
  Finish(*op, true);
  scene_loaded.RaiseGuarded("Scene loaded", scene);
}

void SceneManager::Unload(Scene& scene) {
  // A copy, because tearing down objects may change roots_ during the loop.
  std::vector<GameObject*> roots = scene.roots_;
  for (GameObject* root : roots) {
    if (!root->torn_down_) engine_.DestroyNow(root);
  }
  engine_.FreeDestroyed();
  scene.loaded_ = false;
  bool was_active = active_ == &scene;
  // Falls back to the boot scene before the events below, so their handlers no longer see the
  // unloaded scene as active.
  if (was_active) active_ = boot_;
  // Kept (unloaded) so a Scene& held elsewhere stays valid.
  auto it = std::find_if(scenes_.begin(), scenes_.end(),
                         [&scene](const std::unique_ptr<Scene>& s) { return s.get() == &scene; });
  std::unique_ptr<Scene> owned = std::move(*it);
  scenes_.erase(it);
  unloaded_.push_back(std::move(owned));
  scene_unloaded.RaiseGuarded("Scene unloaded", scene);
  if (was_active && active_) active_scene_changed.RaiseGuarded("Active scene changed", *active_);
}

void SceneManager::UnloadAllNow() {
  pending_.clear();
  // Teardown hooks may make objects again; give up on a scene after a few rounds.
  int rounds = 0;
  while (!scenes_.empty()) {
    Scene& scene = *scenes_.back();
    std::vector<GameObject*> roots = scene.roots_;
    for (GameObject* root : roots) {
      if (!root->torn_down_) engine_.DestroyNow(root);
    }
    engine_.FreeDestroyed();
    // A scene gets at most 16 passes: the counter allows 15 repeats, then the scene is dropped
    // even if roots remain.
    if (!scene.roots_.empty() && ++rounds < 16) continue;  // made during teardown: go again
    rounds = 0;
    scene.loaded_ = false;
    unloaded_.push_back(std::move(scenes_.back()));
    scenes_.pop_back();
  }
  boot_ = nullptr;
  active_ = nullptr;
  building_ = nullptr;
}

bool SceneManager::SetActiveScene(Scene& scene) {
  if (!scene.is_loaded()) return false;
  if (active_ == &scene) return true;
  active_ = &scene;
  active_scene_changed.RaiseGuarded("Active scene changed", scene);
  return true;
}

Scene* SceneManager::active_scene() { return active_; }

Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (const auto& scene : scenes_) {
    if (scene->name() == name && scene->is_loaded()) return scene.get();
  }
  return nullptr;
}

std::vector<Scene*> SceneManager::loaded_scenes() const {
  std::vector<Scene*> out;
  for (const auto& scene : scenes_) {
    if (scene->is_loaded()) out.push_back(scene.get());
  }
  return out;
}

// The fallback scene is marked loaded without a builder or any event. It is not a boot scene, so
// the next successful LoadSceneAsync request unloads it.
Scene& SceneManager::SceneForNewObject() {
  if (building_) return *building_;
  if (active_) return *active_;
  scenes_.push_back(std::make_unique<Scene>("Untitled", false));
  Scene& scene = *scenes_.back();
  scene.loaded_ = true;
  active_ = &scene;
  return scene;
}

}  // namespace engine

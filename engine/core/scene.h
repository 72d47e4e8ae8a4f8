#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/routine/routine.h"

namespace engine {

class Engine;
class GameObject;

class Scene {
 public:
  Scene(std::string name, bool is_boot) : name_(std::move(name)), is_boot_(is_boot) {}
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool is_loaded() const { return loaded_; }
  bool is_boot() const { return is_boot_; }
  // Root objects in the order they were made (or moved in); destroyed ones left out.
  std::vector<GameObject*> root_objects() const;
  size_t root_count() const { return roots_.size(); }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Transform;
  friend class Engine;
  void AddRoot(GameObject* object);
  void RemoveRoot(GameObject* object);

  std::string name_;
  bool is_boot_;
  bool loaded_ = false;
  bool dropping_roots_ = false;  // queued for one pass while freeing
  std::vector<GameObject*> roots_;
};

struct SceneOperation {
  enum class Kind { kLoad, kUnload };
  SceneOperation(Kind kind, std::string name) : kind(kind), scene_name(std::move(name)) {}

  bool is_done() const { return done; }
  float progress() const { return done ? 1.0f : 0.0f; }
  bool succeeded() const { return done && ok; }

  Kind kind;
  std::string scene_name;
  bool done = false;
  bool ok = false;
  std::string error;  // why it failed (unknown scene, not loaded...)
};

// co_await WaitForSceneOperation(op) inside a routine.
class SceneOperationWait : public PollAwaiter {
 public:
  explicit SceneOperationWait(std::shared_ptr<SceneOperation> op) : op_(std::move(op)) {}
  bool IsReady() override { return !op_ || op_->is_done(); }

 private:
  std::shared_ptr<SceneOperation> op_;
};
SceneOperationWait WaitForSceneOperation(std::shared_ptr<SceneOperation> op);

// The boot scene is loaded first and kept; game scenes are loaded on top of it,
// one at a time. Requests run one per frame, in order, in the delivery phase, so
// each completes at the earliest in the frame after it was asked. A completed
// load unloads every other game scene and becomes the active scene.
class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;

  explicit SceneManager(Engine& engine) : engine_(engine) {}
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  void Register(std::string name, Builder builder);
  bool IsRegistered(std::string_view name) const;
  // Synchronous; the boot scene is never unloaded. Becomes active while no game scene is.
  Scene& LoadBoot(std::string_view name);
  std::shared_ptr<SceneOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<SceneOperation> UnloadSceneAsync(std::string_view name);

  bool SetActiveScene(Scene& scene);
  Scene* active_scene();
  Scene* boot_scene() { return boot_; }
  Scene* GetSceneByName(std::string_view name);
  std::vector<Scene*> loaded_scenes() const;
  // Scene whose builder is running (GameObject::Create puts objects there).
  Scene* building_scene() { return building_; }
  // Scene for new objects without a parent: the one being built, else the active one.
  // Makes an "Untitled" scene when nothing is loaded, so bare tests can make objects.
  Scene& SceneForNewObject();
  bool busy() const { return !pending_.empty(); }

  Event<Scene&> scene_loaded;
  Event<Scene&> scene_unloaded;
  Event<Scene&> active_scene_changed;

  // Delivery phase: runs the oldest request asked before this frame.
  void ProcessPending();
  // Shutdown: destroys every scene's objects.
  void UnloadAllNow();

 private:
  struct Pending {
    std::shared_ptr<SceneOperation> op;
    uint64_t asked_frame;
  };
  Scene& Build(std::string_view name, bool is_boot);
  void Unload(Scene& scene);
  void Finish(SceneOperation& op, bool ok, std::string error = {});

  Engine& engine_;
  std::map<std::string, Builder, std::less<>> builders_;
  std::vector<std::unique_ptr<Scene>> scenes_;  // loaded ones, load order
  std::vector<std::unique_ptr<Scene>> unloaded_;
  Scene* boot_ = nullptr;
  Scene* active_ = nullptr;
  Scene* building_ = nullptr;
  std::deque<Pending> pending_;
};

}  // namespace engine

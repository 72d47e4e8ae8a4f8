/*
 * Creates, finds, reparents across scenes and marks for destruction the objects of an engine,
 * leaving the bookkeeping to Engine. Static entry points such as Create and Find go through
 * Engine::Current(), while calls on an existing object use the engine it stores. Activation,
 * component wake-up and destruction are handed to that engine, which owns the objects; each object
 * owns its components. Tree-wide changes recurse through the transform's children.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string_view name, uint64_t creation_index)
    : engine_(engine), name_(name), creation_index_(creation_index), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string_view name, Transform* parent) {
  return Engine::Current().NewObject(name, parent);
}

void GameObject::SetActive(bool active) {
  if (active_self_ == active) return;
  // Set before the refresh, so the hooks it runs already read the new value.
  active_self_ = active;
  engine_.RefreshActive(*this);
}

// The back pointer and ownership are in place before the engine sees the component, because waking
// it may run hooks that use its object. On a destroyed object the component is stored but marked
// dead and never registered, so the caller's pointer stays valid and no hook runs.
void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->game_object_ = this;
  components_.push_back(std::move(component));
  if (is_destroyed()) {
    raw->MarkDead();
    return;
  }
  engine_.RegisterComponent(raw);
  engine_.WakeOrDefer(raw);
}

// Only marks and stops routines; nothing is freed or unlinked here, so the child lists stay
// walkable during the recursion.
void GameObject::MarkTreeDestroyed() {
  MarkDestroyed();
  transform_.MarkDestroyed();
  for (auto& component : components_) {
    component->MarkDead();
    engine_.routines_.StopAll(component.get());
  }
  for (Transform* child : transform_.children_) child->game_object().MarkTreeDestroyed();
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* child : transform_.children_) child->game_object().SetSceneRecursive(scene);
}

void GameObject::Destroy(GameObject* object) {
  if (!object || object->is_destroyed()) return;
  object->engine_.QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
  if (!component || component->is_destroyed()) return;
  component->game_object_->engine_.QueueDestroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
  if (!object || object->is_destroyed()) return;
  Transform* root = object->transform_.root();
  if (root != &object->transform_) {
    LogWarning("DontDestroyOnLoad works on root objects; moving the root of '" + object->name() +
               "'");
  }
  GameObject& root_object = root->game_object();
  SceneManager& scenes = object->engine_.scenes();
  Scene* boot = scenes.boot_scene();
  if (!boot) boot = &scenes.LoadBoot("DontDestroyOnLoad");
  // Leaving here keeps a second call from removing and re-adding the root.
  if (root_object.scene_ == boot) return;
  if (root_object.scene_) root_object.scene_->RemoveRoot(&root_object);
  boot->AddRoot(&root_object);
  root_object.SetSceneRecursive(boot);
}

GameObject* GameObject::Find(std::string_view name) {
  Engine& engine = Engine::Current();
  size_t slash = name.find('/');
  if (slash != std::string_view::npos) {
    // "root/child/leaf"; a leading "/" is allowed.
    std::string_view path = name;
    if (path.front() == '/') path.remove_prefix(1);
    slash = path.find('/');
    std::string_view root_name = path.substr(0, slash);
    // "/ui/panel/title" gives root_name "ui" and rest "panel/title"; "/ui" gives "ui" and an empty
    // rest, so the root itself is the result.
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& object : engine.objects()) {
      if (object->is_destroyed() || object->transform_.parent() || object->name_ != root_name) {
        continue;
      }
      if (!object->active_in_hierarchy_) continue;
      GameObject* found = object.get();
      if (!rest.empty()) {
        Transform* t = object->transform_.Find(rest);
        found = t ? &t->game_object() : nullptr;
      }
      // A root that lacks the path does not end the search: another root of the same name may have
      // it.
      if (found && found->active_in_hierarchy_ && !found->is_destroyed()) return found;
    }
    return nullptr;
  }
  for (const auto& object : engine.objects()) {
    if (!object->is_destroyed() && object->active_in_hierarchy_ && object->name_ == name) {
      return object.get();
    }
  }
  return nullptr;
}

void GameObject::ForEachLiveComponent(bool include_inactive,
                                      const std::function<bool(Component*)>& fn) {
  Engine& engine = Engine::Current();
  // By index: fn may create objects.
  const auto& objects = engine.objects();
  // The size is read again on each pass, so objects appended by fn are visited too.
  for (size_t i = 0; i < objects.size(); ++i) {
    GameObject* object = objects[i].get();
    if (object->is_destroyed()) continue;
    if (!include_inactive && !object->active_in_hierarchy_) continue;
    for (size_t k = 0; k < object->components_.size(); ++k) {
      Component* component = object->components_[k].get();
      if (component->is_destroyed()) continue;
      if (!fn(component)) return;
    }
  }
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent, bool world_position_stays) {
  if (!prefab) return nullptr;
  Engine& engine = Engine::Current();
  GameObject* root = nullptr;
  {
    // Parenting happens inside the scope, so Awake sees the final parent. Within an outer build
    // scope, waking waits for that one to close.
    Engine::BuildScope scope(engine);
    root = prefab(world_position_stays ? nullptr : parent);
    // A builder may already have placed its root under parent, directly or deeper; that placement
    // is kept.
    if (root && parent && root->transform().parent() != parent &&
        !root->transform().IsChildOf(parent)) {
      root->transform().SetParent(parent, world_position_stays);
    }
  }
  return root;
}

}  // namespace engine

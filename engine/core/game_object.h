#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class Engine;

class GameObject : public Object {
 public:
  // Goes into the parent's scene when there is a parent, else the scene being built,
  // else the active scene. Needs a current Engine.
  static GameObject* Create(std::string_view name, Transform* parent = nullptr);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string_view name) { name_ = std::string(name); }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string_view tag) { tag_ = std::string(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // OnEnable/OnDisable run synchronously down the hierarchy; deactivation stops
  // every routine of the components that become inactive.
  void SetActive(bool active);
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  uint64_t creation_index() const { return creation_index_; }

  // Awake (when active) and OnEnable run at once, or when the builder returns
  // if made inside a scene builder or a prefab.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* component = owned.get();
    Attach(std::move(owned));
    return component;
  }

  // Lookups skip destroyed components.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->is_destroyed()) continue;
      if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    CollectComponents(out);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform_.children()) {
      if (T* found = child->game_object().GetComponentInChildren<T>(include_inactive)) {
        return found;
      }
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, include_inactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent(bool include_inactive = false) const {
    for (const GameObject* at = this; at;
         at = at->transform_.parent() ? &at->transform_.parent()->game_object() : nullptr) {
      if (!include_inactive && !at->active_in_hierarchy_) continue;
      if (T* found = at->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Deferred to the end of the frame; from the call on, Refs to it (its children and
  // components too) read as none and it gets no more Update or routine resumes.
  static void Destroy(GameObject* object);
  static void Destroy(Component* component);
  // Keeps a root object across scene changes by moving it into the boot scene.
  static void DontDestroyOnLoad(GameObject* object);

  // Active objects of the loaded scenes, in creation order.
  static GameObject* Find(std::string_view name);
  template <class T>
  static T* FindObjectOfType(bool include_inactive = false) {
    T* found = nullptr;
    ForEachLiveComponent(include_inactive, [&found](Component* c) {
      if (auto* typed = dynamic_cast<T*>(c)) {
        found = typed;
        return false;
      }
      return true;
    });
    return found;
  }
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool include_inactive = false) {
    std::vector<T*> out;
    ForEachLiveComponent(include_inactive, [&out](Component* c) {
      if (auto* typed = dynamic_cast<T*>(c)) out.push_back(typed);
      return true;
    });
    return out;
  }

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneManager;
  friend class Component;
  GameObject(Engine& engine, std::string_view name, uint64_t creation_index);

  void Attach(std::unique_ptr<Component> component);
  template <class T>
  void CollectComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (c->is_destroyed()) continue;
      if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    }
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    CollectComponents(out);
    for (Transform* child : transform_.children()) {
      child->game_object().CollectInChildren(out, include_inactive);
    }
  }
  // fn returns false to stop.
  static void ForEachLiveComponent(bool include_inactive,
                                   const std::function<bool(Component*)>& fn);
  void MarkTreeDestroyed();
  void SetSceneRecursive(Scene* scene);

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool torn_down_ = false;
  bool has_torn_down_components_ = false;  // some wait to be freed (the object stays)
  uint64_t creation_index_;
  Scene* scene_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// A template is a function that builds the object (and its children) under `parent`.
using Prefab = std::function<GameObject*(Transform* parent)>;

// Builds a copy; its components wake when the builder returns, so fields the builder
// sets are seen by Awake. world_position_stays keeps the built world placement.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr,
                        bool world_position_stays = false);

}  // namespace engine

#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace engine {

class GameObject;
class Transform;
class Engine;

// Base of every behaviour. Hooks run on the main thread:
//   Awake      when the object is first active (after the builder when made inside one)
//   OnEnable   each time it becomes enabled and active in the hierarchy
//   Start      once, in the frame's update phase, before its first Update
//   Update, LateUpdate  each frame while active and enabled
//   OnDisable  when it stops being enabled-and-active (also before OnDestroy)
//   OnDestroy  at the end of the frame Destroy was called in (only if it woke)
class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  GameObject& game_object() const { return *game_object_; }
  Transform& transform() const;
  const std::string& name() const;  // the object's name

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool is_active_and_enabled() const;

  // Runs at once up to the first wait; dies when this component is destroyed or its
  // object deactivated (disabling the component alone does not stop it). On an
  // inactive or destroyed component it is not started (warning logged).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Calls in scaled time; they keep running while disabled or inactive, stop on destroy.
  void Invoke(std::string name, std::function<void()> fn, float delay_seconds);
  void InvokeRepeating(std::string name, std::function<void()> fn, float delay_seconds,
                       float rate_seconds);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;
  bool IsInvoking() const;

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* game_object_ = nullptr;
  bool enabled_ = true;
  bool awake_called_ = false;
  bool awake_deferred_ = false;  // made inside a builder; wakes when it returns
  bool enable_called_ = false;   // OnEnable ran without a matching OnDisable
  bool start_called_ = false;
  bool start_queued_ = false;
  bool torn_down_ = false;  // OnDisable/OnDestroy done; freed at the end of the frame
  void MarkDead() { MarkDestroyed(); }
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/main_thread_queue.h"
#include "engine/core/scene.h"
#include "engine/routine/routine.h"
#include "engine/time/clocks.h"
#include "engine/time/frame_clock.h"
#include "engine/time/random.h"

namespace engine {

class Component;
class GameObject;
class Transform;

// Frame phases in order. In each phase the engine's own work and the systems
// added for it run as follows:
//   kMainThreadQueue  drain posted work, then systems
//   kDeliveries       systems (HTTP, asset loads), then one pending scene request
//   kInput            systems
//   kUpdate           Start for new components, Update, due Invokes, then systems
//   kRoutines         routines in start order, then systems
//   kAnimation        systems (animators, tweens)
//   kLateUpdate       LateUpdate, then systems
//   kRender           systems (off-screen targets first: add them first)
//   kEndOfFrame       routines waiting for the end of frame, then systems
//   kDestroy          deferred destroys, then systems
enum class FramePhase {
  kMainThreadQueue,
  kDeliveries,
  kInput,
  kUpdate,
  kRoutines,
  kAnimation,
  kLateUpdate,
  kRender,
  kEndOfFrame,
  kDestroy,
};
inline constexpr int kFramePhaseCount = 10;

using SystemId = uint64_t;

struct EngineOptions {
  uint64_t random_seed = 1;
  std::shared_ptr<WallClock> wall_clock;            // default: the system clock
  std::shared_ptr<MonotonicClock> monotonic_clock;  // default: steady clock
  float max_delta_seconds = 1.0f / 3.0f;            // caps a measured frame (Tick())
};

// One per run or per test. The constructor makes it current (the previous one is
// restored when it dies); the destructor destroys every object.
class Engine {
 public:
  Engine();
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();  // aborts with a message when there is none
  static Engine* CurrentOrNull();

  // One frame with a fixed delta (tests: 1/32 s), or with the delta measured on
  // the monotonic clock since the previous Tick (capped). What the frame calls may
  // throw; it is logged and the frame goes on (engine/core/guard.h says how).
  void Tick(float delta_seconds);
  void Tick();
  FramePhase phase() const { return phase_; }
  bool in_frame() const { return in_frame_; }

  FrameClock& time() { return clock_; }
  SceneManager& scenes() { return scenes_; }
  Random& random() { return random_; }
  MainThreadQueue& main_thread() { return *main_thread_; }
  // For threads that may outlive a frame: keeps the queue alive.
  std::shared_ptr<MainThreadQueue> main_thread_shared() { return main_thread_; }
  WallClock& wall_clock() { return *wall_clock_; }
  void SetWallClock(std::shared_ptr<WallClock> clock);
  void SetMonotonicClock(std::shared_ptr<MonotonicClock> clock);
  RoutineScheduler& routines() { return routines_; }

  // `name` is for the log line when fn throws (it is logged; the frame goes on).
  SystemId AddSystem(FramePhase phase, std::function<void()> fn, std::string name = {});
  void RemoveSystem(SystemId id);

  // A routine that belongs to no component (stopped only by StopRoutine or shutdown).
  RoutineHandle StartRoutine(Routine routine);

  // While a build scope is open, new components wake only when the outermost one
  // closes (after the builder has set their fields). Scene loads and Instantiate use it.
  class BuildScope {
   public:
    explicit BuildScope(Engine& engine);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Engine& engine_;
  };

  // Every live object, creation order (destroyed ones included until freed).
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t component_count() const { return behaviours_.size(); }
  bool quit_requested() const { return quit_requested_; }
  void Quit() { quit_requested_ = true; }

 private:
  friend class GameObject;
  friend class Component;
  friend class SceneManager;
  friend class Transform;

  struct System {
    SystemId id;
    std::function<void()> fn;
    std::string name;
    bool removed = false;
  };
  struct Invocation {
    Component* owner;
    std::string name;
    std::function<void()> fn;
    double due;
    float rate;  // > 0 repeats
    bool cancelled = false;
  };

  void RunSystems(FramePhase phase);
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void RunInvokes();
  void RunDestroys();

  GameObject* NewObject(std::string_view name, Transform* parent);
  void RegisterComponent(Component* component);
  void WakeOrDefer(Component* component);
  void FlushDeferredAwakes();
  // Object became active (or inactive) in the hierarchy: hooks down the tree.
  void RefreshActive(GameObject& object);
  void EnableIfReady(Component* component);
  void DisableIfEnabled(Component* component);
  void QueueDestroy(GameObject* object);
  void QueueDestroy(Component* component);
  // Runs OnDisable/OnDestroy of the tree and frees it now (scene unload, shutdown).
  void DestroyNow(GameObject* object);
  void Teardown(GameObject* object);
  void TeardownComponent(Component* component);
  void FreeDestroyed();
  void CancelInvokes(const Component* owner, std::string_view name, bool all);
  bool IsInvoking(const Component* owner, std::string_view name, bool any) const;
  void AddInvoke(Component* owner, std::string name, std::function<void()> fn, float delay,
                 float rate);

  EngineOptions options_;
  Engine* previous_current_ = nullptr;
  FrameClock clock_;
  Random random_;
  std::shared_ptr<MainThreadQueue> main_thread_;
  std::shared_ptr<WallClock> wall_clock_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  SceneManager scenes_;

  std::vector<Component*> behaviours_;  // every component, add order
  std::vector<Component*> start_queue_;
  std::vector<Component*> deferred_awake_;
  std::vector<GameObject*> destroy_objects_;
  std::vector<Component*> destroy_components_;
  std::vector<std::unique_ptr<Invocation>> invokes_;
  std::vector<std::unique_ptr<System>> systems_[kFramePhaseCount];  // stable while running
  SystemId next_system_id_ = 1;
  uint64_t next_creation_index_ = 1;
  int build_depth_ = 0;
  bool needs_free_ = false;
  bool in_frame_ = false;
  bool shutting_down_ = false;
  bool quit_requested_ = false;
  bool has_last_tick_ = false;
  double last_tick_seconds_ = 0;
  FramePhase phase_ = FramePhase::kMainThreadQueue;
};

}  // namespace engine

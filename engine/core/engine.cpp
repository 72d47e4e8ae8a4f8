/*
 * Runs the frame and the life of objects and components. Tick goes through fixed phases, each
 * mixing built-in work with registered systems, and hooks run behind a guard. objects_ owns the
 * game objects, which own their components; the other lists hold plain pointers. Destroying
 * therefore takes steps: mark at once, run the teardown hooks at the end of the frame, purge the
 * pointers, then free. Since hooks can change these lists while they are walked, loops go by index
 * or over a copy, and removal is mostly a flag swept later.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

// A throwing hook is logged and the frame goes on.
template <class Fn>
void Guarded(const Component* component, const char* hook, Fn&& fn) {
  GuardedCall([component, hook] { return std::string(hook) + " of '" + component->name() + "'"; },
              std::forward<Fn>(fn));
}

const char* PhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::kMainThreadQueue:
      return "main-thread queue";
    case FramePhase::kDeliveries:
      return "deliveries";
    case FramePhase::kInput:
      return "input";
    case FramePhase::kUpdate:
      return "update";
    case FramePhase::kRoutines:
      return "routines";
    case FramePhase::kAnimation:
      return "animation";
    case FramePhase::kLateUpdate:
      return "late update";
    case FramePhase::kRender:
      return "render";
    case FramePhase::kEndOfFrame:
      return "end of frame";
    case FramePhase::kDestroy:
      return "destroy";
  }
  return "frame";
}

}  // namespace

Engine::Engine() : Engine(EngineOptions{}) {}

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      clock_(options_.monotonic_clock),
      random_(options_.random_seed),
      main_thread_(std::make_shared<MainThreadQueue>()),
      wall_clock_(options_.wall_clock ? options_.wall_clock : std::make_shared<WallClock>()),
      routines_(clock_),
      scenes_(*this) {
  // Engines can nest: each remembers the one that was current before it and puts it back when
  // destroyed.
  previous_current_ = g_current;
  g_current = this;
}

Engine::~Engine() {
  // Set before any teardown hook runs, so that OnDisable or OnDestroy cannot start new routines.
  shutting_down_ = true;
  routines_.StopEverything();
  scenes_.UnloadAllNow();
  // Anything left (made during teardown outside any scene).
  for (int round = 0; round < 8 && !objects_.empty(); ++round) {
    // The roots are copied out first because teardown hooks may add to objects_. Children go with
    // their root. The round limit ends the loop even if hooks keep making objects.
    std::vector<GameObject*> roots;
    for (const auto& object : objects_) {
      if (!object->transform_.parent() && !object->torn_down_) roots.push_back(object.get());
    }
    for (GameObject* root : roots) DestroyNow(root);
    FreeDestroyed();
  }
  routines_.StopEverything();
  objects_.clear();
  if (g_current == this) g_current = previous_current_;
}

// Aborts when there is no engine; callers that can do without one use CurrentOrNull.
Engine& Engine::Current() {
  if (!g_current) {
    std::fprintf(stderr, "engine::Engine::Current() called with no engine alive\n");
    std::abort();
  }
  return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::SetWallClock(std::shared_ptr<WallClock> clock) {
  wall_clock_ = clock ? std::move(clock) : std::make_shared<WallClock>();
}

void Engine::SetMonotonicClock(std::shared_ptr<MonotonicClock> clock) {
  clock_.SetMonotonicClock(std::move(clock));
  // Readings of two different clocks cannot be subtracted, so the next Tick falls back to its
  // first-frame step of 1/60 second.
  has_last_tick_ = false;
}

SystemId Engine::AddSystem(FramePhase phase, std::function<void()> fn, std::string name) {
  SystemId id = next_system_id_++;
  // Each system has its own allocation, so the reference RunSystems holds stays valid when a
  // running system adds another and the vector grows.
  systems_[static_cast<int>(phase)].push_back(
      std::make_unique<System>(System{id, std::move(fn), std::move(name), false}));
  return id;
}

void Engine::RemoveSystem(SystemId id) {
  for (auto& list : systems_) {
    for (auto& system : list) {
      // Only flagged, since a system may remove itself while its own function is running; erasing
      // here would destroy that function mid-call.
      if (system->id == id) system->removed = true;
    }
  }
}

void Engine::RunSystems(FramePhase phase) {
  phase_ = phase;
  auto& list = systems_[static_cast<int>(phase)];
  // Systems added while running start next frame; removed ones are dropped after the pass.
  const size_t count = list.size();
  bool any_removed = false;
  for (size_t i = 0; i < count; ++i) {
    System& system = *list[i];
    if (system.removed) {
      any_removed = true;
      continue;
    }
    if (system.fn) {
      GuardedCall(
          [&system, phase] {
            return system.name.empty()
                       ? std::string("A system of the ") + PhaseName(phase) + " phase"
                       : "The " + system.name + " system";
          },
          system.fn);
    }
    // Catches a system that removed itself. One that had already run when a later system removed
    // it keeps its flag until the next pass, where it is skipped and dropped.
    any_removed |= system.removed;
  }
  if (any_removed) {
    std::erase_if(list, [](const std::unique_ptr<System>& s) { return s->removed; });
  }
}

RoutineHandle Engine::StartRoutine(Routine routine) {
  if (shutting_down_) return {};
  return routines_.Start(std::move(routine));
}

void Engine::Tick() {
  double now = clock_.monotonic().NowSeconds();
  float delta = has_last_tick_ ? static_cast<float>(now - last_tick_seconds_) : 1.0f / 60.0f;
  last_tick_seconds_ = now;
  has_last_tick_ = true;
  // Limits the step after a stall: with a limit of 0.25, a pause of 3 seconds advances the frame
  // by 0.25.
  if (delta > options_.max_delta_seconds) delta = options_.max_delta_seconds;
  Tick(delta);
}

void Engine::Tick(float delta_seconds) {
  // A nested frame would walk and erase the same lists the outer frame is still using.
  if (in_frame_) {
    LogError("Engine::Tick called from inside a frame; ignored");
    return;
  }
  in_frame_ = true;
  // Whatever escapes below, the next frame must not be refused.
  ScopeExit end_frame([this] {
    in_frame_ = false;
    phase_ = FramePhase::kDestroy;
  });
  clock_.BeginFrame(delta_seconds);

  phase_ = FramePhase::kMainThreadQueue;
  main_thread_->Drain();
  RunSystems(FramePhase::kMainThreadQueue);

  RunSystems(FramePhase::kDeliveries);
  GuardedCall("A scene request", [this] { scenes_.ProcessPending(); });

  RunSystems(FramePhase::kInput);

  // Set by hand because the built-in work runs before RunSystems, which would otherwise be the
  // first to set the phase.
  phase_ = FramePhase::kUpdate;
  // Starts go before updates, so a component waiting in the queue gets Start and its first Update
  // in the same frame.
  RunStarts();
  RunUpdates();
  RunInvokes();
  RunSystems(FramePhase::kUpdate);

  phase_ = FramePhase::kRoutines;
  routines_.ResumeFrame();
  RunSystems(FramePhase::kRoutines);

  RunSystems(FramePhase::kAnimation);

  phase_ = FramePhase::kLateUpdate;
  RunLateUpdates();
  RunSystems(FramePhase::kLateUpdate);

  RunSystems(FramePhase::kRender);

  phase_ = FramePhase::kEndOfFrame;
  routines_.ResumeEndOfFrame();
  RunSystems(FramePhase::kEndOfFrame);

  phase_ = FramePhase::kDestroy;
  RunDestroys();
  RunSystems(FramePhase::kDestroy);
}

void Engine::RunStarts() {
  // Components that become enabled during a Start are started in this same pass.
  for (size_t i = 0; i < start_queue_.size(); ++i) {
    Component* c = start_queue_[i];
    // Cleared even when Start is skipped: a component disabled before its Start can then be queued
    // again when it is next enabled.
    c->start_queued_ = false;
    if (c->start_called_ || c->is_destroyed() || !c->enable_called_) continue;
    c->start_called_ = true;
    Guarded(c, "Start", [c] { c->Start(); });
  }
  start_queue_.clear();
}

void Engine::RunUpdates() {
  // Components added during this loop get their first Update next frame, after Start.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    // The flags are read at each component's turn, so one that an earlier Update disabled or
    // destroyed is skipped in this very frame. Its pointer stays valid, because freeing waits for
    // the destroy phase.
    if (c->start_called_ && c->enable_called_ && !c->is_destroyed()) {
      Guarded(c, "Update", [c] { c->Update(); });
    }
  }
}

void Engine::RunLateUpdates() {
  // Counted afresh, so the list may include components added during the updates; those not yet
  // started are passed over by the test below.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = behaviours_[i];
    if (c->start_called_ && c->enable_called_ && !c->is_destroyed()) {
      Guarded(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
  }
}

void Engine::AddInvoke(Component* owner, std::string name, std::function<void()> fn, float delay,
                       float rate) {
  if (!fn || owner->is_destroyed()) return;
  // A negative or NaN delay counts as 0.
  double due = clock_.time() + (delay > 0 ? delay : 0.0f);
  invokes_.push_back(std::make_unique<Invocation>(
      Invocation{owner, std::move(name), std::move(fn), due, rate, false}));
}

void Engine::RunInvokes() {
  if (invokes_.empty()) return;
  const double now = clock_.time();
  // Calls added by a running function wait for the next frame, even with no delay.
  const size_t count = invokes_.size();
  bool any_done = false;
  for (size_t i = 0; i < count; ++i) {
    Invocation& inv = *invokes_[i];
    if (inv.cancelled || inv.owner->is_destroyed()) {
      inv.cancelled = true;
      any_done = true;
      continue;
    }
    if (now < inv.due) continue;
    if (inv.rate > 0) {
      // Advances from the due time, not from now, so late frames do not shift the schedule: due
      // 1.0, rate 0.5, run at 1.3 gives 1.5. Each call runs at most once a frame, so after a long
      // frame the missed ones catch up one per frame.
      inv.due += inv.rate;
    } else {
      // Marked done before the function runs, so IsInvoking no longer counts it and the function
      // can schedule the same name again without clashing with it.
      inv.cancelled = true;
      any_done = true;
    }
    Component* owner = inv.owner;
    Guarded(owner, "Invoke", [&inv] { inv.fn(); });
  }
  if (any_done) {
    std::erase_if(invokes_, [](const std::unique_ptr<Invocation>& inv) { return inv->cancelled; });
  }
}

void Engine::CancelInvokes(const Component* owner, std::string_view name, bool all) {
  for (auto& inv : invokes_) {
    // Only flagged, because this may be called from inside a function that RunInvokes is running.
    if (inv->owner == owner && (all || inv->name == name)) inv->cancelled = true;
  }
}

bool Engine::IsInvoking(const Component* owner, std::string_view name, bool any) const {
  // Calls of a destroyed owner stay in the list until it is freed, so the list alone would still
  // report them.
  if (owner->is_destroyed()) return false;
  for (const auto& inv : invokes_) {
    if (!inv->cancelled && inv->owner == owner && (any || inv->name == name)) return true;
  }
  return false;
}

GameObject* Engine::NewObject(std::string_view name, Transform* parent) {
  objects_.push_back(
      std::unique_ptr<GameObject>(new GameObject(*this, name, next_creation_index_++)));
  GameObject* object = objects_.back().get();
  if (parent) {
    GameObject& parent_object = parent->game_object();
    object->transform_.parent_ = parent;
    parent->AddChild(&object->transform_);
    // Scene and active state are taken from the parent, so an object made under an inactive parent
    // starts inactive.
    object->scene_ = parent_object.scene_;
    object->active_in_hierarchy_ = parent_object.active_in_hierarchy_;
    // A child of a destroyed parent is doomed from birth. If the parent was already torn down,
    // RunDestroys finds the child in its scan for strays.
    if (parent_object.is_destroyed()) object->MarkTreeDestroyed();
  } else {
    Scene& scene = scenes_.SceneForNewObject();
    object->scene_ = &scene;
    scene.AddRoot(object);
  }
  return object;
}

// The order of registration is the order in which Update and LateUpdate run.
void Engine::RegisterComponent(Component* component) { behaviours_.push_back(component); }

void Engine::WakeOrDefer(Component* c) {
  // Inside a builder Awake waits until the outermost scope closes, so it can see what the builder
  // went on to add.
  if (build_depth_ > 0) {
    c->awake_deferred_ = true;
    deferred_awake_.push_back(c);
    return;
  }
  if (!c->game_object_->active_in_hierarchy_) return;
  // Set before the hook, so an Awake that switches its object off and on again is not run twice.
  c->awake_called_ = true;
  Guarded(c, "Awake", [c] { c->Awake(); });
  EnableIfReady(c);
}

Engine::BuildScope::BuildScope(Engine& engine) : engine_(engine) { ++engine_.build_depth_; }

Engine::BuildScope::~BuildScope() {
  // Only the outermost scope flushes: leaving a nested one takes the depth from 2 to 1 and does
  // nothing more.
  if (--engine_.build_depth_ == 0) engine_.FlushDeferredAwakes();
}

void Engine::FlushDeferredAwakes() {
  std::vector<Component*> list;
  // Swapped out so that builders used inside these Awakes collect into an empty list of their own.
  list.swap(deferred_awake_);
  // The flags are all dropped before the first Awake. RefreshActive skips deferred components, so
  // otherwise an Awake that activates another object of the batch would leave it asleep. The
  // awake_called_ test below then prevents a second Awake.
  for (Component* c : list) c->awake_deferred_ = false;
  for (Component* c : list) {
    if (c->is_destroyed() || c->awake_called_) continue;
    if (!c->game_object_->active_in_hierarchy_) continue;  // wakes when activated
    c->awake_called_ = true;
    Guarded(c, "Awake", [c] { c->Awake(); });
    EnableIfReady(c);
  }
}

void Engine::EnableIfReady(Component* c) {
  // The single gate to OnEnable. Callers need not check the state first: it does nothing unless
  // the component is awake, enabled, alive, on an active object and not enabled already.
  if (c->enable_called_ || c->is_destroyed() || !c->awake_called_ || c->awake_deferred_ ||
      !c->enabled_ || !c->game_object_->active_in_hierarchy_) {
    return;
  }
  c->enable_called_ = true;
  // Switching off and on before Start must not queue the component twice.
  if (!c->start_called_ && !c->start_queued_) {
    c->start_queued_ = true;
    start_queue_.push_back(c);
  }
  Guarded(c, "OnEnable", [c] { c->OnEnable(); });
}

void Engine::DisableIfEnabled(Component* c) {
  if (!c->enable_called_) return;
  // Cleared before the hook, so an OnDisable that disables the component again does not run itself
  // a second time.
  c->enable_called_ = false;
  Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::RefreshActive(GameObject& object) {
  Transform* parent = object.transform_.parent();
  bool want = object.active_self_ && (!parent || parent->game_object().active_in_hierarchy_);
  // Unchanged state ends the descent. When a parent is switched on, a child whose own active_self_
  // is false still wants false, so its whole branch is left alone.
  if (want == object.active_in_hierarchy_) return;
  object.active_in_hierarchy_ = want;
  auto& components = object.components_;
  if (want) {
    for (size_t i = 0; i < components.size(); ++i) {
      // A hook may deactivate the object again: stop going down then.
      if (!object.active_in_hierarchy_) return;
      Component* c = components[i].get();
      if (c->awake_deferred_ || c->is_destroyed()) continue;
      if (!c->awake_called_) {
        c->awake_called_ = true;
        Guarded(c, "Awake", [c] { c->Awake(); });
      }
      EnableIfReady(c);
    }
  } else {
    for (size_t i = 0; i < components.size(); ++i) {
      // A hook switched the object back on. The nested call has already dealt with the components
      // and children, so this outdated pass must stop.
      if (object.active_in_hierarchy_) return;
      Component* c = components[i].get();
      DisableIfEnabled(c);
      // Done for disabled components too, since their routines go on until the object is
      // deactivated.
      routines_.StopAll(c);
    }
  }
  auto& children = object.transform_.children_;
  for (size_t i = 0; i < children.size(); ++i) {
    if (object.active_in_hierarchy_ != want) return;
    RefreshActive(children[i]->game_object());
  }
}

void Engine::QueueDestroy(GameObject* object) {
  // The tree reads as destroyed from now on, but its hooks and freeing wait for the destroy phase.
  object->MarkTreeDestroyed();
  destroy_objects_.push_back(object);
}

void Engine::QueueDestroy(Component* component) {
  component->MarkDead();
  routines_.StopAll(component);
  destroy_components_.push_back(component);
}

void Engine::TeardownComponent(Component* c) {
  if (c->torn_down_) return;
  c->MarkDead();
  c->torn_down_ = true;
  // Tells FreeDestroyed which surviving objects have components to drop, sparing it a look into
  // the others.
  c->game_object_->has_torn_down_components_ = true;
  // Works on a component already marked dead, because it looks only at enable_called_.
  DisableIfEnabled(c);
  routines_.StopAll(c);
  // Its Invokes are skipped from now on (the owner reads as destroyed) and dropped when it
  // is freed: cancelling here would scan every Invoke for every component.
  if (c->awake_called_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
}

void Engine::Teardown(GameObject* root) {
  // Happens when an object and its parent were both queued: the parent's teardown has covered the
  // child.
  if (root->torn_down_) return;
  root->MarkTreeDestroyed();
  std::vector<GameObject*> tree;
  tree.push_back(root);
  // The list grows while it is walked, which puts parents before their children. Branches torn
  // down earlier are left out.
  for (size_t i = 0; i < tree.size(); ++i) {
    for (Transform* child : tree[i]->transform_.children_) {
      if (!child->game_object().torn_down_) tree.push_back(&child->game_object());
    }
  }
  // Flagged before any hook runs, so a hook that destroys part of this tree again finds nothing
  // left to do there.
  for (GameObject* object : tree) object->torn_down_ = true;
  // OnDisable for the whole tree first, then OnDestroy.
  for (GameObject* object : tree) {
    for (size_t i = 0; i < object->components_.size(); ++i) {
      Component* c = object->components_[i].get();
      // A component torn down on its own has already had its OnDisable and OnDestroy.
      if (c->torn_down_) continue;
      c->MarkDead();
      DisableIfEnabled(c);
      routines_.StopAll(c);
    }
  }
  for (GameObject* object : tree) {
    for (size_t i = 0; i < object->components_.size(); ++i) {
      Component* c = object->components_[i].get();
      if (c->torn_down_) continue;
      c->torn_down_ = true;
      if (c->awake_called_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
  }
  needs_free_ = true;
}

void Engine::DestroyNow(GameObject* object) {
  Teardown(object);
  needs_free_ = true;
}

void Engine::RunDestroys() {
  // Teardown hooks may destroy more, so this repeats until nothing is queued. The limit stops
  // hooks that never settle; what they left in the queues waits for the next frame.
  for (int round = 0; round < 64; ++round) {
    if (destroy_objects_.empty() && destroy_components_.empty()) {
      if (!needs_free_) break;  // nothing went this frame: skip the scan
      // Children added to a torn-down object after its teardown go with it.
      bool stray = false;
      for (const auto& object : objects_) {
        if (!object->torn_down_) continue;
        for (Transform* child : object->transform_.children_) {
          if (!child->game_object().torn_down_) {
            destroy_objects_.push_back(&child->game_object());
            stray = true;
          }
        }
      }
      if (!stray) break;
    }
    std::vector<GameObject*> objects;
    // Swapped out so that hooks queue into an empty list, which the next round picks up.
    objects.swap(destroy_objects_);
    for (GameObject* object : objects) Teardown(object);
    std::vector<Component*> components;
    components.swap(destroy_components_);
    // Components go after objects: one whose object was just torn down is already flagged and
    // returns at once.
    for (Component* c : components) TeardownComponent(c);
    needs_free_ = true;
  }
  FreeDestroyed();
}

void Engine::FreeDestroyed() {
  if (!needs_free_) return;
  needs_free_ = false;
  // Reads the component and its object, so the purging below has to come before either is freed.
  auto freed = [](const Component* c) { return c->torn_down_ || c->game_object_->torn_down_; };
  std::erase_if(behaviours_, freed);
  std::erase_if(start_queue_, freed);
  std::erase_if(deferred_awake_, freed);
  std::erase_if(destroy_components_, freed);
  std::erase_if(destroy_objects_, [](const GameObject* o) { return o->torn_down_; });
  std::erase_if(invokes_, [&freed](const std::unique_ptr<Invocation>& inv) {
    return inv->cancelled || freed(inv->owner);
  });
  // The top of each freed tree is unlinked from what stays, one pass per parent and
  // scene (erasing them one by one costs the square of their number).
  std::vector<Transform*> parents;
  std::vector<Scene*> scenes;
  for (const auto& object : objects_) {
    if (object->torn_down_) {
      Transform* parent = object->transform_.parent_;
      // When the parent is freed as well, the link dies with it and needs no work.
      if (parent && !parent->game_object().torn_down_) {
        // exchange returns the old flag, so a parent losing a hundred children is listed once.
        if (!std::exchange(parent->dropping_children_, true)) parents.push_back(parent);
      } else if (!parent && object->scene_) {
        if (!std::exchange(object->scene_->dropping_roots_, true)) {
          scenes.push_back(object->scene_);
        }
      }
    } else if (object->has_torn_down_components_) {
      object->has_torn_down_components_ = false;
      // These components are freed here, after the lists above have let go of them.
      std::erase_if(object->components_,
                    [](const std::unique_ptr<Component>& c) { return c->torn_down_; });
    }
  }
  auto freed_transform = [](const Transform* t) { return t->game_object().torn_down_; };
  for (Transform* parent : parents) {
    // Reset so that the parent can be listed again by a later call.
    parent->dropping_children_ = false;
    parent->DropChildren(freed_transform);
  }
  for (Scene* scene : scenes) {
    scene->dropping_roots_ = false;
    std::erase_if(scene->roots_, [](const GameObject* o) { return o->torn_down_; });
  }
  // Unique pointers moved out first so destructors that look at objects() see a sane list.
  std::vector<std::unique_ptr<GameObject>> dying;
  for (auto& object : objects_) {
    if (object->torn_down_) dying.push_back(std::move(object));
  }
  // Moving a pointer out left null behind, which marks the entries to erase.
  std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o == nullptr; });
  dying.clear();
}

}  // namespace engine

#pragma once

// Finding and calling event handlers on objects.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/guard.h"

namespace engine::events {

inline GameObject* ParentObject(GameObject* object) {
  Transform* parent = object->transform().parent();
  return parent ? &parent->game_object() : nullptr;
}

// True when a live, active-and-enabled component of `object` implements H.
template <class H>
bool CanHandle(GameObject* object) {
  if (!object || object->is_destroyed()) return false;
  for (const auto& component : object->components()) {
    if (component->is_destroyed() || !component->is_active_and_enabled()) continue;
    if (dynamic_cast<H*>(component.get())) return true;
  }
  return false;
}

// Calls fn on every active-and-enabled component of `object` implementing H, in component
// order. The list is copied first: a handler may add or destroy components. Returns whether
// any handler ran.
template <class H, class F>
bool Execute(GameObject* object, F&& fn) {
  if (!object || object->is_destroyed()) return false;
  const auto& components = object->components();
  // Few objects have more than a handful of components.
  Ref<Component> targets[16];
  size_t count = 0;
  std::vector<Ref<Component>> overflow;
  for (const auto& component : components) {
    if (component->is_destroyed() || !component->is_active_and_enabled()) continue;
    if (!dynamic_cast<H*>(component.get())) continue;
    if (count < 16) {
      targets[count++] = Ref<Component>(component.get());
    } else {
      overflow.emplace_back(component.get());
    }
  }
  bool ran = false;
  auto call = [&](const Ref<Component>& ref) {
    Component* c = ref.get();
    if (!c || !c->is_active_and_enabled()) return;
    // A throwing handler is logged; the others and the rest of the dispatch go on.
    GuardedCall([c] { return "Event handler of '" + c->name() + "'"; },
                [&] { fn(*dynamic_cast<H*>(c)); });
    ran = true;
  };
  for (size_t i = 0; i < count; ++i) call(targets[i]);
  for (const auto& ref : overflow) call(ref);
  return ran;
}

// The nearest object from `start` up the hierarchy that handles H; nullptr when none.
template <class H>
GameObject* GetEventHandler(GameObject* start) {
  for (GameObject* at = start; at; at = ParentObject(at)) {
    if (CanHandle<H>(at)) return at;
  }
  return nullptr;
}

// Sends to the nearest handler up the hierarchy; returns the object that took it.
template <class H, class F>
GameObject* ExecuteHierarchy(GameObject* start, F&& fn) {
  GameObject* handler = GetEventHandler<H>(start);
  if (handler) Execute<H>(handler, fn);
  return handler;
}

}  // namespace engine::events

/*
 * Gives components their calls for enabling, routines and delayed functions by handing them to the
 * engine that owns the object. The engine keeps the lists and runs the hooks, while this side
 * mostly checks arguments and passes itself as the owner. Those calls go through game_object_,
 * which must be set before they are used.
 */
#include "engine/core/component.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

Transform& Component::transform() const { return game_object_->transform(); }

const std::string& Component::name() const { return game_object_->name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // The flag is stored first because EnableIfReady reads it. On an inactive object only the flag
  // changes, and OnEnable waits for activation.
  enabled_ = enabled;
  if (enabled) {
    game_object_->engine_.EnableIfReady(this);
  } else {
    game_object_->engine_.DisableIfEnabled(this);
  }
}

// The engine switches enable_called_ before it runs a hook, so this is already true inside
// OnEnable and already false inside OnDisable.
bool Component::is_active_and_enabled() const { return enable_called_ && !is_destroyed(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine& engine = game_object_->engine_;
  if (is_destroyed() || !game_object_->active_in_hierarchy() || engine.shutting_down_) {
    LogWarning("Routine not started: '" + name() + "' is inactive or destroyed");
    return {};
  }
  return engine.routines_.Start(std::move(routine), this, name());
}

void Component::StopRoutine(const RoutineHandle& handle) {
  auto task = handle.task().lock();
  // The owner test keeps a component from stopping a routine that belongs to another one.
  if (task && task->owner == this) game_object_->engine_.routines_.Stop(handle);
}

void Component::StopAllRoutines() { game_object_->engine_.routines_.StopAll(this); }

void Component::Invoke(std::string name, std::function<void()> fn, float delay_seconds) {
  game_object_->engine_.AddInvoke(this, std::move(name), std::move(fn), delay_seconds, 0.0f);
}

void Component::InvokeRepeating(std::string name, std::function<void()> fn, float delay_seconds,
                                float rate_seconds) {
  // Written as a negation so that NaN is refused too. A rate of 0 would make the engine treat the
  // call as a single one.
  if (!(rate_seconds > 0)) {
    LogError("InvokeRepeating '" + name + "': the rate must be above 0");
    return;
  }
  game_object_->engine_.AddInvoke(this, std::move(name), std::move(fn), delay_seconds,
                                  rate_seconds);
}

void Component::CancelInvoke(std::string_view name) {
  game_object_->engine_.CancelInvokes(this, name, false);
}

void Component::CancelInvoke() { game_object_->engine_.CancelInvokes(this, {}, true); }

bool Component::IsInvoking(std::string_view name) const {
  return game_object_->engine_.IsInvoking(this, name, false);
}

bool Component::IsInvoking() const { return game_object_->engine_.IsInvoking(this, {}, true); }

}  // namespace engine

#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Which system belongs to which engine. The engine owns the system (through the
// function it calls each frame), so an entry expires with its engine even if a
// later engine reuses the address.
struct Binding {
  Engine* engine;
  std::weak_ptr<AnimationSystem> system;
};

std::vector<Binding>& Bindings() {
  static std::vector<Binding> bindings;
  return bindings;
}

AnimationSystem* Find(Engine* engine) {
  auto& bindings = Bindings();
  std::erase_if(bindings, [](const Binding& b) { return b.system.expired(); });
  for (const Binding& b : bindings) {
    if (b.engine == engine) return b.system.lock().get();
  }
  return nullptr;
}

}  // namespace

AnimationSystem* AnimationSystem::CurrentOrNull() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? Find(engine) : nullptr;
}

AnimationSystem& AnimationSystem::Current() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) {
    static AnimationSystem detached;
    static bool warned = false;
    if (!warned) {
      warned = true;
      LogWarning("Animation used without an engine: animators and tweens will not run");
    }
    return detached;
  }
  if (AnimationSystem* existing = Find(engine)) return *existing;
  auto system = std::make_shared<AnimationSystem>();
  // Tweens are timed by the frame clock, as the routine waits are.
  system->tweens().SetClock(&engine->time());
  engine->AddSystem(
      FramePhase::kAnimation,
      [system, engine] {
        system->Tick(engine->time().delta_time(), engine->time().unscaled_delta_time());
      },
      "animation");
  Bindings().push_back({engine, system});
  return *system;
}

void AnimationSystem::Register(Animator* animator) {
  if (animator) animators_.emplace_back(animator);
}

void AnimationSystem::Tick(float delta_seconds, float unscaled_delta_seconds) {
  std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
  // Animators made during this step wait for the next.
  size_t count = animators_.size();
  for (size_t i = 0; i < count && i < animators_.size(); ++i) {
    Animator* animator = animators_[i].get();
    if (!animator || !animator->is_active_and_enabled()) continue;
    GuardedCall(
        [animator] { return "Animator of '" + animator->name() + "'"; },
        [&] {
          animator->Advance(animator->unscaled_time() ? unscaled_delta_seconds : delta_seconds);
        });
  }
  tweens_.Update(delta_seconds, unscaled_delta_seconds);
}

}  // namespace engine

#pragma once

#include <memory>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/ref.h"

namespace engine {

class Animator;

// Per engine: steps the animators (creation order) and then the tweens once a
// frame in the animation phase. Made and hooked into the current engine on first
// use; it dies with that engine.
class AnimationSystem {
 public:
  AnimationSystem() = default;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  // The current engine's system. Without an engine: a detached one that never runs.
  static AnimationSystem& Current();
  // Without making one.
  static AnimationSystem* CurrentOrNull();

  void Register(Animator* animator);
  TweenRunner& tweens() { return tweens_; }

  void Tick(float delta_seconds, float unscaled_delta_seconds);

 private:
  std::vector<Ref<Animator>> animators_;
  TweenRunner tweens_;
};

}  // namespace engine

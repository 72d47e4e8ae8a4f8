#pragma once

#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/graphic.h"

namespace engine {

// Small quads (a sprite, or solid) thrown out from the rect's pivot: a steady rate and bursts,
// each living `lifetime` seconds, moving at `speed` within `spread_degrees` of `direction`,
// fading from start to end colour and size. Randomness comes from the engine's seeded Random,
// so a run repeats exactly.
class ParticleEmitter : public Graphic {
 public:
  ParticleEmitter();

  std::shared_ptr<Sprite> sprite;
  float rate = 10;            // per second while emitting
  float lifetime = 1;         // seconds
  float speed = 100;          // canvas units per second
  float speed_variation = 0;  // +- this much
  Vector2 direction{0, 1};
  float spread_degrees = 30;
  Vector2 gravity;  // units per second squared
  Color start_color = Color::White();
  Color end_color = Color::White().WithAlpha(0);
  float start_size = 16;
  float end_size = 16;
  int max_particles = 1000;
  bool emitting = true;
  bool use_unscaled_time = false;

  void Update() override;
  void Draw(UiDrawContext& context) override;

  // Emits `count` particles now.
  void Emit(int count);
  void Clear() { particles_.clear(); }
  size_t particle_count() const { return particles_.size(); }
  // Advances the particles by `dt` seconds (what Update does each frame).
  void Step(float dt);

  struct Particle {
    Vector2 position;  // local to the pivot
    Vector2 velocity;
    float age = 0;
    float lifetime = 1;
  };
  const std::vector<Particle>& particles() const { return particles_; }

 private:
  std::vector<Particle> particles_;
  float emit_accumulator_ = 0;
};

}  // namespace engine

/*
 * Simulates a flat list of particles in the emitter's local space and draws each as one quad.
 * Update passes scaled or unscaled frame time to Step, which ages and moves the particles, drops
 * expired ones and asks Emit for new ones. Draw changes nothing: it derives size and colour from
 * age alone.
 */
#include "engine/ui/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace engine {

ParticleEmitter::ParticleEmitter() { SetRaycastTarget(false); }

void ParticleEmitter::Update() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  float dt = use_unscaled_time ? engine->time().unscaled_delta_time() : engine->time().delta_time();
  Step(dt);
}

void ParticleEmitter::Emit(int count) {
  Engine* engine = Engine::CurrentOrNull();
  Vector2 dir = direction.normalized();
  // A zero direction has no angle, so particles go up.
  if (dir == Vector2{}) dir = {0, 1};
  float base_angle = std::atan2(dir.y, dir.x);
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(particles_.size()) >= max_particles) return;
    float spread = 0, speed_jitter = 0;
    if (engine) {
      spread = engine->random().Range(-spread_degrees * 0.5f, spread_degrees * 0.5f);
      speed_jitter = engine->random().Range(-speed_variation, speed_variation);
    }
    float angle = base_angle + spread * kDeg2Rad;
    float v = speed + speed_jitter;
    Particle p;
    p.velocity = {std::cos(angle) * v, std::sin(angle) * v};
    // Draw divides by lifetime, so it must stay above zero.
    p.lifetime = lifetime > 0 ? lifetime : 0.0001f;
    particles_.push_back(p);
  }
}

void ParticleEmitter::Step(float dt) {
  if (dt < 0) dt = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity first, so gravity counts in the same step: from rest, -10 over 0.1 s moves a
    // particle by -0.1.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (emitting && rate > 0) {
    // Fractions carry over: rate 10 with dt 0.25 gives 2.5, so two are emitted and 0.5 waits. The
    // whole part is spent even when max_particles stops Emit, so no backlog builds up.
    emit_accumulator_ += rate * dt;
    int whole = static_cast<int>(std::floor(emit_accumulator_));
    if (whole > 0) {
      emit_accumulator_ -= static_cast<float>(whole);
      Emit(whole);
    }
  }
}

void ParticleEmitter::Draw(UiDrawContext& context) {
  std::shared_ptr<Texture2D> texture;
  Rect source;
  if (sprite) {
    if (!sprite->texture()) return;
    texture = sprite->texture();
    source = sprite->rect();
  }
  for (const Particle& p : particles_) {
    float t = Clamp01(p.age / p.lifetime);
    float size = LerpUnclamped(start_size, end_size, t);
    Color c = Color::Lerp(start_color, end_color, t) * color() * transition_tint();
    c.a *= context.alpha * alpha_multiplier();
    Rect local{p.position.x - size * 0.5f, p.position.y - size * 0.5f, size, size};
    AddQuad(context, texture, source, local, c);
  }
}

}  // namespace engine

/*
 * Three independent components, each driven by its own per-frame update. The marquee compares the
 * width of the text with that of its frame and starts or stops a routine that moves the text
 * between two bounds. The sparkle controller collects frame time and, after each interval, draws
 * one emitter and silences the others. The rotation settles in Start whether its axis turns, and
 * Update relies on that flag.
 */
#include "game/shell/hud/hud_companions.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace game::shell {

// ---- TextScrolling ---------------------------------------------------------------------------

void TextScrolling::Update() {
  if (!RectFitter || !RectText) return;
  SetScrolling(RectFitter->rect().width < RectText->rect().width);
}

// Update calls this every frame, so the early return matters: without it a new routine would start
// on each frame that the text is too wide.
void TextScrolling::SetScrolling(bool on) {
  if (on == scrolling_) return;
  scrolling_ = on;
  if (on) {
    routine_ = StartRoutine(Scroll());
    return;
  }
  StopRoutine(routine_);
  PositionX = 0;
  if (RectText) RectText->SetAnchoredPosition({0, 0});
}

void TextScrolling::Bounds() {
  if (!RectFitter || !RectText) return;
  // A text 160 wide in a frame of 100 with Spacing 10 gives 10 + 60 / 2 = 40, so the text travels
  // from 40 to -40.
  MaxX = Spacing + (RectText->rect().width - RectFitter->rect().width) / 2;
  MinX = -MaxX;
}

void TextScrolling::Place() {
  if (RectText) RectText->SetAnchoredPosition({PositionX, RectText->anchored_position().y});
}

engine::Routine TextScrolling::Scroll() {
  ActualSpeed = 35;
  Bounds();
  PositionX = MaxX;
  Place();
  float direction = -1;
  while (true) {
    Bounds();
    // True on the first pass too, since PositionX starts at MaxX: the text rests 10 seconds before
    // it first moves left. Bounds are taken afresh after each wait because the text may have
    // changed width meanwhile.
    if (PositionX >= MaxX || PositionX <= MinX) {
      direction = PositionX >= MaxX ? -1.0f : 1.0f;
      PositionX = std::clamp(PositionX, MinX, MaxX);
      Place();
      co_await engine::WaitForSeconds(10);
    }
    co_await engine::NextFrame();
    Bounds();
    float dt = engine::Engine::Current().time().delta_time();
    PositionX = std::clamp(PositionX + direction * ActualSpeed * dt, MinX, MaxX);
    Place();
  }
}

// ---- ResourceButtonsParticlesController ------------------------------------------------------

void ResourceButtonsParticlesController::Awake() {
  for (const auto& particles : Particles) {
    if (particles) particles->emitting = false;
  }
  // The first frame acts at once.
  TimePassed = Interval;
}

void ResourceButtonsParticlesController::Update() {
  TimePassed += engine::Engine::Current().time().delta_time();
  if (TimePassed < Interval || Particles.empty()) return;
  // Subtracting instead of zeroing keeps the remainder: 1.25 seconds with an Interval of 1 carries
  // 0.25 over.
  TimePassed -= Interval;
  ParticleIndex = engine::Engine::Current().random().Range(0, static_cast<int>(Particles.size()));
  for (size_t i = 0; i < Particles.size(); ++i) {
    if (Particles[i]) Particles[i]->emitting = static_cast<int32_t>(i) == ParticleIndex;
  }
}

// ---- TweenRotation ---------------------------------------------------------------------------

void TweenRotation::Start() {
  turns_ = Axis == RotationAxis::Z;
  if (!turns_) engine::LogWarning("TweenRotation: only the Z axis turns in 2D, on " + name());
}

void TweenRotation::Update() {
  if (turns_) transform().Rotate(Speed);
}

}  // namespace game::shell

// The small companions of the head-up display: a marquee for a text too wide for its frame,
// sparkles that jump between the counter buttons, and a spinning decoration.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "engine/ui/particle_emitter.h"
#include "engine/ui/rect_transform.h"

namespace game::shell {

class TextScrolling : public engine::Component {
 public:
  // Set in the scene.
  engine::Ref<engine::RectTransform> RectFitter;  // the visible frame
  engine::Ref<engine::RectTransform> RectText;    // the text, sized to its content
  float StartingSpeed = 50;
  float Spacing = 10;

  float MaxX = 0;
  float MinX = 0;
  float PositionX = 0;
  float ActualSpeed = 0;

  bool Scrolling() const { return scrolling_; }
  // On starts the marquee; off stops it and puts the text back at (0, 0).
  void SetScrolling(bool on);

  void Awake() override { ActualSpeed = StartingSpeed; }
  void Update() override;
  void OnDisable() override { SetScrolling(false); }

 private:
  engine::Routine Scroll();
  void Bounds();
  void Place();

  bool scrolling_ = false;
  engine::RoutineHandle routine_;
};

class ResourceButtonsParticlesController : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ParticleEmitter>> Particles;
  float Interval = 1;
  int32_t ParticleIndex = 0;
  float TimePassed = 0;

  void Awake() override;
  void Update() override;
};

enum class RotationAxis : int32_t { X = 0, Y = 1, Z = 2 };

// Turns its object by Speed degrees every frame (not per second). The 2D world turns about Z
// only: an X or Y axis is reported once and leaves the object as it is.
class TweenRotation : public engine::Component {
 public:
  float Speed = 0;
  RotationAxis Axis = RotationAxis::Z;

  void Start() override;
  void Update() override;

 private:
  bool turns_ = false;
};

}  // namespace game::shell

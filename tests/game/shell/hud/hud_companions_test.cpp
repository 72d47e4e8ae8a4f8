// The marquee, the sparkles and the spinner, stepped at 1/32 s a frame.
#include "game/shell/hud/hud_companions.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game::shell {
namespace {

// Steps three small interface components through a bare engine and checks their state after a
// known number of frames. A test builds its objects by hand, fills in the component's public
// fields, then advances time only through Tick, so expected positions and timers follow from frame
// counts. The step of 1/32 s is exact in binary, so sixteen frames add up to 0.5 s without
// rounding drift.
constexpr float kFrame = 1.0f / 32.0f;

class HudCompanionsTest : public ::testing::Test {
 protected:
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_.Tick(kFrame);
  }
  engine::Engine engine_;
};

TEST_F(HudCompanionsTest, AMarqueeScrollsOnlyATextWiderThanItsFrame) {
  engine::RectTransform* frame = engine::RectTransform::Create("Frame", nullptr);
  frame->SetSizeDelta({100, 20});
  engine::RectTransform* text = engine::RectTransform::Create("Text", &frame->transform());
  text->SetSizeDelta({100, 20});
  auto* marquee = frame->game_object().AddComponent<TextScrolling>();
  marquee->RectFitter = frame;
  marquee->RectText = text;
  Tick(3);
  EXPECT_FALSE(marquee->Scrolling());  // exactly as wide: stays

  // The text overhangs the 100 wide frame by 60, so 30 on either side, and the extra 10 takes the
  // bound to 40.
  text->SetSizeDelta({160, 20});  // bound: 10 + 30
  Tick(1);
  ASSERT_TRUE(marquee->Scrolling());
  EXPECT_FLOAT_EQ(marquee->MaxX, 40);
  EXPECT_FLOAT_EQ(marquee->MinX, -40);
  EXPECT_FLOAT_EQ(text->anchored_position().x, 40);
  EXPECT_FLOAT_EQ(marquee->ActualSpeed, 35);
  // With the frame above this makes 319 frames, one short of the 320 that last ten seconds; the
  // four below cross that mark.
  Tick(10 * 32 - 2);
  EXPECT_FLOAT_EQ(text->anchored_position().x, 40);  // still waiting the ten seconds
  Tick(4);
  float moved = text->anchored_position().x;
  EXPECT_LT(moved, 40);
  Tick(1);
  EXPECT_NEAR(moved - text->anchored_position().x, 35 * kFrame, 1e-4);
  // The way from 40 to -40 is 80 units at about 1.09 a frame, some 74 frames, so 200 are enough to
  // reach the end.
  Tick(200);
  EXPECT_FLOAT_EQ(text->anchored_position().x, -40);  // clamped at the other end
  // Off when the text fits again: back at rest.
  text->SetSizeDelta({90, 20});
  Tick(1);
  EXPECT_FALSE(marquee->Scrolling());
  EXPECT_FLOAT_EQ(text->anchored_position().x, 0);
}

TEST_F(HudCompanionsTest, SparklesJumpToOneEmitterAtATime) {
  engine::GameObject* root = engine::GameObject::Create("Sparkles");
  // Kept inactive while the emitters and the interval are filled in, so the controller first wakes
  // with its list complete.
  root->SetActive(false);
  auto* controller = root->AddComponent<ResourceButtonsParticlesController>();
  std::vector<engine::ParticleEmitter*> emitters;
  for (int i = 0; i < 4; ++i) {
    engine::RectTransform* rt = engine::RectTransform::Create("Emitter", &root->transform());
    emitters.push_back(rt->game_object().AddComponent<engine::ParticleEmitter>());
    controller->Particles.push_back(emitters.back());
  }
  controller->Interval = 0.5f;
  root->SetActive(true);
  for (auto* emitter : emitters) EXPECT_FALSE(emitter->emitting);
  auto emitting = [&] {
    int count = 0;
    for (auto* emitter : emitters) count += emitter->emitting;
    return count;
  };
  Tick(1);  // the first frame acts at once
  EXPECT_EQ(emitting(), 1);
  EXPECT_TRUE(emitters[static_cast<size_t>(controller->ParticleIndex)]->emitting);
  EXPECT_NEAR(controller->TimePassed, kFrame, 1e-5);
  // Sixteen frames in all, exactly 0.5 s, so the timer is back at 0.
  Tick(15);  // 0.5 s later the next pick
  EXPECT_EQ(emitting(), 1);
  EXPECT_NEAR(controller->TimePassed, 0, 1e-5);
}

TEST_F(HudCompanionsTest, ASpinnerTurnsItsSpeedEveryFrameAboutZ) {
  engine::GameObject* object = engine::GameObject::Create("Spinner");
  auto* spin = object->AddComponent<TweenRotation>();
  spin->Speed = 3;
  // Speed counts degrees per frame, not per second: ten frames of 3 give 30.
  Tick(10);
  EXPECT_FLOAT_EQ(object->transform().local_rotation(), 30);
  engine::GameObject* other = engine::GameObject::Create("Flat");
  auto* flat = other->AddComponent<TweenRotation>();
  flat->Speed = 3;
  flat->Axis = RotationAxis::X;
  Tick(5);
  EXPECT_FLOAT_EQ(other->transform().local_rotation(), 0);
}

}  // namespace
}  // namespace game::shell

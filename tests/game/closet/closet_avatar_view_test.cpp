/*
 * Checks the arithmetic behind the closet's avatar view and the component that drags the avatar.
 * The wheel, the timed zoom and the picture's rectangle are plain functions, tested by value
 * without an engine. The drag test needs a live object, so it creates an engine first and then
 * feeds hit points to AvatarZoom.
 */
#include "game/closet/closet_avatar_view.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace game::closet {
namespace {

// The field of view moves against the sign of the axis. A step that would land on a limit is
// dropped whole: 124 with -1 would give 125, so it stays 124.
TEST(ClosetAvatarViewTest, TheWheelNeverTakesTheFieldOfViewToItsLimits) {
  struct Case {
    float fov, axis, expected;
  } cases[] = {
      {100, -1, 101}, {100, 1, 99},   {100, 0, 100},
      {123, -1, 124}, {124, -1, 124},  // 125 is never reached
      {77, 1, 76},    {76, 1, 76},     // nor 75
  };
  for (const Case& c : cases)
    EXPECT_EQ(FovAfterWheel(c.fov, c.axis), c.expected) << c.fov << " " << c.axis;
}

TEST(ClosetAvatarViewTest, ZoomingStepsTowardTheTargetAndStopsOnIt) {
  // 125 / 2 - 125 = 62.5 over 5 seconds: 12.5 a second.
  EXPECT_FLOAT_EQ(ZoomStep(125, 100, 1, 125, 2, 5), 112.5f);
  EXPECT_FLOAT_EQ(ZoomStep(100, 125, 1, 125, 2, 5), 112.5f);
  // A full step would go from 105 to 92.5, past the target, so the result is held at 100.
  EXPECT_FLOAT_EQ(ZoomStep(105, 100, 1, 125, 2, 5), 100);
  EXPECT_FLOAT_EQ(ZoomStep(100, 100, 1, 125, 2, 5), 100);
}

TEST(ClosetAvatarViewTest, ThePictureKeepsItsAspectInsideTheView) {
  // The height limits the fit: 380 * 480 / 800 = 228, narrower than 420, and the spare 192 is
  // split evenly, which puts x at 396.
  engine::Rect drawn = DrawnRect({300, 88, 420, 380}, 480, 800);
  EXPECT_FLOAT_EQ(drawn.height, 380);
  EXPECT_FLOAT_EQ(drawn.width, 228);
  EXPECT_FLOAT_EQ(drawn.x, 300 + (420 - 228) / 2.0f);
  EXPECT_FLOAT_EQ(drawn.y, 88);
}

TEST(ClosetAvatarViewTest, TheAvatarsDragStopsAtItsBounds) {
  engine::Engine engine;
  engine::GameObject* object = engine::GameObject::Create("Avatar");
  object->transform().SetLocalPosition({0, 150, 0});
  auto* zoom = object->AddComponent<AvatarZoom>();
  zoom->BeginDrag({0, 150, 0});
  struct Case {
    float hit_y, expected;
  } cases[] = {{170, 170}, {400, kAvatarMaxY}, {-50, kAvatarMinY}, {116, 116}};
  for (const Case& c : cases) {
    zoom->Drag({30, c.hit_y, 0});
    EXPECT_FLOAT_EQ(object->transform().local_position().y, c.expected) << c.hit_y;
    EXPECT_FLOAT_EQ(object->transform().local_position().x, 0) << "only vertical";
  }
}

}  // namespace
}  // namespace game::closet

// The tables of the store camera's bounds, the buy check, the start-up pop-ups and the tutorial's
// resume step.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/pointer_event_data.h"
#include "game/store/home_camera_drag.h"
#include "game/store/home_store.h"
#include "game/store/store_game_object.h"

namespace game::store {
namespace {

TEST(StoreCameraBounds, ShrinksByTheViewAndCentresAnInvertedAxis) {
  engine::Bounds box({5, -2, 0}, {16, 6, 1});
  struct Case {
    float size, aspect;
    engine::Vector3 extent;
  } cases[] = {
      {2, 1.5f, {10, 2, 1}},
      {3, 1.5f, {7, 0, 1}},
      {4, 2.0f, {0, -2, 1}},  // taller than the box: an inverted y range
  };
  for (const Case& c : cases) {
    engine::Bounds b = CameraBoundsFor(box, c.size, c.aspect);
    EXPECT_EQ(b.center, box.center);
    EXPECT_NEAR(b.size.x, c.extent.x, 1e-5);
    EXPECT_NEAR(b.size.y, c.extent.y, 1e-5);
  }
  // Inverted: the centre, never a clamp with min above max.
  EXPECT_FLOAT_EQ(ClampToRange(10, -1, -3), -2);
  EXPECT_FLOAT_EQ(ClampToRange(10, -3, -1), -1);
  EXPECT_FLOAT_EQ(ClampToRange(-10, -3, -1), -3);
}

TEST(StoreBuyCheck, ByLevelAndPrice) {
  struct Case {
    int32_t level, required, coins_price, credits_price;
    int64_t coins, credit;
    StoreGameObject::Lack lack;
  } cases[] = {
      {5, 3, 200, 0, 150, 0, StoreGameObject::Lack::Coins},
      {5, 3, 200, 0, 250, 0, StoreGameObject::Lack::None},
      // Below the level with no credit price the label shows the coin price: that is checked.
      {2, 3, 200, 0, 150, 0, StoreGameObject::Lack::Coins},
      {2, 3, 200, 0, 250, 0, StoreGameObject::Lack::None},
      {2, 3, 200, 10, 150, 5, StoreGameObject::Lack::Credit},
      {5, 3, 0, 10, 0, 5, StoreGameObject::Lack::Credit},
      {5, 0, 200, 10, 150, 99, StoreGameObject::Lack::Coins},  // coins first from level 0 on
      {5, 3, 0, 0, 0, 0, StoreGameObject::Lack::None},
  };
  for (const Case& c : cases) {
    model::Item item;
    item.RequiredLevel = c.required;
    item.CostInCoins = c.coins_price;
    item.CostInCredits = c.credits_price;
    EXPECT_EQ(StoreGameObject::CheckPrice(item, c.level, c.coins, c.credit), c.lack)
        << c.level << " " << c.required << " " << c.coins_price << " " << c.credits_price;
  }
}

TEST(HomeInitPopups, CalendarFirstThenTheJoinPopUp) {
  struct Case {
    bool five_day_shown, show_shown, web, able;
    bool calendar, rate, join;
  } cases[] = {
      {false, false, false, true, true, true, false},   // first visit, native
      {true, false, false, true, false, true, true},    // later visit: the join pop-up
      {true, true, false, true, false, true, false},    // join shown once per run
      {true, false, false, false, false, true, false},  // not able to join
      {false, false, true, true, true, false, false},   // web: calendar, no rate, never join
      {true, false, true, true, false, false, false},
  };
  for (const Case& c : cases) {
    InitPopups p = ChooseInitPopups(c.five_day_shown, c.show_shown, c.web, c.able);
    EXPECT_EQ(p.calendar, c.calendar);
    EXPECT_EQ(p.rate_prompt, c.rate);
    EXPECT_EQ(p.fashion_show_join, c.join);
  }
}

TEST(HomeTutorialResume, StepObjectPerStoredStep) {
  struct Case {
    int32_t step;
    const char* object;
  } cases[] = {{0, nullptr},   {1, "Step1"},   {11, "Step1"},  {12, "Step13"},
               {14, "Step13"}, {15, "Step16"}, {19, "Step16"}, {20, nullptr},
               {21, "Step22"}, {22, "Step22"}, {23, nullptr},  {-4, nullptr}};
  for (const Case& c : cases) {
    auto object = TutorialStepObjectFor(c.step);
    if (c.object) {
      ASSERT_TRUE(object) << c.step;
      EXPECT_EQ(*object, c.object);
    } else {
      EXPECT_FALSE(object) << c.step;
    }
  }
}

}  // namespace
}  // namespace game::store

namespace game::store {
namespace {

// The camera driven by pointer events: one pointer pans, two pinch, the mouse forgets all.
class StoreCameraTest : public ::testing::Test {
 protected:
  StoreCameraTest() {
    engine::GameObject* camera_object = engine::GameObject::Create("Camera");
    camera_ = camera_object->AddComponent<engine::Camera>();
    camera_->SetOrthographic(true);
    camera_->SetOrthographicSize(2);
    engine::GameObject* object = engine::GameObject::Create("Background");
    drag_ = object->AddComponent<QLHomeCameraDrag>();
    drag_->MainCamera = camera_;
    drag_->boundsBox = engine::Bounds({0, 0, 0}, {40, 10, 1});
    drag_->OrthoSizeMin = 1;
    drag_->OrthoSizeMax = 4;
    engine_.Tick(1.0f / 32);
  }
  engine::PointerEventData At(int id, float x, float y) {
    engine::PointerEventData data;
    data.pointer_id = id;
    data.position = {x, y};
    return data;
  }

  engine::Engine engine_;
  engine::Camera* camera_ = nullptr;
  QLHomeCameraDrag* drag_ = nullptr;
};

TEST_F(StoreCameraTest, PanPinchAndNoZoomWhenWithdrawn) {
  auto a = At(1, 100, 100);
  drag_->OnBeginDrag(a);
  EXPECT_TRUE(drag_->DragHappened);
  auto a2 = At(1, 50, 100);
  drag_->OnDrag(a2);
  EXPECT_GT(camera_->transform().position().x, 0);  // the floor follows the finger
  // A second finger starts: no jump, then moving apart zooms in.
  auto b = At(2, 300, 100);
  drag_->OnBeginDrag(b);
  float size = camera_->orthographic_size();
  auto b2 = At(2, 340, 100);
  drag_->OnDrag(b2);
  EXPECT_LT(camera_->orthographic_size(), size);
  EXPECT_GE(camera_->orthographic_size(), drag_->OrthoSizeMin);
  drag_->SetAllowZoom(false);
  size = camera_->orthographic_size();
  auto b3 = At(2, 420, 100);
  drag_->OnDrag(b3);
  EXPECT_EQ(camera_->orthographic_size(), size);
  // With the mouse (no touches), ending a drag forgets every pointer.
  drag_->OnEndDrag(b3);
  EXPECT_FALSE(drag_->DragHappened);
  EXPECT_TRUE(drag_->Pointers.empty());
}

TEST_F(StoreCameraTest, StaysInsideTheBoundsAndManualMoveClamps) {
  drag_->ManualMove({1000, 1000, 0}, 1);
  engine::Vector3 p = camera_->transform().position();
  EXPECT_LE(p.x, drag_->camera_bounds().max().x + 1e-4f);
  EXPECT_LE(p.y, drag_->camera_bounds().max().y + 1e-4f);
  drag_->SetOrthographicSize(100);  // zoomed out to the limit
  EXPECT_EQ(camera_->orthographic_size(), 4);
  drag_->Clamp();
  // A view 8 tall in a box 10 tall: the centre may rise 1 at most.
  EXPECT_FLOAT_EQ(camera_->transform().position().y, 1);
}

}  // namespace
}  // namespace game::store

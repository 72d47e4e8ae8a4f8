// The drag threshold by screen density, as a table.
#include "game/shell/widgets/fix_drag_threshold.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/event_system.h"
#include "engine/input/screen.h"

namespace game::shell {
namespace {

TEST(FixDragThresholdTest, ScalesTheThresholdWithTheDensityAndIgnoresNone) {
  const std::pair<float, int> cases[] = {
      {100, 8},      {200, 16}, {150, 12}, {50, 4},  {106.25f, 8}, {118.75f, 10},
      {131.25f, 10}, {1, 0},    {0, 5},    {-96, 5}, {NAN, 5},
  };
  for (const auto& [dpi, expected] : cases) {
    engine::Engine engine;
    engine::Screen::Set(1280, 720, dpi);
    engine::GameObject* object = engine::GameObject::Create("EventSystem");
    auto* events = object->AddComponent<engine::EventSystem>();
    events->SetPixelDragThreshold(5);
    object->AddComponent<FixDragThreshold>();
    EXPECT_EQ(events->pixel_drag_threshold(), expected) << dpi;
  }
  // The density outlives the engines above, so later tests get 100 back.
  engine::Screen::Set(1280, 720, 100);
}

}  // namespace
}  // namespace game::shell

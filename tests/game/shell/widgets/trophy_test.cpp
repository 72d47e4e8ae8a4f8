// The membership trophy as a table of creation dates against a fixed local now.
#include "game/shell/widgets/trophy.h"

#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/time/clocks.h"

namespace game::shell {
namespace {

// Fixes the engine's wall clock, registers one sprite per trophy number, then hands a table of
// creation dates to fresh Trophy components and compares the sprite each renderer ends up with. A
// 0 in the table means the renderer must stay without a sprite.
TEST(TrophyTest, ShowsOneTrophyPerWholeYearFromOneToFourteen) {
  engine::Engine engine;
  // 2026-06-15 12:00:00 local (UTC+2).
  engine.SetWallClock(engine::ManualWallClock::AtUnixSeconds(1781524800 - 7200, 120));
  engine::ResourceLibrary library(std::vector<std::filesystem::path>{});
  // Only 1 to 14 get a sprite, so nothing is registered here for 0 or 15.
  for (int n = 1; n <= 14; ++n) {
    auto texture = engine::Texture2D::Create(1, 1);
    library.RegisterSprite("Sprites/Trophy/trophy-" + std::to_string(n),
                           engine::Sprite::Create(texture));
  }
  // Whole years count: 2012-06-15 11:00 lies 14 years and one hour back, giving 14. The last six
  // rows are strings that must not be read as dates.
  const std::pair<const char*, int> cases[] = {
      {"2025-05-15 12:00:00", 1},  // 13 months
      {"2025-07-15 12:00:00", 0},  // 11 months: unchanged
      {"2024-06-15 12:00:00", 2},
      {"2012-06-15 11:00:00", 14},
      {"2011-06-15 12:00:00", 0},  // 15 years: unchanged
      {"2027-01-01 00:00:00", 0},  // in the future: unchanged
      {"", 0},
      {"2025-02-30 12:00:00", 0},
      {"2025-05-15T12:00:00", 0},
      {"2025-5-15 12:00:00", 0},
      {"2025-05-15 24:00:00", 0},
      {"abcd-05-15 12:00:00", 0},
  };
  for (const auto& [date, years] : cases) {
    // A new object per date keeps an earlier sprite from passing as this one's.
    engine::GameObject* object = engine::GameObject::Create("Trophy");
    auto* renderer = object->AddComponent<engine::SpriteRenderer>();
    auto* trophy = object->AddComponent<Trophy>();
    trophy->spriteRenderer = renderer;
    trophy->SetCreateDate(date);
    if (years == 0) {
      EXPECT_EQ(renderer->sprite(), nullptr) << date;
    } else {
      EXPECT_EQ(renderer->sprite(),
                library.Load<engine::Sprite>("Sprites/Trophy/trophy-" + std::to_string(years)))
          << date;
    }
  }
}

}  // namespace
}  // namespace game::shell

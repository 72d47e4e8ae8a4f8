// Where the store grid's cells stand on screen, and a free cell to drop an item over: what a
// screen test needs to drag a shelf or a good from an edit-mode list onto the floor.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/gfx/camera.h"
#include "game/model/catalogue/catalogue.h"
#include "game/store/store_grid.h"

namespace tests {

inline engine::Vector2 ScreenOf(engine::Vector3 world) {
  engine::Camera* camera = engine::GameObject::Find("CAMERA_MAIN")->GetComponent<engine::Camera>();
  engine::Vector3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

// The middle of a grid cell on screen.
inline engine::Vector2 CellOnScreen(int32_t row, int32_t column) {
  game::store::StoreCell* cell = game::store::StoreGrid::Instance()->CellAt(row, column);
  return ScreenOf(cell->transform().TransformPoint(cell->hitBox->center()));
}

// A cell the item may be dropped over (the grid's own rule), reachable by an upward drag from
// `from`.
inline std::optional<std::pair<int32_t, int32_t>> DropCellFor(const game::model::Item& item,
                                                              engine::Vector2 from) {
  using game::store::StoreGrid;
  StoreGrid* grid = StoreGrid::Instance();
  for (int32_t r = 1; r < StoreGrid::GridRows - 1; ++r) {
    for (int32_t c = 1; c < StoreGrid::GridColumns - 1; ++c) {
      engine::Vector2 at = CellOnScreen(r, c);
      // Inside the screen, away from the edges where the camera scrolls.
      if (at.y < 300 || at.y > 600 || at.x < 160 || at.x > 1120 ||
          std::fabs(at.x - from.x) > 0.6f * (at.y - from.y)) {
        continue;
      }
      int32_t ar = item.GridSlotsHeight >= 2 ? r - item.GridSlotsHeight / 2 : r;
      int32_t ac = item.GridSlotsWidth >= 2 ? c - item.GridSlotsWidth / 2 : c;
      bool ok = grid->TryHighlightStoreItem(ar, ac, item.GridSlotsHeight, item.GridSlotsWidth,
                                            item.Category);
      grid->ResetColors();
      if (ok) return std::pair{r, c};
    }
  }
  return std::nullopt;
}

}  // namespace tests

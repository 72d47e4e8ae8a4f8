// The scrolling view every closet list has: a masked "List" 8 in from its panel's edges (so it
// follows the panel when that widens) with its "Content", a recycling list of rows.
#pragma once

namespace engine {
class RecyclingList;
class Transform;
}  // namespace engine

namespace game::closet {

struct ListViewShape {
  int per_row = 1;
  float row_size = 46;
  float row_spacing = 6;
  float cell_spacing = 8;
};

engine::RecyclingList* BuildListView(engine::Transform* panel, ListViewShape shape);

}  // namespace game::closet

// The closet's items list: a recycling list of item rows, one or three items to a row, whose
// views exist only for the rows on screen and are bound again as they scroll in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
class RecyclingList;
class Transform;
}  // namespace engine

namespace game::closet {

struct ItemCellData {
  int32_t ItemId = 0;
  std::string name;
  bool Selected = false;
};

class ClosetItemsScroller : public engine::Component {
 public:
  engine::RecyclingList* list = nullptr;
  int NumberOfCellsPerRow = 1;
  std::vector<ItemCellData> Data;
  std::function<void(int32_t item_id)> Callback;
  // Fills a shown cell's "Preview" picture; asked only for cells on screen.
  std::function<void(engine::GameObject& preview, const ItemCellData& cell)> preview_binder;

  // Rows of the data, back at the first row.
  void Reload();
  // Only the selection look of the shown cells, where they are.
  void RefreshSelection();
  // Jumps to the row of the item, when it is past the first row.
  void ScrollToIndex(int32_t target);
  // The view showing an item now, or nullptr.
  engine::GameObject* CellOf(int32_t item_id) const;
};

// The list in a panel of `size`, cells named "ItemCell <id>".
ClosetItemsScroller* BuildClosetItemsScroller(engine::Transform* parent, engine::Vector2 size);

}  // namespace game::closet

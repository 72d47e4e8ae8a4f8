// The closet's items list: a recycling list of item rows, one or three items to a row, whose
// views exist only for the rows on screen and are bound again as they scroll in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/closet/closet_item_cell.h"

namespace engine {
class GameObject;
class Image;
class RecyclingList;
class Transform;
}  // namespace engine

namespace game::closet {

class ClosetItemsScroller : public engine::Component {
 public:
  engine::RecyclingList* list = nullptr;
  int NumberOfCellsPerRow = 1;
  std::vector<std::shared_ptr<ItemCell>> Data;
  std::function<void(int32_t item_id)> Callback;
  // The player gave the item away from its preview.
  std::function<void(int32_t item_id)> OnRemoveCallback;
  // When set, the rows fill their pictures with it instead of the item previews.
  std::function<void(engine::Image& picture, const ItemCell& cell)> preview_binder;

  // Rows of the data, back at the first row.
  void Reload();
  // Jumps to the row of the item, when it is past the first row.
  void ScrollToIndex(int32_t target);
  // The view showing an item now, or nullptr.
  engine::GameObject* CellOf(int32_t item_id) const;
};

// The list, cells named "ItemCell <id>".
ClosetItemsScroller* BuildClosetItemsScroller(engine::Transform* parent);

}  // namespace game::closet

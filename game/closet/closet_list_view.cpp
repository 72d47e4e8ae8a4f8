/*
 * Builds the shared scrolling view: a transparent, masked panel holding the content node that the
 * recycling list fills, with sizes and spacing taken from the given shape.
 */
#include "game/closet/closet_list_view.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "game/shell/ui/layout.h"

namespace game::closet {

engine::RecyclingList* BuildListView(engine::Transform* panel, ListViewShape shape) {
  engine::Image* view = shell::ui::Panel(panel, "List", engine::Color(1, 1, 1, 0),
                                         shell::ui::Anchor::kTop, {0, 0}, {0, 0});
  // Replaces the zero size given above, so the view takes its size from the panel.
  shell::ui::Stretch(view->rect_transform(), 8);
  view->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &view->transform());
  auto* list = view->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  // A starting value: ClosetItemsScroller::Reload sets it again from its own column count.
  list->cells_per_row = shape.per_row;
  list->row_size = shape.row_size;
  list->row_spacing = shape.row_spacing;
  list->cell_spacing = shape.cell_spacing;
  // Room for a highlighted cell's shadow at the view's edges.
  list->padding_start = list->padding_end = list->padding_cross = 6;
  return list;
}

}  // namespace game::closet

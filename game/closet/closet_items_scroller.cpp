/*
 * Builds the closet's item list and feeds its recycled rows. Reload passes the size of Data to the
 * recycling list, which calls the binder with a view and an index; the binder hands the matching
 * cell and the list's callbacks to RowCellView::SetData. Data and the callbacks are read at that
 * time, so they have to be set before Reload.
 */
#include "game/closet/closet_items_scroller.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_list_view.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::closet {
namespace {

constexpr float kRowHeight = 46;
constexpr float kRowSpacing = 6;

// One item: a shadow that grows out from under the dark card when the row is highlighted, the
// picture, the title and the info button.
engine::GameObject* MakeRow(engine::Transform* at) {
  using shell::ui::Anchor;
  // Invisible through its zero alpha, the root is the button's target graphic. The shadow, card
  // and picture switch raycasts off so as not to take its taps.
  engine::Image* root = shell::ui::Panel(at, "ItemCell", engine::Color(1, 1, 1, 0), Anchor::kCenter,
                                         {0, 0}, {100, kRowHeight});
  root->game_object().AddComponent<engine::Button>()->SetTargetGraphic(root);
  auto* row = root->game_object().AddComponent<RowCellView>();
  // SetData hides only this child for an empty row; the root with its RowCellView stays active.
  engine::RectTransform* content = shell::ui::FullNode(&root->transform(), "Container");
  row->container = &content->game_object();
  engine::Image* shadow =
      shell::ui::FullPanel(&content->transform(), "Shadow", engine::Color::White());
  shadow->SetRaycastTarget(false);
  row->shadowImage = shadow;
  row->shadowRectTransform = shadow->rect_transform();
  engine::Image* card =
      shell::ui::FullPanel(&content->transform(), "Card", shell::ui::Theme::Backdrop());
  card->SetRaycastTarget(false);
  engine::Image* picture =
      shell::ui::Icon(&content->transform(), "Preview", nullptr, Anchor::kLeft, {4, 0}, {40, 40});
  picture->SetRaycastTarget(false);
  auto* preview = picture->game_object().AddComponent<shell::ItemPreview>();
  preview->itemImage = picture;
  row->itemPreview = preview;
  row->titleText = shell::ui::Label(&content->transform(), "Title", "",
                                    {shell::ui::Theme::kSmallSize, engine::Color::White()},
                                    Anchor::kLeft, {50, 0}, {0, kRowHeight});
  // The title runs from the picture to the info button, however wide the row is.
  row->titleText->rect_transform()->SetAnchors({0, 0}, {1, 1});
  // In a row 300 wide the title spans 50 to 256: the picture ends at 44 and the button starts at
  // 260.
  row->titleText->rect_transform()->SetOffsetMin({50, 0});
  row->titleText->rect_transform()->SetOffsetMax({-44, 0});
  shell::ui::ButtonStyle info_style = shell::ui::SecondaryButton();
  info_style.font_size = shell::ui::Theme::kSmallSize;
  info_style.click_sound = false;  // the row sounds it
  row->infoButton = shell::ui::CaptionedButton(&content->transform(), "InfoButton", "i", info_style,
                                               Anchor::kRight, {-4, 0}, {36, 36});
  return &root->game_object();
}

}  // namespace

void ClosetItemsScroller::Reload() {
  if (!list) return;
  // At least 1, so a count of zero or less still gives a one-column list.
  list->cells_per_row = std::max(1, NumberOfCellsPerRow);
  list->SetItemCount(static_cast<int>(Data.size()));
  list->Reload();
}

// The target is an item id, not a position. An id that is not in Data leaves position 0, so the
// list stays where it is.
void ClosetItemsScroller::ScrollToIndex(int32_t target) {
  if (!list) return;
  int position = 0;
  for (size_t i = 0; i < Data.size(); ++i) {
    if (Data[i]->ItemId == target) {
      position = static_cast<int>(i);
      break;
    }
  }
  // With three to a row, position 7 is in row 2 and is jumped to; position 2 is in row 0 and is
  // not.
  int row = position / std::max(1, NumberOfCellsPerRow);
  if (row > 0) list->JumpToRow(row);
}

engine::GameObject* ClosetItemsScroller::CellOf(int32_t item_id) const {
  for (size_t i = 0; i < Data.size(); ++i)
    if (Data[i]->ItemId == item_id && list) return list->GetCellView(static_cast<int>(i));
  return nullptr;
}

ClosetItemsScroller* BuildClosetItemsScroller(engine::Transform* parent) {
  engine::RecyclingList* list = BuildListView(parent, {1, kRowHeight, kRowSpacing, 12});
  auto* scroller = parent->game_object().AddComponent<ClosetItemsScroller>();
  scroller->list = list;
  list->AddTemplate(MakeRow);
  list->SetCellBinder([scroller](engine::GameObject& view, int index) {
    auto* row = view.GetComponent<RowCellView>();
    if (!row) return;
    // Set before SetData, which may draw the picture at once.
    row->preview_binder = scroller->preview_binder;
    // Data can have shrunk since the last Reload: with 8 cells left, index 9 gets an empty, hidden
    // row instead of a read past the end.
    if (index < 0 || static_cast<size_t>(index) >= scroller->Data.size()) {
      view.SetName("ItemCell");
      row->SetData(nullptr, nullptr, nullptr);
      return;
    }
    const std::shared_ptr<ItemCell>& cell = scroller->Data[static_cast<size_t>(index)];
    view.SetName("ItemCell " + std::to_string(cell->ItemId));
    row->SetData(cell, scroller->Callback, scroller->OnRemoveCallback);
  });
  return scroller;
}

}  // namespace game::closet

#include "game/closet/closet_items_scroller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::closet {
namespace {

constexpr float kRowHeight = 46;
constexpr float kRowSpacing = 6;

engine::Color Fill(bool selected) {
  return selected ? shell::ui::Theme::Accent() : shell::ui::Theme::Secondary();
}

}  // namespace

void ClosetItemsScroller::Reload() {
  if (!list) return;
  list->cells_per_row = std::max(1, NumberOfCellsPerRow);
  list->SetItemCount(static_cast<int>(Data.size()));
  list->Reload();
}

void ClosetItemsScroller::RefreshSelection() {
  if (list) list->RefreshVisible();
}

void ClosetItemsScroller::ScrollToIndex(int32_t target) {
  if (!list) return;
  int position = 0;
  for (size_t i = 0; i < Data.size(); ++i) {
    if (Data[i].ItemId == target) {
      position = static_cast<int>(i);
      break;
    }
  }
  int row = position / std::max(1, NumberOfCellsPerRow);
  if (row > 0) list->JumpToRow(row);
}

engine::GameObject* ClosetItemsScroller::CellOf(int32_t item_id) const {
  for (size_t i = 0; i < Data.size(); ++i)
    if (Data[i].ItemId == item_id && list) return list->GetCellView(static_cast<int>(i));
  return nullptr;
}

ClosetItemsScroller* BuildClosetItemsScroller(engine::Transform* parent, engine::Vector2 size) {
  using shell::ui::Anchor;
  engine::Image* view = shell::ui::Panel(parent, "List", engine::Color(1, 1, 1, 0), Anchor::kTop,
                                         {0, -8}, {size.x - 16, size.y - 16});
  // It follows the panel when that widens.
  shell::ui::Stretch(view->rect_transform(), 8);
  view->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &view->transform());
  auto* list = view->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  list->row_size = kRowHeight;
  list->row_spacing = kRowSpacing;
  list->cell_spacing = 12;
  auto* scroller = parent->game_object().AddComponent<ClosetItemsScroller>();
  scroller->list = list;
  list->AddTemplate([](engine::Transform* at) {
    shell::ui::ButtonStyle style = shell::ui::SecondaryButton();
    style.click_sound = false;
    engine::Button* cell = shell::ui::CaptionedButton(at, "ItemCell", "", style, Anchor::kCenter,
                                                      {0, 0}, {100, kRowHeight});
    shell::ui::Icon(&cell->transform(), "Preview", nullptr, Anchor::kLeft, {4, 0}, {40, 40})
        ->SetRaycastTarget(false);
    return &cell->game_object();
  });
  list->SetCellBinder([scroller](engine::GameObject& view, int index) {
    if (index < 0 || static_cast<size_t>(index) >= scroller->Data.size()) return;
    const ItemCellData& cell = scroller->Data[static_cast<size_t>(index)];
    view.SetName("ItemCell " + std::to_string(cell.ItemId));
    auto* button = view.GetComponent<engine::Button>();
    if (auto* fill = view.GetComponent<engine::Image>()) fill->SetColor(Fill(cell.Selected));
    if (engine::Text* caption = shell::ui::CaptionOf(*button)) caption->SetText(cell.name);
    button->on_click().RemoveAllListeners();
    int32_t id = cell.ItemId;
    button->on_click().AddListener([scroller, id] {
      if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
      if (scroller->Callback) scroller->Callback(id);
    });
    if (engine::Transform* preview = view.transform().Find("Preview");
        preview && scroller->preview_binder)
      scroller->preview_binder(preview->game_object(), cell);
  });
  return scroller;
}

}  // namespace game::closet

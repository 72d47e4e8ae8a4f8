/*
 * Shows the closet's categories as a recycled list of buttons, two to a row. SetData builds one
 * CategoryCell per category, Reload tells the list about them, and the binder attaches a cell to
 * whichever view the list puts on screen. Selection lives in the cells, not the views, so it
 * survives recycling; a change reaches the bound view through SelectedChanged. A tap reports the
 * category through the callback and leaves marking the selection to MarkCategoryCellAsSelected.
 */
#include "game/closet/closet_category_scroller.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/assets/resources.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_list_view.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::closet {
namespace {

constexpr float kRowHeight = 44;
constexpr float kRowSpacing = 6;
constexpr int kPerRow = 2;
constexpr const char* kAtlasResource = "Sprites/Icons/SubCategories";

// The list's template: it builds an empty cell whose caption, colour and icon are filled in later
// by SetData.
engine::GameObject* MakeCell(engine::Transform* at) {
  using shell::ui::Anchor;
  shell::ui::ButtonStyle style = shell::ui::SecondaryButton();
  style.click_sound = false;  // the cell sounds its own tap
  style.font_size = shell::ui::Theme::kBodySize;
  engine::Button* button = shell::ui::CaptionedButton(at, "CategoryCell", "", style,
                                                      Anchor::kCenter, {0, 0}, {100, kRowHeight});
  auto* view = button->game_object().AddComponent<CategoriesScrollerCellView>();
  view->actionButton = button;
  view->captionText = shell::ui::CaptionOf(*button);
  view->previewImage =
      shell::ui::Icon(&button->transform(), "Preview", nullptr, Anchor::kLeft, {4, 0}, {36, 36});
  // The icon lies on top of the button, so it must let presses through to it.
  view->previewImage->SetRaycastTarget(false);
  view->subCategorySpritesAtlas = engine::Resources::Load<engine::SpriteAtlas>(kAtlasResource);
  return &button->game_object();
}

}  // namespace

// ---- CategoryCell ------------------------------------------------------------------------------

void CategoryCell::SetSelected(bool value) {
  // Staying silent when nothing changes lets MarkCategoryCellAsSelected run over all cells while
  // only the ones that switch are repainted.
  if (value == selected_) return;
  selected_ = value;
  if (SelectedChanged) SelectedChanged(value);
}

// ---- CategoriesScrollerCellView ----------------------------------------------------------------

std::string_view CategoriesScrollerCellView::GetCategorySpriteName(int32_t category) {
  // Gives the base name of the icon in the atlas. Some categories share a picture, such as 702 and
  // 1101; an unlisted one gives an empty name, and ApplySelection then hides the icon.
  switch (category) {
    case 501:
      return "Headdresses";
    case 502:
      return "Bags";
    case 503:
      return "FlatShoes";
    case 504:
      return "Shirts";
    case 505:
      return "Pants";
    case 506:
      return "Dresses";
    case 509:
      return "Boots";
    case 510:
      return "Necklaces";
    case 512:
      return "Sunglasses";
    case 513:
      return "Swimsuits";
    case 514:
      return "Intimates";
    case 515:
      return "Outerwear";
    case 516:
      return "Skirts";
    case 517:
      return "Rings";
    case 518:
      return "Bracelets";
    case 519:
      return "Earrings";
    case 520:
      return "Stockings";
    case 521:
      return "BackAccessories";
    case 522:
      return "Wigs";
    case 523:
      return "Belts";
    case 524:
      return "Tattoos";
    case 601:
      return "Hair";
    case 602:
      return "Eyes";
    case 604:
      return "Lips";
    case 605:
      return "Skin";
    case 702:
    case 1101:
      return "PetCoat";
    case 703:
    case 1102:
      return "PetShoes";
    case 704:
    case 1103:
      return "PetHat";
    case 705:
    case 1104:
      return "PetCollar";
    case 901:
      return "PuppySkin";
    case 1001:
      return "KittySkin";
    case 1606:
      return "Lipstick";
    case 1607:
      return "Eyeshadow";
    default:
      return "";
  }
}

// Paired with OnDisable through the token, so a view that is switched off and on again answers a
// tap once, not twice.
void CategoriesScrollerCellView::OnEnable() {
  if (actionButton) tap_token_ = actionButton->on_click().AddListener([this] { OnTap(); });
}

void CategoriesScrollerCellView::OnDisable() {
  if (actionButton) actionButton->on_click().RemoveListener(tap_token_);
  tap_token_ = {};
}

// The scroller shares ownership of the cell, which can outlive this view, so the hook into the
// view is taken off.
void CategoriesScrollerCellView::OnDestroy() {
  if (_cell) _cell->SelectedChanged = nullptr;
}

void CategoriesScrollerCellView::SetData(std::shared_ptr<CategoryCell> cell,
                                         CategoryCallback callback) {
  // A null cell leaves the view showing what it had.
  if (!cell) return;
  // Has to happen before _cell is replaced; otherwise the cell left behind would still repaint
  // this view when its selection changes.
  if (_cell && _cell != cell) _cell->SelectedChanged = nullptr;
  _cell = std::move(cell);
  // The cell holds a checked reference instead of a plain `this`, so a change that arrives after
  // the view is gone does nothing.
  engine::Ref<CategoriesScrollerCellView> self(this);
  _cell->SelectedChanged = [self](bool) {
    if (self) self->ApplySelection();
  };
  _callback = std::move(callback);
  if (captionText) captionText->SetText(CategoryName(_cell->Category));
  // SelectedChanged fires only on a change, so the current state has to be painted here once.
  ApplySelection();
}

// Paints the bound cell's state: fill colour and icon both depend on the selection. The selected
// picture has its own name, for example "Bags" becomes "BagsSelected".
void CategoriesScrollerCellView::ApplySelection() {
  if (!_cell) return;
  bool selected = _cell->Selected();
  if (auto* fill = game_object().GetComponent<engine::Image>())
    fill->SetColor(selected ? shell::ui::Theme::Accent() : shell::ui::Theme::Secondary());
  if (!previewImage) return;
  std::string name(GetCategorySpriteName(_cell->Category));
  std::shared_ptr<engine::Sprite> icon;
  if (!name.empty() && subCategorySpritesAtlas)
    icon = subCategorySpritesAtlas->GetSprite(selected ? name + "Selected" : name);
  // A recycled cell must not keep the icon of the category it showed before.
  previewImage->SetSprite(icon);
  // With no sprite the image is switched off, so it does not draw as a blank square.
  previewImage->SetEnabled(icon != nullptr);
}

void CategoriesScrollerCellView::OnTap() {
  if (!_cell) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
  // The selection is not touched here; the receiver of the callback decides whether the category
  // becomes the selected one.
  if (_callback) _callback(_cell->Category);
}

// ---- ClosetCategoriesScroller ------------------------------------------------------------------

void ClosetCategoriesScroller::SetData(MenuType menu_type, int32_t id) {
  // Replaces all cells with new ones, the one matching `id` already selected. Views on screen keep
  // their old cells until Reload binds them again.
  _data.clear();
  for (int32_t category : CategoriesOf(menu_type))
    _data.push_back(std::make_shared<CategoryCell>(category, category == id));
}

void ClosetCategoriesScroller::Reload() {
  if (!list) return;
  list->SetItemCount(static_cast<int>(_data.size()));
  list->Reload();
}

void ClosetCategoriesScroller::ScrollToIndex(int32_t target) {
  if (!list) return;
  auto found = std::find_if(_data.begin(), _data.end(),
                            [target](const auto& cell) { return cell->Category == target; });
  // An unknown category counts as position 0. With two cells a row, position 5 lies in row 2; row
  // 0 causes no jump. The max keeps a row width of zero from dividing by zero.
  int position = found == _data.end() ? 0 : static_cast<int>(found - _data.begin());
  int row = position / std::max(1, list->cells_per_row);
  if (row > 0) list->JumpToRow(row);
}

void ClosetCategoriesScroller::MarkCategoryCellAsSelected(int32_t category) {
  // Selects the match and clears the others in one pass; a category not in the list clears them
  // all.
  for (const auto& cell : _data) cell->SetSelected(cell->Category == category);
}

// Gives null when the category is not in the data or no list is set.
engine::GameObject* ClosetCategoriesScroller::CellOf(int32_t category) const {
  for (size_t i = 0; i < _data.size(); ++i)
    if (_data[i]->Category == category && list) return list->GetCellView(static_cast<int>(i));
  return nullptr;
}

ClosetCategoriesScroller* BuildClosetCategoriesScroller(engine::Transform* parent) {
  engine::RecyclingList* list = BuildListView(parent, {kPerRow, kRowHeight, kRowSpacing, 8});
  auto* scroller = parent->game_object().AddComponent<ClosetCategoriesScroller>();
  scroller->list = list;
  list->AddTemplate(MakeCell);
  // The binder reads the data and Callback at each binding, so a Callback set after this function
  // returns reaches the cells bound from then on.
  list->SetCellBinder([scroller](engine::GameObject& view, int index) {
    auto* cell_view = view.GetComponent<CategoriesScrollerCellView>();
    // The list's count changes only in Reload, so after SetData it may still ask for an index the
    // new data does not have.
    if (!cell_view || index < 0 || static_cast<size_t>(index) >= scroller->data().size()) return;
    const std::shared_ptr<CategoryCell>& cell = scroller->data()[static_cast<size_t>(index)];
    view.SetName("CategoryCell " + std::to_string(cell->Category));
    cell_view->SetData(cell, scroller->Callback);
  });
  return scroller;
}

}  // namespace game::closet

/*
 * Keeps one item of the closet list and paints it into a reusable row. SetData binds a cell to the
 * view and takes the cell's single SelectedChanged slot, so a later SetSelected recolours the row
 * through ApplyDefaultColors and LookOf. The picture is fetched at once when the row is active,
 * otherwise on the next OnEnable. The info button starts a routine that waits for the picture and
 * then opens the preview pop-up in the mode InfoModeOf picks; rebinding or destroying the row
 * stops that wait.
 */
#include "game/closet/closet_item_cell.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"

namespace game::closet {

namespace {

constexpr int32_t kFirstGiftCategory = 501;
constexpr int32_t kLastGiftCategory = 525;

// The first ST asset wins; null entries are skipped, and an item without one gives nullptr, which
// ShowPreview answers by clearing the picture.
std::shared_ptr<model::ItemAsset> PreviewAssetOf(model::Item& item) {
  for (const auto& asset : *item.Assets())
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) return asset;
  return nullptr;
}

}  // namespace

// ---- ItemCell ----------------------------------------------------------------------------------

ItemCell::ItemCell(std::shared_ptr<model::Item> item, bool selected)
    : ItemId(item ? item->Id : 0), _item(std::move(item)), selected_(selected) {}

// A failed lookup is not remembered, so the next call tries again. The reference points into the
// cell and must not outlive it.
const std::shared_ptr<model::Item>& ItemCell::GetItem() {
  if (!_item) {
    auto* manager = shell::GameManager::Instance();
    if (manager && manager->CatalogueController())
      _item = manager->CatalogueController()->GetItem(ItemId);
  }
  return _item;
}

void ItemCell::SetSelected(bool value) {
  if (value == selected_) return;
  // Stored before the call, because the listener reads Selected() again instead of using the value
  // it is given.
  selected_ = value;
  if (SelectedChanged) SelectedChanged(value);
}

// ---- rules -------------------------------------------------------------------------------------

RowCellLook LookOf(const model::Item& item, bool selected) {
  auto highlighted = [](engine::Color colour) {
    return RowCellLook{colour, true, colour, RowCellView::EnabledShadowOffsetMax,
                       RowCellView::EnabledShadowOffsetMin};
  };
  if (selected) return highlighted(RowCellView::GreenColor);
  // Reached only when not selected, so a chosen club item is green, not pink.
  if (item.IsVip == 1 || item.IsVipStore == 1 || item.IsVipCollection == 1 || item.IsVipDecor == 1)
    return highlighted(RowCellView::PinkColor);
  // Both prices must be zero or less: an item with a cost of 0 and an original cost of 50 still
  // gets the orange look.
  if (item.CostInCredits <= 0 && item.OriginalCostInCredits <= 0) {
    return {engine::Color::White(), false, engine::Color::White(),
            RowCellView::DisabledShadowOffset, RowCellView::DisabledShadowOffset};
  }
  return highlighted(RowCellView::OrangeColor);
}

shell::ItemPreviewPopupMode InfoModeOf(const model::Item& item,
                                       const std::vector<int32_t>& saved_avatar_items, bool guest) {
  bool worn = std::find(saved_avatar_items.begin(), saved_avatar_items.end(), item.Id) !=
              saved_avatar_items.end();
  bool giftable = item.Category >= kFirstGiftCategory && item.Category <= kLastGiftCategory;
  // For a registered player, an unworn item of category 506 with IsPdd 0 gives CanGift; one of
  // category 605 gives None.
  if (!worn && giftable && item.IsPdd != 1 && !guest) return shell::ItemPreviewPopupMode::CanGift;
  return shell::ItemPreviewPopupMode::None;
}

// ---- RowCellView -------------------------------------------------------------------------------

void RowCellView::Awake() { _actionButton = game_object().GetComponent<engine::Button>(); }

// Awake must have found the action button first. Listeners live only between OnEnable and
// OnDisable, so a row switched off and on again still answers a tap once.
void RowCellView::OnEnable() {
  if (_actionButton) tap_token_ = _actionButton->on_click().AddListener([this] { OnTap(); });
  if (infoButton) info_token_ = infoButton->on_click().AddListener([this] { OnInfo(); });
  // A row bound while it was put away fetches its picture now.
  if (_cell) ShowPreview();
}

void RowCellView::OnDisable() {
  if (_actionButton) _actionButton->on_click().RemoveListener(tap_token_);
  if (infoButton) infoButton->on_click().RemoveListener(info_token_);
  tap_token_ = {};
  info_token_ = {};
}

void RowCellView::OnDestroy() { Unbind(); }

void RowCellView::Unbind() {
  StopRoutine(info_routine_);
  info_routine_ = {};
  if (_cell) _cell->SelectedChanged = nullptr;
  _cell.reset();
}

void RowCellView::SetData(std::shared_ptr<ItemCell> cell, ItemCallback on_tap,
                          ItemCallback on_remove) {
  // A pop-up still waiting for the earlier item's picture is not opened for it any more.
  StopRoutine(info_routine_);
  info_routine_ = {};
  if (_cell && _cell != cell && _cell->SelectedChanged) _cell->SelectedChanged = nullptr;
  // Dropped before the checks below, so a row left empty has no cell and ignores taps, info and
  // OnEnable.
  _cell.reset();
  // Points at the record pointer inside the cell object, so it stays valid when the shared pointer
  // to that cell is moved into _cell.
  const std::shared_ptr<model::Item>* item = cell ? &cell->GetItem() : nullptr;
  if (!item || !*item || !(*item)->assets_backing()) {
    if (container) container->SetActive(false);
    if (itemPreview) itemPreview->Clear();
    return;
  }
  if (container) container->SetActive(true);
  _cell = std::move(cell);
  // The cell can outlive this view, so its callback holds a Ref and tests it before use.
  engine::Ref<RowCellView> self(this);
  _cell->SelectedChanged = [self](bool) {
    if (self) self->ApplyDefaultColors();
  };
  ApplyDefaultColors();
  _callback = std::move(on_tap);
  _onRemoveCallback = std::move(on_remove);
  if (titleText) titleText->SetText((*item)->Name.value_or(""));
  if (game_object().active_in_hierarchy()) ShowPreview();
}

void RowCellView::ApplyDefaultColors() {
  if (!_cell || !_cell->GetItem()) return;
  RowCellLook look = LookOf(*_cell->GetItem(), _cell->Selected());
  if (titleText) titleText->SetColor(look.title);
  if (shadowImage) {
    shadowImage->SetSprite(look.highlighted ? panelShadowHighlighted : panelShadow);
    shadowImage->SetColor(look.shadow);
    // Without offsets it lies wholly under the card: not drawn at all.
    shadowImage->SetEnabled(look.highlighted);
  }
  if (shadowRectTransform) {
    shadowRectTransform->SetOffsetMax(look.offset_max);
    shadowRectTransform->SetOffsetMin(look.offset_min);
  }
}

void RowCellView::ShowPreview() {
  if (!_cell || !itemPreview) return;
  model::Item& item = *_cell->GetItem();
  if (preview_binder) {
    if (itemPreview->itemImage) preview_binder(*itemPreview->itemImage, *_cell);
    return;
  }
  std::shared_ptr<model::ItemAsset> asset = PreviewAssetOf(item);
  // Another item's picture (or its late answer) must not show on this row.
  if (!asset || itemPreview->item_id() != item.Id) itemPreview->Clear();
  if (asset) itemPreview->InitWithItemAndAsset(item.Id, asset);
}

void RowCellView::OnTap() {
  // The button sits on the root, outside the container, so a tap can still arrive while the
  // container is hidden.
  if (!_cell || !container || !container->active_self()) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
  if (_callback) _callback(_cell->ItemId);
}

void RowCellView::OnInfo() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  if (!_cell || !container || !container->active_self()) return;
  // A second tap during the wait replaces the first, so only one pop-up opens.
  StopRoutine(info_routine_);
  info_routine_ = StartRoutine(OpenPreviewWhenShown(_cell));
}

bool RowCellView::PictureShown(int32_t item_id) const {
  if (!itemPreview) return false;
  const engine::Image* picture = itemPreview->itemImage.get();
  if (preview_binder) return picture && picture->sprite();
  return itemPreview->item_id() == item_id && picture && picture->sprite() && picture->enabled();
}

// The cell is taken by value so that it stays alive across the wait. While the picture is missing
// the routine keeps waiting and no pop-up opens.
engine::Routine RowCellView::OpenPreviewWhenShown(std::shared_ptr<ItemCell> cell) {
  int32_t id = cell->ItemId;
  co_await engine::WaitUntil([this, id] { return PictureShown(id); });
  auto* popups = shell::PopupsWindowManager::Instance();
  if (!popups) {
    engine::Log("can't open popup for item " + std::to_string(id) + " on this scene");
    co_return;
  }
  std::shared_ptr<model::Item> item = cell->GetItem();
  auto* manager = shell::GameManager::Instance();
  std::vector<int32_t> worn;
  if (manager) {
    const model::List<int32_t>& saved = *manager->User()->Avatar->Items;
    worn.assign(saved.begin(), saved.end());
  }
  shell::ItemPreviewPopupMode mode = InfoModeOf(*item, worn, net::Auth::IsGuest());
  shell::ItemAction on_gifted;
  if (mode == shell::ItemPreviewPopupMode::CanGift) {
    // The list's callback, not the row's: the row may show another item when the gift is done.
    on_gifted = [on_remove = _onRemoveCallback, id](std::shared_ptr<model::Item>) {
      engine::Log("item was gifted");
      if (on_remove) on_remove(id);
    };
  }
  // Started as a routine of its own, not under info_routine_, so rebinding the row stops a pending
  // wait but not a pop-up already opening.
  StartRoutine(popups->OpenItemPreviewPopup(std::move(item), mode, std::move(on_gifted)));
}

}  // namespace game::closet

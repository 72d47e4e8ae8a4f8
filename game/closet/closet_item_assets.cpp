/*
 * Loads an item's pieces from the server by id, lists those of display type AP and lets their
 * offsets be dragged on the avatar, then saved or put back. OnItemSearch sends the request, and
 * Loaded merges the answer into the catalogue, makes the rows and dresses the item, after which
 * the recycling list binds rows to cells through BindCell. Button clicks go from a cell to the
 * panel, while drags arrive as events from the dressing controller. Both change the row and then
 * refresh whichever cell shows it. State lives in the rows because cells are reused while
 * scrolling.
 */
#include "game/closet/closet_item_assets.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/avatar/dressing_controller.h"
#include "game/closet/closet_list_view.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/enums.h"
#include "game/net/net.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::closet {
namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

std::string Number(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

void Show(engine::Button* button, bool shown) {
  if (button) button->game_object().SetActive(shown);
}

}  // namespace

// Shows the stored offset, with the dragged one in brackets once they differ by more than 0.001:
// origin 12.5 and changed 14 give "x: 12.5(14)", while equal values give "x: 12.5".
std::string OffsetLabel(const char* axis, float origin, float changed) {
  std::string text = std::string(axis) + ": " + Number(origin);
  if (std::fabs(origin - changed) > 0.001f) text += "(" + Number(changed) + ")";
  return text;
}

// Turns an enum name into title case behind its number: a piece with value 3 named LEFT_ARM would
// read "3 - Left Arm". A value without a name shows its number twice, as in "57 - 57".
std::string PieceLabel(model::ItemAsset::ItemAssetPieceId piece) {
  std::string number = std::to_string(static_cast<int32_t>(piece));
  std::string name(model::EnumName(piece));
  if (name.empty()) return number + " - " + number;
  bool word_start = true;
  for (char& c : name) {
    if (c == '_') {
      c = ' ';
      word_start = true;
      continue;
    }
    // The casts to unsigned char are needed because toupper and tolower are undefined for negative
    // values other than EOF, which a plain char can hold.
    c = static_cast<char>(word_start ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
    word_start = false;
  }
  return number + " - " + name;
}

bool IsAskedItem(const model::JsonItem& answer, int32_t asked_id) {
  return answer.item_id == asked_id;
}

// Returns the item the panel goes on working with: the catalogue's own record when it is usable,
// otherwise the fetched item, which is then also put into the catalogue. A record with another id
// or with Category 0 does not count as usable.
std::shared_ptr<model::Item> MergeFetchedItem(model::CatalogueController& catalogue,
                                              const model::JsonItem& answer) {
  std::shared_ptr<model::Item> fetched = answer.AsGameItem();
  std::shared_ptr<model::Item> record = catalogue.GetItem(answer.item_id);
  // The catalogue's record keeps its prices, status and colours; only the pieces are the
  // server's current ones.
  if (record && record->Id == answer.item_id && record->Category != 0) {
    record->SetAssets(fetched->Assets());
    return record;
  }
  catalogue.SetItem(fetched);
  return fetched;
}

// ---- one piece ------------------------------------------------------------------------------

void ClosetItemAssetsCellView::SetData(ClosetItemAssets* panel, int32_t item_id,
                                       std::shared_ptr<ClosetItemAssetRow> row) {
  panel_ = panel;
  // Compared before row_ is overwritten. Rebinding the same piece, as a list reload can do, skips
  // the Clear below, so the picture is not wiped first.
  bool same_piece = row_ && row && row_->asset == row->asset;
  row_ = std::move(row);
  // A late picture of the piece this cell showed before must not land here.
  if (itemPreview && !same_piece) itemPreview->Clear();
  if (!row_) {
    if (assetIdLabel) assetIdLabel->SetText("");
    if (offsetXLabel) offsetXLabel->SetText("");
    if (offsetYLabel) offsetYLabel->SetText("");
    if (statusLabel) statusLabel->SetText("");
    Show(adjustButton, false);
    Show(resetButton, false);
    Show(saveButton, false);
    return;
  }
  if (assetIdLabel) assetIdLabel->SetText(PieceLabel(row_->asset->PieceId));
  Refresh();
  // The piece's own picture, as the content server keeps it for previews.
  if (itemPreview && itemPreview->is_active_and_enabled()) {
    std::string url = net::UrlManager::Instance().BuildCdnUrl(row_->asset->GetAssetValue(item_id));
    if (!url.empty()) itemPreview->StartRoutine(itemPreview->DownloadImage(url, true));
  }
}

// Redraws what can change while a row stays bound. Adjust is shown while the row is at rest, Reset
// and Save while it is being adjusted, and Save is disabled until a running save has been
// answered.
void ClosetItemAssetsCellView::Refresh() {
  if (!row_) return;
  if (offsetXLabel) offsetXLabel->SetText(OffsetLabel("x", row_->x_origin, row_->x_changed));
  if (offsetYLabel) offsetYLabel->SetText(OffsetLabel("y", row_->y_origin, row_->y_changed));
  if (statusLabel) statusLabel->SetText(row_->status);
  Show(adjustButton, !row_->adjusting);
  Show(resetButton, row_->adjusting);
  Show(saveButton, row_->adjusting);
  if (saveButton) saveButton->SetInteractable(!row_->saving);
}

void ClosetItemAssetsCellView::OnAdjust() {
  if (panel_ && row_) panel_->OnAdjust(*row_);
}

void ClosetItemAssetsCellView::OnReset() {
  if (panel_ && row_) panel_->OnReset(*row_);
}

// Hands over the shared pointer, where the other two handlers pass a reference, because the save's
// callback must keep the row alive until the server answers.
void ClosetItemAssetsCellView::OnSave() {
  if (panel_ && row_) panel_->OnSave(row_);
}

// ---- the panel ----------------------------------------------------------------------------------

void ClosetItemAssets::OnEnable() {
  if (searchInputButton)
    search_token_ = searchInputButton->on_click().AddListener([this] { OnItemSearch(); });
  Listen();
}

void ClosetItemAssets::OnDisable() {
  if (searchInputButton && search_token_)
    searchInputButton->on_click().RemoveListener(search_token_);
  search_token_ = {};
  drag_subscription_.Reset();
  listened_ = nullptr;
  // A save still on its way dies with the panel's routines: its row may try again.
  for (const auto& row : rows_) row->saving = false;
}

// May be called before or after the panel is shown. While it is hidden the controller is just
// stored, and OnEnable subscribes later through Listen.
void ClosetItemAssets::SetData(avatar::DressingController* dressing_controller) {
  _dressingController = dressing_controller;
  if (is_active_and_enabled()) Listen();
}

// Can be called repeatedly: an active subscription to the same controller is left alone, so a drag
// is not handled twice. A changed controller drops the old subscription first, and a null one
// leaves the panel unsubscribed.
void ClosetItemAssets::Listen() {
  if (listened_ == _dressingController && drag_subscription_.active()) return;
  drag_subscription_.Reset();
  listened_ = _dressingController;
  if (!_dressingController) return;
  drag_subscription_ = _dressingController->ItemAssetOffsetsChanged.SubscribeScoped(
      [this](int32_t item_id, int32_t asset_id, float x, float y) {
        OnItemDragged(item_id, asset_id, x, y);
      });
}

void ClosetItemAssets::OnItemSearch() {
  std::string text = searchInputField ? searchInputField->text() : std::string();
  engine::Log("loading assets for item: " + text);
  int32_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole text must be one number that fits in 32 bits. Empty text, "12a" and "3000000000" are
  // all dropped here without a request.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return;
  // The id is captured by value so that Loaded can check the answer against what was asked, even
  // if the field has been edited since.
  StartRoutine(net::Net::GetItemAssetsInfoWithoutCatalogue(
      id, [this, id](std::shared_ptr<model::JsonItem> answer) { Loaded(id, std::move(answer)); },
      [](std::string message) { engine::LogError(message); }));
}

// A missing or mismatched answer leaves the current item and its rows as they were. From the merge
// on, the order matters: the rows are rebuilt from the merged item before the list is reloaded.
void ClosetItemAssets::Loaded(int32_t asked, std::shared_ptr<model::JsonItem> answer) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!answer || !IsAskedItem(*answer, asked)) {
    engine::LogError("the server did not answer with item " + std::to_string(asked));
    return;
  }
  if (!manager || !manager->CatalogueController()) return;
  engine::Log("loaded item id: " + std::to_string(answer->item_id) +
              ", name: " + answer->item_name);
  // Pieces of the item listed before stay where they are.
  if (_dressingController && _item)
    for (const auto& row : rows_)
      if (row->adjusting) _dressingController->MakeNonDraggable(*_item, *row->asset);
  _item = MergeFetchedItem(*manager->CatalogueController(), *answer);
  // A save still running holds its own reference to its old row, so clearing the list does not
  // destroy that row under the callback.
  _apAssets.clear();
  rows_.clear();
  for (const auto& asset : *_item->Assets()) {
    // Pieces of other display types stay on the item and are worn with it, but get no row.
    if (!asset || asset->DisplayType != model::ItemAsset::ItemAssetDisplayType::AP) continue;
    _apAssets.push_back(asset);
    auto row = std::make_shared<ClosetItemAssetRow>();
    row->asset = asset;
    // Origin and changed start equal, so the label shows a single number until the piece is
    // dragged.
    row->x_origin = row->x_changed = asset->OffsetX;
    row->y_origin = row->y_changed = asset->OffsetY;
    rows_.push_back(std::move(row));
  }
  if (_dressingController)
    _dressingController->Dress(_item, _dressingController->GetItemClosestVersion(*_item));
  Reload();
}

void ClosetItemAssets::Reload() {
  if (!itemAssetsScroller) return;
  itemAssetsScroller->SetItemCount(static_cast<int>(rows_.size()));
  itemAssetsScroller->Reload();
}

// Searches the cells now on screen by the row's address. A row cannot simply remember its cell,
// since the list hands the same cell to another row later. Returns null when the row is scrolled
// out of view.
ClosetItemAssetsCellView* ClosetItemAssets::CellOf(const ClosetItemAssetRow& row) const {
  if (!itemAssetsScroller) return nullptr;
  for (const auto& info : itemAssetsScroller->active_cells()) {
    auto* cell = info.view ? info.view->GetComponent<ClosetItemAssetsCellView>() : nullptr;
    if (cell && cell->row() == &row) return cell;
  }
  return nullptr;
}

// Does nothing for a row out of view. Its new state is not lost, because SetData draws the row
// afresh when it is bound again.
void ClosetItemAssets::Refresh(const ClosetItemAssetRow& row) {
  if (ClosetItemAssetsCellView* cell = CellOf(row)) cell->Refresh();
}

void ClosetItemAssets::BindCell(engine::GameObject& view, int index) {
  auto* cell = view.GetComponent<ClosetItemAssetsCellView>();
  if (!cell) return;
  // An index without a row, or no loaded item, gives an empty cell, so a reused view does not keep
  // showing its previous piece.
  if (index < 0 || static_cast<size_t>(index) >= rows_.size() || !_item) {
    view.SetName("AssetCell");
    cell->SetData(this, 0, nullptr);
    return;
  }
  const std::shared_ptr<ClosetItemAssetRow>& row = rows_[static_cast<size_t>(index)];
  view.SetName("AssetCell " + std::to_string(row->asset->Id));
  cell->SetData(this, _item->Id, row);
}

// Switches the row to Reset and Save and clears an earlier "Saved" or failure text. Other rows are
// not touched, so several pieces can be adjusted at once.
void ClosetItemAssets::OnAdjust(ClosetItemAssetRow& row) {
  if (_dressingController && _item) _dressingController->MakeDraggable(*_item, *row.asset);
  row.adjusting = true;
  row.saving = false;
  row.status.clear();
  Refresh(row);
}

// Takes a drag reported by the dressing controller. Drags of other items are ignored. The new
// position goes into the row alone; the piece's own offsets are written in OnSave.
void ClosetItemAssets::OnItemDragged(int32_t item_id, int32_t item_asset_id, float x, float y) {
  if (!_item || item_id != _item->Id) return;
  for (const auto& row : rows_) {
    if (row->asset->Id != item_asset_id) continue;
    row->x_changed = x;
    row->y_changed = y;
    Refresh(*row);
  }
}

// Returns the piece to the last stored offsets: with origin 10 and changed 14, the label goes from
// "x: 10(14)" back to "x: 10".
void ClosetItemAssets::OnReset(ClosetItemAssetRow& row) {
  // The piece itself must be written too, since OnSave puts the dragged offsets into it before the
  // server has answered, and a failed save leaves them there. This precedes Dress so that the item
  // is put on with the restored values.
  row.asset->OffsetX = row.x_changed = row.x_origin;
  row.asset->OffsetY = row.y_changed = row.y_origin;
  if (_dressingController && _item) {
    _dressingController->Dress(_item, _dressingController->GetItemClosestVersion(*_item));
    _dressingController->MakeNonDraggable(*_item, *row.asset);
  }
  row.adjusting = false;
  row.status.clear();
  Refresh(row);
}

// Writes the dragged offsets into the piece at once, then sends them. With origin 10 and changed
// 14, success makes the origin 14 and returns the row to rest, while failure keeps "x: 10(14)"
// with Reset and Save still shown.
void ClosetItemAssets::OnSave(const std::shared_ptr<ClosetItemAssetRow>& row) {
  // The saving flag stops a second request for the same row while the first is on its way.
  if (!_item || row->saving) return;
  row->asset->OffsetX = row->x_changed;
  row->asset->OffsetY = row->y_changed;
  if (_dressingController) _dressingController->MakeNonDraggable(*_item, *row->asset);
  row->saving = true;
  Refresh(*row);
  // The id and offsets are copied because another item may be loaded, or the row changed, before
  // the answer comes. The origin must become exactly the values that were sent.
  int32_t item_id = _item->Id;
  float x = row->x_changed, y = row->y_changed;
  // Started on the panel, so the answer still reaches a row scrolled away meanwhile.
  StartRoutine(net::Net::UpdateItemOffsetsReported(
      item_id, row->asset->Id, x, y, [this, row, item_id, x, y](bool saved) {
        row->saving = false;
        if (!saved) {
          // Nothing was stored: the row stays adjustable so the save can be tried again.
          engine::LogError("the offsets of item " + std::to_string(item_id) + " piece " +
                           std::to_string(row->asset->Id) + " were not saved");
          row->status = "Not saved, try again";
        } else {
          row->x_origin = x;
          row->y_origin = y;
          row->adjusting = false;
          row->status = "Saved";
        }
        Refresh(*row);
      }));
}

namespace {

// Used for both the cell and the list's row size, so they stay equal. The status line ends 118
// below the top and the buttons start at 168 - 8 - 36 = 124, so a height under 162 would make them
// overlap.
constexpr float kRowHeight = 168;

// One piece: its picture, its name, the stored and dragged offsets, and the three actions.
engine::GameObject* MakeAssetCell(engine::Transform* parent) {
  engine::Image* root = shell::ui::Panel(parent, "AssetCell", engine::Color::White(),
                                         Anchor::kCenter, {0, 0}, {100, kRowHeight});
  engine::Transform* at = &root->transform();
  auto* cell = root->game_object().AddComponent<ClosetItemAssetsCellView>();
  engine::Image* picture =
      shell::ui::Icon(at, "ItemPreview", nullptr, Anchor::kTopLeft, {8, -20}, {128, 128});
  picture->SetPreserveAspect(true);
  // The picture takes no pointer input of its own.
  picture->SetRaycastTarget(false);
  auto* remote = picture->game_object().AddComponent<shell::RemoteImage>();
  remote->image = picture;
  cell->itemPreview = remote;
  shell::ui::LabelStyle style{Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft};
  cell->assetIdLabel =
      shell::ui::Label(at, "AssetId", "", style, Anchor::kTopLeft, {144, -4}, {288, 30});
  cell->offsetXLabel =
      shell::ui::Label(at, "OffsetX", "", style, Anchor::kTopLeft, {144, -34}, {288, 28});
  cell->offsetYLabel =
      shell::ui::Label(at, "OffsetY", "", style, Anchor::kTopLeft, {144, -62}, {288, 28});
  cell->statusLabel =
      shell::ui::Label(at, "Status", "", style, Anchor::kTopLeft, {144, -90}, {288, 28});
  auto button = [&](const char* name, const char* caption, float x) {
    return shell::ui::CaptionedButton(at, name, caption, shell::ui::SecondaryButton(),
                                      Anchor::kBottomLeft, {x, 8}, {92, 36});
  };
  cell->adjustButton = button("AdjustButton", "Adjust", 144);
  cell->resetButton = button("ResetButton", "Reset", 244);
  cell->saveButton = button("SaveButton", "Save", 344);
  // Attached once, when the cell is made. The handlers read the cell's current row at the moment
  // of the click, so they need no change when the cell is bound to another row.
  cell->adjustButton->on_click().AddListener([cell] { cell->OnAdjust(); });
  cell->resetButton->on_click().AddListener([cell] { cell->OnReset(); });
  cell->saveButton->on_click().AddListener([cell] { cell->OnSave(); });
  return &root->game_object();
}

}  // namespace

// Builds the panel and leaves it hidden. SetData must still supply a dressing controller before
// pieces can be worn or dragged.
ClosetItemAssets* BuildClosetItemAssets(engine::Transform* parent) {
  engine::Image* panel = shell::ui::Panel(parent, "ItemAssets", Theme::Panel(), Anchor::kTopRight,
                                          {-16, -16}, {460, 560});
  auto* assets = panel->game_object().AddComponent<ClosetItemAssets>();
  engine::Image* field_back =
      shell::ui::Panel(&panel->transform(), "SearchInputField", engine::Color::White(),
                       Anchor::kTopLeft, {8, -8}, {320, 44});
  auto* field = field_back->game_object().AddComponent<engine::InputField>();
  field->SetContentType(engine::InputField::ContentType::kIntegerNumber);
  field->SetTextComponent(
      shell::ui::Label(&field_back->transform(), "Text", "",
                       {Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft}));
  field->SetPlaceholder(
      shell::ui::Label(&field_back->transform(), "Placeholder", "Item id",
                       {Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kMiddleLeft}));
  assets->searchInputField = field;
  assets->searchInputButton = shell::ui::CaptionedButton(&panel->transform(), "SearchInputButton",
                                                         "Load", shell::ui::PrimaryButton(),
                                                         Anchor::kTopRight, {-8, -8}, {112, 44});
  // The rows start below the search line, 8 + 44 = 52 down, and fill the rest of the panel: 52 +
  // 508 = 560.
  engine::Transform* rows =
      &shell::ui::Node(&panel->transform(), "Rows", Anchor::kTop, {0, -52}, {460, 508})
           ->transform();
  engine::RecyclingList* list = BuildListView(rows, {1, kRowHeight, 8, 8});
  list->AddTemplate(MakeAssetCell);
  // The binder looks the row up by index each time a cell is bound, so after a load it is enough
  // to set the new count and reload the list.
  list->SetCellBinder(
      [assets](engine::GameObject& view, int index) { assets->BindCell(view, index); });
  assets->itemAssetsScroller = list;
  // Hidden once everything is wired: OnEnable attaches the search listener just when
  // searchInputButton is set, so showing the panel later finds the button in place.
  panel->game_object().SetActive(false);
  return assets;
}

}  // namespace game::closet

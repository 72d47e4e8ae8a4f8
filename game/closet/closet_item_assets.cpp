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
#include "engine/ui/selectable.h"
#include "game/avatar/dressing_controller.h"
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

std::string OffsetLabel(const char* axis, float origin, float changed) {
  std::string text = std::string(axis) + ": " + Number(origin);
  if (std::fabs(origin - changed) > 0.001f) text += "(" + Number(changed) + ")";
  return text;
}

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
    c = static_cast<char>(word_start ? std::toupper(static_cast<unsigned char>(c))
                                     : std::tolower(static_cast<unsigned char>(c)));
    word_start = false;
  }
  return number + " - " + name;
}

bool IsAskedItem(const model::JsonItem& answer, int32_t asked_id) {
  return answer.item_id == asked_id;
}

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

void ClosetItemAssetsCellView::SetData(std::shared_ptr<model::Item> item,
                                       std::shared_ptr<model::ItemAsset> asset,
                                       avatar::DressingController* dressing_controller) {
  _item = std::move(item);
  _asset = std::move(asset);
  _dressingController = dressing_controller;
  if (_dressingController && !drag_token_) {
    drag_token_ = _dressingController->ItemAssetOffsetsChanged.Subscribe(
        [this](int32_t item_id, int32_t asset_id, float x, float y) {
          OnItemDragged(item_id, asset_id, x, y);
        });
  }
  if (assetIdLabel) assetIdLabel->SetText(PieceLabel(_asset->PieceId));
  _xValueOrigin = _xValueChanged = _asset->OffsetX;
  _yValueOrigin = _yValueChanged = _asset->OffsetY;
  UpdateOffsetLabels();
  // The piece's own picture, as the content server keeps it for previews.
  if (itemPreview) {
    std::string url = net::UrlManager::Instance().BuildCdnUrl(_asset->GetAssetValue(_item->Id));
    if (!url.empty()) StartRoutine(itemPreview->DownloadImage(url, true));
  }
  Idle();
}

void ClosetItemAssetsCellView::OnDisable() {
  if (_dressingController && drag_token_)
    _dressingController->ItemAssetOffsetsChanged.Unsubscribe(drag_token_);
  drag_token_ = {};
}

void ClosetItemAssetsCellView::UpdateOffsetLabels() {
  if (offsetXLabel) offsetXLabel->SetText(OffsetLabel("x", _xValueOrigin, _xValueChanged));
  if (offsetYLabel) offsetYLabel->SetText(OffsetLabel("y", _yValueOrigin, _yValueChanged));
}

void ClosetItemAssetsCellView::Idle() {
  Show(adjustButton, true);
  Show(resetButton, false);
  Show(saveButton, false);
}

void ClosetItemAssetsCellView::OnAdjust() {
  if (_dressingController) _dressingController->MakeDraggable(*_item, *_asset);
  Show(adjustButton, false);
  Show(resetButton, true);
  Show(saveButton, true);
  if (saveButton) saveButton->SetInteractable(true);
  if (statusLabel) statusLabel->SetText("");
}

void ClosetItemAssetsCellView::OnItemDragged(int32_t item_id, int32_t item_asset_id, float x,
                                             float y) {
  if (!_item || item_id != _item->Id || item_asset_id != _asset->Id) return;
  _xValueChanged = x;
  _yValueChanged = y;
  UpdateOffsetLabels();
}

void ClosetItemAssetsCellView::OnReset() {
  _asset->OffsetX = _xValueChanged = _xValueOrigin;
  _asset->OffsetY = _yValueChanged = _yValueOrigin;
  UpdateOffsetLabels();
  if (_dressingController) {
    _dressingController->Dress(_item, _dressingController->GetItemClosestVersion(*_item));
    _dressingController->MakeNonDraggable(*_item, *_asset);
  }
  Idle();
}

void ClosetItemAssetsCellView::OnSave() {
  _asset->OffsetX = _xValueChanged;
  _asset->OffsetY = _yValueChanged;
  if (_dressingController) _dressingController->MakeNonDraggable(*_item, *_asset);
  if (saveButton) saveButton->SetInteractable(false);
  float x = _xValueChanged, y = _yValueChanged;
  StartRoutine(
      net::Net::UpdateItemOffsetsReported(_item->Id, _asset->Id, x, y, [this, x, y](bool saved) {
        if (!saved) {
          // Nothing was stored: the row stays adjustable so the save can be tried again.
          engine::LogError("the offsets of item " + std::to_string(_item->Id) + " piece " +
                           std::to_string(_asset->Id) + " were not saved");
          if (statusLabel) statusLabel->SetText("Not saved, try again");
          if (saveButton) saveButton->SetInteractable(true);
          return;
        }
        _xValueOrigin = x;
        _yValueOrigin = y;
        UpdateOffsetLabels();
        if (statusLabel) statusLabel->SetText("Saved");
        Idle();
      }));
}

// ---- the panel ----------------------------------------------------------------------------------

void ClosetItemAssets::OnEnable() {
  if (searchInputButton)
    search_token_ = searchInputButton->on_click().AddListener([this] { OnItemSearch(); });
}

void ClosetItemAssets::OnDisable() {
  if (searchInputButton && search_token_)
    searchInputButton->on_click().RemoveListener(search_token_);
  search_token_ = {};
}

void ClosetItemAssets::SetData(avatar::DressingController* dressing_controller) {
  _dressingController = dressing_controller;
}

void ClosetItemAssets::OnItemSearch() {
  std::string text = searchInputField ? searchInputField->text() : std::string();
  engine::Log("loading assets for item: " + text);
  int32_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return;
  StartRoutine(net::Net::GetItemAssetsInfoWithoutCatalogue(
      id, [this, id](std::shared_ptr<model::JsonItem> answer) { Loaded(id, std::move(answer)); },
      [](std::string message) { engine::LogError(message); }));
}

void ClosetItemAssets::Loaded(int32_t asked, std::shared_ptr<model::JsonItem> answer) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!answer || !IsAskedItem(*answer, asked)) {
    engine::LogError("the server did not answer with item " + std::to_string(asked));
    return;
  }
  if (!manager || !manager->CatalogueController()) return;
  engine::Log("loaded item id: " + std::to_string(answer->item_id) +
              ", name: " + answer->item_name);
  _item = MergeFetchedItem(*manager->CatalogueController(), *answer);
  _apAssets.clear();
  for (const auto& asset : *_item->Assets())
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::AP)
      _apAssets.push_back(asset);
  if (_dressingController)
    _dressingController->Dress(_item, _dressingController->GetItemClosestVersion(*_item));
  Reload();
}

void ClosetItemAssets::Reload() {
  if (!rows) return;
  std::vector<engine::GameObject*> doomed;
  for (engine::Transform* child : rows->children()) doomed.push_back(&child->game_object());
  for (engine::GameObject* object : doomed) engine::GameObject::Destroy(object);
  float y = -4;
  for (const auto& asset : _apAssets) {
    engine::Image* row = shell::ui::Panel(rows, "AssetCell " + std::to_string(asset->Id),
                                          engine::Color::White(), Anchor::kTop, {0, y}, {440, 168});
    engine::Transform* at = &row->transform();
    auto* cell = row->game_object().AddComponent<ClosetItemAssetsCellView>();
    engine::Image* picture =
        shell::ui::Icon(at, "ItemPreview", nullptr, Anchor::kTopLeft, {8, -20}, {128, 128});
    picture->SetPreserveAspect(true);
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
    cell->adjustButton->on_click().AddListener([cell] { cell->OnAdjust(); });
    cell->resetButton->on_click().AddListener([cell] { cell->OnReset(); });
    cell->saveButton->on_click().AddListener([cell] { cell->OnSave(); });
    cell->SetData(_item, asset, _dressingController);
    y -= 176;
  }
}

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
  assets->rows = &shell::ui::Node(&panel->transform(), "Rows", Anchor::kTop, {0, -60}, {440, 490})
                      ->transform();
  panel->game_object().SetActive(false);
  return assets;
}

}  // namespace game::closet

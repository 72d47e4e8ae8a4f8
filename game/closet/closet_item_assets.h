// The staff panel of the closet for correcting where an item's pieces sit on the avatar: an item
// fetched straight from the game server with the tool's token, its avatar pieces listed, each
// made draggable on the closet's avatar, reset or saved.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_records.h"

namespace engine {
class Button;
class GameObject;
class InputField;
class RecyclingList;
class Text;
class Transform;
}  // namespace engine
namespace game::avatar {
class DressingController;
}
namespace game::model {
class CatalogueController;
}
namespace game::shell {
class RemoteImage;
}

namespace game::closet {

// "x: 1.5" and, when the dragged value differs by more than 0.001, "(2.25)" after it.
std::string OffsetLabel(const char* axis, float origin, float changed);
// "4 - Right Sleeve Top"; a piece id without a name shows its number twice.
std::string PieceLabel(model::ItemAsset::ItemAssetPieceId piece);
// Whether an answer may be used: the item asked for.
bool IsAskedItem(const model::JsonItem& answer, int32_t asked_id);
// Copies only the fetched pieces and offsets into the catalogue's record of the item (a new
// record only when the catalogue has none); returns the record the avatar should wear.
std::shared_ptr<model::Item> MergeFetchedItem(model::CatalogueController& catalogue,
                                              const model::JsonItem& answer);

class ClosetItemAssets;

// What one piece's row shows and where it stands, kept by the panel: the list reuses a cell for
// whichever row scrolls in, so the cell holds none of it.
struct ClosetItemAssetRow {
  std::shared_ptr<model::ItemAsset> asset;
  float x_origin = 0, y_origin = 0;    // as last stored
  float x_changed = 0, y_changed = 0;  // as last dragged
  bool adjusting = false;
  bool saving = false;
  std::string status;
};

class ClosetItemAssetsCellView : public engine::Component {
 public:
  engine::Text* assetIdLabel = nullptr;
  shell::RemoteImage* itemPreview = nullptr;
  engine::Text* offsetXLabel = nullptr;
  engine::Text* offsetYLabel = nullptr;
  engine::Text* statusLabel = nullptr;
  engine::Button* adjustButton = nullptr;
  engine::Button* resetButton = nullptr;
  engine::Button* saveButton = nullptr;

  // Shows the row (every value set again); nullptr shows nothing.
  void SetData(ClosetItemAssets* panel, int32_t item_id, std::shared_ptr<ClosetItemAssetRow> row);
  // The labels and buttons again from the row, which may have changed meanwhile.
  void Refresh();
  const ClosetItemAssetRow* row() const { return row_.get(); }
  void OnAdjust();
  void OnReset();
  void OnSave();

 private:
  ClosetItemAssets* panel_ = nullptr;
  std::shared_ptr<ClosetItemAssetRow> row_;
};

class ClosetItemAssets : public engine::Component {
 public:
  engine::InputField* searchInputField = nullptr;
  engine::Button* searchInputButton = nullptr;
  engine::RecyclingList* itemAssetsScroller = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(avatar::DressingController* dressing_controller);
  void OnItemSearch();
  void OnAdjust(ClosetItemAssetRow& row);
  void OnReset(ClosetItemAssetRow& row);
  void OnSave(const std::shared_ptr<ClosetItemAssetRow>& row);
  void OnItemDragged(int32_t item_id, int32_t item_asset_id, float x, float y);
  const std::vector<std::shared_ptr<model::ItemAsset>>& ap_assets() const { return _apAssets; }
  // The row's cell on screen now, or nullptr.
  ClosetItemAssetsCellView* CellOf(const ClosetItemAssetRow& row) const;
  void BindCell(engine::GameObject& view, int index);

 private:
  void Loaded(int32_t asked, std::shared_ptr<model::JsonItem> answer);
  void Reload();
  void Listen();
  void Refresh(const ClosetItemAssetRow& row);

  avatar::DressingController* _dressingController = nullptr;
  std::shared_ptr<model::Item> _item;
  std::vector<std::shared_ptr<model::ItemAsset>> _apAssets;
  std::vector<std::shared_ptr<ClosetItemAssetRow>> rows_;
  engine::EventToken search_token_;
  engine::ScopedSubscription drag_subscription_;
  avatar::DressingController* listened_ = nullptr;
};

// Builds the panel, hidden, under `parent`.
ClosetItemAssets* BuildClosetItemAssets(engine::Transform* parent);

}  // namespace game::closet

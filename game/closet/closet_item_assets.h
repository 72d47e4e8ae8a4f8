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
class InputField;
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

  void OnDisable() override;
  void SetData(std::shared_ptr<model::Item> item, std::shared_ptr<model::ItemAsset> asset,
               avatar::DressingController* dressing_controller);
  void OnAdjust();
  void OnReset();
  void OnSave();
  void OnItemDragged(int32_t item_id, int32_t item_asset_id, float x, float y);

 private:
  void UpdateOffsetLabels();
  void Idle();

  std::shared_ptr<model::Item> _item;
  std::shared_ptr<model::ItemAsset> _asset;
  avatar::DressingController* _dressingController = nullptr;
  float _xValueOrigin = 0, _yValueOrigin = 0, _xValueChanged = 0, _yValueChanged = 0;
  engine::EventToken drag_token_;
};

class ClosetItemAssets : public engine::Component {
 public:
  engine::InputField* searchInputField = nullptr;
  engine::Button* searchInputButton = nullptr;
  engine::Transform* rows = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(avatar::DressingController* dressing_controller);
  void OnItemSearch();
  const std::vector<std::shared_ptr<model::ItemAsset>>& ap_assets() const { return _apAssets; }

 private:
  void Loaded(int32_t asked, std::shared_ptr<model::JsonItem> answer);
  void Reload();

  avatar::DressingController* _dressingController = nullptr;
  std::shared_ptr<model::Item> _item;
  std::vector<std::shared_ptr<model::ItemAsset>> _apAssets;
  engine::EventToken search_token_;
};

// Builds the panel, hidden, under `parent`.
ClosetItemAssets* BuildClosetItemAssets(engine::Transform* parent);

}  // namespace game::closet

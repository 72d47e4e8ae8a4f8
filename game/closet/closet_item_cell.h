// One item of the closet's items list (`ItemCell`) and the view that shows it in a row
// (`RowCellView`): its colours by selection and price, its picture, its tap and its info button,
// which opens the item preview, with the gift action when the item may be given away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "engine/ui/recycling_list.h"
#include "game/model/catalogue/catalogue.h"
#include "game/shell/windows/popups_window_manager.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RectTransform;
class Sprite;
class Text;
}  // namespace engine

namespace game::shell {
class ItemPreview;
}

namespace game::closet {

class ItemCell {
 public:
  explicit ItemCell(int32_t item_id, bool selected = false)
      : ItemId(item_id), selected_(selected) {}
  // With its catalogue record already at hand.
  explicit ItemCell(std::shared_ptr<model::Item> item, bool selected = false);

  int32_t ItemId = 0;
  // One listener slot: the view that shows the cell, called with the new value.
  std::function<void(bool)> SelectedChanged;

  // The catalogue record, looked up the first time and kept (nullptr without a catalogue).
  const std::shared_ptr<model::Item>& GetItem();
  bool Selected() const { return selected_; }
  void SetSelected(bool value);

 private:
  std::shared_ptr<model::Item> _item;
  bool selected_ = false;
};

// How a row shows its item: the first case that applies of selected, club item, free, sold.
struct RowCellLook {
  engine::Color title;
  bool highlighted = false;  // the highlighted shadow sprite
  engine::Color shadow;
  engine::Vector2 offset_max;
  engine::Vector2 offset_min;
};
RowCellLook LookOf(const model::Item& item, bool selected);

// The item preview's mode for the info button: gifting only for a closet piece the saved avatar
// does not wear, not a gift-only item, and a registered player.
shell::ItemPreviewPopupMode InfoModeOf(const model::Item& item,
                                       const std::vector<int32_t>& saved_avatar_items, bool guest);

class RowCellView : public engine::Component {
 public:
  static constexpr engine::Color PinkColor = engine::Color::FromBytes(216, 57, 187, 255);
  static constexpr engine::Color GreenColor = engine::Color::FromBytes(79, 255, 0, 255);
  static constexpr engine::Color OrangeColor = engine::Color::FromBytes(210, 120, 10, 255);
  static constexpr engine::Vector2 EnabledShadowOffsetMax{5, 5};
  static constexpr engine::Vector2 EnabledShadowOffsetMin{-5, -5};
  static constexpr engine::Vector2 DisabledShadowOffset{0, 0};

  using ItemCallback = std::function<void(int32_t item_id)>;

  // Set in the template.
  engine::GameObject* container = nullptr;
  engine::RectTransform* shadowRectTransform = nullptr;
  engine::Image* shadowImage = nullptr;
  engine::Text* titleText = nullptr;
  shell::ItemPreview* itemPreview = nullptr;
  engine::Button* infoButton = nullptr;
  std::shared_ptr<engine::Sprite> panelShadow;
  std::shared_ptr<engine::Sprite> panelShadowHighlighted;
  // When set, fills the picture instead of the item preview (a benchmark's stand-in pictures).
  std::function<void(engine::Image& picture, const ItemCell& cell)> preview_binder;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Every shown value is set again: a recycled view shows nothing of its earlier cell.
  void SetData(std::shared_ptr<ItemCell> cell, ItemCallback on_tap, ItemCallback on_remove);
  void ApplyDefaultColors();
  const std::shared_ptr<ItemCell>& cell() const { return _cell; }

 private:
  void Unbind();
  void ShowPreview();
  void OnTap();
  void OnInfo();
  engine::Routine OpenPreviewWhenShown(std::shared_ptr<ItemCell> cell);
  bool PictureShown(int32_t item_id) const;

  engine::Button* _actionButton = nullptr;
  std::shared_ptr<ItemCell> _cell;
  ItemCallback _callback;
  ItemCallback _onRemoveCallback;
  engine::EventToken tap_token_;
  engine::EventToken info_token_;
  engine::RoutineHandle info_routine_;
};

}  // namespace game::closet

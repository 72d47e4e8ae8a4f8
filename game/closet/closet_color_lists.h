// The closet's two colour lists, both recycling lists over the closet's choices: the colour
// versions (`ColorPickersScroller`, one to a row, priced ones with their price and, selected, a
// buy button) and the owned makeup colours (`ColorsScroller`, two to a row, with the owned
// amount and, selected, an apply button).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/model/side_game.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RecyclingList;
class Sprite;
class SpriteAtlas;
class Text;
class Transform;
}  // namespace engine

namespace game::shell {
class RemoteImage;
}

namespace game::closet {

using ChoiceCallback = std::function<void(const model::ColorPicker& choice)>;

// What the two kinds of colour cell have in common: the shadow, title and swatch of a choice,
// bound by its index in the list's data so a recycled cell always reads what it shows now.
class ColorCellViewBase : public engine::Component {
 public:
  // Set in the template.
  engine::GameObject* container = nullptr;
  engine::Image* shadowImage = nullptr;
  engine::Text* titleText = nullptr;
  engine::Image* previewImage = nullptr;
  shell::RemoteImage* previewDownload = nullptr;
  engine::Button* actionButton = nullptr;
  std::shared_ptr<engine::SpriteAtlas> hairColorPreviewsAtlas;
  std::shared_ptr<engine::SpriteAtlas> eyeShadowColorPreviews;
  std::shared_ptr<engine::SpriteAtlas> lipstickColorPreviews;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The choice at `index` of `data`, or none (content hidden) for a place past the end.
  void SetData(std::vector<model::ColorPicker>* data, int index, ChoiceCallback on_tap,
               ChoiceCallback on_second);
  const model::ColorPicker* choice() const;

 protected:
  virtual engine::Button* second_button() const = 0;
  virtual void ShowChoice(const model::ColorPicker& choice) = 0;
  virtual void ApplySelection(const model::ColorPicker& choice) = 0;
  void SetShadow(bool selected);
  void ShowSwatch(const model::ColorPicker& choice);

 private:
  void Release();
  void OnTap();
  void OnSecond();

  std::vector<model::ColorPicker>* data_ = nullptr;
  int index_ = -1;
  ChoiceCallback callback_;
  ChoiceCallback second_callback_;
  engine::EventToken tap_token_;
  engine::EventToken second_token_;
};

// One colour version.
class ColorPickerRowCellView : public ColorCellViewBase {
 public:
  engine::GameObject* priceGroup = nullptr;
  engine::Text* priceText = nullptr;
  engine::Image* priceImage = nullptr;
  engine::Button* buyButton = nullptr;
  std::shared_ptr<engine::Sprite> creditsIcon;
  std::shared_ptr<engine::Sprite> coinsIcon;

 protected:
  engine::Button* second_button() const override { return buyButton; }
  void ShowChoice(const model::ColorPicker& choice) override;
  void ApplySelection(const model::ColorPicker& choice) override;
};

// One owned makeup colour.
class ColorsScrollerRowCellView : public ColorCellViewBase {
 public:
  engine::Text* amountText = nullptr;
  engine::Button* applyButton = nullptr;

 protected:
  engine::Button* second_button() const override { return applyButton; }
  void ShowChoice(const model::ColorPicker& choice) override;
  void ApplySelection(const model::ColorPicker& choice) override;
};

// Both lists: the closet's choices where they are (so selecting one changes what its cell shows
// without a reload), a tap and a second action (buy, or apply).
class ColorChoicesScroller : public engine::Component {
 public:
  engine::RecyclingList* list = nullptr;
  std::vector<model::ColorPicker>* Data = nullptr;
  ChoiceCallback Callback;

  // Every row again, back at the first row.
  void Reload();
  // The view showing the choice of that version now, or nullptr.
  engine::GameObject* CellOf(int32_t version) const;
  int FindIndexForVersion(int32_t version_to_find) const;
};

class ColorPickersScroller : public ColorChoicesScroller {
 public:
  ChoiceCallback BuyCallback;
};

class ColorsScroller : public ColorChoicesScroller {
 public:
  static constexpr int NumberOfCellsPerRow = 2;
  ChoiceCallback ApplyCallback;
};

// The versions list, cells named "ColorPickerCell <version>".
ColorPickersScroller* BuildColorPickersScroller(engine::Transform* parent);
// The owned colours, cells named "ColorCell <version>".
ColorsScroller* BuildColorsScroller(engine::Transform* parent);

}  // namespace game::closet

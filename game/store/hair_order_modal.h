// The hair salon's order window: the colour versions of a hair item as swatches, the owned ones
// marked, the chosen one tried on the store's avatar and bought from the server.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue.h"

namespace game::store {

class HairVersionCell : public engine::Component {
 public:
  engine::Ref<engine::Image> shadowImage, previewImage;
  engine::Ref<engine::RectTransform> shadowTransform;
  engine::Ref<engine::GameObject> ownLabel;
  int32_t version = 0;
  std::string hairName;
  int32_t price = 0;
  std::string currency;
  bool own = false;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void SetData(bool is_own, const model::HairVersion& hair_version);
  void OnClick();

 private:
  engine::Ref<engine::Button> _button;
  engine::EventToken token_{};
};

class HairOrderModal : public engine::Component {
 public:
  engine::Ref<engine::Text> title, hairName, price, buyButtonText;
  engine::Ref<engine::Image> priceIcon;
  engine::Ref<engine::Button> closeButton, buyButton, blockRaycastButton;
  engine::Ref<engine::GameObject> versionsContent, blockRaycast;
  engine::Ref<engine::Animator> modalWindowAnimator;
  std::shared_ptr<engine::Sprite> coinPlaneSprite, creditPlaneSprite, panelShadow,
      panelShadowHighlighted;
  // The version cell template.
  std::function<HairVersionCell*(engine::Transform* parent)> versionCellTemplate;

  std::shared_ptr<model::Item> _item;
  engine::Ref<HairVersionCell> _activatedHairVersionCell;

  void OnEnable() override;
  void OnDisable() override;
  void OnOpen(std::shared_ptr<model::Item> item);
  void ItemChangeHandler();
  void ActiveVersion(HairVersionCell& cell);
  static void LoadHairPreview(const std::shared_ptr<model::Item>& item, int32_t version);
  void OnBuy();
  void OnClose();
  void Close();
  std::vector<HairVersionCell*> Cells() const;

 private:
  std::vector<std::pair<engine::Button*, engine::EventToken>> listeners_;
};

// The window, hidden, under `parent`; its blocker under `blocker_parent`.
HairOrderModal* BuildHairOrderModal(engine::Transform* parent);

}  // namespace game::store

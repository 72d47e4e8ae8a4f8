// The bubble on the home store's register that shows the coins the store earned while the player
// was away and collects them when tapped.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite.h"
#include "engine/input/collider.h"
#include "engine/input/event_handlers.h"
#include "game/model/enums.h"

namespace game::store {

class CoinBalanceCollector : public engine::Component, public engine::PointerClickHandler {
 public:
  engine::Ref<engine::SpriteRenderer> bubble;
  engine::Ref<engine::SpriteRenderer> coinIcon;
  engine::Ref<engine::TextRenderer> amountText;
  engine::Ref<engine::BoxCollider> tapArea;

  // A collector with its bubble, icon, amount and tap area under `parent`.
  static CoinBalanceCollector* Create(engine::Transform* parent,
                                      std::shared_ptr<engine::Sprite> bubble_sprite,
                                      std::shared_ptr<engine::Sprite> icon_sprite);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerClick(engine::PointerEventData& data) override;

  void Show();
  void Hide();
  void Claim();
  bool shown() const { return shown_; }

  void UserStatsChange(model::GameResourceType type, int64_t difference);
  void StoreModeChange(bool edit);
  void TutorialChange(int32_t step);
  void TutorialRender(int32_t step);

 private:
  int64_t Balance() const;
  bool shown_ = false;
  engine::EventToken stats_token_{};
  engine::EventToken mode_token_{};
  engine::EventToken change_token_{};
  engine::EventToken render_token_{};
};

}  // namespace game::store

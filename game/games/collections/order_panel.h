// The order panel of the collections scene: the collection's goods as selectable rows, one
// quantity button per delivery option, the price, earnings, delivery time and slots, instant
// delivery, and the order itself.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/gfx/sprite.h"
#include "engine/routine/routine.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_game.h"
#include "game/net/answers.h"

namespace engine {
// Declared only by name, as this header just holds pointers to them; code that calls into them
// includes their headers.
class Button;
class Image;
class Text;
}  // namespace engine

namespace game::shell {
class ItemPreview;
}

namespace game::collections {

// One selectable row of the panel, made from `rowTemplate` for an item of the collection. It
// reports taps to the `Order` held by the controller rather than to a pointer of its own.
class Item : public engine::Component {
 public:
  engine::GameObject* Obj = nullptr;
  int32_t Id = 0;
  // True exactly while `Id` should be in the order's `ActiveItems`; code that changes one has to
  // change the other.
  bool Active = false;
  engine::GameObject* UnselectedBackground = nullptr;
  engine::GameObject* SelectedBackground = nullptr;
  engine::Text* Title = nullptr;
  engine::Text* Price = nullptr;
  shell::ItemPreview* itemPreview = nullptr;
  engine::Button* button = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void LoadItem(engine::Transform* content, model::Item& item);
  void SetSelected(bool selected);
  void OnClick();
  static engine::Routine CountDownAnimation(engine::Image* image, float time);

 private:
  engine::EventToken listening_;
};

// One quantity button. Its siblings under the same parent form the group in which one is lit at a
// time.
class Multiplier : public engine::Component {
 public:
  bool Active = false;
  // Copied into `Order::ActiveMultiplier` on a tap.
  int32_t Amount = 0;
  engine::Text* Title = nullptr;
  engine::Text* Discount = nullptr;
  engine::GameObject* Offer = nullptr;
  engine::Button* button = nullptr;

  void OnEnable() override;
  void OnDisable() override;
  void SetActiveLook(bool active);
  void OnClick();

 private:
  engine::EventToken listening_;
};

// Holds the state of the order being put together. The public numbers below are shared with the
// rows and quantity buttons, which write to them directly.
class Order : public engine::Component {
 public:
  // Set in the scene.
  engine::Text* Title = nullptr;
  engine::Text* YouPayText = nullptr;
  engine::Text* YouEarnText = nullptr;
  engine::Text* DeliveryInText = nullptr;
  engine::Text* DeliverySlotsText = nullptr;
  engine::Text* DeliveryInstantPrice = nullptr;
  engine::Button* CloseButton = nullptr;
  engine::Button* SelectAllButton = nullptr;
  engine::Button* DeliveryInstantToggleButton = nullptr;
  engine::Button* OrderButton = nullptr;
  engine::GameObject* DeliveryInstantIconObject = nullptr;
  engine::Transform* Content = nullptr;
  engine::Transform* Multipliers = nullptr;
  std::shared_ptr<engine::Sprite> toggleIconOff;
  std::shared_ptr<engine::Sprite> toggleIconOn;
  // Need an `Item` and a `Multiplier` component respectively; an instance without one is skipped
  // during setup.
  engine::Prefab rowTemplate;
  engine::Prefab multiplierTemplate;

  std::shared_ptr<model::Collection> Collection;
  // Ids of the selected rows, without repeats, in the order they were selected.
  std::vector<int32_t> ActiveItems;
  int32_t ActiveMultiplier = 1;
  // In credits, while `TotalPrice` is in coins. Stays 0 for timed delivery and for VIP users.
  int32_t DeliveryPrice = 0;
  int32_t TotalPrice = 0;
  int32_t TotalEarn = 0;
  // Changing it alone leaves the shown and stored prices stale until `Recalculate` runs.
  bool IsDeliveryInstant = false;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // Replaces the rows and the selection at once, so a choice made for the previous collection is
  // lost.
  void SetCollection(std::shared_ptr<model::Collection> collection) {
    HandleCollectionChange(std::move(collection));
  }
  void HandleCollectionChange(std::shared_ptr<model::Collection> collection);
  void Recalculate();
  void InitializeMultipliers();
  static void ShowOffer(Multiplier& button, const model::JsonDeliveryTime& option);
  void ResetMultipliers();
  void ActiveToggle();
  void ResetToggle();
  void OnSelectAll();
  void OnDeliveryInstantToggleClick();
  void OnOrderClick();
  static void OnClose();
  void MakeOrder(bool instantly);
  void OnPostItemsSuccess(std::shared_ptr<net::JsonCatalogueOrderResponse> answer);
  void OnPostItemsError();
  float GetDiscountByMultiplier(int32_t quantity) const;
  int32_t GetTimeByMultiplier(int32_t quantity) const;
  int32_t GetAvailableDeliverySlots() const;
  std::vector<Item*> Rows() const;

 private:
  void RefreshDeliverySlots();
  void SetToggleIcon(bool on);
  std::vector<engine::EventToken> tokens_;
};

}  // namespace game::collections

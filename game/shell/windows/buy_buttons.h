// The buttons that buy a catalogue item outside the store floor: for the player, as a present for
// a friend, and the "coming soon" request to friends. The two buy buttons know where the item is
// sold (a store, a fashion-show outfit or a look-book entry), check the player's money against
// the price the player is shown, send the buy request and apply its answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_records.h"
#include "game/model/json_social.h"

namespace engine {
class Button;
}

namespace game::shell {

class GameManager;

// Prices as the shopper shows them: coins with the mark-up (single precision, halves to even),
// shown in credits when the player is below the item's level or the item costs only credits.
struct ShownPrice {
  int64_t dollars = 0;
  int32_t credits = 0;
  bool in_credits = false;
};
ShownPrice PriceShownFor(const model::Item& item, int32_t player_level);

class GenericBuyItemButton : public engine::Component {
 public:
  std::shared_ptr<model::Item> Item;
  engine::Event<GenericBuyItemButton*, int32_t> PurchaseCompleted;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void InitWithStore(std::shared_ptr<model::Item> item, std::string store_id, int64_t store_floor);
  void InitWithFashionShow(std::shared_ptr<model::Item> item, int32_t fashion_show_id,
                           int64_t participant_id);
  void InitWithLookBook(std::shared_ptr<model::Item> item,
                        std::shared_ptr<model::JsonLookBook> look_book);

  // True, after opening the not-enough dialog, when the player cannot pay the price shown.
  bool OpenNotEnoughIfNecessary();
  void ProcessBuyItemForRecipient(const std::string& recipient_id);
  void LetThemKnow(int32_t item_id, const std::string& recipient_id);

  virtual void OnPurchaseCompleted(int32_t item_id, const std::string& recipient_id);
  virtual void OnButtonClick() = 0;

  engine::Button* button() const { return button_.get(); }

 protected:
  engine::Ref<GameManager> game_manager_;
  engine::Ref<engine::Button> button_;

 private:
  std::string store_id_;
  int64_t store_floor_ = 0;
  int32_t fashion_show_id_ = 0;
  int64_t fashion_show_participant_id_ = 0;
  std::shared_ptr<model::JsonLookBook> look_book_;
  engine::EventToken click_token_;
};

class BuyItemButton : public GenericBuyItemButton {
 public:
  void OnButtonClick() override;
};

class BuyItemForFriendButton : public GenericBuyItemButton {
 public:
  void OnButtonClick() override;

 private:
  void FriendChosen(std::shared_ptr<model::FbUser> user);
};

class RequestGiftButton : public engine::Component {
 public:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void SetData(std::shared_ptr<model::Item> item) { item_ = std::move(item); }

 private:
  void OnClick();

  std::shared_ptr<model::Item> item_;
  engine::Ref<engine::Button> button_;
  engine::EventToken click_token_;
};

}  // namespace game::shell

// The shopper pop-up: a list of catalogue items shown one at a time on an avatar, with the buy,
// buy-for-a-friend and ask-friends buttons for the shown item. Opened for a store's items (tried
// on the player's own avatar), for a fashion-show participant's outfit and for a look-book entry
// (shown on that avatar as worn).
//
// Other screens open it through PopupsWindowManager::OpenMultipleShopperPopupForStore,
// ...ForFashionShowAvatar and ...ForLookBookEntry (a routine to start on one of their own
// components), or with the Open* shortcuts below, which start that routine on the manager.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/model/avatar.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_records.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game::avatar {
class DressingController;
}

namespace game::shell {

class BuyItemButton;
class BuyItemForFriendButton;
class GenericBuyItemButton;
class ItemPreview;
class RequestGiftButton;

enum class MultipleItemShopperBehaviour : int32_t {
  BuyFromStore = 0,
  BuyFromFashionShowAvatar = 1,
  BuyFromLookBook = 2
};

// VIP and VIP-gift items are never sold here; VIP-store items only to subscribers.
bool IsItemAvailableForUser(const model::Item& item, bool user_is_vip);

// Everything the shown item's controls depend on.
struct ShopperFacts {
  MultipleItemShopperBehaviour behaviour = MultipleItemShopperBehaviour::BuyFromStore;
  int32_t amount = -1;  // the store's units left; -1 when not counted
  bool owned = false;
  bool guest = false;
  bool vip = false;
  int32_t level = 1;
  bool slot_machine_open = false;
};

inline constexpr engine::Color kSoldOutColor{1.0f, 99.0f / 255, 71.0f / 255, 1.0f};
inline constexpr engine::Color kCreditsColor{214.0f / 255, 64.0f / 255, 185.0f / 255, 1.0f};
inline constexpr engine::Color kDollarsColor{70.0f / 255, 170.0f / 255, 43.0f / 255, 1.0f};

struct ShopperView {
  bool buy = false;
  bool buy_for_friend = false;
  bool request = false;
  bool owned_mark = false;
  bool amount_shown = false;
  std::string amount_text;
  bool price_tag = false;
  bool credits_icon = false;
  std::string price_text;
  engine::Color price_colour = engine::Color::White();
};

// The controls for `item`: buttons, owned mark, amount and price.
ShopperView ShopperViewFor(const model::Item& item, const ShopperFacts& facts);

// The item after (`forward`) or before the selected one, wrapping; the first (forward) or the last
// (backward) when the selected one is no longer in the list. -1 for an empty list.
int ShopperStep(const ItemList& items, int32_t selected_id, bool forward);

class MultipleItemShopperQuilloraPopup : public QuilloraPopupWindow {
 public:
  using MultipleItemShopperBehaviour = shell::MultipleItemShopperBehaviour;

  // Set in the scene.
  avatar::DressingController* dressingController = nullptr;
  engine::Ref<ItemPreview> itemPreview;
  engine::Ref<engine::Text> itemNameLabel;
  engine::Ref<engine::Text> itemAmountLabel;
  engine::Ref<engine::GameObject> priceTag;
  engine::Ref<engine::Text> textPrice;
  engine::Ref<engine::GameObject> creditsIcon;
  engine::Ref<engine::GameObject> ownLabel;
  engine::Ref<BuyItemButton> buyButton;
  engine::Ref<RequestGiftButton> requestGiftButton;
  engine::Ref<BuyItemForFriendButton> buyForFriendButton;
  engine::Ref<engine::Button> nextItemButton;
  engine::Ref<engine::Button> prevItemButton;
  engine::Ref<engine::Button> undressButton;
  engine::Ref<engine::Text> itemsCountText;
  // The preview avatar's stage (drawn into the window's picture), shown while the pop-up is.
  engine::Ref<engine::GameObject> stage;

  void OnEnable() override;
  void OnDisable() override;

  void InitWithStoreData(const ShopperForStoreData& data);
  void InitWithFashionShowAvatarData(const ShopperForFashionShowAvatarData& data);
  void InitWithLookBookAvatarData(const ShopperForLookBookEntryData& data);

  void OnNextItemButtonClick();
  void OnPrevItemButtonClick();
  void OnUndressButtonClick();
  void BuyButtonPurchaseCompleted(GenericBuyItemButton* sender, int32_t item_id);

  MultipleItemShopperBehaviour behaviour() const { return behaviour_; }
  const std::shared_ptr<model::Item>& selected_item() const { return selected_; }
  const std::shared_ptr<model::UserAvatar>& preview_avatar() const { return preview_avatar_; }

  // Shortcuts for screens without a component of their own to run the opening on.
  static void OpenForStore(ItemList items, int32_t selected_item_id, std::string title);
  static void OpenForFashionShowAvatar(ItemList items, std::string title,
                                       std::shared_ptr<model::UserAvatar> avatar,
                                       int32_t fashion_show_id, int64_t participant_id);
  static void OpenForLookBookEntry(ItemList items, std::string title,
                                   std::shared_ptr<model::UserAvatar> avatar,
                                   std::shared_ptr<model::JsonLookBook> look_book);

 private:
  void SetUp(ItemList items, std::string title, std::shared_ptr<model::UserAvatar> avatar);
  void InitialState();
  void ConfigureButtons(const std::shared_ptr<model::Item>& item);
  void RefreshView(std::shared_ptr<model::Item> item);
  void RestoreOwnHair(const model::Item& taken_off);
  int32_t AmountFor(const model::Item& item) const;

  ItemList items_;
  std::shared_ptr<model::Item> selected_;
  std::shared_ptr<model::UserAvatar> preview_avatar_;
  MultipleItemShopperBehaviour behaviour_ = MultipleItemShopperBehaviour::BuyFromFashionShowAvatar;
  std::string store_id_;
  int64_t store_floor_ = 0;
  int32_t fashion_show_id_ = 0;
  int64_t participant_id_ = 0;
  std::shared_ptr<model::JsonLookBook> look_book_;
  engine::EventToken next_token_, prev_token_, undress_token_, buy_token_, friend_token_;
};

// Builds the shopper, hidden, under the pop-ups' canvas and registers it with the manager.
MultipleItemShopperQuilloraPopup* BuildMultipleItemShopper(engine::Transform* canvas,
                                                           PopupsWindowManager* manager);

}  // namespace game::shell

/*
 * Carries a purchase from the click to its applied result. An Init call first records the item and
 * one place to buy it from, clearing the other two; a click then passes the money check, puts up
 * the loading overlay and sends the request that fits that place. The answer takes the overlay
 * down, copies the returned balances and wardrobe into the shared user and reports through
 * OnPurchaseCompleted. Buying for a friend puts a friend look-up and a selector in front of the
 * same path. Answers may arrive after the button is gone, so the callbacks hold a Ref and test it
 * before using the button.
 */
#include "game/shell/windows/buy_buttons.h"

#include <cmath>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/sale_price.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/item_preview_popup.h"
#include "game/shell/windows/loading_overlay.h"
#include "game/shell/windows/popups_window_manager.h"

namespace game::shell {

namespace {
constexpr std::string_view kSomethingWrong = "Ops, something went wrong!";

std::string OwnId() { return std::to_string(net::Auth::UserId()); }
std::string NameOf(const model::Item& item) { return item.Name.value_or(""); }
}  // namespace

// Passes on the amounts of both currencies; in_credits tells which one counts, so a caller must
// test it before comparing either.
ShownPrice PriceShownFor(const model::Item& item, int32_t player_level) {
  model::SalePrice sale =
      model::SalePriceOf(item.CostInCoins, item.CostInCredits, item.RequiredLevel, player_level);
  return {sale.dollars, sale.credits, sale.in_credits};
}

// ---- GenericBuyItemButton -----------------------------------------------------------------------

void GenericBuyItemButton::Awake() {
  game_manager_ = GameManager::Instance();
  button_ = game_object().GetComponent<engine::Button>();
}

// Switches the button on again at each enable, because BuyItemForFriendButton switches it off
// during its look-up and the object may be disabled before it is switched back.
void GenericBuyItemButton::OnEnable() {
  if (!button_) return;
  button_->SetInteractable(true);
  // The listener holds a bare this, so OnDisable has to remove it; the token takes out this one
  // listener and leaves those added by others.
  click_token_ = button_->on_click().AddListener([this] { OnButtonClick(); });
}

void GenericBuyItemButton::OnDisable() {
  if (button_ && click_token_) button_->on_click().RemoveListener(click_token_);
  click_token_ = {};
}

// Clears the other two sources because ProcessBuyItemForRecipient takes the first one it finds:
// store, then fashion show, then look book. If a reused button kept its old store_id_, a later
// look-book item would still be requested from the store.
void GenericBuyItemButton::InitWithStore(std::shared_ptr<model::Item> item, std::string store_id,
                                         int64_t store_floor) {
  Item = std::move(item);
  store_id_ = std::move(store_id);
  store_floor_ = store_floor;
  look_book_ = nullptr;
  fashion_show_id_ = 0;
  fashion_show_participant_id_ = 0;
}

// Both ids must be non-zero to count as a source; with either at zero a purchase ends in the error
// message.
void GenericBuyItemButton::InitWithFashionShow(std::shared_ptr<model::Item> item,
                                               int32_t fashion_show_id, int64_t participant_id) {
  Item = std::move(item);
  fashion_show_id_ = fashion_show_id;
  fashion_show_participant_id_ = participant_id;
  store_id_.clear();
  store_floor_ = 0;
  look_book_ = nullptr;
}

void GenericBuyItemButton::InitWithLookBook(std::shared_ptr<model::Item> item,
                                            std::shared_ptr<model::JsonLookBook> look_book) {
  Item = std::move(item);
  look_book_ = std::move(look_book);
  store_id_.clear();
  store_floor_ = 0;
  fashion_show_id_ = 0;
  fashion_show_participant_id_ = 0;
}

// Compares only the currency the price is shown in. Having exactly the price is enough: with 100
// coins a price of 100 passes and 101 opens the dialog. A price of zero passes whatever the
// balance. False also comes back when the item or the manager is missing, so callers test those
// themselves first.
bool GenericBuyItemButton::OpenNotEnoughIfNecessary() {
  if (!Item || !game_manager_) return false;
  const model::Stats& stats = *game_manager_->User()->Stats;
  ShownPrice price = PriceShownFor(*Item, stats.Level());
  model::GameResourceType missing = model::GameResourceType::None;
  if (price.in_credits) {
    if (price.credits != 0 && stats.Credit < price.credits)
      missing = model::GameResourceType::Credit;
  } else if (price.dollars != 0 && stats.Coins < price.dollars) {
    missing = model::GameResourceType::Coins;
  }
  if (missing == model::GameResourceType::None) return false;
  if (ModalWindowManager* dialogs = ModalWindowManager::Instance()) dialogs->OpenNotEnough(missing);
  return true;
}

void GenericBuyItemButton::ProcessBuyItemForRecipient(const std::string& recipient_id) {
  if (!Item || !game_manager_) {
    ShowSystemMessage(kSomethingWrong, model::SystemMessageType::Info);
    return;
  }
  if (OpenNotEnoughIfNecessary()) return;
  bool store = !store_id_.empty();
  bool show = fashion_show_id_ != 0 && fashion_show_participant_id_ != 0;
  bool look = look_book_ != nullptr;
  if (!store && !show && !look) {
    // Nothing to send: the overlay would never be taken down.
    engine::LogError("Buy button for item " + std::to_string(Item->Id) +
                     " has no store, fashion show or look book to buy from");
    ShowSystemMessage(kSomethingWrong, model::SystemMessageType::Info);
    return;
  }
  // Both callbacks share this ticket, so whichever one runs takes the overlay down.
  auto overlay = LoadingOverlayTicket::Show();
  engine::Ref<GenericBuyItemButton> self(this);
  // Keeps the item that was asked for: the button may be given another one before the answer
  // arrives, and the message and the completion event must speak of the bought one.
  std::shared_ptr<model::Item> item = Item;
  net::Net::BuyItemCallback success = [self, overlay, item](model::Shared<model::User> user,
                                                            const std::string& recipient) {
    overlay->Hide();
    // Fetched afresh instead of through the button, so the balances are applied even when the
    // button no longer exists.
    GameManager* manager = GameManager::Instance();
    if (!manager || !user) return;
    model::Stats& stats = *manager->User()->Stats;
    const model::Stats& bought = *user->Stats;
    // Takes over the balances of the answer instead of subtracting the shown price, so a price
    // that differs from the one charged leaves no error in the player's totals.
    stats.SetCredits(bought.Credit);
    stats.SetCoins(bought.Coins);
    stats.SetCoinBalance(bought.CoinBalance);
    stats.SetEnergy(bought.Energy);
    stats.SetExperience(bought.Experience);
    manager->User()->Wardrobe = user->Wardrobe;
    // A fresh empty list drops the ids cached before the purchase, which would not include the new
    // item.
    manager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
    // The text is built from two choices, recipient and item type: a StoreItem bought for a friend
    // gives "This item has been delivered to your friend's stockroom".
    std::string message = recipient == OwnId() ? "This item has been delivered to your "
                                               : "This item has been delivered to your friend's ";
    message += item->Type == model::Item::ItemType::StoreItem ? "stockroom" : "closet";
    ShowSystemMessage(message, model::SystemMessageType::Info);
    if (self) self->OnPurchaseCompleted(item->Id, recipient);
  };
  net::CodeCallback error = [overlay](model::ServerResponseErrorCode code) {
    overlay->Hide();
    ShowSystemMessage(code == model::ServerResponseErrorCode::DuplicateItem
                          ? "Can't buy. Recipient already have the item"
                          : kSomethingWrong,
                      model::SystemMessageType::Info);
  };
  // Just one branch runs, so moving the same two callbacks in each of them is sound.
  if (store) {
    StartRoutine(net::Net::RequestBuyItemAndUsersWardrobe(recipient_id, store_id_, Item->Id,
                                                          std::to_string(store_floor_),
                                                          std::move(success), std::move(error)));
  } else if (show) {
    StartRoutine(net::Net::RequestBuyItemFromFashionShowAndUsersWardrobe(
        recipient_id, Item->Id, fashion_show_id_, fashion_show_participant_id_, std::move(success),
        std::move(error)));
  } else {
    StartRoutine(net::Net::RequestBuyItemFromLookBookAndUsersWardrobe(
        recipient_id, Item->Id, look_book_, std::move(success), std::move(error)));
  }
}

// An override that does not call this one loses both the friend's notice and the PurchaseCompleted
// event.
void GenericBuyItemButton::OnPurchaseCompleted(int32_t item_id, const std::string& recipient_id) {
  if (recipient_id != OwnId()) LetThemKnow(item_id, recipient_id);
  PurchaseCompleted.Raise(this, item_id);
}

void GenericBuyItemButton::LetThemKnow(int32_t item_id, const std::string& recipient_id) {
  if (!game_manager_) return;
  // The name is used only while the button still holds the bought item; after a change of item the
  // request goes out without a name instead of with a wrong one.
  std::string name = Item && Item->Id == item_id ? NameOf(*Item) : "";
  // On the run-long object: the window holding the button may be closing.
  game_manager_->StartRoutine(game_manager_->Net()->FbAppRequest(
      ClosetGiftNotice(item_id), "I want you to have this " + name, recipient_id, [] {},
      [] { engine::Log("app request error"); }));
}

// ---- the three buttons --------------------------------------------------------------------------

void BuyItemButton::OnButtonClick() { ProcessBuyItemForRecipient(OwnId()); }

// Checks the money before the look-up so that a player who cannot pay never gets to pick a friend.
// ProcessBuyItemForRecipient checks again, as the balance may change while the selector is open.
void BuyItemForFriendButton::OnButtonClick() {
  if (!Item || !game_manager_) {
    ShowSystemMessage(kSomethingWrong, model::SystemMessageType::Info);
    return;
  }
  if (OpenNotEnoughIfNecessary()) return;
  // Stays off while the selector is up, so a second click cannot start another look-up.
  if (button_) button_->SetInteractable(false);
  auto overlay = LoadingOverlayTicket::Show();
  engine::Ref<BuyItemForFriendButton> self(this);
  std::shared_ptr<model::Item> item = Item;
  StartRoutine(game_manager_->Net()->FindFriendsWithItem(
      std::to_string(item->Id),
      [self, overlay, item](std::shared_ptr<model::JsonStringDataListResponse> answer) {
        overlay->Hide();
        PopupsWindowManager* popups = PopupsWindowManager::Instance();
        // The selector's routine is started on this button, so without the button there is nothing
        // to open it from.
        if (!self || !popups) return;
        SingleFriendsSelectorData data = UpForGrabs(
            item, "Buy this <color=#ff00ffff>" + NameOf(*item) + "</color> for your friend",
            answer);
        data.on_user_selected = [self](std::shared_ptr<model::FbUser> user) {
          if (self) self->FriendChosen(std::move(user));
        };
        // Closing the selector has to bring the button back too, since FriendChosen may never be
        // called.
        data.on_close = [self] {
          if (self && self->button_) self->button_->SetInteractable(true);
        };
        self->StartRoutine(popups->OpenSingleFriendsSelectorPopup(std::move(data)));
      },
      [overlay] {
        overlay->Hide();
        ShowSystemMessage(kFriendsLookUpFailed, model::SystemMessageType::Info);
      }));
}

// Enables the button before testing the user, so it comes back even when no friend was passed.
void BuyItemForFriendButton::FriendChosen(std::shared_ptr<model::FbUser> user) {
  if (button_) button_->SetInteractable(true);
  if (!user) return;
  engine::Log("GiveItemFromCloset to : " + std::to_string(user->id));
  ProcessBuyItemForRecipient(std::to_string(user->id));
}

// Keeps its own button and token because this class derives straight from Component and takes no
// part in the purchase path above.
void RequestGiftButton::Awake() { button_ = game_object().GetComponent<engine::Button>(); }

void RequestGiftButton::OnEnable() {
  if (button_) click_token_ = button_->on_click().AddListener([this] { OnClick(); });
}

void RequestGiftButton::OnDisable() {
  if (button_ && click_token_) button_->on_click().RemoveListener(click_token_);
  click_token_ = {};
}

void RequestGiftButton::OnClick() {
  // Logs id 0 when SetData has not supplied an item.
  engine::Log("requesting item: " + std::to_string(item_ ? item_->Id : 0));
  ShowSystemMessage("Requesting from friends is coming soon", model::SystemMessageType::Info);
}

}  // namespace game::shell

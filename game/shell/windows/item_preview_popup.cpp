/*
 * Shows one item with its picture and runs the server request that its mode offers. Donating is a
 * single step: Donate deletes the item from the stockroom, reports to the opener and closes.
 * Giving is a chain: OfferGift looks up the friends who own the item, the selector hands the
 * choice to FriendChosen, and GiftDelivered takes over the answer. SetData must supply the item
 * first, because each step of both paths returns early or has nothing to act on without it. The
 * success callbacks hold an engine::Ref and test it, since an answer may arrive after the pop-up
 * is gone.
 */
#include "game/shell/windows/item_preview_popup.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/json/json.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/platform/webgl_records.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/loading_overlay.h"

namespace game::shell {

namespace {
constexpr std::string_view kSomethingWrong = "Ops, something went wrong!";

std::string NameOf(const model::Item& item) { return item.Name.value_or(""); }
}  // namespace

// The sender's id goes into the record as text, while the item id stays a number.
std::string ClosetGiftNotice(int32_t item_id) {
  SendClosetGiftData notice;
  notice.qlrefcat = "gift_give";
  notice.giftType = "abandoned";
  notice.itemId = item_id;
  notice.referrer = std::to_string(net::Auth::UserId());
  return engine::json::Write(notice);
}

SingleFriendsSelectorData UpForGrabs(
    std::shared_ptr<model::Item> item, std::string message,
    const std::shared_ptr<model::JsonStringDataListResponse>& owners) {
  SingleFriendsSelectorData data;
  data.item = std::move(item);
  data.title = "Up for grabs!";
  data.message = std::move(message);
  data.item_call_to_action = "SEND";
  // A null answer, or one without a list, leaves excluded_friends at its default instead of
  // stopping the gift.
  if (owners && owners->data) data.excluded_friends = *owners->data;
  return data;
}

// The instance may be null, which is why the request methods test game_manager_ before they use
// it.
void ItemPreviewQuilloraPopup::Awake() { game_manager_ = GameManager::Instance(); }

void ItemPreviewQuilloraPopup::OnEnable() {
  AddCloseListeners();
  if (giftButton) gift_token_ = giftButton->on_click().AddListener([this] { OfferGift(); });
  if (donateButton) donate_token_ = donateButton->on_click().AddListener([this] { Donate(); });
  // SetData calls this too. LoadPicture gives up while the item is missing or the window is
  // inactive, so whichever of the two calls comes last does the loading.
  LoadPicture();
}

void ItemPreviewQuilloraPopup::OnDisable() {
  RemoveCloseListeners();
  // A token is empty when OnEnable found no button to listen to. Clearing both tokens below keeps
  // a second disable from removing the same listener twice.
  if (giftButton && gift_token_) giftButton->on_click().RemoveListener(gift_token_);
  if (donateButton && donate_token_) donateButton->on_click().RemoveListener(donate_token_);
  gift_token_ = {};
  donate_token_ = {};
}

void ItemPreviewQuilloraPopup::SetData(std::shared_ptr<model::Item> item, ItemPreviewPopupMode mode,
                                       ItemAction on_action) {
  item_ = std::move(item);
  // The two modes exclude each other, and any other mode hides both buttons. Setting the donate
  // button's interactable state here also undoes the switch-off that Donate made for an earlier
  // item.
  if (giftButton) giftButton->game_object().SetActive(mode == ItemPreviewPopupMode::CanGift);
  if (donateButton) {
    donateButton->game_object().SetActive(mode == ItemPreviewPopupMode::CanDonate);
    donateButton->SetInteractable(mode == ItemPreviewPopupMode::CanDonate);
  }
  on_action_ = std::move(on_action);
  if (titleLabel) titleLabel->SetText(item_ ? NameOf(*item_) : "");
  LoadPicture();
}

void ItemPreviewQuilloraPopup::LoadPicture() {
  if (!item_ || !game_object().active_in_hierarchy() || !itemPreview) return;
  using Display = model::ItemAsset::ItemAssetDisplayType;
  std::shared_ptr<model::ItemAsset> shown;
  // The wanted types are the outer loop, so ST wins wherever it stands. For a list holding SR and
  // then ST, the first pass skips SR and takes ST; SR is used only when no ST exists.
  for (Display wanted : {Display::ST, Display::SR}) {
    for (const auto& asset : *item_->Assets()) {
      if (asset && asset->DisplayType == wanted) {
        shown = asset;
        break;
      }
    }
    if (shown) break;
  }
  if (shown) itemPreview->InitWithItemAndAsset(item_->Id, shown);
}

void ItemPreviewQuilloraPopup::Donate() {
  if (!item_ || !game_manager_) return;
  // Switched off before the request starts, so a second click cannot send a second delete for the
  // same item.
  if (donateButton) donateButton->SetInteractable(false);
  auto overlay = LoadingOverlayTicket::Show();
  engine::Ref<ItemPreviewQuilloraPopup> self(this);
  // The callback keeps its own pointer, so the opener is told about the item that was donated even
  // if SetData has replaced item_ by then.
  std::shared_ptr<model::Item> item = item_;
  StartRoutine(game_manager_->Net()->DeleteStockroomGood(
      item->Id,
      [self, overlay, item] {
        // Hidden before the pop-up is tested, so the overlay goes away even when the window no
        // longer exists.
        overlay->Hide();
        if (!self) return;
        if (self->on_action_) self->on_action_(item);
        self->Close();
      },
      [overlay] {
        overlay->Hide();
        ShowSystemMessage(kSomethingWrong, model::SystemMessageType::Info);
      }));
}

void ItemPreviewQuilloraPopup::OfferGift() {
  if (!item_ || !game_manager_) return;
  auto overlay = LoadingOverlayTicket::Show();
  engine::Ref<ItemPreviewQuilloraPopup> self(this);
  std::shared_ptr<model::Item> item = item_;
  StartRoutine(game_manager_->Net()->FindFriendsWithItem(
      std::to_string(item->Id),
      [self, overlay, item](std::shared_ptr<model::JsonStringDataListResponse> answer) {
        overlay->Hide();
        PopupsWindowManager* popups = PopupsWindowManager::Instance();
        // Both are needed: the popups manager supplies the selector routine, and this pop-up is
        // the component that runs it.
        if (!self || !popups) return;
        SingleFriendsSelectorData data = UpForGrabs(
            item,
            "Send this <color=#ff00ffff>" + NameOf(*item) + "</color> to your friends. Choose one",
            answer);
        // The selector stays open for as long as the player likes, so its callback also goes
        // through the Ref and not through a plain this.
        data.on_user_selected = [self](std::shared_ptr<model::FbUser> user) {
          if (self) self->FriendChosen(std::move(user));
        };
        data.on_close = [] {};
        self->StartRoutine(popups->OpenSingleFriendsSelectorPopup(std::move(data)));
      },
      [overlay] {
        overlay->Hide();
        ShowSystemMessage(kFriendsLookUpFailed, model::SystemMessageType::Info);
      }));
}

void ItemPreviewQuilloraPopup::FriendChosen(std::shared_ptr<model::FbUser> user) {
  if (!user || !item_ || !game_manager_) return;
  engine::Log("GiveItemFromCloset to : " + std::to_string(user->id));
  engine::Ref<ItemPreviewQuilloraPopup> self(this);
  StartRoutine(game_manager_->Net()->GiveItemFromCloset(
      item_, std::to_string(user->id),
      [self](std::shared_ptr<model::Item> item, std::string friend_id,
             std::shared_ptr<model::JsonIntDataListResponse> answer) {
        if (self) self->GiftDelivered(std::move(item), std::move(friend_id), std::move(answer));
      },
      [] { ShowSystemMessage(kSomethingWrong, model::SystemMessageType::Info); }));
}

void ItemPreviewQuilloraPopup::GiftDelivered(
    std::shared_ptr<model::Item> item, std::string friend_id,
    std::shared_ptr<model::JsonIntDataListResponse> answer) {
  if (!game_manager_) return;
  // The list is replaced only when the answer carries one. Otherwise the old closet stays, because
  // other code, such as the shopper's RefreshView, dereferences it without a test.
  if (answer && answer->data) game_manager_->User()->Wardrobe->Closet = answer->data;
  game_manager_->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
  ShowSystemMessage("This item has been delivered to your friend's closet",
                    model::SystemMessageType::Info);
  if (on_action_) on_action_(item_);
  // Only the app request depends on the returned item; without it the opener has still been told
  // and the window still closes.
  if (item) {
    // On the run-long object, so the pop-up's closing does not cut the notice short.
    game_manager_->StartRoutine(game_manager_->Net()->FbAppRequest(
        ClosetGiftNotice(item->Id), "I want you to have this " + NameOf(*item), friend_id,
        [] { engine::Log("app request success"); }, [] { engine::Log("app request error"); }));
  }
  Close();
}

}  // namespace game::shell

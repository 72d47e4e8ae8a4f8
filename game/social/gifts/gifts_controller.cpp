/*
 * Runs the gifts window with its three pages of cards: gifts to send, gifts received and gifts to
 * send back. A card gets an index, asks the panel for the entry behind it and renders that. Its
 * buttons go back to the panel or start a request of their own. Server answers change the user's
 * list of received gifts, after which the page is refilled and the home screen's count is checked.
 * Accepting can lead on to the page for sending back, and what was accepted, one gift or all,
 * decides how the return gift finds its recipient. AddGiftsPanel builds the window and must run
 * before the cards can find the panel.
 */
#include "game/social/gifts/gifts_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/json/json.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/json_social.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/social/common/social_common.h"
#include "game/social/common/social_widgets.h"
#include "game/social/selectors/multi_friend_selector.h"
#include "game/store/home_store.h"
#include "game/store/store_openers.h"

namespace game::social {

using model::SystemMessageType;
using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

// Set by AddGiftsPanel and cleared by OnDestroy. Cards and late callbacks reach the panel through
// it instead of holding a pointer.
engine::Ref<GiftsController> g_gifts;

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// Null without a manager or a catalogue; NameOf, StAsset and ShowItem accept that null, so callers
// pass the result straight on.
std::shared_ptr<model::Item> ItemOf(int32_t id) {
  shell::GameManager* m = Manager();
  return m && m->CatalogueController() ? m->CatalogueController()->GetItem(id) : nullptr;
}

// An unknown or unnamed item gives an empty string, which can go into a label or a message without
// a further test.
std::string NameOf(const std::shared_ptr<model::Item>& item) {
  return item && item->Name ? *item->Name : std::string();
}

// The first asset of display type ST wins, and null entries in the list are stepped over. Null
// means that the item has no picture for a card.
std::shared_ptr<model::ItemAsset> StAsset(const std::shared_ptr<model::Item>& item) {
  if (!item) return nullptr;
  for (const auto& asset : *item->Assets()) {
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) return asset;
  }
  return nullptr;
}

void ShowItem(engine::Ref<shell::ItemPreview> preview, const std::shared_ptr<model::Item>& item) {
  if (!preview) return;
  std::shared_ptr<model::ItemAsset> asset = StAsset(item);
  // Switched off when there is no asset, otherwise a recycled card would go on showing the item it
  // had before.
  if (preview->itemImage) preview->itemImage->SetEnabled(asset != nullptr);
  if (asset) preview->InitWithItemAndAsset(item->Id, asset);
}

// The popup routine runs on the card that was clicked. An id missing from the catalogue is still
// passed on, as a null item.
void OpenItemInfo(engine::Component& caller, int32_t item_id) {
  PlayClick();
  shell::PopupsWindowManager* popups = shell::PopupsWindowManager::Instance();
  if (!popups) return;
  caller.StartRoutine(
      popups->OpenItemPreviewPopup(ItemOf(item_id), shell::ItemPreviewPopupMode::None));
}

void CheckHomeGifts() {
  if (store::HomeStore* home = store::HomeStore::Instance()) home->CheckReceivedGiftsAmount();
}

std::string Referrer() { return std::to_string(net::Auth::UserId()); }

}  // namespace

std::vector<int32_t> SortedSendGifts(const std::vector<int32_t>& configured) {
  std::vector<int32_t> sorted = configured;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// A null gift stands for all gifts at once and gives the address without a giftId. Accepting and
// ignoring use the same address; the request method called with it tells them apart.
std::string GiftActionUrl(const model::ReceivedGift* gift) {
  net::UrlParameters parameters{{"userId", std::to_string(net::Auth::UserId())},
                                {"apiToken", net::Auth::AccessToken()},
                                {"buildVersion", net::Settings::ApplicationVersion()}};
  if (!gift)
    return net::UrlManager::Instance().BuildApiUrl(net::UrlManager::UserActionGifts, parameters);
  parameters.Set("giftId", std::to_string(gift->Id));
  return net::UrlManager::Instance().BuildApiUrl(net::UrlManager::UserActionGift, parameters);
}

// ---- Send card --------------------------------------------------------------------------------

void SendCell::OnEnable() {
  buttons_.Add(actionButton.get(), [this] { OnAction(); });
  buttons_.Add(infoButton.get(), [this] { OpenItemInfo(*this, _itemId); });
}

void SendCell::OnDisable() { buttons_.Clear(); }

void SendCell::ScrollCellIndex(int index) {
  // The index is a position in the panel's current list, so the card asks the panel, which checks
  // the range and calls Render.
  if (GiftsController* gifts = GiftsController::Instance())
    gifts->PopulateSendCellData(*this, index);
}

void SendCell::Render(int32_t item_id) {
  std::shared_ptr<model::Item> item = ItemOf(item_id);
  // An id the catalogue does not know is kept as it is, so the card still has something to send
  // although its name and picture are empty.
  _itemId = item ? item->Id : item_id;
  if (label) label->SetText(NameOf(item));
  ShowItem(itemPreview, item);
}

// Sends nothing yet. It first asks who has already received a free gift and then opens the friend
// selector without those people; the sending follows in SendTo once friends have been picked.
void SendCell::OnAction() {
  PlayClick();
  GiftsController* gifts = GiftsController::Instance();
  if (!gifts) return;
  ShowOverlay();
  // Copied now, because the list may reuse this card for another gift before the answer arrives.
  int32_t item_id = _itemId;
  engine::Ref<GiftsController> panel(gifts);
  // Started on the panel and not on the card, which can be recycled while the request runs.
  gifts->StartRoutine(net::Net::GetFriendsReceivedFreeGiftInvitees(
      std::to_string(item_id),
      [panel, item_id](std::shared_ptr<model::JsonStringDataListResponse> answer) {
        HideOverlay();
        if (!panel) return;
        shell::MultiFriendsSelectorData data;
        data.title = "Send Your Friends a Free Gift";
        // Without an answer object nobody is excluded and the selector still opens.
        if (answer) data.excluded_friends.assign(answer->data->begin(), answer->data->end());
        data.selectable_max = 50;
        data.close_on_send = false;
        data.on_users_selected = [panel, item_id](std::vector<std::string> ids) {
          if (!panel) return;
          // The card may show another gift by now; the gift chosen is the one sent.
          SendCell::SendTo(item_id, std::move(ids));
        };
        data.on_close = [] {};
        OpenMultiFriendSelector(*panel, std::move(data));
      },
      [] { HideOverlay(); }));
}

// Static, since by the time friends are chosen the card may belong to another gift. The item id
// travels as an argument through both requests.
void SendCell::SendTo(int32_t item_id, std::vector<std::string> ids) {
  std::string joined;
  // The comma goes before each id but the first, so three ids read "1,2,3". This has to happen
  // before the ids are moved into the request below.
  for (size_t i = 0; i < ids.size(); ++i) joined += (i ? "," : "") + ids[i];
  engine::Log("sending to: " + joined);
  SendGiftData record{"gifts_page", item_id, Referrer()};
  std::string name = NameOf(ItemOf(item_id));
  AppRequest request;
  bool web = net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform;
  request.message =
      web ? "I want you to have this " + name : "I sent you a gift in Quillora: " + name;
  request.to = std::move(ids);
  request.native_max_recipients = 0;
  request.web_filter = "app_users";
  request.web_max_recipients = 0;
  request.data = engine::json::Write(record);
  SendAppRequest(request, [item_id](std::optional<std::vector<std::string>> recipients) {
    GiftsController* gifts = GiftsController::Instance();
    shell::GameManager* m = Manager();
    // No recipients means there is nobody to report to the server, so it stops before the overlay
    // goes up. The panel and the manager are looked up again because the dialog may have outlasted
    // them.
    if (!recipients || !gifts || !m) return;
    ShowOverlay();
    gifts->StartRoutine(m->Net()->RequestSendFreeGift(
        std::to_string(item_id), *recipients,
        [](std::shared_ptr<model::JsonStringDataListResponse> answer) {
          if (shell::GameManager* manager = Manager(); manager && answer) {
            // The server's list replaces the local one as a whole. AcceptCell::Render reads it to
            // decide whether a return gift is still due to a sender.
            manager->User()->UsersReceivedFreeGiftsToday =
                std::make_shared<model::List<std::string>>(answer->data->begin(),
                                                           answer->data->end());
          }
          ShowMessage("The gift was sent successfully!", SystemMessageType::Success);
          HideOverlay();
        },
        [] {
          ShowMessage("There was an error sending your gift. Please try again later.",
                      SystemMessageType::Error);
          HideOverlay();
        }));
  });
}

// ---- Accept card ------------------------------------------------------------------------------

void AcceptCell::OnEnable() {
  buttons_.Add(ActionButton.get(), [this] { OnAccept(); });
  buttons_.Add(CancelButton.get(), [this] { OnIgnore(); });
  buttons_.Add(InfoButton.get(), [this] {
    // Tested at the click, since a card can be without a gift.
    if (Gift) OpenItemInfo(*this, Gift->ItemId);
  });
  if (senderPreview) {
    engine::Ref<engine::Image> picture = senderPreview->image;
    // The token is kept so that OnDisable can undo the subscription. Without that, each time the
    // card is enabled would add one more fade for the same picture.
    picture_token_ = senderPreview->SpriteReady.Subscribe(
        [this, picture](shell::RemoteImage*, std::shared_ptr<engine::Sprite>) {
          StartRoutine(FadeInPicture(picture));
        });
  }
}

void AcceptCell::OnDisable() {
  buttons_.Clear();
  if (senderPreview && picture_token_) senderPreview->SpriteReady.Unsubscribe(picture_token_);
  // Emptied so that a second OnDisable finds nothing left to unsubscribe.
  picture_token_ = {};
}

void AcceptCell::ScrollCellIndex(int index) {
  if (GiftsController* gifts = GiftsController::Instance()) {
    gifts->PopulateAcceptCellData(*this, index);
  }
}

// Clears what the last gift left behind, shows the item at once and asks for the sender's name and
// picture. Those arrive later, in OnSenderLookedUp or OnSenderLookUpFailed.
void AcceptCell::Render(std::shared_ptr<model::ReceivedGift> gift,
                        engine::GameObject* controller_object) {
  Gift = std::move(gift);
  ControllerObject = controller_object;
  // A recycled card shows nothing of the gift it showed before.
  if (SenderName) SenderName->SetText("");
  if (senderPreview) {
    // Stops the previous sender's download before the image is hidden, so an old picture does not
    // turn up beside the new gift.
    senderPreview->StopLoadingAndCleanupMemory();
    if (senderPreview->image) senderPreview->image->SetEnabled(false);
  }
  // IgnoreGift disables this button for the length of its request, and a recycled card must not
  // inherit that state.
  if (CancelButton) CancelButton->SetInteractable(true);
  if (!Gift) {
    if (Label) Label->SetText("");
    return;
  }
  shell::GameManager* m = Manager();
  std::string sender = std::to_string(Gift->SenderId);
  const auto& gifted = *m->User()->UsersReceivedFreeGiftsToday;
  // True when the sender is not among today's recipients of a free gift, so a return gift is still
  // possible. With "12" and "40" in the list, sender 40 gives false and sender 7 gives true.
  // AcceptGift uses it to choose the next page.
  _stockAndGift = std::find(gifted.begin(), gifted.end(), sender) == gifted.end();
  std::shared_ptr<model::Item> item = ItemOf(Gift->ItemId);
  if (Label) Label->SetText(NameOf(item));
  ShowItem(itemPreview, item);
  // Without a card picture the sender is not looked up either, and the name stays empty.
  if (!StAsset(item)) return;
  // Both ids are copied into the callbacks, where they are compared with the gift shown by then.
  int64_t gift_id = Gift->Id;
  int64_t sender_id = Gift->SenderId;
  StartRoutine(net::Net::FacebookApiGet(
      sender + "?fields=id,first_name,picture.type(normal)",
      [this, gift_id, sender_id](std::string json) { OnSenderLookedUp(gift_id, sender_id, json); },
      [this, gift_id] { OnSenderLookUpFailed(gift_id); }));
}

void AcceptCell::OnSenderLookedUp(int64_t gift_id, int64_t sender_id, const std::string& json) {
  // A late answer for a card that shows another gift by now is dropped.
  if (!Gift || Gift->Id != gift_id || Gift->SenderId != sender_id) return;
  // A card that is not on screen gets neither a name nor a download; Render asks again when the
  // card is next filled.
  if (!game_object().active_in_hierarchy()) return;
  std::shared_ptr<model::FbUser> user;
  try {
    user = model::FbUser::CreateFromJson(json);
  } catch (const std::exception&) {
    // Unreadable JSON is treated like a failed request, so the card falls back to "Guest" and no
    // exception leaves the callback.
    user = nullptr;
  }
  if (!user) {
    OnSenderLookUpFailed(gift_id);
    return;
  }
  if (SenderName) SenderName->SetText(user->first_name);
  // Each level of the answer can be missing. If one is, or the address is empty, the picture
  // address is made from the sender's id.
  std::string url = user->picture && user->picture->data && !user->picture->data->url.empty()
                        ? user->picture->data->url
                        : GraphPictureUrl(sender_id);
  if (senderPreview) {
    if (senderPreview->image) senderPreview->image->SetEnabled(true);
    StartRoutine(senderPreview->DownloadImage(url, true));
  }
}

// Also called for an answer that could not be read. The picture stays off, as Render left it.
void AcceptCell::OnSenderLookUpFailed(int64_t gift_id) {
  if (!Gift || Gift->Id != gift_id) return;
  if (SenderName) SenderName->SetText("Guest");
}

void AcceptCell::OnAccept() {
  PlayClick();
  if (GiftsController* gifts = GiftsController::Instance(); gifts && Gift) {
    // The flag dates from Render, so it reflects the recipients known when the card was last
    // filled.
    gifts->AcceptGift(Gift, _stockAndGift);
  }
}

void AcceptCell::OnIgnore() {
  PlayClick();
  if (!Gift) return;
  // Gift and button are copied for the dialog, because the card may show another gift by the time
  // "Yes" is pressed. The gift named in the question is the one ignored.
  std::shared_ptr<model::ReceivedGift> gift = Gift;
  engine::Ref<engine::Button> cancel = CancelButton;
  auto ignore = [gift, cancel] {
    if (GiftsController* gifts = GiftsController::Instance()) gifts->IgnoreGift(gift, cancel);
  };
  if (shell::ModalWindowManager* modal = shell::ModalWindowManager::Instance()) {
    modal->Open("Ignore?", "Are you sure you want to ignore " + NameOf(ItemOf(gift->ItemId)), "Yes",
                ignore);
  }
}

void AcceptCell::OnItemSentAsGift(int32_t) { engine::Log("item was gifted"); }

// ---- Return card ------------------------------------------------------------------------------

void ReturnCell::OnEnable() {
  buttons_.Add(ActionButton.get(), [this] { OnAction(); });
  buttons_.Add(InfoButton.get(), [this] { OpenItemInfo(*this, _itemId); });
}

void ReturnCell::OnDisable() { buttons_.Clear(); }

void ReturnCell::ScrollCellIndex(int index) {
  if (GiftsController* gifts = GiftsController::Instance()) {
    gifts->PopulateReturnCellData(*this, index);
  }
}

void ReturnCell::Render(int32_t item_id, engine::GameObject* controller_object) {
  ControllerObject = controller_object;
  std::shared_ptr<model::Item> item = ItemOf(item_id);
  // ReturnGift gets this id at the click; as on the send card, the raw id stands in when the
  // catalogue has no such item.
  _itemId = item ? item->Id : item_id;
  if (label) label->SetText(NameOf(item));
  ShowItem(itemPreview, item);
}

void ReturnCell::OnAction() {
  PlayClick();
  if (GiftsController* gifts = GiftsController::Instance()) gifts->ReturnGift(_itemId);
}

// ---- the panel --------------------------------------------------------------------------------

GiftsController* GiftsController::Instance() {
  // Null before AddGiftsPanel has run and after the panel is destroyed, so the result has to be
  // tested each time. Such a call also leaves an error in the log.
  if (!g_gifts) {
    engine::LogError("GiftsController has not been created yet.");
    return nullptr;
  }
  return g_gifts.get();
}

void GiftsController::OnDestroy() {
  // Cleared just by the panel it points to, so an old panel going away does not remove its
  // successor.
  if (g_gifts.get() == this) g_gifts = nullptr;
}

bool GiftsController::IsShowing() const {
  return window.root && window.root->active_in_hierarchy();
}

void GiftsController::OnEnable() {
  buttons_.Add(BackButton.get(), [this] {
    PlayClick();
    // Goes through ChangeTab and not OnTabClick. After a single gift is accepted _activeTab still
    // says Accept while the return page is showing, and OnTabClick would take that for a click on
    // the current tab.
    ChangeTab(GiftsModalWindowTab::Accept);
  });
  buttons_.Add(TabSendButton.get(), [this] { OnTabClick(GiftsModalWindowTab::Send); });
  buttons_.Add(TabAcceptButton.get(), [this] { OnTabClick(GiftsModalWindowTab::Accept); });
  buttons_.AddClose(CloseButton.get(), BlockRaycastButton.get(), [this] { Close(); });
  buttons_.Add(AcceptAll.get(), [this] { OnAcceptAll(); });
  buttons_.Add(IgnoreAll.get(), [this] { OnIgnoreAll(); });
  if (TabBodyMessageText) TabBodyMessageText->game_object().SetActive(false);
}

void GiftsController::OnDisable() { buttons_.Clear(); }

void GiftsController::Open(GiftsModalWindowTab tab) {
  // The window comes first, because filling the accept page starts the sender look-ups and
  // OnSenderLookedUp drops answers for cards that are not active on screen.
  OpenPanelWindow(window);
  ChangeTab(tab);
}

// Changes both the highlighted tab and the page. Code that calls ActiveTabBody alone changes the
// page and leaves the highlight where it was.
void GiftsController::ChangeTab(GiftsModalWindowTab tab) {
  ActiveteTab(tab);
  ActiveTabBody(tab);
}

void GiftsController::Close() {
  // The lists are emptied before the window closes; the next Open fills the chosen page again from
  // current data.
  if (sendList) sendList->Clear();
  if (acceptList) acceptList->Clear();
  if (returnList) returnList->Clear();
  shell::ui::CloseWindow(window);
}

void GiftsController::OnTabClick(GiftsModalWindowTab tab) {
  // A click on the tab already active is dropped before the click sound.
  if (tab == _activeTab) return;
  PlayClick();
  ChangeTab(tab);
}

void GiftsController::ActiveteTab(GiftsModalWindowTab tab) {
  _activeTab = tab;
  std::vector<TabLook> tabs{{TabSendButton, TabSendShadow}, {TabAcceptButton, TabAcceptShadow}};
  // Stays empty for the return page, which has no tab of its own, so neither tab is marked active.
  std::optional<size_t> active;
  if (tab == GiftsModalWindowTab::Send) active = 0;
  if (tab == GiftsModalWindowTab::Accept) active = 1;
  HighlightTab(tabs, active, activeTabBackground, inactiveTabBackground);
}

// Sets up texts, lists and buttons for one page and then fills its list. The list's object is
// switched on before the refill, and the refill comes last because the accept page corrects the
// state of some of the buttons set here.
void GiftsController::ActiveTabBody(GiftsModalWindowTab tab) {
  shown_page_ = tab;
  if (TabBodyMessageText) TabBodyMessageText->game_object().SetActive(false);
  struct Page {
    const char* label;
    const char* info;
    bool back, all, info_strip;
  };
  Page page;
  switch (tab) {
    case GiftsModalWindowTab::Send:
      page = {"Fabulous gifts for your friends",
              "Send these limited edition gifts to your friends' stores so they stay chic and "
              "stocked",
              false, false, true};
      break;
    case GiftsModalWindowTab::Accept:
      page = {"Gifts received", "To stock these gifts, return the favor", false, true, false};
      break;
    default:
      // Covers the return page, just as the default of the second switch does.
      page = {"Gift back", "Pick a gift to send back to your neighbor", true, false, true};
      break;
  }
  if (TabBodyLabelText) TabBodyLabelText->SetText(page.label);
  if (TabBodyInfoText) TabBodyInfoText->SetText(page.info);
  if (sendList) sendList->game_object().SetActive(tab == GiftsModalWindowTab::Send);
  if (acceptList) acceptList->game_object().SetActive(tab == GiftsModalWindowTab::Accept);
  if (returnList) returnList->game_object().SetActive(tab == GiftsModalWindowTab::Return);
  if (BackButton) BackButton->game_object().SetActive(page.back);
  // A first setting for the page. On the accept page RefillAcceptGiftLoop then hides both buttons
  // again if there are no gifts.
  if (AcceptAll) AcceptAll->game_object().SetActive(page.all);
  if (IgnoreAll) IgnoreAll->game_object().SetActive(page.all);
  if (TabBodyInfo) TabBodyInfo->SetActive(page.info_strip);
  switch (tab) {
    case GiftsModalWindowTab::Send:
      return RefillSendGiftLoop();
    case GiftsModalWindowTab::Accept:
      return RefillAcceptGiftLoop();
    default:
      return RefillReturnGiftLoop();
  }
}

void GiftsController::RefillSendGiftLoop() {
  shell::GameManager* m = Manager();
  // A sorted copy: the configuration's own list keeps its order.
  _sendGifts = m ? SortedSendGifts(std::vector<int32_t>(m->Game()->currentGifts->begin(),
                                                        m->Game()->currentGifts->end()))
                 : std::vector<int32_t>();
  if (!sendList) return;
  // The count must be set before Refill, and _sendGifts before both, because the cards made by the
  // refill ask for their entries by index.
  sendList->SetCount(static_cast<int>(_sendGifts.size()));
  sendList->Refill();
}

void GiftsController::RefillReturnGiftLoop() {
  shell::GameManager* m = Manager();
  // A copy in the configured order, unlike the send page, which sorts its copy.
  _returnGifts =
      m ? std::vector<int32_t>(m->Game()->returnGifts->begin(), m->Game()->returnGifts->end())
        : std::vector<int32_t>();
  if (!returnList) return;
  returnList->SetCount(static_cast<int>(_returnGifts.size()));
  returnList->Refill();
}

void GiftsController::RefillAcceptGiftLoop() {
  shell::GameManager* m = Manager();
  // A plain pointer to the user's own list and no share in it. Erasing entries keeps it valid, but
  // whoever gives the user a new list must call this method right after, as the accept-all and
  // ignore-all handlers do, or the cards would read a list that is gone.
  _acceptGifts = m ? m->User()->ReceivedGifts.get() : nullptr;
  size_t count = _acceptGifts ? _acceptGifts->size() : 0;
  if (acceptList) {
    acceptList->SetCount(static_cast<int>(count));
    acceptList->Refill();
  }
  // One flag drives three things: without gifts the message shows and both "all" buttons go away,
  // and with one gift or more it is the other way round.
  bool any = count > 0;
  if (TabBodyMessageText) {
    TabBodyMessageText->SetText(any ? "" : "No new gifts currently");
    TabBodyMessageText->game_object().SetActive(!any);
  }
  if (AcceptAll) AcceptAll->game_object().SetActive(any);
  if (IgnoreAll) IgnoreAll->game_object().SetActive(any);
}

void GiftsController::PopulateSendCellData(SendCell& cell, int index) {
  // The sign is tested before the cast, as -1 would turn into a huge unsigned number. An index
  // outside the list leaves the card as it was.
  if (index >= 0 && static_cast<size_t>(index) < _sendGifts.size()) {
    cell.Render(_sendGifts[static_cast<size_t>(index)]);
  }
}

void GiftsController::PopulateAcceptCellData(AcceptCell& cell, int index) {
  // The list may be missing altogether when there is no manager, hence the extra test. The card
  // gets a shared pointer to its gift, so the gift lives on after it is erased from the list.
  if (_acceptGifts && index >= 0 && static_cast<size_t>(index) < _acceptGifts->size()) {
    cell.Render((*_acceptGifts)[static_cast<size_t>(index)], &game_object());
  }
}

void GiftsController::PopulateReturnCellData(ReturnCell& cell, int index) {
  if (index >= 0 && static_cast<size_t>(index) < _returnGifts.size()) {
    cell.Render(_returnGifts[static_cast<size_t>(index)], &game_object());
  }
}

// Asks the server first and changes local data on success alone, so a failed request leaves the
// gift in the list. `stock_and_gift` then decides between the return page and the refilled accept
// page.
void GiftsController::AcceptGift(std::shared_ptr<model::ReceivedGift> gift, bool stock_and_gift) {
  shell::GameManager* m = Manager();
  if (!m || !gift) return;
  ShowOverlay();
  StartRoutine(m->Net()->RequestAcceptGift(
      GiftActionUrl(gift.get()),
      [this, gift, stock_and_gift] {
        shell::GameManager* manager = Manager();
        auto& gifts = *manager->User()->ReceivedGifts;
        // Removes by id and not by position, because the list may have changed during the request.
        // The inventory then counts one more of the item.
        gifts.erase(std::remove_if(gifts.begin(), gifts.end(),
                                   [&](const auto& g) { return g && g->Id == gift->Id; }),
                    gifts.end());
        (*manager->User()->Stockroom->Inventory)[gift->ItemId] += 1;
        std::string message;
        if (stock_and_gift) {
          // Changes the page but not the tab, so Accept stays highlighted. The accept list is
          // filled again on the way back, when FinishReturn or the Back button calls ChangeTab.
          ActiveTabBody(GiftsModalWindowTab::Return);
          // Remembered for ReturnGift, which sends to this person unless AllAccepted is set.
          SenderId = gift->SenderId;
          message = "Stocked to inventory! Return the favor now!";
        } else {
          RefillAcceptGiftLoop();
          message = "Stocked to inventory";
        }
        ShowMessage(message, SystemMessageType::Success);
        HideOverlay();
        CheckHomeGifts();
      },
      [] {
        HideOverlay();
        ShowMessage("Something went wrong", SystemMessageType::Error);
      }));
}

// Drops one gift without stocking it. As with accepting, the local list changes after the server
// has agreed.
void GiftsController::IgnoreGift(std::shared_ptr<model::ReceivedGift> gift,
                                 engine::Ref<engine::Button> cancel) {
  shell::GameManager* m = Manager();
  if (!m || !gift) return;
  // Off while the request runs, so the same gift cannot be ignored twice. Both outcomes switch it
  // back on, because the card and its button are reused.
  if (cancel) cancel->SetInteractable(false);
  ShowOverlay();
  StartRoutine(m->Net()->RequestIgnoreGift(
      GiftActionUrl(gift.get()),
      [this, gift, cancel] {
        auto& gifts = *Manager()->User()->ReceivedGifts;
        gifts.erase(std::remove_if(gifts.begin(), gifts.end(),
                                   [&](const auto& g) { return g && g->Id == gift->Id; }),
                    gifts.end());
        CheckHomeGifts();
        // Needed after the erase: the accept list still has the old count and would ask for an
        // index past the end.
        RefillAcceptGiftLoop();
        if (cancel) cancel->SetInteractable(true);
        HideOverlay();
      },
      [cancel] {
        if (cancel) cancel->SetInteractable(true);
        // A failure shows no message; the gift simply stays on the page.
        HideOverlay();
      }));
}

void GiftsController::OnAcceptAll() {
  PlayClick();
  shell::GameManager* m = Manager();
  if (!m) return;
  ShowOverlay();
  StartRoutine(m->Net()->RequestAcceptGift(
      GiftActionUrl(nullptr),
      [this] {
        // Gives the user a new, empty list. _acceptGifts still points to the old one at this
        // moment, so the refill has to follow directly.
        Manager()->User()->ReceivedGifts =
            std::make_shared<model::List<std::shared_ptr<model::ReceivedGift>>>();
        RefillAcceptGiftLoop();
        HideOverlay();
        CheckHomeGifts();
        // Comes after the refill, whose switching of the "all" buttons belongs to the accept page;
        // this call then sets the buttons for the return page.
        ActiveTabBody(GiftsModalWindowTab::Return);
        // Several senders may be involved, so SenderId cannot name the recipient. The flag makes
        // ReturnGift let the player choose instead.
        AllAccepted = true;
        ShowMessage("Stocked to inventory! Return the favor now!", SystemMessageType::Success);
      },
      [] { HideOverlay(); }));
}

// The click just opens the question; the request starts from "Yes". The panel and the manager are
// fetched at that point, since the dialog may outlast them.
void GiftsController::OnIgnoreAll() {
  PlayClick();
  auto ignore_all = [] {
    GiftsController* gifts = GiftsController::Instance();
    shell::GameManager* m = Manager();
    if (!gifts || !m) return;
    ShowOverlay();
    gifts->StartRoutine(m->Net()->RequestIgnoreGift(
        GiftActionUrl(nullptr),
        [] {
          Manager()->User()->ReceivedGifts =
              std::make_shared<model::List<std::shared_ptr<model::ReceivedGift>>>();
          // The list was just replaced, so the panel, if it still exists, has to take up the new
          // pointer before a card reads from it.
          if (GiftsController* panel = GiftsController::Instance()) panel->RefillAcceptGiftLoop();
          HideOverlay();
          CheckHomeGifts();
        },
        [] { HideOverlay(); }));
  };
  if (shell::ModalWindowManager* modal = shell::ModalWindowManager::Instance()) {
    modal->Open("Ignore?", "Are you sure you want to ignore all of them", "Yes", ignore_all);
  }
}

// Sends the chosen item back in one of two ways. After a single accept the request goes straight
// to SenderId; after "Accept all" a request dialog lets the player choose up to 50 friends. Either
// way FinishReturn ends the round.
void GiftsController::ReturnGift(int32_t item_id) {
  try {
    std::string message = "I sent you a gift in Quillora: " + NameOf(ItemOf(item_id));
    // The first field records which way led here, the single accept or the accept of all gifts.
    ReturnGiftData record{AllAccepted ? "giftboxacceptall" : "giftboxaccept", item_id, "FREE",
                          Referrer()};
    std::string data = engine::json::Write(record);
    if (!AllAccepted) {
      shell::GameManager* m = Manager();
      if (!m) return;
      StartRoutine(m->Net()->FbAppRequest(
          data, message, std::to_string(SenderId),
          [] {
            engine::Log("app request success");
            // Success and error end alike, so a failed request does not leave the player stuck on
            // the return page.
            if (GiftsController* gifts = GiftsController::Instance()) gifts->FinishReturn();
          },
          [] {
            engine::Log("app request error");
            if (GiftsController* gifts = GiftsController::Instance()) gifts->FinishReturn();
          }));
      return;
    }
    AppRequest request;
    request.message = message;
    request.native_filters = std::vector<std::string>{"app_users"};
    request.native_max_recipients = 50;
    request.native_title = "Send gift back to your friend";
    request.web_filter = "app_users";
    request.web_max_recipients = 50;
    request.data = data;
    // The recipients are not looked at: the page returns to Accept even when the dialog gives
    // none.
    SendAppRequest(request, [](std::optional<std::vector<std::string>>) {
      if (GiftsController* gifts = GiftsController::Instance()) gifts->FinishReturn();
    });
  } catch (const std::exception& e) {
    // Catches what is thrown while the request is being prepared and started. The callbacks run
    // later and lie outside this block.
    engine::LogError(e.what());
    net::Net::PostLogRunLong("ReturnCell.OnAction", e.what());
  }
}

void GiftsController::FinishReturn() {
  // Reset before the page changes, so that the next single accept is returned to its own sender
  // and not through the friend dialog.
  AllAccepted = false;
  ChangeTab(GiftsModalWindowTab::Accept);
}

// ---- the badge --------------------------------------------------------------------------------

void UnreceivedGiftsCounter::Start() {
  shell::GameManager* m = Manager();
  size_t count = m ? m->User()->ReceivedGifts->size() : 0;
  // With no gifts both the background and the text disappear; with three the badge reads "3".
  if (Background) Background->SetEnabled(count > 0);
  if (Amount) Amount->SetText(count > 0 ? std::to_string(count) : "");
}

// ---- the layout -------------------------------------------------------------------------------

namespace {

// Also the cell width given to the strips. Four cards with gaps of 12 take 4 x 236 + 3 x 12 = 980
// of a strip's 992 units.
constexpr float kCardWidth = 236;

// What the three card builders need from the shared layout. The pointers own nothing; the objects
// belong to the card.
struct CardParts {
  engine::RectTransform* card;
  shell::ItemPreview* preview;
  engine::Text* label;
  engine::Button* action;
  engine::Button* info;
};

// The part common to the three kinds of card. It attaches no behaviour: each builder adds its own
// cell component and hands it these parts.
CardParts Card(engine::Transform* parent, const char* action_caption) {
  CardParts parts;
  parts.card = engine::RectTransform::Create("Card", parent);
  auto* background = parts.card->game_object().AddComponent<engine::Image>();
  background->SetColor(engine::Color::White());
  // The background, like the picture below, does not catch the pointer.
  background->SetRaycastTarget(false);
  engine::Transform* at = &parts.card->transform();
  engine::Image* picture = shell::ui::Icon(at, "Item", nullptr, Anchor::kTop, {0, -12}, {130, 130});
  picture->SetPreserveAspect(true);
  picture->SetRaycastTarget(false);
  parts.preview = picture->game_object().AddComponent<shell::ItemPreview>();
  // The preview sits on the picture's own object and draws into it; ShowItem switches this same
  // image off for an item without an asset.
  parts.preview->itemImage = picture;
  parts.label = shell::ui::Label(at, "Label", "", {Theme::kSmallSize, Theme::Ink()}, Anchor::kTop,
                                 {0, -146}, {220, 28});
  parts.action =
      shell::ui::CaptionedButton(at, "ActionButton", action_caption, shell::ui::PrimaryButton(),
                                 Anchor::kBottom, {0, 8}, {150, 48});
  parts.info = shell::ui::CaptionedButton(at, "InfoButton", "i", shell::ui::SecondaryButton(),
                                          Anchor::kTopRight, {-6, -6}, {40, 40});
  return parts;
}

engine::GameObject* BuildSendCell(engine::Transform* parent) {
  CardParts parts = Card(parent, "Send");
  auto* cell = parts.card->game_object().AddComponent<SendCell>();
  cell->label = parts.label;
  cell->itemPreview = parts.preview;
  cell->actionButton = parts.action;
  cell->infoButton = parts.info;
  return &parts.card->game_object();
}

engine::GameObject* BuildAcceptCell(engine::Transform* parent) {
  CardParts parts = Card(parent, "Accept");
  engine::Transform* at = &parts.card->transform();
  auto* cell = parts.card->game_object().AddComponent<AcceptCell>();
  cell->Label = parts.label;
  cell->itemPreview = parts.preview;
  cell->ActionButton = parts.action;
  cell->InfoButton = parts.info;
  FriendPicture sender = BuildFriendPicture(at, {8, -64}, 48);
  // The frame starts hidden. AcceptCell runs FadeInPicture when the sender's sprite is ready.
  sender.mask->SetActive(false);
  cell->senderPreview = sender.remote;
  cell->SenderName = shell::ui::Label(
      at, "SenderName", "", {Theme::kSmallSize, Theme::Muted(), engine::TextAnchor::kMiddleLeft},
      Anchor::kLeft, {62, -64}, {160, 28});
  cell->CancelButton = shell::ui::CaptionedButton(
      at, "CancelButton", "x", shell::ui::SecondaryButton(), Anchor::kTopLeft, {6, -6}, {40, 40});
  return &parts.card->game_object();
}

engine::GameObject* BuildReturnCell(engine::Transform* parent) {
  CardParts parts = Card(parent, "Send");
  auto* cell = parts.card->game_object().AddComponent<ReturnCell>();
  cell->label = parts.label;
  cell->itemPreview = parts.preview;
  cell->ActionButton = parts.action;
  cell->InfoButton = parts.info;
  return &parts.card->game_object();
}

// Builds one page's list. `cell` is one of the builder functions above, used as the template for
// its cards.
engine::RecyclingList* Strip(engine::Transform* content, const char* name, engine::Prefab cell) {
  engine::RecyclingList* list =
      BuildStrip(content, name, {992, 290}, {0, -150}, kCardWidth, std::move(cell));
  list->row_spacing = 12;
  list->SetCellBinder([](engine::GameObject& view, int index) {
    // Gives the view its name and nothing else; what the card shows comes through ScrollCellIndex.
    // A view reused for index 3 becomes "Card 3".
    NameListView(view, "Card " + std::to_string(index));
  });
  return list;
}

}  // namespace

// Builds the window, connects it to the home screen's badge and to the store's opener, and leaves
// it hidden until Open is called.
GiftsController* AddGiftsPanel() {
  shell::ui::WindowParts parts =
      BuildPanelWindow(PanelCanvas("GiftsCanvas"), "GiftsPanel", "Gifts", {1060, 640});
  auto* gifts = parts.root->AddComponent<GiftsController>();
  // Set as soon as the component exists, so that Instance works although the window has not been
  // opened yet.
  g_gifts = gifts;
  TakePanelWindow(*gifts, parts);
  engine::Transform* content = parts.content;
  TabLook send_tab = BuildTab(content, "TabSendButton", "Send", 0);
  TabLook accept_tab = BuildTab(content, "TabAcceptButton", "Accept", 232);
  gifts->TabSendButton = send_tab.button;
  gifts->TabSendShadow = send_tab.shadow;
  gifts->TabAcceptButton = accept_tab.button;
  gifts->TabAcceptShadow = accept_tab.shadow;
  gifts->BackButton =
      shell::ui::CaptionedButton(content, "BackButton", "Back", shell::ui::SecondaryButton(),
                                 Anchor::kTopRight, {-72, 0}, {160, 56});
  gifts->TabBodyLabelText =
      shell::ui::Label(content, "TabBodyLabelText", "", {Theme::kHeadingSize, Theme::Ink()},
                       Anchor::kTop, {0, -64}, {992, 40});
  engine::Image* info = shell::ui::Panel(content, "TabBodyInfo", {0.95f, 0.9f, 0.96f, 1},
                                         Anchor::kTop, {0, -106}, {992, 36});
  info->SetRaycastTarget(false);
  gifts->TabBodyInfo = &info->game_object();
  gifts->TabBodyInfoText = shell::ui::Label(&info->transform(), "TabBodyInfoText", "",
                                            {Theme::kSmallSize, Theme::Muted()});
  // The three lists share one place in the window; ActiveTabBody leaves just the one for the
  // current page active.
  gifts->sendList = Strip(content, "SendList", BuildSendCell);
  gifts->acceptList = Strip(content, "AcceptList", BuildAcceptCell);
  gifts->returnList = Strip(content, "ReturnList", BuildReturnCell);
  gifts->TabBodyMessageText =
      shell::ui::Label(content, "TabBodyMessageText", "", {Theme::kBodySize, Theme::Muted()},
                       Anchor::kCenter, {0, 0}, {800, 48});
  gifts->AcceptAll =
      shell::ui::CaptionedButton(content, "AcceptAll", "Accept all", shell::ui::PrimaryButton(),
                                 Anchor::kBottomLeft, {0, 0}, {220, 56});
  gifts->IgnoreAll =
      shell::ui::CaptionedButton(content, "IgnoreAll", "Ignore all", shell::ui::SecondaryButton(),
                                 Anchor::kBottomRight, {0, 0}, {220, 56});
  // The home screen's gifts badge gets its count each time "Home" is shown.
  if (auto* controls = engine::GameObject::FindObjectOfType<shell::SceneControlsManager>(true)) {
    controls->AtTheEnd.Subscribe([] {
      store::HomeStore* home = store::HomeStore::Instance();
      // The event can also arrive when no home store is there or it has no badge object.
      if (!home || !home->giftsUnreadCounter) return;
      engine::GameObject& badge = *home->giftsUnreadCounter;
      // The counter marks a badge that is already set up. Without this test each event would add
      // another counter and another label to the same badge.
      if (badge.GetComponent<UnreceivedGiftsCounter>()) return;
      auto* counter = badge.AddComponent<UnreceivedGiftsCounter>();
      // UnreceivedGiftsCounter::Start writes through these two fields and skips whichever is not
      // set.
      counter->Background = badge.GetComponent<engine::Image>();
      counter->Amount = shell::ui::Label(&badge.transform(), "Amount", "",
                                         {Theme::kSmallSize, Theme::InkOnDark()});
    });
  }
  // The opener may outlive the panel, so it holds a reference it can test; once the panel is gone
  // the call does nothing.
  engine::Ref<GiftsController> panel(gifts);
  store::StoreOpeners::Get().OpenGifts = [panel](bool accept_tab) {
    if (panel) panel->Open(accept_tab ? GiftsModalWindowTab::Accept : GiftsModalWindowTab::Send);
  };
  // Hidden last, after everything is wired. Open brings the window up and chooses its page.
  parts.root->SetActive(false);
  return gifts;
}

}  // namespace game::social

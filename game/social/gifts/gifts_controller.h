// The gifts panel of the home screen: free gifts to send to friends, the gifts friends sent to
// accept or ignore, and a gift back after accepting; and the badge with the number waiting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/recycling_list.h"
#include "game/model/enums.h"
#include "game/model/user.h"
#include "game/shell/platform/webgl_records.h"
#include "game/shell/ui/window.h"
#include "game/social/common/social_common.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game::shell {
class ItemPreview;
class RemoteImage;
}  // namespace game::shell

namespace game::social {

using model::GiftsModalWindowTab;
using SendGiftData = shell::SendGiftData;
using ReturnGiftData = shell::ReturnGiftData;

// A card of the Send page.
class SendCell : public engine::Component, public engine::RecyclingListCell {
 public:
  engine::Ref<engine::Text> label;
  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<engine::Button> actionButton;
  engine::Ref<engine::Button> infoButton;

  void OnEnable() override;
  void OnDisable() override;
  void ScrollCellIndex(int index) override;
  void Render(int32_t item_id);
  void OnAction();
  int32_t item_id() const { return _itemId; }
  // The app request for the free gift to the picked friends, then the server's record of it for
  // those the network confirmed.
  static void SendTo(int32_t item_id, std::vector<std::string> ids);

 private:
  int32_t _itemId = 0;
  ButtonListeners buttons_;
};

// A card of the Accept page.
class AcceptCell : public engine::Component, public engine::RecyclingListCell {
 public:
  std::shared_ptr<model::ReceivedGift> Gift;
  engine::Ref<engine::Text> Label;
  engine::Ref<engine::Text> SenderName;
  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<shell::RemoteImage> senderPreview;
  engine::Ref<engine::Button> ActionButton;
  engine::Ref<engine::Button> InfoButton;
  engine::Ref<engine::Button> CancelButton;
  engine::Ref<engine::GameObject> ControllerObject;

  void OnEnable() override;
  void OnDisable() override;
  void ScrollCellIndex(int index) override;
  void Render(std::shared_ptr<model::ReceivedGift> gift, engine::GameObject* controller_object);
  void OnAccept();
  void OnIgnore();
  void OnItemSentAsGift(int32_t item_id);
  bool stock_and_gift() const { return _stockAndGift; }

 private:
  void OnSenderLookedUp(int64_t gift_id, int64_t sender_id, const std::string& json);
  void OnSenderLookUpFailed(int64_t gift_id);
  bool _stockAndGift = false;
  ButtonListeners buttons_;
  engine::EventToken picture_token_;
};

// A card of the Return page.
class ReturnCell : public engine::Component, public engine::RecyclingListCell {
 public:
  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::Button> ActionButton;
  engine::Ref<engine::Button> InfoButton;
  engine::Ref<engine::GameObject> ControllerObject;

  void OnEnable() override;
  void OnDisable() override;
  void ScrollCellIndex(int index) override;
  void Render(int32_t item_id, engine::GameObject* controller_object);
  void OnAction();
  int32_t item_id() const { return _itemId; }

 private:
  int32_t _itemId = 0;
  ButtonListeners buttons_;
};

class GiftsController : public engine::Component {
 public:
  // The panel; none (with an error line) when there is none.
  static GiftsController* Instance();

  // Set in the scene.
  engine::Ref<engine::RecyclingList> sendList, acceptList, returnList;
  engine::Ref<engine::GameObject> TabSendShadow, TabAcceptShadow, TabBodyInfo;
  engine::Ref<engine::Button> BackButton, TabSendButton, TabAcceptButton, CloseButton,
      BlockRaycastButton, AcceptAll, IgnoreAll;
  engine::Ref<engine::Text> TabBodyLabelText, TabBodyInfoText, TabBodyMessageText;
  engine::Color activeTabBackground, inactiveTabBackground;
  shell::ui::WindowParts window;

  int64_t SenderId = 0;
  bool AllAccepted = false;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open(GiftsModalWindowTab tab);
  void OpenDirectlySend() { Open(GiftsModalWindowTab::Send); }
  void OpenDirectlyAccept() { Open(GiftsModalWindowTab::Accept); }
  void ChangeTab(GiftsModalWindowTab tab);
  void Close();

  void PopulateSendCellData(SendCell& cell, int index);
  void PopulateAcceptCellData(AcceptCell& cell, int index);
  void PopulateReturnCellData(ReturnCell& cell, int index);
  void RefillSendGiftLoop();
  void RefillAcceptGiftLoop();
  void RefillReturnGiftLoop();

  // The flows the cards start, run on the panel so that they outlive a recycled card.
  void AcceptGift(std::shared_ptr<model::ReceivedGift> gift, bool stock_and_gift);
  void IgnoreGift(std::shared_ptr<model::ReceivedGift> gift, engine::Ref<engine::Button> cancel);
  void OnAcceptAll();
  void OnIgnoreAll();
  void ReturnGift(int32_t item_id);
  void FinishReturn();

  GiftsModalWindowTab active_tab() const { return _activeTab; }
  GiftsModalWindowTab shown_page() const { return shown_page_; }
  const std::vector<int32_t>& send_gifts() const { return _sendGifts; }
  const std::vector<int32_t>& return_gifts() const { return _returnGifts; }
  bool IsShowing() const;

 private:
  void ActiveteTab(GiftsModalWindowTab tab);
  void ActiveTabBody(GiftsModalWindowTab tab);
  void OnTabClick(GiftsModalWindowTab tab);

  std::vector<int32_t> _sendGifts;
  std::vector<int32_t> _returnGifts;
  std::shared_ptr<model::List<std::shared_ptr<model::ReceivedGift>>> _acceptGifts;
  GiftsModalWindowTab _activeTab = GiftsModalWindowTab::Send;
  GiftsModalWindowTab shown_page_ = GiftsModalWindowTab::Send;
  ButtonListeners buttons_;
};

// The waiting-gifts badge: at its first frame, shown with the count when a gift waits.
class UnreceivedGiftsCounter : public engine::Component {
 public:
  engine::Ref<engine::Image> Background;
  engine::Ref<engine::Text> Amount;
  void Start() override;
};

// The free gifts in ascending order, from a copy of the configuration's list.
std::vector<int32_t> SortedSendGifts(const std::vector<int32_t>& configured);
// The address of one gift's or of all gifts' accept and ignore.
std::string GiftActionUrl(const model::ReceivedGift* gift);

// Builds the panel into the boot scene and fills the home screen's gifts opener.
GiftsController* AddGiftsPanel();

}  // namespace game::social

// The pop-up that shows one catalogue item large, with its name as the title and, by where it was
// opened from, one action: donating the item from the stockroom or giving it from the closet to a
// friend (who is told by an app request).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/model/json_records.h"
#include "game/model/json_social.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"

namespace engine {
class Button;
}

namespace game::shell {

class GameManager;
class ItemPreview;

// The record that tells a friend about a gift ("gift_give", "abandoned", the item, the sender),
// as JSON text.
std::string ClosetGiftNotice(int32_t item_id);

// What the single friend selector is handed for giving `item` away: the title "Up for grabs!",
// `message`, the caption "SEND", and the friends the look-up found owning it already left out.
SingleFriendsSelectorData UpForGrabs(
    std::shared_ptr<model::Item> item, std::string message,
    const std::shared_ptr<model::JsonStringDataListResponse>& owners);
inline constexpr std::string_view kFriendsLookUpFailed =
    "Unable to get friends without the item. Please try again later.";

class ItemPreviewQuilloraPopup : public QuilloraPopupWindow {
 public:
  using ItemPreviewPopupMode = shell::ItemPreviewPopupMode;

  // Set in the scene.
  engine::Ref<engine::Button> giftButton;
  engine::Ref<engine::Button> donateButton;
  engine::Ref<ItemPreview> itemPreview;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void SetData(std::shared_ptr<model::Item> item, ItemPreviewPopupMode mode, ItemAction on_action);

  const std::shared_ptr<model::Item>& item() const { return item_; }

 private:
  void LoadPicture();
  void Donate();
  void OfferGift();
  void FriendChosen(std::shared_ptr<model::FbUser> user);
  void GiftDelivered(std::shared_ptr<model::Item> item, std::string friend_id,
                     std::shared_ptr<model::JsonIntDataListResponse> answer);

  std::shared_ptr<model::Item> item_;
  ItemAction on_action_;
  engine::Ref<GameManager> game_manager_;
  engine::EventToken gift_token_;
  engine::EventToken donate_token_;
};

}  // namespace game::shell

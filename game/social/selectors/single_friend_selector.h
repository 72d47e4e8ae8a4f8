// The single friend selector: a pop-up of the boot scene listing the player's friends, one a row,
// with a search field, an optional item picture and a message; a row's button hands that friend
// to the caller and closes. Open it with OpenSingleFriendSelector (or through
// PopupsWindowManager::OpenSingleFriendsSelectorPopup).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/json_social.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"
#include "game/social/common/social_common.h"

namespace engine {
class Button;
class InputField;
class RecyclingList;
class Text;
}  // namespace engine

namespace game::shell {
class ItemPreview;
class RemoteImage;
}  // namespace game::shell

namespace game::social {

using FbUsers = std::vector<std::shared_ptr<model::FbUser>>;

class SingleFriendSelectorCellView : public engine::Component {
 public:
  engine::Ref<engine::Text> friendName;
  engine::Ref<shell::RemoteImage> previewImage;
  engine::Ref<engine::Button> actionButton;
  engine::Ref<engine::Text> actionButtonText;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(std::shared_ptr<model::FbUser> user, std::string item_call_to_action,
               std::function<void(std::shared_ptr<model::FbUser>)> on_select);
  void OnActionButtonClick();
  void RequestUserPicture();

 private:
  std::shared_ptr<model::FbUser> _user;
  std::function<void(std::shared_ptr<model::FbUser>)> _onSelect;
  engine::EventToken click_token_;
};

class SingleFriendsSelectorQuilloraPopup : public shell::QuilloraPopupWindow {
 public:
  static constexpr float kRowSize = 150;

  // Set in the scene.
  engine::Ref<engine::Text> messageLabel;
  engine::Ref<engine::Button> searchInputButton;
  engine::Ref<engine::InputField> searchInputField;
  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<engine::RecyclingList> friendsScroller;

  void OnEnable() override;
  void OnDisable() override;

  void InitWithData(std::shared_ptr<model::Item> item, std::string title, std::string message,
                    std::string item_call_to_action, std::vector<std::string> excluded_friends,
                    std::function<void(std::shared_ptr<model::FbUser>)> on_user_selected,
                    std::function<void()> on_close);
  void OnSelect(std::shared_ptr<model::FbUser> user);
  void Searching(const std::string& text);
  void LoadData();
  void OnFriendsLoaded(const model::Shared<model::FbUserFriendsData>& friends);

  int GetNumberOfCells() const { return static_cast<int>(_friendsScrollerData.size()); }
  const FbUsers& shown() const { return _friendsScrollerData; }
  const std::string& call_to_action() const { return _itemCallToAction; }

 private:
  void Reload();

  std::shared_ptr<model::Item> _item;
  std::vector<std::string> _excludedFriends;
  std::function<void(std::shared_ptr<model::FbUser>)> _onUserSelected;
  std::string _itemCallToAction;
  FbUsers _allFriendsAfterExclude;
  FbUsers _friendsScrollerData;
  ButtonListeners buttons_;
  std::vector<engine::EventToken> field_tokens_;
};

SingleFriendsSelectorQuilloraPopup* AddSingleFriendSelector(shell::PopupsWindowManager& popups);

// The way in for the screens that pick one friend (the item preview's gift, buying for a friend,
// the look book): opens the selector through the pop-up manager, started on `caller`.
void OpenSingleFriendSelector(engine::Component& caller, shell::SingleFriendsSelectorData data);

}  // namespace game::social

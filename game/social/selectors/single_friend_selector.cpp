/*
 * Lists the player's friends in a pop-up, narrows the list by typed text and passes the chosen
 * friend to the opener's callback. AddSingleFriendSelector builds the window hidden and stores a
 * hook on the pop-up manager that feeds InitWithData. LoadData works only while the window is
 * active, so data given earlier waits for OnEnable. Loaded friends pass the exclusion list into
 * _allFriendsAfterExclude, Searching filters that into _friendsScrollerData, and the recycling
 * list binds its rows from the second list. A row's click travels back through OnSelect, which
 * runs the callback before closing.
 */
#include "game/social/selectors/single_friend_selector.h"

#include <algorithm>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/social/common/social_common.h"
#include "game/social/common/social_widgets.h"

namespace game::social {

using shell::ui::Anchor;
using shell::ui::Theme;

// ---- the row ----------------------------------------------------------------------------------

void SingleFriendSelectorCellView::OnEnable() {
  // Serves a row that was given its user while inactive; SetData makes the request itself when the
  // row is already active. A row with no user yet requests nothing.
  RequestUserPicture();
  if (actionButton) {
    click_token_ = actionButton->on_click().AddListener([this] { OnActionButtonClick(); });
  }
}

void SingleFriendSelectorCellView::OnDisable() {
  // The friend is dropped when the row is disabled, so a reused row must go through SetData again
  // before its button does anything.
  _user = nullptr;
  if (actionButton && click_token_) actionButton->on_click().RemoveListener(click_token_);
  click_token_ = {};
}

void SingleFriendSelectorCellView::SetData(
    std::shared_ptr<model::FbUser> user, std::string item_call_to_action,
    std::function<void(std::shared_ptr<model::FbUser>)> on_select) {
  _user = std::move(user);
  _onSelect = std::move(on_select);
  if (friendName) friendName->SetText(_user ? _user->name : "");
  if (actionButtonText) actionButtonText->SetText(std::move(item_call_to_action));
  if (game_object().active_in_hierarchy()) RequestUserPicture();
}

void SingleFriendSelectorCellView::OnActionButtonClick() {
  // The callback gets its own shared pointer, so the friend stays alive even if closing the pop-up
  // disables this row and resets _user during the call.
  if (_onSelect && _user) _onSelect(_user);
}

void SingleFriendSelectorCellView::RequestUserPicture() {
  if (!_user || !previewImage) return;
  // The address that came with the friend is preferred. If picture or its data is null, the
  // address is built from the id instead; testing the outer pointer first keeps a null one from
  // being dereferenced.
  std::string url = _user->picture && _user->picture->data ? _user->picture->data->url
                                                           : GraphPictureUrl(_user->id);
  StartRoutine(previewImage->DownloadImage(url, true));
}

// ---- the pop-up -------------------------------------------------------------------------------

void SingleFriendsSelectorQuilloraPopup::OnEnable() {
  // OnSelect switches this off for its own closing and the same window is reused, so each opening
  // has to switch it on again.
  CloseSoundEnabled = true;
  auto on = [this](engine::Button* button, std::function<void()> action) {
    buttons_.Add(button, std::move(action));
  };
  on(closeButton.get(), [this] { QuilloraPopupWindow::Close(); });
  on(blockRaycastButton.get(), [this] { QuilloraPopupWindow::Close(); });
  on(searchInputButton.get(), [this] {
    if (searchInputField) Searching(searchInputField->text());
  });
  if (searchInputField) {
    // The order of the two tokens matters: OnDisable uses the first for the end of editing and the
    // second for value changes.
    field_tokens_.push_back(searchInputField->on_end_edit().AddListener(
        [this](const std::string& text) { Searching(text); }));
    field_tokens_.push_back(searchInputField->on_value_changed().AddListener(
        [this](const std::string&) { Searching(searchInputField->text()); }));
    // Wipes the text of an earlier search without raising on_value_changed, which would run
    // Searching before LoadData has asked for a new list.
    searchInputField->SetTextWithoutNotify("");
  }
  LoadData();
}

void SingleFriendsSelectorQuilloraPopup::OnDisable() {
  buttons_.Clear();
  if (searchInputField && field_tokens_.size() == 2) {
    searchInputField->on_end_edit().RemoveListener(field_tokens_[0]);
    searchInputField->on_value_changed().RemoveListener(field_tokens_[1]);
  }
  field_tokens_.clear();
  // _item lasts for one opening, while the exclusions and _onUserSelected stay until the next
  // InitWithData replaces them.
  _item = nullptr;
}

void SingleFriendsSelectorQuilloraPopup::InitWithData(
    std::shared_ptr<model::Item> item, std::string title, std::string message,
    std::string item_call_to_action, std::vector<std::string> excluded_friends,
    std::function<void(std::shared_ptr<model::FbUser>)> on_user_selected,
    std::function<void()> on_close) {
  _item = std::move(item);
  if (titleLabel) titleLabel->SetText(std::move(title));
  if (messageLabel) messageLabel->SetText(std::move(message));
  _excludedFriends = std::move(excluded_friends);
  _onUserSelected = std::move(on_user_selected);
  _itemCallToAction = std::move(item_call_to_action);
  OnClose = std::move(on_close);
  // Must come after the assignments: LoadData reads _item at once, and the friends callback reads
  // _excludedFriends when it arrives.
  LoadData();
}

void SingleFriendsSelectorQuilloraPopup::LoadData() {
  if (!game_object().active_in_hierarchy()) return;
  _friendsScrollerData.clear();
  // Search stays locked until OnFriendsLoaded, since there is no fresh list to filter before then.
  if (searchInputButton) searchInputButton->SetInteractable(false);
  if (searchInputField) searchInputField->SetInteractable(false);
  std::shared_ptr<model::ItemAsset> st;
  if (_item) {
    for (const auto& asset : *_item->Assets()) {
      // The first non-null ST asset wins. With no item or no such asset, st stays null and the
      // preview is hidden rather than left showing an earlier item.
      if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
        st = asset;
        break;
      }
    }
  }
  if (itemPreview) {
    itemPreview->game_object().SetActive(st != nullptr);
    if (st) itemPreview->InitWithItemAndAsset(_item->Id, st);
  }
  StartRoutine(shell::FacebookManager::GetFbUserFriendsData(
      [this](model::Shared<model::FbUserFriendsData> friends) { OnFriendsLoaded(friends); }));
}

void SingleFriendsSelectorQuilloraPopup::OnFriendsLoaded(
    const model::Shared<model::FbUserFriendsData>& friends) {
  // If friends or its data is null, both lists are left as they are and nothing is reloaded, but
  // the search controls are still unlocked below.
  if (friends && friends->data) {
    _allFriendsAfterExclude.clear();
    for (const auto& user : *friends->data) {
      if (!user) continue;
      // Exclusions are text and user ids are numbers, so they are compared as decimal text: id 42
      // is dropped by "42" but not by "042".
      std::string id = std::to_string(user->id);
      if (std::find(_excludedFriends.begin(), _excludedFriends.end(), id) !=
          _excludedFriends.end()) {
        continue;
      }
      _allFriendsAfterExclude.push_back(user);
    }
    _friendsScrollerData = _allFriendsAfterExclude;
    Reload();
  }
  if (searchInputButton) searchInputButton->SetInteractable(true);
  if (searchInputField) searchInputField->SetInteractable(true);
}

void SingleFriendsSelectorQuilloraPopup::Searching(const std::string& text) {
  // Both branches start from the full list, not from the one on show, so shortening or clearing
  // the text brings friends back.
  if (text.empty()) {
    _friendsScrollerData = _allFriendsAfterExclude;
  } else {
    std::string term = LowerCase(text);
    _friendsScrollerData.clear();
    for (const auto& user : _allFriendsAfterExclude) {
      if (NameMatches(user->name, term)) _friendsScrollerData.push_back(user);
    }
  }
  Reload();
}

void SingleFriendsSelectorQuilloraPopup::Reload() {
  if (!friendsScroller) return;
  // The count has to match _friendsScrollerData, because the cell binder uses the row index to
  // look up a friend there.
  friendsScroller->SetItemCount(GetNumberOfCells());
  friendsScroller->Reload();
}

void SingleFriendsSelectorQuilloraPopup::OnSelect(std::shared_ptr<model::FbUser> user) {
  if (_onUserSelected) _onUserSelected(std::move(user));
  // Set before Close so that picking a friend closes the window without the close sound.
  CloseSoundEnabled = false;
  QuilloraPopupWindow::Close();
}

// ---- the layout -------------------------------------------------------------------------------

namespace {

// Builds a blank row: the name and the button caption start empty and get their text from SetData
// when the list binds the row.
engine::GameObject* BuildRow(engine::Transform* parent) {
  engine::RectTransform* row = engine::RectTransform::Create("Row", parent);
  auto* background = row->game_object().AddComponent<engine::Image>();
  background->SetColor(engine::Color::White());
  background->SetRaycastTarget(false);
  auto* view = row->game_object().AddComponent<SingleFriendSelectorCellView>();
  FriendPicture picture = BuildFriendPicture(&row->transform(), {12, 0}, 120);
  view->previewImage = picture.remote;
  view->friendName =
      shell::ui::Label(&row->transform(), "Name", "",
                       {Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
                       Anchor::kLeft, {150, 0}, {360, 60});
  engine::Button* button =
      shell::ui::CaptionedButton(&row->transform(), "ActionButton", "", shell::ui::PrimaryButton(),
                                 Anchor::kRight, {-16, 0}, {160, 60});
  view->actionButton = button;
  view->actionButtonText = shell::ui::CaptionOf(*button);
  return &row->game_object();
}

}  // namespace

SingleFriendsSelectorQuilloraPopup* AddSingleFriendSelector(shell::PopupsWindowManager& popups) {
  shell::ui::WindowParts parts =
      shell::ui::BuildWindow(&popups.transform(), "SingleFriendSelector", "", {960, 660});
  auto* popup = parts.root->AddComponent<SingleFriendsSelectorQuilloraPopup>();
  popup->Adopt(parts);
  popup->soundManager = shell::SoundManager::Instance();
  SearchRow search = BuildSearchRow(parts.content);
  popup->searchInputButton = search.button;
  popup->searchInputField = search.field;
  engine::Image* picture = shell::ui::Icon(parts.content, "ItemPreview", nullptr, Anchor::kTopLeft,
                                           {0, -70}, {120, 120});
  picture->SetPreserveAspect(true);
  auto* preview = picture->game_object().AddComponent<shell::ItemPreview>();
  preview->itemImage = picture;
  popup->itemPreview = preview;
  // The message starts at x 140, 20 units past the 120-wide preview, and keeps that place when the
  // preview is hidden.
  engine::Text* message =
      shell::ui::Label(parts.content, "Message", "",
                       {Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
                       Anchor::kTopLeft, {140, -70}, {760, 120});
  message->SetWrap(true);
  popup->messageLabel = message;
  ListParts list = BuildFriendList(parts.content, {912, 350}, {0, -200},
                                   SingleFriendsSelectorQuilloraPopup::kRowSize, BuildRow);
  popup->friendsScroller = list.list;
  // A plain pointer is enough for the binder, as the list sits inside the pop-up's own window. The
  // hook stored on the manager below lives outside it, so it holds a Ref and checks it first.
  SingleFriendsSelectorQuilloraPopup* self = popup;
  list.list->SetCellBinder([self](engine::GameObject& view, int index) {
    NameListView(view, "Cell " + std::to_string(index));
    if (auto* cell = view.GetComponent<SingleFriendSelectorCellView>()) {
      const FbUsers& shown = self->shown();
      cell->SetData(
          index < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(index)] : nullptr,
          self->call_to_action(),
          [self](std::shared_ptr<model::FbUser> user) { self->OnSelect(user); });
    }
  });
  popups.singleFriendsSelectorQuilloraPopup.window = popup;
  engine::Ref<SingleFriendsSelectorQuilloraPopup> ref(popup);
  popups.singleFriendsSelectorQuilloraPopup.init_with_data =
      [ref](const shell::SingleFriendsSelectorData& data) {
        if (!ref) return;
        ref->InitWithData(data.item, data.title, data.message, data.item_call_to_action,
                          data.excluded_friends, data.on_user_selected, data.on_close);
      };
  parts.root->SetActive(false);
  return popup;
}

void OpenSingleFriendSelector(engine::Component& caller, shell::SingleFriendsSelectorData data) {
  shell::PopupsWindowManager* popups = shell::PopupsWindowManager::Instance();
  // Without a manager the request is dropped after the warning, and neither the selection callback
  // nor the close callback in data is run.
  if (!popups) {
    engine::LogWarning("The single friend selector cannot open: no pop-up manager");
    return;
  }
  caller.StartRoutine(popups->OpenSingleFriendsSelectorPopup(std::move(data)));
}

}  // namespace game::social

// The multiple friend selector: a pop-up of the boot scene with a searchable grid of friends,
// three to a row, from which the player picks up to a maximum and sends the ids to the caller.
// Open it with OpenMultiFriendSelector (or PopupsWindowManager::OpenMultiFriendsSelectorPopup).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"
#include "game/social/common/social_common.h"

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class RecyclingList;
class Text;
}  // namespace engine

namespace game::shell {
class RemoteImage;
}

namespace game::social {

// One friend of the list (also the helping friend of clearance).
struct MultiFriendSelectorScrollerData {
  std::string Id;  // the social-network user id in decimal
  std::string Name;
  std::optional<std::string> PictureURL;
  bool Selected = false;
};
using FriendRecord = std::shared_ptr<MultiFriendSelectorScrollerData>;
using FriendRecords = std::vector<FriendRecord>;

class IMultiFriendSelectorDataProviderInterface {
 public:
  virtual ~IMultiFriendSelectorDataProviderInterface() = default;
  // Ends by calling `on_done` once with the friends (possibly none).
  virtual engine::Routine GetFriends(
      std::vector<std::string> excludes,
      std::function<void(std::shared_ptr<FriendRecords>)> on_done) = 0;
};

// The player's friends from the social graph (the friends cache), minus the excluded ones.
class MultiFriendSelectorDataProviderGraphApi : public engine::Component,
                                                public IMultiFriendSelectorDataProviderInterface {
 public:
  engine::Routine GetFriends(std::vector<std::string> excludes,
                             std::function<void(std::shared_ptr<FriendRecords>)> on_done) override;
  // New records for the friends whose ids are not excluded, in the graph's order.
  static std::shared_ptr<FriendRecords> PrepareResult(const model::FbUserFriendsData& friends,
                                                      const std::vector<std::string>& excludes);
};

// Fixed test friends after 2 seconds; one list for the whole run, exclusions ignored.
class MultiFriendSelectorDataProviderMock : public IMultiFriendSelectorDataProviderInterface {
 public:
  static constexpr float kDelaySeconds = 2;
  static const std::shared_ptr<FriendRecords>& MockData();
  engine::Routine GetFriends(std::vector<std::string> excludes,
                             std::function<void(std::shared_ptr<FriendRecords>)> on_done) override;
};

class IMultiFriendSelectorDelegate {
 public:
  virtual ~IMultiFriendSelectorDelegate() = default;
  // False when the maximum is reached already.
  virtual bool FriendSelected(const std::string& friend_id) = 0;
  virtual bool FriendUnselected(const std::string& friend_id) = 0;
  virtual bool IsFriendSelected(const std::string& friend_id) = 0;
};

class MultiFriendSelectorCellView : public engine::Component {
 public:
  engine::Ref<engine::Text> friendName;
  engine::Ref<shell::RemoteImage> previewImage;
  engine::Ref<engine::Button> actionButton;
  engine::Ref<engine::GameObject> spinner;
  engine::Ref<engine::Image> backgroundImage;
  engine::Ref<engine::Text> actionButtonText;
  engine::Ref<engine::GameObject> actionButtonImage;  // the mark of a selected friend
  engine::Color grayButtonSprite;
  engine::Color greenButtonSprite;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(FriendRecord friend_record, IMultiFriendSelectorDelegate* delegate);
  void UpdateView();
  void OnActionButtonClick();
  void RequestUserPicture();

  const FriendRecord& shown() const { return _friend; }

 private:
  FriendRecord _friend;
  IMultiFriendSelectorDelegate* _mfsDelegate = nullptr;
  engine::EventToken click_token_;
};

class MultiFriendSelectorRowCellView : public engine::Component {
 public:
  std::vector<engine::Ref<MultiFriendSelectorCellView>> columnCellViews;
  void SetData(const FriendRecords& data, int starting_index,
               IMultiFriendSelectorDelegate* delegate);
  void RefreshCellView();
};

class MultiFriendSelectorQuilloraPopup : public shell::QuilloraPopupWindow,
                                         public IMultiFriendSelectorDelegate {
 public:
  enum class FriendDataProvider : int32_t { MockObject = 0, GraphApi = 1 };
  static constexpr int kCellsPerRow = 3;
  static constexpr float kRowSize = 150;

  // Set in the scene.
  FriendDataProvider friendDataProvider = FriendDataProvider::GraphApi;
  engine::Ref<engine::Button> searchInputButton;
  engine::Ref<engine::InputField> searchInputField;
  engine::Ref<engine::Text> loadingProgressLabel;
  engine::Ref<engine::Button> selectAllButton;
  engine::Ref<engine::Button> sendButton;
  engine::Ref<engine::Text> selectedAmountText;
  engine::Ref<engine::RecyclingList> friendsScroller;

  // Chooses the provider; call once the scene values are set.
  void ChooseProvider();
  void OnEnable() override;
  void OnDisable() override;

  void InitWithData(std::string title, std::optional<std::vector<std::string>> excluded_friends,
                    int32_t selectable_max, bool close_on_send,
                    std::function<void(std::vector<std::string>)> on_users_selected,
                    std::function<void()> on_close);
  // The close button's close: empties the lists. The blocker runs the base window's close,
  // which keeps them.
  void Close();

  bool FriendSelected(const std::string& friend_id) override;
  bool FriendUnselected(const std::string& friend_id) override;
  bool IsFriendSelected(const std::string& friend_id) override;

  void Searching(const std::string& text);
  void OnSelectAll();
  void OnSend();
  void OnDataLoaded(std::shared_ptr<FriendRecords> data);
  void UpdateView();

  int GetNumberOfCells() const;
  const FriendRecords& unfiltered() const { return *_unfilteredData; }
  const FriendRecords& shown() const { return *_scrollerData; }
  int32_t selectable_max() const { return _selectableMax; }

 private:
  void LoadData();
  void StartLoad();
  int SelectedCount() const;

  std::shared_ptr<FriendRecords> _unfilteredData = std::make_shared<FriendRecords>();
  std::shared_ptr<FriendRecords> _scrollerData = _unfilteredData;
  IMultiFriendSelectorDataProviderInterface* _dataProvider = nullptr;
  std::unique_ptr<MultiFriendSelectorDataProviderMock> mock_;
  std::optional<std::string> _currentSearchPhrase;
  int32_t _selectableMax = 50;
  bool _closeOnSend = false;
  std::vector<std::string> _excludedFriends;
  std::function<void(std::vector<std::string>)> _onUsersSelected;
  ButtonListeners buttons_;
  std::vector<engine::EventToken> field_tokens_;
};

// Builds the selector into the pop-ups canvas and registers it with the pop-up manager.
MultiFriendSelectorQuilloraPopup* AddMultiFriendSelector(
    shell::PopupsWindowManager& popups,
    MultiFriendSelectorQuilloraPopup::FriendDataProvider provider =
        MultiFriendSelectorQuilloraPopup::FriendDataProvider::GraphApi);

// The way in for every screen that invites friends: opens the selector through the pop-up
// manager, the routine started on `caller` (a component of the calling screen).
void OpenMultiFriendSelector(engine::Component& caller, shell::MultiFriendsSelectorData data);

}  // namespace game::social

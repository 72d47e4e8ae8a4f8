// The clearance pop-up of the boot scene: the player's clearance items with their helping friends
// and time left; for an open item the player shares a link that friends open to help.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/ui/recycling_list.h"
#include "game/model/catalogue/catalogue.h"
#include "game/shell/windows/quillora_popup_window.h"
#include "game/social/clearance/clearance_providers.h"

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

// "3 days left", "1 hour left", "5 minutes left"; empty under a minute and once passed.
std::string ToReadableTimeLeft(int64_t end_date, int64_t now_unix);
// The link a friend opens to help with the item.
std::string ClearanceShareLink(std::string_view canvas_page, const net::JsonUserClearanceItem& item,
                               int64_t user_id);

class ClearanceFriendHelpingCell : public engine::Component {
 public:
  engine::Ref<shell::RemoteImage> previewImage;
  engine::Ref<engine::Text> friendName;
  engine::Ref<engine::GameObject> spinner;
  engine::Ref<engine::Image> backgroundImage;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(std::shared_ptr<HelpingFriendData> friend_data);
  void UpdateView();
  void RequestUserPicture();
  void DownloadPictureViaGraphAPI(const std::string& userId);
  const std::shared_ptr<HelpingFriendData>& friend_data() const { return _friend; }

 private:
  std::shared_ptr<HelpingFriendData> _friend;
};

class ClearanceItemCell : public engine::Component {
 public:
  engine::Ref<engine::Text> itemName;
  engine::Ref<engine::Text> detailsText;
  engine::Ref<shell::ItemPreview> itemPreview;
  engine::Ref<engine::Button> actionButton;
  engine::Ref<engine::GameObject> rightPanel;
  engine::Ref<engine::GameObject> friendsHelpingContent;
  engine::Prefab helpingFriendTemplate;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(std::shared_ptr<net::JsonUserClearanceItem> data,
               IClearanceDataProviderInterface* provider);
  void UpdateView();
  void OnRequestHelp();
  static std::string ToReadableTimeLeft(int64_t endDate);
  const std::shared_ptr<net::JsonUserClearanceItem>& data() const { return _data; }

 private:
  void GenerateNewFriendsHelpingContent();
  void AddHelpingFriend(uint64_t generation, HelpingFriendData record);

  std::shared_ptr<net::JsonUserClearanceItem> _data;
  std::shared_ptr<model::Item> _item;
  IClearanceDataProviderInterface* _dataProvider = nullptr;
  // Bumped for every redraw: a helping friend that arrives for an earlier record is dropped.
  uint64_t generation_ = 0;
  engine::EventToken token_;
};

class ClearancePopup : public shell::QuilloraPopupWindow {
 public:
  enum class ClearanceDataProvider : int32_t { MockObject = 0, GraphApi = 1 };
  static constexpr float kTallRow = 1000;
  static constexpr float kShortRow = 530;
  // Our screen is 720 high: the rows are drawn at this share of their size.
  static constexpr float kRowScale = 0.3f;

  // Set in the scene.
  engine::Ref<engine::RecyclingList> clearanceItemsScroller;
  ClearanceDataProvider dataProvider = ClearanceDataProvider::GraphApi;
  engine::Ref<engine::Text> loadingProgressLabel;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // The close button's close: the list is emptied first. The blocker runs the base close.
  void Close();
  void OnDataLoaded(ClearanceItems data);
  int GetNumberOfCells() const { return static_cast<int>(_scrollerData.size()); }
  float GetCellViewSize(int dataIndex) const;
  void GetCellView(engine::GameObject& view, int dataIndex);
  const ClearanceItems& scroller_data() const { return _scrollerData; }

 private:
  IClearanceDataProviderInterface* _dataProvider = nullptr;
  std::unique_ptr<ClearanceDataProviderMock> mock_;
  ClearanceItems _scrollerData;
  engine::EventToken close_token_;
  engine::EventToken blocker_token_;
};

// Builds the pop-up into the boot scene's pop-up canvas and hands it to PopupsWindowManager.
ClearancePopup* AddClearance(ClearancePopup::ClearanceDataProvider provider =
                                 ClearancePopup::ClearanceDataProvider::GraphApi);

}  // namespace game::social

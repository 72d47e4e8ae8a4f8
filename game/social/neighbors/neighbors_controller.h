// The neighbours panel: the player's relations on three tabs, three to a row. Visit a neighbour's
// store, invite a friend to the game, accept or decline a neighbour request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/model/enums.h"
#include "game/model/json_social.h"
#include "game/shell/platform/webgl_records.h"
#include "game/shell/ui/window.h"
#include "game/social/common/social_common.h"

namespace engine {
class Button;
class RecyclingList;
class Text;
}  // namespace engine

namespace game::shell {
class RemoteImage;
}

namespace game::social {

using model::NeighborsModalWindowTab;
using NeighborAppRequestData = shell::NeighborAppRequestData;
using Relations = std::vector<std::shared_ptr<model::JsonFriend>>;

class NeighborsController;

namespace Neighbors {

class RowCellView : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Container, UserData, UserInvite, PictureMask;
  engine::Ref<engine::Text> TitleText;
  engine::Ref<shell::RemoteImage> previewImage;
  engine::Ref<engine::Button> DeclineActionButton;
  engine::Ref<engine::Button> _actionButton;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(NeighborsController* controller, std::shared_ptr<model::JsonFriend> friend_record);
  void OnClick();
  void OnDecline();
  void DeleteAction();
  const std::shared_ptr<model::JsonFriend>& shown() const { return _friend; }

 private:
  void Draw();
  void Invite();
  void Accept();
  std::string RelationUrl(int64_t friend_id) const;

  std::shared_ptr<model::JsonFriend> _friend;
  NeighborsController* _controller = nullptr;
  engine::RoutineHandle picture_download_;
  ButtonListeners buttons_;
  engine::EventToken picture_token_;
};

class CellView : public engine::Component {
 public:
  std::vector<engine::Ref<RowCellView>> RowCellViews;
  void SetData(NeighborsController* controller, const Relations& data, int starting_index);
};

}  // namespace Neighbors

class NeighborsController : public engine::Component {
 public:
  static constexpr float kRowSize = 244;

  // Set in the scene.
  engine::Ref<engine::RecyclingList> Scroller;
  engine::Ref<engine::GameObject> TabVisitShadow, TabInviteShadow, TabAcceptShadow;
  engine::Ref<engine::Button> TabVisitButton, TabInviteButton, TabAcceptButton, CloseButton,
      BlockRaycastButton;
  engine::Ref<engine::Text> InfoText, MessageText;
  engine::Color activeTabBackground, inactiveTabBackground;
  shell::ui::WindowParts window;
  int NumberOfCellsPerRow = 3;

  static NeighborsController* Instance();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open(NeighborsModalWindowTab tab, bool scroll_to_index);
  void OpenDirectlyVisit(bool scroll_to_index) {
    Open(NeighborsModalWindowTab::Visit, scroll_to_index);
  }
  void OpenDirectlyInvite(bool scroll_to_index) {
    Open(NeighborsModalWindowTab::Invite, scroll_to_index);
  }
  void ChangeTab(NeighborsModalWindowTab tab, bool scroll_to_index);
  void Close();

  int GetNumberOfCells() const;
  float GetCellViewSize(int) const { return kRowSize; }

  // What the cells do to the list once the server (or the dialog) answered.
  void AfterInvite(const std::string& friend_id);
  void AfterAccept(const std::string& friend_id);
  void AfterDecline(const std::string& friend_id);

  NeighborsModalWindowTab active_tab() const { return _activeTab; }
  const Relations& shown() const { return _neighbors; }

 private:
  void ActivateTab(NeighborsModalWindowTab tab);
  void ActiveTabBody(NeighborsModalWindowTab tab);
  void OnTabClick(NeighborsModalWindowTab tab);

  Relations _neighbors;
  NeighborsModalWindowTab _activeTab = NeighborsModalWindowTab::Visit;
  bool _scrollToIndex = false;
  ButtonListeners buttons_;
};

// The relations of one type, ordered by name (equal names keep their order).
Relations RelationsOfType(const std::vector<std::shared_ptr<model::JsonFriend>>& all,
                          std::string_view type);
// The row to jump to: the last relation whose id is `store_id`, by rows of `per_row`; 0 when
// none is.
int ScrollRowFor(const Relations& shown, int64_t store_id, int per_row);

NeighborsController* AddNeighborsPanel();

}  // namespace game::social

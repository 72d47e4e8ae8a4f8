// The malls panel: the open malls of the catalogue on two tabs, the subscribers' malls two to a
// larger row and the regular malls three to a row; a tap opens that mall's store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/enums.h"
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

using model::MallsModalWindowTab;
using Malls = std::vector<std::shared_ptr<model::Mall>>;

class MallRowCellView : public engine::Component {
 public:
  engine::Ref<engine::GameObject> container;
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::GameObject> updatedBadge;
  engine::Ref<shell::RemoteImage> previewImage;
  engine::Ref<engine::Button> _actionButton;

  void OnEnable() override;
  void OnDisable() override;
  void SetData(std::shared_ptr<model::Mall> mall) { InitWithMall(std::move(mall)); }
  void InitWithMall(std::shared_ptr<model::Mall> mall);
  void OnClick();
  const std::shared_ptr<model::Mall>& shown() const { return _mall; }

 private:
  void RequestPicture();
  std::shared_ptr<model::Mall> _mall;
  engine::RoutineHandle picture_load_;
  engine::EventToken click_token_;
  engine::EventToken picture_token_;
};

class VipRowCellView : public MallRowCellView {};
class RegularRowCellView : public MallRowCellView {};

// A row of either template.
class MallsRowView : public engine::Component {
 public:
  std::vector<engine::Ref<MallRowCellView>> RowCellViews;
  void SetData(const Malls& data, int starting_index);
};
class VipCellView : public MallsRowView {};
class RegularCellView : public MallsRowView {};

class MallsController : public engine::Component {
 public:
  static constexpr float kRegularRowSize = 425;
  static constexpr float kVipRowSize = 688;

  // Set in the scene.
  engine::Ref<engine::RecyclingList> Scroller;
  engine::Ref<engine::GameObject> TabVipShadow, TabRegularShadow;
  engine::Ref<engine::Button> TabVipButton, TabRegularButton, CloseButton, BlockRaycastButton;
  engine::Color activeTabBackground, inactiveTabBackground;
  shell::ui::WindowParts window;
  int vipNumberOfCellsPerRow = 2;
  int regularNumberOfCellsPerRow = 3;

  static MallsController* Instance();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open(MallsModalWindowTab tab, bool scroll_to_index);
  void OpenDirectlyVip(bool scroll_to_index) { Open(MallsModalWindowTab::Vip, scroll_to_index); }
  void OpenDirectlyRegular(bool scroll_to_index) {
    Open(MallsModalWindowTab::Regular, scroll_to_index);
  }
  void ChangeTab(MallsModalWindowTab tab);
  void Close();

  int CellsPerRow() const;
  int GetNumberOfCells() const;
  float GetCellViewSize(int) const;

  MallsModalWindowTab active_tab() const { return _activeTab; }
  const Malls& shown() const { return _malls; }

 private:
  void ActiveteTab(MallsModalWindowTab tab);
  void ActiveTabBody(MallsModalWindowTab tab);
  void OnTabClick(MallsModalWindowTab tab);

  Malls _malls;
  MallsModalWindowTab _activeTab = MallsModalWindowTab::Regular;
  bool _scrollToIndex = false;
  ButtonListeners buttons_;
};

// The row to jump to: the last mall whose id is `store_id`, by rows of `per_row`; 0 when none is.
int MallScrollRowFor(const Malls& shown, int64_t store_id, int per_row);

MallsController* AddMallsPanel();

}  // namespace game::social

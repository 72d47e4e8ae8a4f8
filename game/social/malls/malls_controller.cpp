/*
 * Drives a tabbed window of malls, from the catalogue's list to rows to cells, and builds its
 * widgets in code. Changing tab stores the tab first, then fetches that tab's malls and reloads
 * the recycling list, because row size, row count and row template are all worked out from the
 * stored tab. The list's binder hands a row its slice of the shared mall list, and the cells load
 * their own pictures. A tap writes the store id, floor and overlay to global state before the
 * visit starts. AddMallsPanel sets up the tracked instance and registers its opener.
 */
#include "game/social/malls/malls_controller.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/store_seams.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/social/common/social_common.h"
#include "game/social/common/social_widgets.h"
#include "game/store/store_openers.h"

namespace game::social {

using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

engine::Ref<MallsController> g_malls;

// The rows are laid out at half the list's row sizes, to fit the window.
constexpr float kLayoutScale = 0.5f;

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

}  // namespace

int MallScrollRowFor(const Malls& shown, int64_t store_id, int per_row) {
  std::string id = std::to_string(store_id);
  int index = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] && shown[i]->Id && *shown[i]->Id == id) index = static_cast<int>(i);
  }
  // Integer division gives the row: index 7 is row 2 at three to a row and row 3 at two. The test
  // keeps a zero per_row from dividing.
  return per_row > 0 ? index / per_row : 0;
}

// ---- a mall cell ------------------------------------------------------------------------------

void MallRowCellView::OnEnable() {
  if (_actionButton) click_token_ = _actionButton->on_click().AddListener([this] { OnClick(); });
  if (previewImage) {
    engine::Ref<engine::Image> picture = previewImage->image;
    picture_token_ = previewImage->SpriteReady.Subscribe(
        [this, picture](shell::RemoteImage*, std::shared_ptr<engine::Sprite>) {
          StartRoutine(FadeInPicture(picture));
        });
  }
  // RequestPicture turns down a cell that is not active yet, so a mall set before this point gets
  // its picture here.
  RequestPicture();
}

void MallRowCellView::OnDisable() {
  if (_actionButton && click_token_) _actionButton->on_click().RemoveListener(click_token_);
  if (previewImage && picture_token_) previewImage->SpriteReady.Unsubscribe(picture_token_);
  click_token_ = {};
  picture_token_ = {};
  picture_load_ = {};
}

// The list reuses cells, so this must undo the former mall as well as show the new one. Null marks
// a slot past the end of the data: its container is hidden and a load still held is stopped.
void MallRowCellView::InitWithMall(std::shared_ptr<model::Mall> mall) {
  _mall = std::move(mall);
  if (container) container->SetActive(_mall != nullptr);
  if (picture_load_.valid()) StopRoutine(picture_load_);
  picture_load_ = {};
  if (!_mall) return;
  if (titleText) titleText->SetText(_mall->Name ? *_mall->Name : "");
  if (updatedBadge) updatedBadge->SetActive(_mall->Status == model::Mall::MallStatus::Updated);
  // Hides the former mall's picture. RequestPicture turns the image on again just when it has a
  // URL and a numeric id, so a mall lacking either shows the bare face.
  if (previewImage && previewImage->image) previewImage->image->SetEnabled(false);
  RequestPicture();
}

void MallRowCellView::RequestPicture() {
  if (!_mall || !previewImage || !game_object().active_in_hierarchy()) return;
  std::string url = net::UrlManager::Instance().BuildCdnUrl(_mall->Asset);
  if (url.empty()) return;
  std::optional<int64_t> id = ParseAddressId(_mall->Id ? *_mall->Id : "", "mall");
  if (!id) return;
  if (previewImage->image) previewImage->image->SetEnabled(true);
  // InitWithMall and OnEnable may both ask for the same mall, so a load still held is stopped
  // before another begins.
  if (picture_load_.valid()) StopRoutine(picture_load_);
  if (net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform) {
    picture_load_ = StartRoutine(previewImage->DownloadImage(url, true));
  } else {
    std::string text = std::to_string(*id);
    picture_load_ = StartRoutine(previewImage->DownloadAssetBundle(
        text,
        net::UrlManager::Instance().BuildAssetBundleUrl(text, model::AssetBundleType::MallPreview),
        1, true));
  }
}

void MallRowCellView::OnClick() {
  // The button sits outside the container and can still be tapped when an empty slot hides it,
  // hence the test of the container.
  if (!container || !container->active_self() || !_mall) return;
  PlayClick();
  std::optional<int64_t> id = ParseAddressId(_mall->Id ? *_mall->Id : "", "mall");
  if (!id) return;
  // These globals are set before Visit so that the store it opens is this mall's, entered on floor
  // 1. An id that does not parse has already returned with nothing changed.
  net::Auth::SetStoreId(*id);
  net::Auth::SetStoreFloor(1);
  shell::MallStoreOverlay::Set(_mall->Overlay);
  Visit(store::StoreOpeners::Get().VisitMall, *id, "MallStore visit");
  // The panel outlives the scene change; left open it would cover the mall's store.
  if (MallsController* panel = MallsController::Instance()) panel->Close();
}

void MallsRowView::SetData(const Malls& data, int starting_index) {
  for (size_t i = 0; i < RowCellViews.size(); ++i) {
    if (!RowCellViews[i]) continue;
    // Row 2 of a three-cell template starts at 6, so with 8 malls the cells get 6, 7 and null, and
    // the last one hides its container.
    size_t index = static_cast<size_t>(starting_index) + i;
    RowCellViews[i]->SetData(index < data.size() ? data[index] : nullptr);
  }
}

// ---- the panel --------------------------------------------------------------------------------

MallsController* MallsController::Instance() { return g_malls.get(); }

void MallsController::OnDestroy() {
  // A newer panel may have taken the pointer over; the comparison keeps an older one's destruction
  // from clearing it.
  if (g_malls.get() == this) g_malls = nullptr;
}

void MallsController::OnEnable() {
  buttons_.Add(TabVipButton.get(), [this] { OnTabClick(MallsModalWindowTab::Vip); });
  buttons_.Add(TabRegularButton.get(), [this] { OnTabClick(MallsModalWindowTab::Regular); });
  buttons_.AddClose(CloseButton.get(), BlockRaycastButton.get(), [this] { Close(); });
}

void MallsController::OnDisable() { buttons_.Clear(); }

void MallsController::Open(MallsModalWindowTab tab, bool scroll_to_index) {
  // Set before ChangeTab, which ends by reading it in ActiveTabBody. It keeps its value until the
  // next Open, so tab taps in between follow it too.
  _scrollToIndex = scroll_to_index;
  OpenPanelWindow(window);
  ChangeTab(tab);
}

void MallsController::ChangeTab(MallsModalWindowTab tab) {
  // The stored tab has to change first: in the other order the new malls would be counted and laid
  // out by the former tab's cells per row.
  ActiveteTab(tab);
  ActiveTabBody(tab);
}

void MallsController::Close() { shell::ui::CloseWindow(window); }

void MallsController::OnTabClick(MallsModalWindowTab tab) {
  if (tab == _activeTab) return;
  PlayClick();
  ChangeTab(tab);
}

void MallsController::ActiveteTab(MallsModalWindowTab tab) {
  if (shell::GameManager* m = Manager()) m->mallsDefaultActiveCategory = tab;
  _activeTab = tab;
  HighlightTab({{TabVipButton, TabVipShadow}, {TabRegularButton, TabRegularShadow}},
               static_cast<size_t>(tab), activeTabBackground, inactiveTabBackground);
}

// Must agree with the cells built into each row template, 2 and 3 in AddMallsPanel. The binder
// steps by this number, so a larger one would skip malls and a smaller one would repeat them.
int MallsController::CellsPerRow() const {
  return _activeTab == MallsModalWindowTab::Regular ? regularNumberOfCellsPerRow
                                                    : vipNumberOfCellsPerRow;
}

int MallsController::GetNumberOfCells() const { return RowCount(_malls.size(), CellsPerRow()); }

float MallsController::GetCellViewSize(int) const {
  return _activeTab == MallsModalWindowTab::Regular ? kRegularRowSize : kVipRowSize;
}

void MallsController::ActiveTabBody(MallsModalWindowTab tab) {
  shell::GameManager* m = Manager();
  auto catalogue = m ? m->CatalogueController() : nullptr;
  _malls = !catalogue                            ? Malls()
           : tab == MallsModalWindowTab::Regular ? catalogue->GetRegularMalls()
                                                 : catalogue->GetVipMalls();
  if (!Scroller) return;
  // Regular rows come to 425 * 0.5 = 212.5 and VIP rows to 344, a little more than their cells'
  // heights of 200 and 330.
  Scroller->row_size = GetCellViewSize(0) * kLayoutScale;
  Scroller->SetItemCount(GetNumberOfCells());
  Scroller->Reload();
  if (_scrollToIndex) {
    int row = MallScrollRowFor(_malls, net::Auth::StoreId(), CellsPerRow());
    if (row != 0) Scroller->JumpToRow(row);
  }
}

// ---- the layout -------------------------------------------------------------------------------

namespace {

template <class Cell>
Cell* BuildMallCell(engine::Transform* parent, int column, engine::Vector2 size, float step) {
  // With a step of 326 the left edges are 12, 338 and 664; cells 310 wide leave gaps of 16 and end
  // at 974, inside the 992 wide list.
  engine::RectTransform* node = shell::ui::Node(parent, "Mall " + std::to_string(column),
                                                Anchor::kLeft, {12 + step * column, 0}, size);
  auto* hit = node->game_object().AddComponent<engine::Image>();
  // An almost clear image gives the button an area to be tapped; the face, picture and badge above
  // it let raycasts through.
  hit->SetColor({1, 1, 1, 0.01f});
  auto* button = node->game_object().AddComponent<engine::Button>();
  auto* cell = node->game_object().AddComponent<Cell>();
  cell->_actionButton = button;
  engine::RectTransform* container = shell::ui::FullNode(&node->transform(), "Container");
  cell->container = &container->game_object();
  engine::Image* face =
      shell::ui::FullPanel(&container->transform(), "Face", engine::Color::White());
  face->SetRaycastTarget(false);
  engine::Image* picture = shell::ui::Icon(&container->transform(), "Picture", nullptr,
                                           Anchor::kTop, {0, -10}, {size.x - 20, size.y - 70});
  picture->SetPreserveAspect(true);
  picture->SetRaycastTarget(false);
  auto* remote = picture->game_object().AddComponent<shell::RemoteImage>();
  remote->image = picture;
  cell->previewImage = remote;
  cell->titleText =
      shell::ui::Label(&container->transform(), "TitleText", "", {Theme::kBodySize, Theme::Ink()},
                       Anchor::kBottom, {0, 10}, {size.x - 20, 40});
  engine::Image* badge = shell::ui::Panel(&container->transform(), "UpdatedBadge", Theme::Accent(),
                                          Anchor::kTopRight, {-8, -8}, {110, 32});
  badge->SetRaycastTarget(false);
  shell::ui::Label(&badge->transform(), "Text", "Updated", {Theme::kSmallSize, Theme::InkOnDark()});
  cell->updatedBadge = &badge->game_object();
  return cell;
}

template <class Row, class Cell>
engine::GameObject* BuildMallRow(engine::Transform* parent, int cells, engine::Vector2 size,
                                 float step) {
  engine::RectTransform* row = engine::RectTransform::Create(cells == 2 ? "VipRow" : "Row", parent);
  auto* view = row->game_object().AddComponent<Row>();
  for (int column = 0; column < cells; ++column) {
    view->RowCellViews.push_back(BuildMallCell<Cell>(&row->transform(), column, size, step));
  }
  return &row->game_object();
}

}  // namespace

MallsController* AddMallsPanel() {
  shell::ui::WindowParts parts =
      BuildPanelWindow(PanelCanvas("MallsCanvas"), "MallsPanel", "Malls", {1060, 660});
  auto* panel = parts.root->AddComponent<MallsController>();
  g_malls = panel;
  TakePanelWindow(*panel, parts);
  engine::Transform* content = parts.content;
  TabLook vip = BuildTab(content, "TabVipButton", "VIP", 0);
  TabLook regular = BuildTab(content, "TabRegularButton", "Malls", 232);
  panel->TabVipButton = vip.button;
  panel->TabVipShadow = vip.shadow;
  panel->TabRegularButton = regular.button;
  panel->TabRegularShadow = regular.shadow;
  // The template passed here is number 0 and the one added below is number 1, which the chooser
  // relies on.
  ListParts list = BuildFriendList(
      content, {992, 452}, {0, -68}, MallsController::kRegularRowSize * kLayoutScale,
      [](engine::Transform* parent) {
        return BuildMallRow<VipCellView, VipRowCellView>(parent, 2, {476, 330}, 490);
      });
  list.loading->game_object().SetActive(false);
  list.list->AddTemplate([](engine::Transform* parent) {
    return BuildMallRow<RegularCellView, RegularRowCellView>(parent, 3, {310, 200}, 326);
  });
  // The callbacks held by the panel's own list take a plain pointer. The opener further down is
  // kept in a global and may be called after the panel is gone, so it holds a Ref and tests it.
  MallsController* self = panel;
  list.list->SetTemplateChooser(
      [self](int) { return self->active_tab() == MallsModalWindowTab::Vip ? 0 : 1; });
  list.list->SetCellBinder([self](engine::GameObject& view, int row) {
    int n = self->CellsPerRow();
    int start = row * n;
    NameListView(view, "Cell " + std::to_string(start) + " to " + std::to_string(start + n - 1));
    if (auto* cells = view.GetComponent<MallsRowView>()) cells->SetData(self->shown(), start);
  });
  panel->Scroller = list.list;
  engine::Ref<MallsController> ref(panel);
  store::StoreOpeners::Get().OpenMalls = [ref] {
    shell::GameManager* m = Manager();
    if (ref) ref->Open(m ? m->mallsDefaultActiveCategory : MallsModalWindowTab::Regular, true);
  };
  parts.root->SetActive(false);
  return panel;
}

}  // namespace game::social

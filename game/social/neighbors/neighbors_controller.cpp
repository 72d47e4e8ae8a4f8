/*
 * Shows the player's relations on three tabs, each a filter by type text over the one friends list
 * that the game manager's user holds. Changing tab stores the tab, gathers and sorts the matching
 * records and reloads the recycling list, whose binder fills the rows. The record's type decides
 * what a tap does: visit, invite or accept. Requests to the server run on the panel, not on the
 * cell; an accept or decline that succeeds looks the panel up again, alters the friends list by id
 * and rebuilds a tab. Records are shared by pointer, so the shown list and the user's list refer
 * to the same ones.
 */
#include "game/social/neighbors/neighbors_controller.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/json/json.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/social/common/social_common.h"
#include "game/social/common/social_widgets.h"
#include "game/store/store_openers.h"

namespace game::social {

using model::SystemMessageType;
using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

engine::Ref<NeighborsController> g_neighbors;

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// Erases from the user's own list, not from the shown one, so the panel must be rebuilt
// afterwards. Each record with this id goes, whatever its type. The id must not refer into a
// record being erased, which is why the callbacks pass their own copy.
void RemoveRelations(const std::string& id) {
  shell::GameManager* m = Manager();
  if (!m) return;
  auto& all = *m->User()->friends;
  all.erase(std::remove_if(all.begin(), all.end(), [&](const auto& r) { return r && r->id == id; }),
            all.end());
}

}  // namespace

Relations RelationsOfType(const std::vector<std::shared_ptr<model::JsonFriend>>& all,
                          std::string_view type) {
  Relations shown;
  for (const auto& relation : all) {
    // Nulls are dropped here, and the sort and ScrollRowFor rely on that when they read the
    // records unchecked.
    if (relation && relation->type == type) shown.push_back(relation);
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const auto& a, const auto& b) { return a->name < b->name; });
  return shown;
}

int ScrollRowFor(const Relations& shown, int64_t store_id, int per_row) {
  std::string id = std::to_string(store_id);
  int index = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->id == id) index = static_cast<int>(i);
  }
  // With three to a row, index 7 gives row 2. No match leaves index 0 and so row 0, for which the
  // caller makes no jump.
  return per_row > 0 ? index / per_row : 0;
}

// ---- a friend cell ----------------------------------------------------------------------------

namespace Neighbors {

void RowCellView::OnEnable() {
  buttons_.Add(_actionButton.get(), [this] { OnClick(); });
  buttons_.Add(DeclineActionButton.get(), [this] { OnDecline(); });
  if (previewImage) {
    engine::Ref<engine::Image> picture = previewImage->image;
    picture_token_ = previewImage->SpriteReady.Subscribe(
        [this, picture](shell::RemoteImage*, std::shared_ptr<engine::Sprite>) {
          StartRoutine(FadeInPicture(picture));
          // The mask stays hidden until a picture has arrived, so no empty frame or former
          // friend's face is shown.
          if (PictureMask) PictureMask->SetActive(true);
        });
  }
  if (_friend) Draw();
}

void RowCellView::OnDisable() {
  buttons_.Clear();
  if (previewImage && picture_token_) previewImage->SpriteReady.Unsubscribe(picture_token_);
  picture_token_ = {};
  picture_download_ = {};
}

// Clears the cell for reuse, then fills it. A null record, given for slots past the end of the
// list, hides the container and goes no further than the clearing.
void RowCellView::SetData(NeighborsController* controller,
                          std::shared_ptr<model::JsonFriend> friend_record) {
  _controller = controller;
  _friend = std::move(friend_record);
  if (Container) Container->SetActive(_friend != nullptr);
  // A recycled cell keeps nothing of the friend it showed before.
  if (DeclineActionButton) DeclineActionButton->game_object().SetActive(false);
  if (PictureMask) PictureMask->SetActive(false);
  // A download begun for the former friend could otherwise deliver its picture into this cell.
  if (picture_download_.valid()) StopRoutine(picture_download_);
  picture_download_ = {};
  if (!_friend) return;
  if (TitleText) TitleText->SetText(_friend->name);
  // Draw starts a routine, so an inactive cell leaves it to OnEnable.
  if (game_object().active_in_hierarchy()) Draw();
}

void RowCellView::Draw() {
  if (!_friend) return;
  // A new friend shows the invite face alone: the return comes before the decline button and the
  // picture are touched.
  if (_friend->IsNew) {
    if (UserData) UserData->SetActive(false);
    if (UserInvite) UserInvite->SetActive(true);
    return;
  }
  if (UserData) UserData->SetActive(true);
  if (UserInvite) UserInvite->SetActive(false);
  if (DeclineActionButton) DeclineActionButton->game_object().SetActive(_friend->type == "Request");
  if (PictureMask) PictureMask->SetActive(false);
  std::optional<int64_t> id = ParseAddressId(_friend->id, "relation");
  if (!id || !previewImage) return;
  // Draw may run twice for one friend, from SetData and then from OnEnable, so a download still
  // held is stopped first.
  if (picture_download_.valid()) StopRoutine(picture_download_);
  picture_download_ = StartRoutine(previewImage->DownloadImage(GraphPictureUrl(*id), true));
}

// Accept, decline and delete share this address; what tells them apart is the Net method called
// with it.
std::string RowCellView::RelationUrl(int64_t friend_id) const {
  return net::UrlManager::Instance().BuildApiUrl(
      net::UrlManager::UserActionRelations,
      {{"userId", std::to_string(net::Auth::UserId())},
       {"friendId", std::to_string(friend_id)},
       {"apiToken", net::Auth::AccessToken()},
       {"buildVersion", net::Settings::ApplicationVersion()}});
}

void RowCellView::OnClick() {
  // The button lies outside the container, so empty slots must be turned away here. A record of
  // some other type than the three below just clicks.
  if (!Container || !Container->active_self() || !_friend) return;
  PlayClick();
  if (_friend->type == "Neighbor") {
    std::optional<int64_t> id = ParseAddressId(_friend->id, "neighbour");
    if (!id) return;
    // A neighbour's id doubles as the id of their store, so 42 goes into both. All three values
    // are set before Visit so that it finds them in place.
    net::Auth::SetNeighborId(*id);
    net::Auth::SetStoreId(*id);
    net::Auth::SetStoreFloor(1);
    Visit(store::StoreOpeners::Get().VisitNeighbor, *id, "NeighborStore visit");
    // The panel outlives the scene change; left open it would cover the friend's store.
    if (NeighborsController* panel = NeighborsController::Instance()) panel->Close();
  } else if (_friend->type == "Friend") {
    Invite();
  } else if (_friend->type == "Request") {
    Accept();
  }
}

// OnClick has already made sure of _friend, which this reads unchecked.
void RowCellView::Invite() {
  if (net::Auth::IsGuest()) {
    ShowMessage("This option is only available when you connect with Facebook!",
                SystemMessageType::Alert);
    return;
  }
  std::optional<int64_t> id = ParseAddressId(_friend->id, "friend");
  if (!id) return;
  NeighborAppRequestData record{"friend_invite_i", std::to_string(net::Auth::UserId())};
  AppRequest request;
  request.message = "Play Quillora and we both get bonus Mall Credit to go shopping!";
  request.to = {std::to_string(*id)};
  request.web_filter = "app_non_users";
  request.web_max_recipients = 50;
  request.data = engine::json::Write(record);
  // Copied because the answer comes later, when the cell may show another friend or be gone; the
  // callback holds neither the cell nor its record.
  std::string friend_id = _friend->id;
  // Whatever the dialog answers, the friend leaves the list for this run.
  SendAppRequest(request, [friend_id](std::optional<std::vector<std::string>>) {
    if (NeighborsController* panel = NeighborsController::Instance()) panel->AfterInvite(friend_id);
  });
}

void RowCellView::Accept() {
  shell::GameManager* m = Manager();
  std::optional<int64_t> id = ParseAddressId(_friend->id, "neighbour request");
  if (!m || !id || !_controller) return;
  // Shown after the checks, since an early return past this point would leave the overlay up. Both
  // answers take it down.
  ShowOverlay();
  std::string friend_id = _friend->id;
  // Started on the panel because a cell can be recycled or disabled while the server answers. On
  // success the tab is rebuilt before the overlay is hidden; on failure the list is left as it
  // was, so the request can be tapped again.
  _controller->StartRoutine(m->Net()->RequestAcceptNeighbor(
      RelationUrl(*id),
      [friend_id] {
        if (NeighborsController* panel = NeighborsController::Instance()) {
          panel->AfterAccept(friend_id);
        }
        HideOverlay();
      },
      [] { HideOverlay(); }));
}

void RowCellView::OnDecline() {
  PlayClick();
  shell::GameManager* m = Manager();
  // The decline button has its own listener and does not pass through OnClick, so _friend is
  // tested here.
  if (!m || !_friend || !_controller) return;
  std::optional<int64_t> id = ParseAddressId(_friend->id, "neighbour request");
  if (!id) return;
  ShowOverlay();
  std::string friend_id = _friend->id;
  _controller->StartRoutine(m->Net()->RequestDeclineNeighbor(
      RelationUrl(*id),
      [friend_id] {
        if (NeighborsController* panel = NeighborsController::Instance()) {
          panel->AfterDecline(friend_id);
        }
        HideOverlay();
      },
      [] { HideOverlay(); }));
}

void RowCellView::DeleteAction() {
  shell::GameManager* m = Manager();
  if (!m || !_friend || !_controller) return;
  std::optional<int64_t> id = ParseAddressId(_friend->id, "relation");
  if (!id) return;
  ShowOverlay();
  _controller->StartRoutine(m->Net()->RequestDeleteNeighbor(
      RelationUrl(*id), [] { HideOverlay(); }, [] { HideOverlay(); }));
}

void CellView::SetData(NeighborsController* controller, const Relations& data, int starting_index) {
  for (size_t i = 0; i < RowCellViews.size(); ++i) {
    if (!RowCellViews[i]) continue;
    // For row 1 the start is 3; with 5 friends the cells get 3, 4 and null.
    size_t index = static_cast<size_t>(starting_index) + i;
    RowCellViews[i]->SetData(controller, index < data.size() ? data[index] : nullptr);
  }
}

}  // namespace Neighbors

// ---- the panel --------------------------------------------------------------------------------

NeighborsController* NeighborsController::Instance() { return g_neighbors.get(); }

void NeighborsController::OnDestroy() {
  // An older panel being destroyed must not clear the pointer of its successor.
  if (g_neighbors.get() == this) g_neighbors = nullptr;
}

void NeighborsController::OnEnable() {
  buttons_.Add(TabVisitButton.get(), [this] { OnTabClick(NeighborsModalWindowTab::Visit); });
  buttons_.Add(TabInviteButton.get(), [this] { OnTabClick(NeighborsModalWindowTab::Invite); });
  buttons_.Add(TabAcceptButton.get(), [this] { OnTabClick(NeighborsModalWindowTab::Accept); });
  buttons_.AddClose(CloseButton.get(), BlockRaycastButton.get(), [this] { Close(); });
  if (MessageText) MessageText->game_object().SetActive(false);
}

void NeighborsController::OnDisable() { buttons_.Clear(); }

void NeighborsController::Open(NeighborsModalWindowTab tab, bool scroll_to_index) {
  OpenPanelWindow(window);
  ChangeTab(tab, scroll_to_index);
}

void NeighborsController::ChangeTab(NeighborsModalWindowTab tab, bool scroll_to_index) {
  // Set on each change, so a tab tap, which passes false, does not jump, while Open takes its
  // caller's choice.
  _scrollToIndex = scroll_to_index;
  ActivateTab(tab);
  ActiveTabBody(tab);
}

void NeighborsController::Close() { shell::ui::CloseWindow(window); }

void NeighborsController::OnTabClick(NeighborsModalWindowTab tab) {
  if (tab == _activeTab) return;
  PlayClick();
  ChangeTab(tab, false);
}

void NeighborsController::ActivateTab(NeighborsModalWindowTab tab) {
  // Kept on the game manager for the opener, which starts from the last tab used.
  if (shell::GameManager* m = Manager()) m->neighborsDefaultActiveCategory = tab;
  _activeTab = tab;
  HighlightTab({{TabVisitButton, TabVisitShadow},
                {TabInviteButton, TabInviteShadow},
                {TabAcceptButton, TabAcceptShadow}},
               static_cast<size_t>(tab), activeTabBackground, inactiveTabBackground);
}

void NeighborsController::ActiveTabBody(NeighborsModalWindowTab tab) {
  if (MessageText) MessageText->game_object().SetActive(false);
  shell::GameManager* m = Manager();
  // These words must match the record types that OnClick tests. A tab that is neither Visit nor
  // Invite counts as the requests tab.
  const char* type = tab == NeighborsModalWindowTab::Visit    ? "Neighbor"
                     : tab == NeighborsModalWindowTab::Invite ? "Friend"
                                                              : "Request";
  // Filtered afresh from the user's list each time, which is how the changes made by the After
  // methods become visible.
  _neighbors = m ? RelationsOfType(*m->User()->friends, type) : Relations();
  const char* info = tab == NeighborsModalWindowTab::Visit
                         ? "Tap on your friends icons to visit their stores!"
                     : tab == NeighborsModalWindowTab::Invite
                         ? "Play together! Tap on your friends icons to invite them to Quillora."
                         : "Tap on the invitation icon to accept the friend request!";
  if (InfoText) InfoText->SetText(info);
  if (tab == NeighborsModalWindowTab::Accept && _neighbors.empty() && MessageText) {
    MessageText->SetText("No new requests currently");
    MessageText->game_object().SetActive(true);
  }
  if (!Scroller) return;
  Scroller->SetItemCount(GetNumberOfCells());
  Scroller->Reload();
  if (_scrollToIndex) {
    // The jump goes to the friend whose store is the current one, and it has to follow the reload,
    // which sets up the rows it refers to.
    int row = ScrollRowFor(_neighbors, net::Auth::StoreId(), NumberOfCellsPerRow);
    if (row > 0) Scroller->JumpToRow(row);
  }
}

int NeighborsController::GetNumberOfCells() const {
  return RowCount(_neighbors.size(), NumberOfCellsPerRow);
}

// Takes the same steps as ChangeTab with Invite and true, so the player ends up on the Invite tab
// even after moving to another while the dialog was open.
void NeighborsController::AfterInvite(const std::string& friend_id) {
  RemoveRelations(friend_id);
  _scrollToIndex = true;
  ActivateTab(NeighborsModalWindowTab::Invite);
  ActiveTabBody(NeighborsModalWindowTab::Invite);
}

void NeighborsController::AfterAccept(const std::string& friend_id) {
  if (shell::GameManager* m = Manager()) {
    for (auto& relation : *m->User()->friends) {
      // The record is kept and retyped, so it leaves the Requests tab and turns up under Visit
      // without being fetched again.
      if (relation && relation->id == friend_id) relation->type = "Neighbor";
    }
  }
  _scrollToIndex = true;
  ActivateTab(NeighborsModalWindowTab::Accept);
  ActiveTabBody(NeighborsModalWindowTab::Accept);
}

// Unlike an accepted friend, a declined one is taken out of the user's list altogether, so no tab
// shows it.
void NeighborsController::AfterDecline(const std::string& friend_id) {
  RemoveRelations(friend_id);
  _scrollToIndex = true;
  ActivateTab(NeighborsModalWindowTab::Accept);
  ActiveTabBody(NeighborsModalWindowTab::Accept);
}

// ---- the layout -------------------------------------------------------------------------------

namespace {

engine::GameObject* BuildFriendCell(engine::Transform* parent, int column) {
  // Left edges fall at 12, 332 and 652; cells 300 wide leave gaps of 20 and end at 952, inside the
  // 992 wide list.
  engine::RectTransform* cell =
      shell::ui::Node(parent, "Friend " + std::to_string(column), Anchor::kLeft,
                      {12 + 320.0f * column, 0}, {300, 228});
  auto* button_image = cell->game_object().AddComponent<engine::Image>();
  // Nearly clear, it gives the button an area to be tapped across the whole cell; the face above
  // it lets raycasts through.
  button_image->SetColor({1, 1, 1, 0.01f});
  auto* button = cell->game_object().AddComponent<engine::Button>();
  auto* view = cell->game_object().AddComponent<Neighbors::RowCellView>();
  view->_actionButton = button;
  // Kept apart from the cell so that an empty slot can be hidden while the cell's own component
  // stays active for reuse.
  engine::RectTransform* container = shell::ui::FullNode(&cell->transform(), "Container");
  view->Container = &container->game_object();
  engine::Image* face =
      shell::ui::FullPanel(&container->transform(), "Face", engine::Color::White());
  face->SetRaycastTarget(false);
  engine::RectTransform* data = shell::ui::FullNode(&container->transform(), "UserData");
  view->UserData = &data->game_object();
  FriendPicture picture = BuildFriendPicture(&data->transform(), {90, 20}, 120);
  view->previewImage = picture.remote;
  view->PictureMask = picture.mask;
  engine::RectTransform* invite = shell::ui::FullNode(&container->transform(), "UserInvite");
  shell::ui::Label(&invite->transform(), "New", "New!", {Theme::kHeadingSize, Theme::Accent()},
                   Anchor::kCenter, {0, 20}, {200, 60});
  invite->game_object().SetActive(false);
  view->UserInvite = &invite->game_object();
  view->TitleText =
      shell::ui::Label(&container->transform(), "TitleText", "", {Theme::kBodySize, Theme::Ink()},
                       Anchor::kBottom, {0, 12}, {280, 40});
  view->DeclineActionButton = shell::ui::CaptionedButton(&container->transform(), "DeclineButton",
                                                         "x", shell::ui::SecondaryButton(),
                                                         Anchor::kTopRight, {-8, -8}, {44, 44});
  return &cell->game_object();
}

engine::GameObject* BuildRow(engine::Transform* parent) {
  engine::RectTransform* row = engine::RectTransform::Create("Row", parent);
  auto* view = row->game_object().AddComponent<Neighbors::CellView>();
  // Three must equal NumberOfCellsPerRow: the binder steps by that number, and a mismatch would
  // skip or repeat friends.
  for (int column = 0; column < 3; ++column) {
    view->RowCellViews.push_back(
        BuildFriendCell(&row->transform(), column)->GetComponent<Neighbors::RowCellView>());
  }
  return &row->game_object();
}

}  // namespace

NeighborsController* AddNeighborsPanel() {
  shell::ui::WindowParts parts =
      BuildPanelWindow(PanelCanvas("NeighborsCanvas"), "NeighborsPanel", "Neighbors", {1060, 660});
  auto* panel = parts.root->AddComponent<NeighborsController>();
  g_neighbors = panel;
  TakePanelWindow(*panel, parts);
  engine::Transform* content = parts.content;
  TabLook visit = BuildTab(content, "TabVisitButton", "Visit", 0);
  TabLook invite = BuildTab(content, "TabInviteButton", "Invite", 232);
  TabLook accept = BuildTab(content, "TabAcceptButton", "Requests", 464);
  panel->TabVisitButton = visit.button;
  panel->TabVisitShadow = visit.shadow;
  panel->TabInviteButton = invite.button;
  panel->TabInviteShadow = invite.shadow;
  panel->TabAcceptButton = accept.button;
  panel->TabAcceptShadow = accept.shadow;
  panel->InfoText = shell::ui::Label(content, "InfoText", "", {Theme::kSmallSize, Theme::Muted()},
                                     Anchor::kTop, {0, -64}, {992, 32});
  ListParts list =
      BuildFriendList(content, {992, 430}, {0, -100}, NeighborsController::kRowSize, BuildRow);
  panel->Scroller = list.list;
  list.loading->game_object().SetActive(false);
  panel->MessageText =
      shell::ui::Label(content, "MessageText", "", {Theme::kBodySize, Theme::Muted()},
                       Anchor::kCenter, {0, -40}, {800, 48});
  NeighborsController* self = panel;
  list.list->SetCellBinder([self](engine::GameObject& view, int row) {
    int start = row * self->NumberOfCellsPerRow;
    NameListView(view, "Cell " + std::to_string(start) + " to " +
                           std::to_string(start + self->NumberOfCellsPerRow - 1));
    if (auto* cells = view.GetComponent<Neighbors::CellView>()) {
      cells->SetData(self, self->shown(), start);
    }
  });
  // The opener is kept in a global and may be called after the panel is gone, so it holds a Ref
  // and tests it, where the list's binder uses the plain pointer.
  engine::Ref<NeighborsController> ref(panel);
  store::StoreOpeners::Get().OpenNeighbors = [ref] {
    shell::GameManager* m = Manager();
    if (ref) {
      ref->Open(m ? m->neighborsDefaultActiveCategory : NeighborsModalWindowTab::Visit, true);
    }
  };
  parts.root->SetActive(false);
  return panel;
}

}  // namespace game::social

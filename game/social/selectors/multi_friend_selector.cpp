/*
 * Fetches a list of friends, shows it as a searchable grid and hands the ids the player picks to a
 * callback. A provider builds the records, and the pop-up holds them in two lists: the full one
 * and the one on screen, which share the same record objects. The cells draw a record and report
 * clicks back to the pop-up through the delegate interface, so the maximum is enforced in one
 * place. Searching rebuilds the list on screen, while counting, selecting and sending work on the
 * full one. The provider has to be chosen before a load starts, and InitWithData stores the
 * caller's settings before it starts one.
 */
#include "game/social/selectors/multi_friend_selector.h"

#include <algorithm>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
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

// ---- providers --------------------------------------------------------------------------------

std::shared_ptr<FriendRecords> MultiFriendSelectorDataProviderGraphApi::PrepareResult(
    const model::FbUserFriendsData& friends, const std::vector<std::string>& excludes) {
  auto result = std::make_shared<FriendRecords>();
  for (const auto& user : *friends.data) {
    if (!user) continue;
    // The excluded ids arrive as decimal text, so the numeric id is converted before the
    // comparison.
    std::string id = std::to_string(user->id);
    if (std::find(excludes.begin(), excludes.end(), id) != excludes.end()) {
      engine::Log("skip uid: " + id);
      continue;
    }
    auto record = std::make_shared<MultiFriendSelectorScrollerData>();
    record->Id = id;
    record->Name = user->name;
    // Without a picture the URL stays unset, and RequestUserPicture then skips the download.
    if (user->picture && user->picture->data) record->PictureURL = user->picture->data->url;
    result->push_back(record);
  }
  return result;
}

namespace {

// Made outside the routine's body: GCC 12 mishandles lambdas that capture a routine's locals.
shell::FacebookManager::FriendsCallback Deliver(
    std::vector<std::string> excludes,
    std::function<void(std::shared_ptr<FriendRecords>)> on_done) {
  // The exclusions and the callback are moved into the closure because it runs later, when the
  // parameters of GetFriends are gone. A null reply is replaced by a default friends object, so
  // PrepareResult has something to refer to.
  return [excludes = std::move(excludes),
          on_done = std::move(on_done)](model::Shared<model::FbUserFriendsData> friends) {
    model::FbUserFriendsData empty;
    auto result = MultiFriendSelectorDataProviderGraphApi::PrepareResult(friends ? *friends : empty,
                                                                         excludes);
    if (on_done) on_done(result);
  };
}

}  // namespace

engine::Routine MultiFriendSelectorDataProviderGraphApi::GetFriends(
    std::vector<std::string> excludes,
    std::function<void(std::shared_ptr<FriendRecords>)> on_done) {
  // This is a plain function, not a coroutine: it returns the manager's own routine, and the
  // wrapped callback does the conversion when the friends arrive.
  return shell::FacebookManager::GetFbUserFriendsData(
      Deliver(std::move(excludes), std::move(on_done)));
}

const std::shared_ptr<FriendRecords>& MultiFriendSelectorDataProviderMock::MockData() {
  // Built by the lambda on the first call. Later calls return the same records, including the
  // Selected marks they have gained since.
  static const std::shared_ptr<FriendRecords> data = [] {
    static constexpr const char* kNames[] = {
        "Alice Moreau", "Bianca Rossi", "Chloe Martin", "Daria Novak", "Elena Silva",
        "Fiona Walsh",  "Greta Lind",   "Hana Sato",    "Ines Duarte", "Julia Weber",
        "Kira Ivanova", "Lena Hoffman", "Maya Cohen",   "Nora Berg",   "Olivia Grant",
        "Paula Costa",  "Rosa Alvarez", "Sofia Greco",  "Tara Quinn"};
    auto records = std::make_shared<FriendRecords>();
    // Ids count up by one per name: the first of the 19 gets 100000000501 and the last
    // 100000000519.
    int64_t id = 100000000501LL;
    for (const char* name : kNames) {
      auto record = std::make_shared<MultiFriendSelectorScrollerData>();
      record->Id = std::to_string(id);
      record->Name = name;
      record->PictureURL = GraphPictureUrl(id);
      records->push_back(record);
      ++id;
    }
    return records;
  }();
  return data;
}

engine::Routine MultiFriendSelectorDataProviderMock::GetFriends(
    std::vector<std::string> excludes,
    std::function<void(std::shared_ptr<FriendRecords>)> on_done) {
  (void)excludes;
  // The wait makes the mock answer later, as a network provider would, so the loading label can be
  // seen.
  co_await engine::WaitForSeconds(kDelaySeconds);
  if (on_done) on_done(MockData());
}

// ---- cells ------------------------------------------------------------------------------------

void MultiFriendSelectorCellView::OnEnable() {
  if (spinner) spinner->SetActive(false);
  // A record set while the cell was inactive has had no download yet, because UpdateView leaves it
  // out in that state. It is requested here.
  RequestUserPicture();
  if (actionButton) {
    click_token_ = actionButton->on_click().AddListener([this] { OnActionButtonClick(); });
  }
}

void MultiFriendSelectorCellView::OnDisable() {
  // The record is dropped, so a cell that is enabled again requests no picture until SetData gives
  // it a new one.
  _friend = nullptr;
  if (actionButton && click_token_) actionButton->on_click().RemoveListener(click_token_);
  // Clearing the token keeps a second disable from removing the same listener again.
  click_token_ = {};
}

void MultiFriendSelectorCellView::SetData(FriendRecord friend_record,
                                          IMultiFriendSelectorDelegate* delegate) {
  _friend = std::move(friend_record);
  // Must be set before UpdateView, which asks the delegate whether this friend is selected. A null
  // record is valid and gives a blank slot.
  _mfsDelegate = delegate;
  UpdateView();
}

void MultiFriendSelectorCellView::UpdateView() {
  bool shown = _friend != nullptr;
  // An empty slot hides its parts and not the cell object itself, so the cell can be filled again
  // by a later SetData.
  if (friendName) friendName->game_object().SetActive(shown);
  if (previewImage) previewImage->game_object().SetActive(shown);
  if (actionButton) actionButton->game_object().SetActive(shown);
  if (backgroundImage) backgroundImage->SetEnabled(shown);
  if (!shown) {
    if (spinner) spinner->SetActive(false);
    return;
  }
  if (friendName) friendName->SetText(_friend->Name);
  // The pop-up's full list decides the mark, so a reused cell shows the current state and not the
  // one it had when last drawn.
  if (_mfsDelegate) _friend->Selected = _mfsDelegate->IsFriendSelected(_friend->Id);
  if (actionButtonText) actionButtonText->SetText(_friend->Selected ? "" : "+");
  if (actionButton) {
    if (auto* image = actionButton->game_object().GetComponent<engine::Image>()) {
      // Despite their names these two fields are colours, used to tint the button's image.
      image->SetColor(_friend->Selected ? greenButtonSprite : grayButtonSprite);
    }
  }
  if (actionButtonImage) actionButtonImage->SetActive(_friend->Selected);
  // An inactive cell leaves the download to OnEnable.
  if (game_object().active_in_hierarchy()) RequestUserPicture();
}

void MultiFriendSelectorCellView::RequestUserPicture() {
  if (!_friend || !_friend->PictureURL || _friend->PictureURL->empty() || !previewImage) return;
  // The picture's object is switched on and off separately from the cell, so its own state is
  // checked here as well.
  if (!previewImage->game_object().active_in_hierarchy()) return;
  StartRoutine(previewImage->DownloadImage(*_friend->PictureURL, true));
}

void MultiFriendSelectorCellView::OnActionButtonClick() {
  if (!_friend || !_mfsDelegate) return;
  if (_friend->Selected) {
    // The record changes only if the delegate agrees. At the maximum FriendSelected returns false,
    // the mark stays off and the redraw below shows the cell as before.
    if (_mfsDelegate->FriendUnselected(_friend->Id)) _friend->Selected = false;
  } else if (_mfsDelegate->FriendSelected(_friend->Id)) {
    _friend->Selected = true;
  }
  UpdateView();
}

void MultiFriendSelectorRowCellView::SetData(const FriendRecords& data, int starting_index,
                                             IMultiFriendSelectorDelegate* delegate) {
  for (size_t i = 0; i < columnCellViews.size(); ++i) {
    if (!columnCellViews[i]) continue;
    size_t index = static_cast<size_t>(starting_index) + i;
    // Slots past the end get null and go blank. With 7 friends and a start of 6, column 0 shows
    // data[6] while columns 1 and 2 are empty.
    columnCellViews[i]->SetData(index < data.size() ? data[index] : nullptr, delegate);
  }
}

void MultiFriendSelectorRowCellView::RefreshCellView() {
  for (auto& cell : columnCellViews) {
    if (cell) cell->UpdateView();
  }
}

// ---- the pop-up -------------------------------------------------------------------------------

void MultiFriendSelectorQuilloraPopup::ChooseProvider() {
  if (friendDataProvider == FriendDataProvider::MockObject) {
    // mock_ owns the object and _dataProvider merely points to it. In the other branch the
    // provider is a component of the same game object.
    mock_ = std::make_unique<MultiFriendSelectorDataProviderMock>();
    _dataProvider = mock_.get();
    // The mock loads from OnEnable without InitWithData, so it needs a maximum of its own. A later
    // InitWithData replaces it.
    _selectableMax = 5;
  } else {
    // The component has to be attached beforehand. If the lookup finds none, StartLoad logs a
    // warning and loads nothing.
    _dataProvider = game_object().GetComponent<MultiFriendSelectorDataProviderGraphApi>();
  }
}

void MultiFriendSelectorQuilloraPopup::OnEnable() {
  CloseSoundEnabled = true;
  auto on = [this](engine::Button* button, std::function<void()> action) {
    // Going through buttons_ lets OnDisable drop these listeners with a single Clear.
    buttons_.Add(button, std::move(action));
  };
  on(closeButton.get(), [this] { Close(); });
  // The blocker keeps the lists: the base window's close.
  on(blockRaycastButton.get(), [this] { QuilloraPopupWindow::CloseOnOutOfBoundsAction(); });
  on(searchInputButton.get(), [this] {
    if (searchInputField) Searching(searchInputField->text());
  });
  on(sendButton.get(), [this] { OnSend(); });
  on(selectAllButton.get(), [this] { OnSelectAll(); });
  if (searchInputField) {
    // OnDisable removes these two tokens by position, so the end-edit listener must stay first and
    // the value-changed one second. Both may report the same text; Searching ignores the repeat.
    field_tokens_.push_back(searchInputField->on_end_edit().AddListener(
        [this](const std::string& text) { Searching(text); }));
    field_tokens_.push_back(searchInputField->on_value_changed().AddListener(
        [this](const std::string&) { Searching(searchInputField->text()); }));
    // Cleared without notifying, so the reset does not start a search.
    searchInputField->SetTextWithoutNotify("");
  }
  if (loadingProgressLabel) {
    loadingProgressLabel->game_object().SetActive(true);
    loadingProgressLabel->SetText("Loading...");
  }
  // The graph provider waits for InitWithData, which brings the exclusions and callbacks.
  if (friendDataProvider == FriendDataProvider::MockObject) StartLoad();
}

void MultiFriendSelectorQuilloraPopup::OnDisable() {
  buttons_.Clear();
  if (searchInputField) {
    // Two tokens exist only if the field was there when OnEnable ran, so the count is checked
    // before indexing.
    if (field_tokens_.size() == 2) {
      searchInputField->on_end_edit().RemoveListener(field_tokens_[0]);
      searchInputField->on_value_changed().RemoveListener(field_tokens_[1]);
    }
  }
  // The next OnEnable appends again, and its tokens must land at positions 0 and 1.
  field_tokens_.clear();
}

void MultiFriendSelectorQuilloraPopup::StartLoad() {
  if (!_dataProvider) {
    engine::LogWarning("The multiple friend selector has no friends provider");
    return;
  }
  // The exclusions are passed by value, so the member keeps its copy for another load.
  StartRoutine(_dataProvider->GetFriends(
      _excludedFriends, [this](std::shared_ptr<FriendRecords> data) { OnDataLoaded(data); }));
}

void MultiFriendSelectorQuilloraPopup::InitWithData(
    std::string title, std::optional<std::vector<std::string>> excluded_friends,
    int32_t selectable_max, bool close_on_send,
    std::function<void(std::vector<std::string>)> on_users_selected,
    std::function<void()> on_close) {
  if (titleLabel) titleLabel->SetText(std::move(title));
  // No exclusion list means nobody is excluded. The assignment also removes the exclusions of the
  // previous opening.
  _excludedFriends = excluded_friends ? std::move(*excluded_friends) : std::vector<std::string>();
  _onUsersSelected = std::move(on_users_selected);
  _selectableMax = selectable_max;
  _closeOnSend = close_on_send;
  OnClose = std::move(on_close);
  if (loadingProgressLabel) {
    loadingProgressLabel->game_object().SetActive(true);
    loadingProgressLabel->SetText("Loading...");
  }
  // Comes last: the load reads the exclusions stored above, and its result is shown against the
  // new maximum.
  StartLoad();
}

void MultiFriendSelectorQuilloraPopup::OnDataLoaded(std::shared_ptr<FriendRecords> data) {
  if (data && !data->empty()) {
    if (loadingProgressLabel) loadingProgressLabel->game_object().SetActive(false);
    // Both members point to the same list until a search gives the grid one of its own.
    _unfilteredData = data;
    _scrollerData = data;
    // Forgetting the phrase lets the same term filter the new data; Searching would otherwise
    // return early.
    _currentSearchPhrase.reset();
    LoadData();
  } else {
    if (loadingProgressLabel) loadingProgressLabel->SetText("No one to select from");
    // Fresh empty lists replace a null or empty result, because the other methods dereference both
    // pointers without checking.
    _unfilteredData = std::make_shared<FriendRecords>();
    _scrollerData = _unfilteredData;
    if (friendsScroller) {
      friendsScroller->SetItemCount(0);
      friendsScroller->Reload();
    }
    UpdateView();
  }
}

void MultiFriendSelectorQuilloraPopup::LoadData() {
  // The lists are stored by now, but an inactive pop-up skips the reload and the count update.
  if (!game_object().active_in_hierarchy()) return;
  // The search controls are locked while the grid is being rebuilt and released right after.
  if (searchInputButton) searchInputButton->SetInteractable(false);
  if (searchInputField) searchInputField->SetInteractable(false);
  if (friendsScroller) {
    friendsScroller->SetItemCount(GetNumberOfCells());
    friendsScroller->Reload();
  }
  if (searchInputButton) searchInputButton->SetInteractable(true);
  if (searchInputField) searchInputField->SetInteractable(true);
  UpdateView();
}

int MultiFriendSelectorQuilloraPopup::GetNumberOfCells() const {
  // The scroller's items are rows, not friends, and they are counted from the filtered list.
  return RowCount(_scrollerData->size(), kCellsPerRow);
}

int MultiFriendSelectorQuilloraPopup::SelectedCount() const {
  // Counts the full list, so friends hidden by a search still use up the maximum.
  return static_cast<int>(std::count_if(_unfilteredData->begin(), _unfilteredData->end(),
                                        [](const FriendRecord& r) { return r && r->Selected; }));
}

void MultiFriendSelectorQuilloraPopup::UpdateView() {
  int selected = SelectedCount();
  if (selectedAmountText) {
    selectedAmountText->SetText("Selected " + std::to_string(selected) + " from max " +
                                std::to_string(_selectableMax));
  }
  // Disabled exactly at the maximum. With 7 friends, all selected, and a maximum of 50 the button
  // stays enabled, and a click finds nobody left to mark.
  if (selectAllButton) selectAllButton->SetInteractable(selected != _selectableMax);
  if (sendButton) sendButton->SetInteractable(selected > 0);
}

void MultiFriendSelectorQuilloraPopup::Searching(const std::string& text) {
  std::string term = LowerCase(text);
  // The text is compared in lower case, so a change of case alone does not rebuild the grid.
  if (_currentSearchPhrase && *_currentSearchPhrase == term) return;
  _currentSearchPhrase = term;
  auto shown = std::make_shared<FriendRecords>();
  // Filtering starts from the full list each time, so shortening the term brings friends back. The
  // new list shares the record objects, which keeps their Selected marks.
  for (const auto& record : *_unfilteredData) {
    if (record && (term.empty() || NameMatches(record->Name, term))) shown->push_back(record);
  }
  _scrollerData = shown;
  if (friendsScroller) {
    friendsScroller->SetItemCount(GetNumberOfCells());
    friendsScroller->Reload();
  }
}

bool MultiFriendSelectorQuilloraPopup::FriendSelected(const std::string& friend_id) {
  // The maximum is tested before anything is marked, so a refusal leaves the records untouched.
  if (SelectedCount() >= _selectableMax) return false;
  for (auto& record : *_unfilteredData) {
    if (record && record->Id == friend_id) record->Selected = true;
  }
  UpdateView();
  return true;
}

bool MultiFriendSelectorQuilloraPopup::FriendUnselected(const std::string& friend_id) {
  for (auto& record : *_unfilteredData) {
    if (record && record->Id == friend_id) record->Selected = false;
  }
  UpdateView();
  return true;
}

bool MultiFriendSelectorQuilloraPopup::IsFriendSelected(const std::string& friend_id) {
  for (const auto& record : *_unfilteredData) {
    if (record && record->Id == friend_id) return record->Selected;
  }
  return false;
}

void MultiFriendSelectorQuilloraPopup::OnSelectAll() {
  // The places still free: with a maximum of 50 and 48 selected, room is 2 and the next two
  // unselected friends are marked. The loop follows the order of the full list, whatever the
  // search shows.
  int room = _selectableMax - SelectedCount();
  for (auto& record : *_unfilteredData) {
    if (room <= 0) break;
    if (record && !record->Selected) {
      record->Selected = true;
      --room;
    }
  }
  UpdateView();
  // The marks were set on the records directly, so the cells on screen have to be redrawn. The
  // rows are the same, so no reload is needed.
  if (friendsScroller) friendsScroller->RefreshVisible();
}

void MultiFriendSelectorQuilloraPopup::OnSend() {
  std::vector<std::string> ids;
  // Ids are gathered from the full list, so a friend picked before a search is sent even if the
  // search now hides them.
  for (const auto& record : *_unfilteredData) {
    if (record && record->Selected) ids.push_back(record->Id);
  }
  if (ids.empty()) return;
  // Called before Close, so the caller gets the ids before its on_close callback runs.
  if (_onUsersSelected) _onUsersSelected(ids);
  if (_closeOnSend) {
    Close();
    return;
  }
  auto& list = *_unfilteredData;
  // The pop-up stays open, so the friends just sent are taken out and cannot be picked again from
  // this list.
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const FriendRecord& r) {
                              return r && std::find(ids.begin(), ids.end(), r->Id) != ids.end();
                            }),
             list.end());
  if (searchInputField) searchInputField->SetTextWithoutNotify("");
  _currentSearchPhrase.reset();
  // A filtered list could still hold the removed friends, so the grid goes back to the full one
  // and the search is cleared with it.
  _scrollerData = _unfilteredData;
  UpdateView();
  if (friendsScroller) {
    friendsScroller->SetItemCount(GetNumberOfCells());
    friendsScroller->Reload();
  }
}

void MultiFriendSelectorQuilloraPopup::Close() {
  if (searchInputField) searchInputField->SetTextWithoutNotify("");
  _currentSearchPhrase.reset();
  // A new list is assigned instead of clearing the old one, which the provider may still hold: the
  // mock keeps its list for the whole run.
  _unfilteredData = std::make_shared<FriendRecords>();
  _scrollerData = _unfilteredData;
  UpdateView();
  if (friendsScroller) {
    friendsScroller->SetItemCount(0);
    friendsScroller->Reload();
  }
  if (OnClose) OnClose();
  // Closing ends with the animator's trigger; the object is not deactivated here.
  if (animator) animator->SetTrigger(engine::Animator::StringToHash("Closed"));
}

// ---- the layout -------------------------------------------------------------------------------

namespace {

engine::GameObject* BuildCell(engine::Transform* parent, int column) {
  // Columns are 296 apart and 284 wide, which leaves a gap of 12. Columns 0, 1 and 2 start at 8,
  // 304 and 600, and the last ends at 884, inside the list's width of 912.
  engine::RectTransform* cell =
      shell::ui::Node(parent, "Friend " + std::to_string(column), Anchor::kLeft,
                      {8 + 296.0f * column, 0}, {284, 136});
  auto* background = cell->game_object().AddComponent<engine::Image>();
  background->SetColor({1, 1, 1, 1});
  // The background takes no pointer events, so it does not get in the way of what lies behind it.
  background->SetRaycastTarget(false);
  auto* view = cell->game_object().AddComponent<MultiFriendSelectorCellView>();
  view->backgroundImage = background;
  FriendPicture picture = BuildFriendPicture(&cell->transform(), {8, 0}, 96);
  view->previewImage = picture.remote;
  view->spinner = picture.spinner;
  view->friendName =
      shell::ui::Label(&cell->transform(), "Name", "",
                       {Theme::kSmallSize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
                       Anchor::kTopLeft, {112, -10}, {168, 60});
  view->friendName->SetWrap(true);
  engine::Button* button = shell::ui::CaptionedButton(&cell->transform(), "ActionButton", "+",
                                                      shell::ui::SecondaryButton(),
                                                      Anchor::kBottomRight, {-10, 10}, {72, 48});
  view->actionButton = button;
  view->actionButtonText = shell::ui::CaptionOf(*button);
  engine::Image* mark = shell::ui::Panel(&button->transform(), "Selected", Theme::InkOnDark(),
                                         Anchor::kCenter, {0, 0}, {20, 20});
  // The mark lies on top of the button and must not catch the clicks meant for it.
  mark->SetRaycastTarget(false);
  view->actionButtonImage = &mark->game_object();
  view->grayButtonSprite = Theme::Muted();
  view->greenButtonSprite = engine::Color::FromBytes(60, 170, 90);
  return &cell->game_object();
}

engine::GameObject* BuildRow(engine::Transform* parent) {
  engine::RectTransform* row = engine::RectTransform::Create("Row", parent);
  auto* view = row->game_object().AddComponent<MultiFriendSelectorRowCellView>();
  for (int column = 0; column < MultiFriendSelectorQuilloraPopup::kCellsPerRow; ++column) {
    // Cells are added from left to right, because SetData uses the position in this vector as the
    // offset into the data.
    view->columnCellViews.push_back(
        BuildCell(&row->transform(), column)->GetComponent<MultiFriendSelectorCellView>());
  }
  return &row->game_object();
}

}  // namespace

MultiFriendSelectorQuilloraPopup* AddMultiFriendSelector(
    shell::PopupsWindowManager& popups,
    MultiFriendSelectorQuilloraPopup::FriendDataProvider provider) {
  shell::ui::WindowParts parts =
      shell::ui::BuildWindow(&popups.transform(), "MultiFriendSelector", "", {960, 660});
  engine::GameObject* root = parts.root;
  // Added before ChooseProvider runs, since that looks the component up on this object.
  root->AddComponent<MultiFriendSelectorDataProviderGraphApi>();
  auto* popup = root->AddComponent<MultiFriendSelectorQuilloraPopup>();
  popup->Adopt(parts);
  popup->soundManager = shell::SoundManager::Instance();
  // ChooseProvider reads this value, so it has to be set before the call further down.
  popup->friendDataProvider = provider;
  SearchRow search = BuildSearchRow(parts.content);
  popup->searchInputButton = search.button;
  popup->searchInputField = search.field;
  ListParts list = BuildFriendList(parts.content, {912, 400}, {0, -70},
                                   MultiFriendSelectorQuilloraPopup::kRowSize, BuildRow);
  popup->friendsScroller = list.list;
  popup->loadingProgressLabel = list.loading;
  MultiFriendSelectorQuilloraPopup* self = popup;
  list.list->SetCellBinder([self](engine::GameObject& view, int row) {
    // Turns a row into the index of its first friend: row 2 starts at 6 and is named "Cell 6 to
    // 8", even if fewer friends are left to fill it.
    int start = row * MultiFriendSelectorQuilloraPopup::kCellsPerRow;
    NameListView(view, "Cell " + std::to_string(start) + " to " + std::to_string(start + 2));
    if (auto* cells = view.GetComponent<MultiFriendSelectorRowCellView>()) {
      // The list is read at binding time, so after a search the same row shows the filtered
      // friends.
      cells->SetData(self->shown(), start, self);
    }
  });
  popup->selectAllButton = shell::ui::CaptionedButton(parts.content, "SelectAllButton",
                                                      "Select all", shell::ui::SecondaryButton(),
                                                      Anchor::kBottomLeft, {0, 0}, {220, 60});
  popup->selectedAmountText =
      shell::ui::Label(parts.content, "SelectedAmount", "", {Theme::kBodySize, Theme::Ink()},
                       Anchor::kBottom, {0, 0}, {360, 60});
  popup->sendButton =
      shell::ui::CaptionedButton(parts.content, "SendButton", "Send", shell::ui::PrimaryButton(),
                                 Anchor::kBottomRight, {0, 0}, {220, 60});
  popup->ChooseProvider();
  popups.multiFriendSelectorQuilloraPopup.window = popup;
  engine::Ref<MultiFriendSelectorQuilloraPopup> ref(popup);
  // The manager opens the pop-up through this function and needs no knowledge of its class. The
  // reference is tested on each call because the pop-up may be gone by then.
  popups.multiFriendSelectorQuilloraPopup.init_with_data =
      [ref](const shell::MultiFriendsSelectorData& data) {
        if (!ref) return;
        ref->InitWithData(data.title, data.excluded_friends, data.selectable_max,
                          data.close_on_send, data.on_users_selected, data.on_close);
      };
  // The pop-up is built inactive and stays hidden until it is opened.
  root->SetActive(false);
  return popup;
}

void OpenMultiFriendSelector(engine::Component& caller, shell::MultiFriendsSelectorData data) {
  shell::PopupsWindowManager* popups = shell::PopupsWindowManager::Instance();
  if (!popups) {
    engine::LogWarning("The multiple friend selector cannot open: no pop-up manager");
    // The request is dropped here, so neither the selection callback nor the close callback will
    // run.
    return;
  }
  caller.StartRoutine(popups->OpenMultiFriendsSelectorPopup(std::move(data)));
}

}  // namespace game::social

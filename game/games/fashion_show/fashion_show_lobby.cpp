/*
 * Carries the player from Home into the lobby and on to a show, and builds the lobby window in
 * code. OpenLobbyFromHome finds or builds the lobby and passes it the manager's lists; Open then
 * marks a tab and fills either the recycled list of tiles or the join page. TileFor and
 * StartPageFor decide what to display, and the components here put their answers on screen. The
 * join page draws on the manager's current show, so that show has to be updated before
 * StartPage::Show is called. Listeners are bound in OnEnable, which is why the tiles and the join
 * page are built inactive.
 */
#include "game/games/fashion_show/fashion_show_lobby.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/routine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_controller.h"
#include "game/games/common/games_shared.h"
#include "game/games/fashion_show/fashion_show_rules.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/dialogs.h"
#include "game/store/home_store.h"
#include "game/store/store_openers.h"

namespace game::games::fashion_show {

using model::DictionaryFashionShow;
using model::DictionaryFashionShowEntry;
using model::FashionShowModalWindowTab;
using model::SystemMessageType;
using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

// The 21 show backgrounds, one colour each, named by their number.
engine::Color BackgroundColour(const std::string& name) {
  // Seven base colours cover the 21 backgrounds in three rounds, each darker than the one before
  // by 0.12 of the base.
  static const engine::Color kColours[] = {
      engine::Color::FromBytes(240, 180, 200), engine::Color::FromBytes(200, 180, 240),
      engine::Color::FromBytes(180, 220, 240), engine::Color::FromBytes(190, 240, 200),
      engine::Color::FromBytes(250, 230, 170), engine::Color::FromBytes(250, 200, 160),
      engine::Color::FromBytes(230, 160, 170)};
  // Reads the name as a decimal number, so it has to hold digits only; an empty name gives 0. For
  // example "15" gives 15, which picks colour 15 % 7 = 1 and shade 1 - 0.12 * 2 = 0.76.
  int index = 0;
  for (char c : name) index = index * 10 + (c - '0');
  engine::Color colour = kColours[index % 7];
  float shade = 1.0f - 0.12f * static_cast<float>(index / 7);
  return {colour.r * shade, colour.g * shade, colour.b * shade, 1};
}

struct TabColour {
  static constexpr engine::Color kActive = Theme::Accent();
  static constexpr engine::Color kInactive = Theme::Secondary();
  static constexpr engine::Color kInactiveGold = engine::Color::FromBytes(214, 170, 60);
};

}  // namespace

// ---- FashionShowRowCellView -------------------------------------------------------------------

void FashionShowRowCellView::OnEnable() {
  listeners_.Add(_actionButton, [this] { OnAction(); });
}

void FashionShowRowCellView::OnDisable() { listeners_.RemoveAll(); }

// Rows are recycled, so a tile is given one show after another. Null hides the container and is
// stored as well, which stops Update and OnAction from working on the former show.
void FashionShowRowCellView::SetData(model::Shared<DictionaryFashionShow> show) {
  SetShown(container, show != nullptr);
  _show = std::move(show);
  if (!_show) return;
  preview_sprite_name_ = _show->BackgroundSpriteName();
  if (previewImage) previewImage->SetColor(BackgroundColour(preview_sprite_name_));
  // A new show gets a full 60 seconds before its first poll, whatever was left of the former
  // show's wait.
  _actualTime = _timeInterval;
}

// Works the tile out afresh on each call, so a show replaced by UpdateShowStatus appears without
// any further step. A status that TileFor does not know leaves the tile as it was.
void FashionShowRowCellView::Update() {
  if (!_show) return;
  TileView view = TileFor(*_show, TimeLeft(*_show));
  if (!view.changes) return;
  SetShown(votesObject, view.votes_shown);
  if (votesText && view.votes_shown) votesText->SetText(view.votes_text);
  if (titleText) titleText->SetText(view.title);
  SetShown(timerIcon, view.timer_icon);
  if (timerText && view.timer_text) timerText->SetText(*view.timer_text);
  // Only a show that has not started polls. The wait restarts as soon as the request is sent, so
  // requests go out about 60 seconds apart however long an answer takes.
  if (view.polls) {
    _actualTime -= engine::Engine::Current().time().delta_time();
    if (_actualTime <= 0) {
      UpdateShowStatus();
      _actualTime = _timeInterval;
    }
  }
}

void FashionShowRowCellView::UpdateShowStatus() {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !_show) return;
  int32_t id = _show->Id;
  // A background read: an error answer is only written down, it never logs the player out.
  StartRoutine(manager->Net()->RequestFashionShowQuietly(
      id, [this](std::shared_ptr<DictionaryFashionShow> show) { _show = std::move(show); },
      [id] { engine::LogWarning("failed to update show: " + std::to_string(id)); }));
}

void FashionShowRowCellView::OnAction() {
  if (!container || !container->active_self() || !_show) return;
  PlayClick();
  if (_show->Status == DictionaryFashionShow::StatusNew) {
    shell::ShowSystemMessage("Show will start soon! Waiting for 8 models to join.",
                             SystemMessageType::Alert);
    return;
  }
  // Stored before the scene changes. ScrollToIndex reads the same id to find the row of the show
  // last opened.
  net::Auth::SetFashionShowId(_show->Id);
  ChangeScene("FashionShow");
}

// ---- FashionShowCellView ----------------------------------------------------------------------

void FashionShowCellView::SetData(const ShowList& data, int starting_index) {
  for (size_t i = 0; i < RowCellViews.size(); ++i) {
    if (!RowCellViews[i]) continue;
    // Past the end the tile gets null and empties itself. With 5 shows the third row starts at 4:
    // its left tile takes show 4 and its right tile, at index 5, stays blank.
    size_t index = static_cast<size_t>(starting_index) + i;
    RowCellViews[i]->SetData(index < data.size() ? data[index] : nullptr);
  }
}

// ---- Timer ------------------------------------------------------------------------------------

void Timer::Update() {
  if (!Show || !TimerText) return;
  Duration left = TimeLeft(*Show);
  // Nothing is written once the time is up, so the last value stays until StartPage::Show
  // recomputes the page.
  if (left > Duration::zero()) TimerText->SetText(FormatTimeLeft(left));
}

// ---- StartPage --------------------------------------------------------------------------------

void StartPage::OnEnable() {
  // ShowJoinView activates the page, which leads here, so each switch to the join tab binds the
  // buttons and ends in a fresh Show.
  listeners_.Add(joinButton, [this] { OnJoinButtonClick(); });
  listeners_.Add(claimPrizeButton, [this] { OnClaimPrizeButtonClick(); });
  listeners_.Add(openShowButton, [this] { OnOpenButtonClick(); });
  listeners_.Add(refreshShowButton, [this] { OnRefreshShowClick(); });
  Show();
}

void StartPage::OnDisable() { listeners_.RemoveAll(); }

// Hides every changing part first and then shows what StartPageFor asks for, so nothing of the
// former state is left over. Hiding the spinner also ends the waiting look that the join and
// refresh clicks put up.
void StartPage::Show() {
  SetShown(spinner, false);
  SetShown(joinButton, false);
  SetShown(claimPrizeButton, false);
  SetShown(openShowButton, false);
  SetShown(refreshShowButton, false);
  SetShown(timerObject, false);
  SetShown(modelsCountText, false);
  shell::GameManager* manager = shell::GameManager::Instance();
  const DictionaryFashionShow* show = manager ? manager->FashionShow().get() : nullptr;
  StartPageView view =
      StartPageFor(show, net::Auth::UserId(), show ? TimeLeft(*show) : Duration::zero());
  if (fashionShowText) fashionShowText->SetText(view.title);
  SetShown(joinButton, view.join);
  SetShown(claimPrizeButton, view.claim);
  SetShown(openShowButton, view.open);
  SetShown(refreshShowButton, view.refresh);
  SetShown(timerObject, view.timer);
  // view.timer is set only for an existing show, so manager is not null here. The timer keeps its
  // own pointer and goes on counting that show until another is set.
  if (view.timer && timer) timer->Show = manager->FashionShow();
  SetShown(modelsCountText, view.models_count);
  if (modelsCountText && view.models_count) modelsCountText->SetText(view.models_count_text);
}

void StartPage::OnJoinButtonClick() {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  if (manager->User()->Stats->Energy < net::Settings::FashionShowRequireEnergyToJoin) {
    if (auto* modal = shell::ModalWindowManager::Instance())
      modal->OpenNotEnough(model::GameResourceType::Energy);
    return;
  }
  // The block and the spinner outlast this call. The first closet callback in ShowJoinView lifts
  // them, as does its branch for a missing closet.
  BlockSceneInput(true);
  SetShown(joinButton, false);
  SetShown(spinner, true);
  if (JoinShowClickCallback) JoinShowClickCallback();
}

void StartPage::OnRefreshShowClick() {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !manager->FashionShow()) return;
  SetShown(refreshShowButton, false);
  SetShown(spinner, true);
  int32_t id = manager->FashionShow()->Id;
  auto restore = [this] {
    SetShown(spinner, false);
    SetShown(refreshShowButton, true);
  };
  // The page never waits for good: a read that ends without an answer gives the button back.
  StartRoutine(AfterRequest(manager->Net()->RequestFashionShow(
                                id,
                                [this, restore](std::shared_ptr<DictionaryFashionShow> show) {
                                  // Restored first and recomputed after, so Show has the last word
                                  // and hides the refresh button if the show has started in the
                                  // meantime.
                                  restore();
                                  // The manager's show is replaced before Show reads it; otherwise
                                  // the page would be drawn from the old status.
                                  if (auto* m = shell::GameManager::Instance())
                                    m->SetFashionShow(std::move(show));
                                  Show();
                                },
                                [restore, id] {
                                  restore();
                                  engine::LogWarning("failed to update show: " +
                                                     std::to_string(id));
                                }),
                            [this] {
                              // A spinner still showing means that neither callback ran. Without
                              // this test the refresh button could reappear on a page that Show
                              // has just turned to another state.
                              if (spinner && spinner->active_self()) {
                                SetShown(spinner, false);
                                SetShown(refreshShowButton, true);
                              }
                            }));
}

void StartPage::OnOpenButtonClick() {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !manager->FashionShow()) return;
  net::Auth::SetFashionShowId(manager->FashionShow()->Id);
  ChangeScene("FashionShow");
}

void StartPage::OnClaimPrizeButtonClick() {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !manager->FashionShow()) return;
  // The callback holds this pointer too, so the prize is marked on the show it was claimed from
  // even if the manager's current show is replaced meanwhile.
  model::Shared<DictionaryFashionShow> show = manager->FashionShow();
  DictionaryFashionShowEntry* entry = EntryOf(*show, net::Auth::UserId());
  if (!entry) return;
  PlayOverlay();
  // Only the id goes into the callback, not the raw entry pointer; the entry is looked up again
  // there and compared by id.
  int64_t entry_id = entry->Id;
  StartRoutine(AfterRequest(
      manager->Net()->RequestFashionShowClaimPrize(
          show->Id, entry_id,
          [this, show, entry_id](int32_t rank) {
            shell::GameManager* m = shell::GameManager::Instance();
            if (!m) return;
            // The first reward listed for the rank is applied and the loop ends. A rank without a
            // reward changes nothing, and the page is still redrawn below.
            for (const auto& reward : *m->Game()->fashionShowRewards) {
              if (!reward || reward->rank != rank) continue;
              // Marking the entry as claimed is what makes the Show call below offer the join
              // button; otherwise the claim button would come back.
              if (DictionaryFashionShowEntry* mine = EntryOf(*show, net::Auth::UserId());
                  mine && mine->Id == entry_id) {
                mine->Prize = std::string(DictionaryFashionShowEntry::PrizeClaimed);
              }
              // The server has granted it; these only show it.
              model::GameResourceType type = reward->ResourceType();
              if (type == model::GameResourceType::Credit) {
                m->User()->Stats->IncreaseCredits(reward->amount);
                shell::ShowSystemMessage(
                    "You've got  " + std::to_string(reward->amount) + " credits",
                    SystemMessageType::Success);
              } else if (type == model::GameResourceType::Coins) {
                m->User()->Stats->IncreaseCoins(reward->amount);
                shell::ShowSystemMessage("You've got  " + std::to_string(reward->amount) + " coins",
                                         SystemMessageType::Success);
              }
              break;
            }
            Show();
          },
          [] {}),
      [] { StopOverlay(); }));
}

// ---- FashionShowController --------------------------------------------------------------------

FashionShowController* FashionShowController::Find() {
  return engine::GameObject::FindObjectOfType<FashionShowController>(true);
}

bool FashionShowController::is_open() const {
  return window.root && window.root->active_in_hierarchy();
}

void FashionShowController::OnEnable() {
  // Each number is a tab's enum value and also its index in tabs. The lambdas copy tab, because a
  // click comes after the loop has ended.
  for (int t : {4, 3, 2, 0, 1}) {
    auto tab = static_cast<FashionShowModalWindowTab>(t);
    listeners_.Add(tabs[t].button, [this, tab] { OnTabClick(tab); });
  }
  // The window's own close and blocker close it; the close button also clicks.
  listeners_.Add(window.close_button, [] { PlayClick(); });
  SetShown(MessageText, false);
}

// Runs on any disable, so on_closed also fires when the window is hidden by something other than
// Close, and its code cannot count on a click having come first.
void FashionShowController::OnDisable() {
  listeners_.RemoveAll();
  if (on_closed) on_closed();
}

void FashionShowController::Open(model::Shared<model::AllFashionShows> all_fashion_shows,
                                 FashionShowModalWindowTab tab, bool scroll_to_index) {
  // Null becomes an empty set, because ShowListView reads the lists through this pointer
  // unchecked. A list missing inside the set is dealt with there.
  _allFashionShows =
      all_fashion_shows ? std::move(all_fashion_shows) : std::make_shared<model::AllFashionShows>();
  // The window opens first because OnEnable hides MessageText; the other way round, the text for
  // an empty list would vanish again.
  shell::ui::OpenWindow(window);
  _scrollToIndex = scroll_to_index;
  ActivateTab(tab);
  ActiveTabBody(tab);
}

void FashionShowController::ChangeTab(FashionShowModalWindowTab tab, bool scroll_to_index) {
  _scrollToIndex = scroll_to_index;
  ActivateTab(tab);
  ActiveTabBody(tab);
}

void FashionShowController::OnTabClick(FashionShowModalWindowTab tab) {
  // A click on the current tab is ignored, so it neither reloads the list nor throws it back to
  // the top.
  if (tab == _activeTab) return;
  PlayClick();
  ChangeTab(tab, false);
}

void FashionShowController::OnClose() {
  PlayClick();
  Close();
}

void FashionShowController::Close() { shell::ui::CloseWindow(window); }

// Changes the look of the tabs and the remembered tab, Join included; ActiveTabBody has to follow
// to change the content.
void FashionShowController::ActivateTab(FashionShowModalWindowTab tab) {
  if (auto* manager = shell::GameManager::Instance())
    manager->fashionShowDefaultActiveCategory = tab;
  _activeTab = tab;
  for (size_t t = 0; t < tabs.size(); ++t) {
    bool join = t == static_cast<size_t>(FashionShowModalWindowTab::Join);
    if (tabs[t].image)
      tabs[t].image->SetColor(join ? TabColour::kInactiveGold : TabColour::kInactive);
    SetShown(tabs[t].shadow, true);
  }
  Tab& chosen = tabs[static_cast<size_t>(tab)];
  if (chosen.image) chosen.image->SetColor(TabColour::kActive);
  SetShown(chosen.shadow, false);
}

void FashionShowController::ActiveTabBody(FashionShowModalWindowTab tab) {
  if (tab == FashionShowModalWindowTab::Join) {
    ShowJoinView();
  } else {
    ShowListView(tab);
  }
}

void FashionShowController::ShowJoinView() {
  SetShown(scrollerView, false);
  SetShown(MessageText, false);
  if (!joinShowView) return;
  StartPage* page = joinShowView;
  // Renewed on each visit to the tab and in place before the page is activated, so a join click
  // finds it set.
  joinShowView->JoinShowClickCallback = [this, page] {
    closet::ClosetController* closet = closet::ClosetController::Instance();
    if (!closet) {
      // Without a closet the page must not stay blocked.
      BlockSceneInput(false);
      page->Show();
      engine::LogWarning("ClosetController.OpenFashionShowEntrance: not available yet");
      return;
    }
    // The closet answers later, when the page or the lobby may be gone. These references are
    // tested before use, which a raw pointer would not allow.
    engine::Ref<StartPage> page_ref(page);
    engine::Ref<FashionShowController> self(this);
    closet->OpenFashionShowEntrance(
        [page_ref] {
          BlockSceneInput(false);
          if (page_ref) page_ref->Show();
        },
        [self](std::shared_ptr<model::UserAvatar> avatar) {
          if (self) self->EnterShow(std::move(avatar));
        });
  };
  SetShown(joinShowView, true);
}

// Fills the scroller for one of the four list tabs. _activeShows shares the chosen list rather
// than copying it, and GetCellViewFor reads it whenever a row is needed, so it has to be set
// before the reload.
void FashionShowController::ShowListView(FashionShowModalWindowTab tab) {
  SetShown(scrollerView, true);
  SetShown(joinShowView, false);
  std::string empty_text;
  switch (tab) {
    case FashionShowModalWindowTab::Popular:
      _activeShows = _allFashionShows->Popular;
      empty_text = "Fashion Shows with the most votes will be shown here!";
      break;
    case FashionShowModalWindowTab::Latest:
      _activeShows = _allFashionShows->Latest;
      empty_text = "The newest Fashion Shows will be displayed here!";
      break;
    case FashionShowModalWindowTab::Neighbor:
      _activeShows = _allFashionShows->Neighbor;
      empty_text =
          "Sorry, no active shows at the moment.\n Here you will see your neighbors\u2019 Fashion "
          "Shows! Use your Facebook account to log into the game to compete with your friends!";
      break;
    default:
      _activeShows = _allFashionShows->User;
      break;
  }
  // A missing list counts as empty, which keeps the reads here and in active_shows valid.
  if (!_activeShows) _activeShows = std::make_shared<ShowList>();
  bool empty = _activeShows->empty();
  if (MessageText) MessageText->SetText(empty ? empty_text : std::string());
  SetShown(MessageText, empty);
  if (InfoText) InfoText->SetText("Shows will only be up for a limited time");
  if (Scroller) {
    // The list counts rows, not shows: 5 shows make 3 rows. The count is set before the reload
    // that uses it, and the jump comes last because Reload(0) starts from the top.
    Scroller->SetItemCount(RowCount(_activeShows->size()));
    Scroller->Reload(0);
    if (_scrollToIndex) ScrollToIndex();
  }
}

void FashionShowController::ScrollToIndex() {
  // Row 0 stands both for a show in the first row and for one that is not in the list; either way
  // the list stays at the top, where the reload left it.
  int row = ScrollRowFor(*_activeShows, net::Auth::FashionShowId());
  if (row >= 1 && Scroller) Scroller->JumpToRow(row);
}

engine::GameObject* FashionShowController::GetCellViewFor(engine::RecyclingList& list,
                                                          int data_index) {
  engine::GameObject* view = list.DequeueCell(0);
  if (!view) return nullptr;
  // data_index is a row, so doubling it gives the first show: row 2 becomes "Cell 4 to 5" and is
  // filled from index 4. SetData copes with a missing second show.
  view->SetName("Cell " + std::to_string(2 * data_index) + " to " +
                std::to_string(2 * data_index + 1));
  if (auto* row = view->GetComponent<FashionShowCellView>())
    row->SetData(*_activeShows, 2 * data_index);
  return view;
}

void FashionShowController::EnterShow(std::shared_ptr<model::UserAvatar> user_avatar) {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  PlayOverlay();
  StartRoutine(AfterRequest(manager->Net()->RequestFashionShowJoin(
                                std::move(user_avatar),
                                [this](std::shared_ptr<DictionaryFashionShow> show) {
                                  shell::GameManager* m = shell::GameManager::Instance();
                                  if (!m) return;
                                  m->AllFashionShows()->User->push_back(show);
                                  // Has to come before the Show call, which draws the page from
                                  // the manager's current show.
                                  m->SetFashionShow(show);
                                  if (joinShowView) joinShowView->Show();
                                  if (auto* closet = closet::ClosetController::Instance())
                                    closet->Close();
                                  StopOverlay();
                                  shell::ShowSystemMessage("Show will start soon!",
                                                           SystemMessageType::Success);
                                },
                                [] { StopOverlay(); }),
                            [] { StopOverlay(); }));
}

// ---- building ---------------------------------------------------------------------------------

namespace {

engine::GameObject* BuildRow(engine::Transform* parent) {
  engine::RectTransform* row = engine::RectTransform::Create("Row", parent);
  row->SetSizeDelta({1100, FashionShowController::CellViewSize});
  auto* cells = row->game_object().AddComponent<FashionShowCellView>();
  for (int i = 0; i < 2; ++i) {
    // The tiles start at x = 12 and 12 + 552 = 564 and are 528 wide, so they end at 540 and 1092,
    // within the row's 1100. Their height is 508 - 28 = 480.
    engine::RectTransform* tile =
        shell::ui::Node(&row->transform(), "Tile " + std::to_string(i), Anchor::kTopLeft,
                        {12 + 552.0f * i, -8}, {528, FashionShowController::CellViewSize - 28});
    // Woken once its parts are set, so that it binds its button.
    tile->game_object().SetActive(false);
    auto* view = tile->game_object().AddComponent<FashionShowRowCellView>();
    engine::Image* face = shell::ui::FullPanel(&tile->transform(), "Container", Theme::Panel());
    // The container is a child of the tile, so hiding it for an empty place leaves the tile's own
    // component enabled and ready for the next SetData.
    view->container = &face->game_object();
    auto* button = face->game_object().AddComponent<engine::Button>();
    button->SetTransition(engine::Selectable::Transition::kNone);
    view->_actionButton = button;
    engine::Transform* box = &face->transform();
    view->previewImage =
        shell::ui::Panel(box, "PreviewImage", Theme::Muted(), Anchor::kTop, {0, -12}, {504, 330});
    view->previewImage->SetRaycastTarget(false);
    view->titleText = shell::ui::Label(box, "Title", "", {Theme::kBodySize, Theme::Ink()},
                                       Anchor::kBottom, {0, 70}, {504, 60});
    engine::RectTransform* votes =
        shell::ui::Node(box, "Votes", Anchor::kBottomLeft, {12, 12}, {200, 48});
    view->votesObject = &votes->game_object();
    view->votesText =
        shell::ui::Label(&votes->transform(), "VotesText", "", {Theme::kBodySize, Theme::Accent()});
    engine::Image* icon = shell::ui::Panel(box, "TimerIcon", Theme::Accent(), Anchor::kBottomRight,
                                           {-300, 22}, {28, 28});
    icon->SetRaycastTarget(false);
    view->timerIcon = &icon->game_object();
    view->timerText = shell::ui::Label(box, "TimerText", "", {Theme::kBodySize, Theme::Ink()},
                                       Anchor::kBottomRight, {-12, 12}, {280, 48});
    cells->RowCellViews[i] = view;
    tile->game_object().SetActive(true);
  }
  return &row->game_object();
}

engine::Button* TabButton(engine::Transform* parent, const char* name, const char* caption,
                          int index) {
  engine::Button* button =
      shell::ui::CaptionedButton(parent, name, caption, shell::ui::SecondaryButton(),
                                 Anchor::kTopLeft, {4 + 220.0f * index, -4}, {208, 56});
  return button;
}

}  // namespace

// The lobby holds plain pointers to the tabs, the list and the join page, and the list calls back
// into the lobby for its rows. They have to be assigned before Open, which fills them at once.
FashionShowController* BuildFashionShowLobby() {
  engine::Canvas* canvas = shell::ui::ScreenCanvas("FashionShowLobbyCanvas", 30);
  shell::ui::EnsureEventSystem();
  shell::ui::WindowParts parts = shell::ui::BuildWindow(&canvas->transform(), "FashionShowLobby",
                                                        "Fashion Shows", {1240, 700});
  auto* lobby = parts.root->AddComponent<FashionShowController>();
  lobby->window = parts;
  engine::Transform* content = parts.content;
  struct TabInfo {
    const char* name;
    const char* caption;
  };
  // In FashionShowModalWindowTab order.
  const TabInfo tab_infos[5] = {{"TabPopularShowsButton", "Popular"},
                                {"TabLatestShowsButton", "Latest"},
                                {"TabNeighborsShowsButton", "Neighbors"},
                                {"TabUserShowsButton", "My Shows"},
                                {"TabJoinShowButton", "Join"}};
  for (int t = 0; t < 5; ++t) {
    engine::Button* button = TabButton(content, tab_infos[t].name, tab_infos[t].caption, t);
    lobby->tabs[t].button = button;
    lobby->tabs[t].image = button->game_object().GetComponent<engine::Image>();
    engine::Image* shadow = shell::ui::Panel(&button->transform(), "Shadow", {0, 0, 0, 0.18f},
                                             Anchor::kBottom, {0, 0}, {208, 8});
    shadow->SetRaycastTarget(false);
    lobby->tabs[t].shadow = &shadow->game_object();
  }
  lobby->InfoText = shell::ui::Label(content, "InfoText", "", {Theme::kSmallSize, Theme::Muted()},
                                     Anchor::kTop, {0, -64}, {1100, 28});

  engine::Image* viewport = shell::ui::Panel(content, "ScrollerView", {0.93f, 0.9f, 0.95f, 1},
                                             Anchor::kBottom, {0, 0}, {1120, 486});
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* list_content =
      engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(list_content);
  // One cell of the list is a whole row, and the two tiles in it are left to BuildRow. The item
  // count and data_index therefore count rows.
  list->cells_per_row = 1;
  list->row_size = FashionShowController::CellViewSize;
  list->AddTemplate(BuildRow);
  list->SetCellProvider([lobby](engine::RecyclingList& l, int data_index) {
    return lobby->GetCellViewFor(l, data_index);
  });
  lobby->Scroller = list;
  lobby->scrollerView = &viewport->game_object();
  lobby->MessageText =
      shell::ui::Label(content, "MessageText", "", {Theme::kBodySize, Theme::Muted()},
                       Anchor::kCenter, {0, -40}, {1000, 160});
  lobby->MessageText->SetWrap(true);

  // The join tab.
  engine::RectTransform* page_node =
      shell::ui::Node(content, "StartPage", Anchor::kBottom, {0, 0}, {1120, 486});
  // On an active node, OnEnable would run before the buttons below exist. The page stays inactive
  // until ShowJoinView; it lies in the same place as the viewport, so one of the two is hidden
  // while the other shows.
  page_node->game_object().SetActive(false);
  auto* page = page_node->game_object().AddComponent<StartPage>();
  engine::Transform* p = &page_node->transform();
  page->fashionShowText =
      shell::ui::Label(p, "FashionShowText", "FASHION SHOW", {Theme::kTitleSize, Theme::Accent()},
                       Anchor::kTop, {0, -30}, {1000, 60});
  page->modelsCountText =
      shell::ui::Label(p, "ModelsCountText", "", {Theme::kBodySize, Theme::Ink()}, Anchor::kCenter,
                       {0, 40}, {800, 90});
  engine::RectTransform* timer_node =
      shell::ui::Node(p, "Timer", Anchor::kCenter, {0, 40}, {400, 60});
  page->timerObject = &timer_node->game_object();
  page->timer = timer_node->game_object().AddComponent<Timer>();
  page->timer->TimerText = shell::ui::Label(&timer_node->transform(), "TimerText", "",
                                            {Theme::kHeadingSize, Theme::Ink()});
  // All four buttons lie on the same spot, which works because StartPageFor sets at most one of
  // them. The timer and the models count share a place in the same way.
  auto button = [p](const char* name, const char* caption) {
    return shell::ui::CaptionedButton(p, name, caption, shell::ui::PrimaryButton(), Anchor::kBottom,
                                      {0, 80}, Theme::kButtonSizeWide);
  };
  page->joinButton = button("JoinButton", "Join the show");
  page->claimPrizeButton = button("ClaimPrizeButton", "Claim prize");
  page->openShowButton = button("OpenShowButton", "Open show");
  page->refreshShowButton = button("RefreshShowButton", "Refresh");
  engine::Image* spinner =
      shell::ui::Panel(p, "Spinner", Theme::Accent(), Anchor::kBottom, {0, 96}, {40, 40});
  page->spinner = &spinner->game_object();
  lobby->joinShowView = page;
  return lobby;
}

void OpenLobbyFromHome(bool join_tab) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  auto open = [join_tab] {
    shell::GameManager* m = shell::GameManager::Instance();
    if (!m) return;
    FashionShowController* lobby = FashionShowController::Find();
    if (!lobby) lobby = BuildFashionShowLobby();
    // Set on each opening, as a reused lobby still holds the former callback. The home store is
    // looked up on closing rather than captured, since it may be gone by then.
    lobby->on_closed = [] {
      if (auto* home = store::HomeStore::Instance(); home && home->blockRaycast)
        home->blockRaycast->SetActive(false);
    };
    if (join_tab) {
      lobby->Open(m->AllFashionShows(), FashionShowModalWindowTab::Join, false);
    } else {
      lobby->Open(m->AllFashionShows(), m->fashionShowDefaultActiveCategory, true);
    }
  };
  if (join_tab) {
    // The join page draws on the manager's current show and not on the lists, so nothing has to be
    // read first.
    open();
    return;
  }
  // The lists are read first; the lobby opens with what is held however the read ends.
  PlayOverlay();
  // Started on the manager, since there may be no lobby yet to carry the routine.
  manager->StartRoutine(AfterRequest(manager->Net()->RequestFashionShows(nullptr), [open] {
    StopOverlay();
    open();
  }));
}

// Sets the two store hooks that lead here: false reads the lists first, true goes straight to the
// join tab.
void InstallFashionShowOpeners() {
  store::StoreOpeners& openers = store::StoreOpeners::Get();
  openers.OpenFashionShowLobby = [] { OpenLobbyFromHome(false); };
  openers.OpenFashionShowJoin = [] { OpenLobbyFromHome(true); };
}

}  // namespace game::games::fashion_show

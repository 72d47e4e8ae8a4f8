/*
 * Builds the look book scene and runs it. BuildLookBook lays out the stage, camera, avatar and
 * canvas, fills the controller's fields and then activates the canvas. OnEnable wires the buttons,
 * decides whose book to show and requests its looks; OnLookBooksLoaded stores the answer and opens
 * a page. Paging and deletion change _currentEntryIndex and _lookBooks, then ShowLookBookEntry
 * redraws from them and refills _avatarPlayerGoods, which the goods list and the buy button read.
 * Dressing a friend is a chain of callbacks: pick the friend, fetch the avatar, dress it in the
 * closet, save the look, send an app request.
 */
#include "game/games/look_book/look_book_controller.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/closet/closet_controller.h"
#include "game/games/common/games_shared.h"
#include "game/net/auth.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/popups_window_manager.h"

namespace game::games::look_book {

using model::SystemMessageType;
using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

constexpr const char* kWentWrong = "Ops, something went wrong!";

// Accepts an unset button, so callers can pass a field without checking it. Visibility is separate
// and goes through SetShown.
void SetReacting(engine::Button* button, bool reacting) {
  if (button) button->SetInteractable(reacting);
}

}  // namespace

// _lookBooks starts as an empty list because look_books() and the button handlers dereference it
// without a null check, and they can run before the first answer arrives.
void LookBookController::Awake() {
  _lookBooks = std::make_shared<model::List<model::Shared<model::JsonLookBook>>>();
  _avatarPlayerGoods.clear();
  if (avatarItemScroller) {
    // The binder looks goods up by index at bind time, so after refilling _avatarPlayerGoods it is
    // enough to set the new count and reload the list.
    avatarItemScroller->SetCellBinder(
        [this](engine::GameObject& view, int data_index) { BindGoodsRow(view, data_index); });
  }
}

void LookBookController::OnEnable() {
  listeners_.Add(btnPrev, [this] { OnPrev(); });
  listeners_.Add(btnNext, [this] { OnNext(); });
  listeners_.Add(btnBuyItems, [this] { OnBuyItems(); });
  listeners_.Add(btnDeleteLookBook, [this] { OnDeleteLookBook(); });
  listeners_.Add(btnDressFriend, [this] { OnDressFriend(); });
  listeners_.Add(btnHome, [] {
    PlayClick();
    ChangeScene("Home");
  });
  listeners_.Add(btnBackToMall, [] {
    PlayClick();
    ChangeScene("NeighborStore");
  });

  // With no manager there is neither a launch user nor a net to ask. The buttons are already wired
  // by then, so Home and Back still respond.
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  OwnerChoice choice = ChooseOwner(manager->lookBookLaunchUserId, net::Auth::UserId(),
                                   net::Auth::StoreId(), manager->User()->friends.get());
  // Set before the request starts: ChangeUIState and OnDeleteLookBook read it to tell one's own
  // book from a friend's.
  _behaviour = choice.behaviour;
  if (titleText) titleText->SetText(choice.title);
  // The home and back buttons follow the book whatever it holds.
  SetShown(btnHome, _behaviour == LookBookControllerBehaviour::OwnLookBook);
  SetShown(btnBackToMall, _behaviour == LookBookControllerBehaviour::FriendsLookBook);
  // The overlay covers the wait. The success callback, the failure callback and the last function
  // given to AfterRequest each stop it; a new way out of this request has to do the same.
  PlayOverlay();
  StartRoutine(AfterRequest(
      manager->Net()->RequestLookBookEntriesForUser(
          std::to_string(choice.owner),
          [this](std::shared_ptr<model::List<model::Shared<model::JsonLookBook>>> entries) {
            OnLookBooksLoaded(std::move(entries));
          },
          [] {
            StopOverlay();
            shell::ShowSystemMessage(kWentWrong, SystemMessageType::Info);
          }),
      [] { StopOverlay(); }));
}

// Pairs with the Add calls in OnEnable. Without it, disabling and enabling again would leave a
// button with its handler registered twice.
void LookBookController::OnDisable() { listeners_.RemoveAll(); }

// A null answer is treated as an empty book, so _lookBooks stays non-null for the other methods.
void LookBookController::OnLookBooksLoaded(
    std::shared_ptr<model::List<model::Shared<model::JsonLookBook>>> entries) {
  StopOverlay();
  _lookBooks = entries ? std::move(entries)
                       : std::make_shared<model::List<model::Shared<model::JsonLookBook>>>();
  if (_lookBooks->empty()) {
    ChangeUIState(false);
    // ChangeUIState does not hide the goods list, so rows left from an earlier load are removed
    // here by emptying the vector and setting the count to 0.
    _avatarPlayerGoods.clear();
    if (avatarItemScroller) {
      avatarItemScroller->SetItemCount(0);
      avatarItemScroller->Reload();
    }
    shell::ShowSystemMessage("There's nothing here, yet.", SystemMessageType::Info);
    return;
  }
  ChangeUIState(true);
  _currentEntryIndex = 0;
  // A deep link can name the look to open. Its id is zeroed once used, so the next load starts at
  // the first look again. An id that is not in this book also opens the first look, because
  // IndexOfLook then returns 0.
  if (auto* links = shell::DeepLinksManager::Instance();
      links && links->gameLaunchLookBookId != 0) {
    _currentEntryIndex = IndexOfLook(*_lookBooks, links->gameLaunchLookBookId);
    links->gameLaunchLookBookId = 0;
  }
  ShowLookBookEntry(_currentEntryIndex);
}

// is_enabled tells whether there is a look to show. Home and Back ignore it and exclude each
// other, which leaves a way out of an empty book; Delete needs both a look and one's own book.
// btnDressFriend is not touched, so a friend can be dressed even when the book is empty.
void LookBookController::ChangeUIState(bool is_enabled) {
  bool own = _behaviour == LookBookControllerBehaviour::OwnLookBook;
  SetShown(btnBuyItems, is_enabled);
  SetShown(message, is_enabled);
  SetShown(lookBooksCounter, is_enabled);
  SetShown(friendName, is_enabled);
  SetShown(createDate, is_enabled);
  SetShown(previewImage, is_enabled);
  SetShown(btnNext, is_enabled);
  SetShown(btnPrev, is_enabled);
  SetShown(spinner, is_enabled);
  SetShown(avatar, is_enabled);
  SetShown(btnDeleteLookBook, is_enabled && own);
  SetShown(btnHome, own);
  SetShown(btnBackToMall, !own);
}

// Redraws the page for one look, with the index held in range by PageFor. Both arrows are switched
// off first and get their real state only after the page is filled, so an empty list or a null
// look leaves them off.
void LookBookController::ShowLookBookEntry(int index_to_show) {
  SetReacting(btnNext, false);
  SetReacting(btnPrev, false);
  if (_lookBooks->empty()) return;
  SetShown(avatar, false);
  SetShown(avatar, true);
  PageView page = PageFor(index_to_show, _lookBooks->size());
  const model::Shared<model::JsonLookBook>& look = (*_lookBooks)[static_cast<size_t>(page.index)];
  if (!look) return;
  // A look without an avatar record is shown with a default UserAvatar, because worn is
  // dereferenced below to list its items.
  auto worn = look->avatar ? look->avatar->asAvatar() : std::make_shared<model::UserAvatar>();
  if (avatar) avatar->DressAll(worn);
  int offset = engine::Engine::Current().wall_clock().LocalOffsetMinutes();
  if (createDate) createDate->SetText(FormatShortDateTime(look->createDate, offset));
  if (message) message->SetText(look->message);

  _avatarPlayerGoods.clear();
  shell::GameManager* manager = shell::GameManager::Instance();
  // An item gets a row only if the catalogue knows its id and its type is PlayerGoods. If a look
  // wears 3, 8 and 9, where 8 is unknown and 9 has another type, the list shows one row, for 3.
  if (manager && manager->CatalogueController()) {
    for (int32_t id : *worn->Items) {
      std::shared_ptr<model::Item> item = manager->CatalogueController()->GetItem(id);
      if (item && item->Type == model::Item::ItemType::PlayerGoods)
        _avatarPlayerGoods.push_back(item);
    }
  }
  // The vector has to be complete before this point, since the binder reads it for the rows the
  // reload asks for.
  if (avatarItemScroller) {
    avatarItemScroller->SetItemCount(static_cast<int>(_avatarPlayerGoods.size()));
    avatarItemScroller->Reload();
  }
  SetReacting(btnPrev, page.prev);
  SetReacting(btnNext, page.next);
  if (lookBooksCounter) lookBooksCounter->SetText(page.counter);
  ShowAuthor(*look);
}

// Asks the Graph API who made the look. author_look_id_ is recorded before the request and
// compared when the answer comes, because answers can arrive late: after paging from look 11 to
// look 12, the answer for 11 finds 12 recorded and is dropped, so it cannot overwrite the name now
// shown.
void LookBookController::ShowAuthor(const model::JsonLookBook& look) {
  author_look_id_ = look.lookBookId;
  // Shared by the three ways an author stays unknown: a refused id, a failed request and an answer
  // that does not parse. It hides the picture as well, or the previous author's face would stay
  // beside the generic name.
  auto not_found = [this] {
    if (friendName) friendName->SetText("by Facebook User");
    SetShown(previewImage, false);
    SetShown(spinner, false);
  };
  std::optional<std::string> query = AuthorQuery(look.otherUserId);
  if (!query) {
    engine::LogWarning("A look's author id is not a user id; its name is not asked for");
    not_found();
    return;
  }
  // The callbacks capture the id and not the reference: they run later, when the list that owns
  // the look may have been replaced or shortened.
  int64_t look_id = look.lookBookId;
  StartRoutine(net::Net::FacebookApiGet(
      *query,
      [this, look_id, not_found](std::string body) {
        // Paged on meanwhile: the answer is for a look no longer shown.
        if (look_id != author_look_id_) return;
        auto user = model::FbUser::CreateFromJson(body);
        if (!user) return not_found();
        if (friendName) friendName->SetText("by " + user->name);
        SetShown(previewImage, true);
        SetShown(spinner, true);
        if (previewImage && user->picture && user->picture->data) {
          StartRoutine(previewImage->DownloadImage(
              net::UrlManager::Instance().BuildCdnUrl(user->picture->data->url), true));
        }
      },
      [this, look_id, not_found] {
        if (look_id == author_look_id_) not_found();
      }));
}

// Fills one row of the goods list. The index is checked against the vector because the two are
// updated separately. The item itself needs no null check: ShowLookBookEntry stores only items it
// has found. An item without a name gives a row with just the category.
void LookBookController::BindGoodsRow(engine::GameObject& view, int data_index) {
  auto* entry = view.GetComponent<LookBookEntry>();
  if (!entry || !entry->entryName || data_index < 0 ||
      static_cast<size_t>(data_index) >= _avatarPlayerGoods.size())
    return;
  const auto& item = _avatarPlayerGoods[static_cast<size_t>(data_index)];
  view.SetName("Goods " + std::to_string(data_index));
  entry->entryName->SetText(GoodsRowText(item->Category, item->Name.value_or("")));
}

// There is no range check here: ShowLookBookEntry turns this arrow off on the first page and
// clamps the index it draws.
void LookBookController::OnPrev() {
  PlayClick();
  _currentEntryIndex -= 1;
  ShowLookBookEntry(_currentEntryIndex);
}

// The mirror of OnPrev. With 3 looks, a press at index 1 moves to 2, where the redraw turns this
// arrow off.
void LookBookController::OnNext() {
  PlayClick();
  _currentEntryIndex += 1;
  ShowLookBookEntry(_currentEntryIndex);
}

// Opens the shopper popup with the goods of the look on the page. A look with no goods opens
// nothing.
void LookBookController::OnBuyItems() {
  PlayClick();
  if (_avatarPlayerGoods.empty() || _lookBooks->empty()) return;
  // The index goes through PageFor again, as in ShowLookBookEntry, so the look picked here is the
  // one drawn and the one _avatarPlayerGoods was filled from.
  PageView page = PageFor(_currentEntryIndex, _lookBooks->size());
  model::Shared<model::JsonLookBook> look = (*_lookBooks)[static_cast<size_t>(page.index)];
  if (!look) return;
  auto* popups = shell::PopupsWindowManager::Instance();
  if (!popups) return engine::Log("PopupsWindowManager: not available yet");
  popups->StartRoutine(popups->OpenMultipleShopperPopupForLookBookEntry(
      _avatarPlayerGoods, "Look Book Items",
      look->avatar ? look->avatar->asAvatar() : std::make_shared<model::UserAvatar>(), look));
}

// Works only in one's own book; the check here holds even if the button were shown by mistake. The
// look leaves the local list only after the request succeeds, so a failure keeps the page as it
// was.
void LookBookController::OnDeleteLookBook() {
  PlayClick();
  if (_behaviour != LookBookControllerBehaviour::OwnLookBook || _lookBooks->empty()) return;
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  PageView page = PageFor(_currentEntryIndex, _lookBooks->size());
  model::Shared<model::JsonLookBook> look = (*_lookBooks)[static_cast<size_t>(page.index)];
  if (!look) return;
  PlayOverlay();
  StartRoutine(AfterRequest(manager->Net()->DeleteLookBookEntry(
                                look->lookBookId,
                                [this, look] {
                                  StopOverlay();
                                  // The look is found by its pointer and not by the index of the
                                  // press, since the index or the list may have changed while the
                                  // request ran. If it is no longer in the list, nothing is
                                  // erased.
                                  auto it = std::find(_lookBooks->begin(), _lookBooks->end(), look);
                                  if (it != _lookBooks->end()) _lookBooks->erase(it);
                                  // Keeps the index inside the shortened list. Deleting the last
                                  // of 3 looks leaves index 2 with size 2, so it steps back to 1;
                                  // deleting the first keeps 0, which is now the former second
                                  // look. Deleting the only look gives 0, then -1, then 0 again.
                                  if (_currentEntryIndex >= static_cast<int>(_lookBooks->size()))
                                    _currentEntryIndex -= 1;
                                  if (_currentEntryIndex < 0) _currentEntryIndex = 0;
                                  ShowLookBookEntry(_currentEntryIndex);
                                },
                                [] {
                                  StopOverlay();
                                  shell::ShowSystemMessage(kWentWrong, SystemMessageType::Info);
                                }),
                            [] { StopOverlay(); }));
}

// First step of making a look for a friend: asks which friends already received one today, then
// opens a selector that leaves them out. The button is off while the request runs, so a second
// press cannot start a second selector, and each callback turns it on again.
void LookBookController::OnDressFriend() {
  PlayClick();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  SetReacting(btnDressFriend, false);
  PlayOverlay();
  StartRoutine(AfterRequest(
      manager->Net()->GetFriendsReceivedLooksToday(
          [this](std::shared_ptr<model::JsonStringDataListResponse> answer) {
            StopOverlay();
            SetReacting(btnDressFriend, true);
            auto* popups = shell::PopupsWindowManager::Instance();
            if (!popups) return engine::Log("PopupsWindowManager: not available yet");
            shell::SingleFriendsSelectorData data;
            data.title = "Choose a Friend";
            data.message =
                "Test your fashion sense and suggest what your friend's wardrobe should contain";
            data.item_call_to_action = "Select";
            // An answer without data still opens the selector; it only adds no exclusions.
            if (answer && answer->data)
              data.excluded_friends.assign(answer->data->begin(), answer->data->end());
            // The selector can report a choice after this controller is gone, so the callback
            // holds a Ref and tests it before the call.
            engine::Ref<LookBookController> self(this);
            data.on_user_selected = [self](std::shared_ptr<model::FbUser> user) {
              if (self) self->OnFriendSelectedForLookBook(std::move(user));
            };
            data.on_close = [] { engine::Log("Friend selector popup closed"); };
            StartRoutine(popups->OpenSingleFriendsSelectorPopup(std::move(data)));
          },
          [this] {
            StopOverlay();
            shell::ShowSystemMessage(kWentWrong, SystemMessageType::Info);
            SetReacting(btnDressFriend, true);
          }),
      [this] {
        StopOverlay();
        SetReacting(btnDressFriend, true);
      }));
}

// Second step: fetches the chosen friend's avatar and hands it to the closet. A null user ends the
// chain without a message.
void LookBookController::OnFriendSelectedForLookBook(std::shared_ptr<model::FbUser> user) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !user) return;
  int64_t friend_id = user->id;
  engine::Log("Selected friend for Look Book: " + std::to_string(friend_id) +
              ", requesting avatar");
  StartRoutine(manager->Net()->RequestUsersAvatar(
      friend_id,
      [this, friend_id](std::shared_ptr<model::UserAvatar> friends_avatar) {
        closet::ClosetController* closet = closet::ClosetController::Instance();
        if (!closet)
          return engine::Log("ClosetController.OpenCreateFriendsLook: not available yet");
        engine::Ref<LookBookController> self(this);
        // The closet is not told whose avatar it dresses, so friend_id travels in the callback and
        // reaches OnLookReady together with the dressed result.
        closet->OpenCreateFriendsLook(
            std::move(friends_avatar), [] { engine::Log("onOpen"); },
            [self, friend_id](std::shared_ptr<model::UserAvatar> dressed) {
              if (self) self->OnLookReady(friend_id, std::move(dressed));
            });
      },
      [] { shell::ShowSystemMessage(kWentWrong, SystemMessageType::Info); }));
}

// Third step: closes the closet and saves the look to the friend's book. The closet is closed
// before the manager is checked, so it does not stay open when there is nothing to save with.
void LookBookController::OnLookReady(int64_t friend_id,
                                     std::shared_ptr<model::UserAvatar> user_avatar) {
  // The dressed record is copied first: closing returns the closet's avatar to its state.
  auto look = user_avatar ? user_avatar->Clone() : std::make_shared<model::UserAvatar>();
  if (auto* closet = closet::ClosetController::Instance()) closet->Close();
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  StartRoutine(manager->Net()->RequestSaveLookBook(
      friend_id, look,
      [this](std::shared_ptr<model::JsonLookBook> saved) {
        shell::ShowSystemMessage("Success! New look is added to your friend's look book",
                                 SystemMessageType::Info);
        // The success message needs no record, but the app request does: it takes the look's id
        // and its receiver from it.
        if (!saved) return;
        engine::Log("new look book id: " + std::to_string(saved->lookBookId));
        LetThemKnow(*saved);
      },
      [] { shell::ShowSystemMessage(kWentWrong, SystemMessageType::Info); }));
}

// Last step: sends an app request to the user named in the saved record, carrying the look's id
// and the sender's id. Both outcomes are only logged, since the look is already saved and does not
// depend on this.
void LookBookController::LetThemKnow(const model::JsonLookBook& look_book) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  StartRoutine(manager->Net()->FbAppRequest(
      NewLookDataJson(look_book.lookBookId, net::Auth::UserId()),
      "I just created a new look for you!", look_book.userId,
      [] { engine::Log("app request success"); }, [] { engine::Log("app request error"); }));
}

// ---- the scene --------------------------------------------------------------------------------

namespace {

// The goods list calls this to make a row; the label stays empty until BindGoodsRow fills it.
// LookBookEntry has to sit on the returned object itself, because the binder looks for it there.
engine::GameObject* BuildGoodsRow(engine::Transform* parent) {
  engine::RectTransform* row = engine::RectTransform::Create("Goods", parent);
  row->SetSizeDelta({460, LookBookController::RowSize});
  auto* entry = row->game_object().AddComponent<LookBookEntry>();
  entry->entryName =
      shell::ui::Label(&row->transform(), "EntryName", "",
                       {Theme::kBodySize, Theme::InkOnDark(), engine::TextAnchor::kMiddleLeft});
  return &row->game_object();
}

void BuildLookBook() {
  shell::ui::EnsureEventSystem();
  engine::GameObject* stage = engine::GameObject::Create("LookBookStage");
  auto* camera = engine::GameObject::Create("LookBookCamera", &stage->transform())
                     ->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(420);
  camera->SetBackgroundColor(engine::Color::FromBytes(70, 46, 90, 255));
  // The avatar stands left of the middle; the page's texts take the right.
  camera->game_object().transform().SetLocalPosition({260, 220, -10});
  avatar::AvatarOptions options;
  options.name = "LookBookAvatar";
  avatar::DressingController* dressed = avatar::InstantiateAvatar(&stage->transform(), options);

  engine::Canvas* canvas = shell::ui::ScreenCanvas("LookBookCanvas", 0);
  engine::Transform* top = &canvas->transform();
  engine::GameObject* root = &canvas->game_object();
  // The canvas stays inactive while the fields are filled. Awake reads avatarItemScroller and
  // OnEnable reads the buttons, so running them now would bind nothing.
  root->SetActive(false);
  auto* book = root->AddComponent<LookBookController>();
  book->avatar = dressed;
  book->titleText = shell::ui::Label(top, "TitleText", "", {Theme::kTitleSize, Theme::InkOnDark()},
                                     Anchor::kTop, {0, -24}, {900, 60});
  auto button = [top](const char* name, const char* caption, Anchor anchor,
                      engine::Vector2 offset) {
    return shell::ui::CaptionedButton(top, name, caption, shell::ui::PrimaryButton(), anchor,
                                      offset, {180, 60});
  };
  // Home and Back share one corner. This works because the controller shows just one of them,
  // according to whose book is open.
  book->btnHome = button("BtnHome", "Home", Anchor::kTopLeft, {Theme::kPadding, -Theme::kPadding});
  book->btnBackToMall =
      button("BtnBackToMall", "Back", Anchor::kTopLeft, {Theme::kPadding, -Theme::kPadding});
  book->btnPrev = button("BtnPrev", "<", Anchor::kBottomLeft, {Theme::kPadding, Theme::kPadding});
  book->btnNext = button("BtnNext", ">", Anchor::kBottomLeft, {420, Theme::kPadding});
  book->lookBooksCounter =
      shell::ui::Label(top, "LookBooksCounter", "", {Theme::kHeadingSize, Theme::InkOnDark()},
                       Anchor::kBottomLeft, {210, Theme::kPadding}, {200, 60});

  engine::Image* panel = shell::ui::Panel(top, "Page", {0, 0, 0, 0.35f}, Anchor::kRight,
                                          {-Theme::kPadding, 10}, {520, 560});
  engine::Transform* p = &panel->transform();
  engine::Image* picture = shell::ui::Panel(p, "PreviewImage", engine::Color::White(),
                                            Anchor::kTopLeft, {16, -16}, {72, 72});
  book->previewImage = picture->game_object().AddComponent<shell::RemoteImage>();
  book->previewImage->image = picture;
  // Centred on the picture: that spans 16 to 88 from the panel's left edge and the spinner 40 to
  // 64, so both have their middle at 52. The same holds downwards.
  engine::Image* spinner =
      shell::ui::Panel(p, "Spinner", Theme::Accent(), Anchor::kTopLeft, {40, -40}, {24, 24});
  spinner->SetRaycastTarget(false);
  book->spinner = &spinner->game_object();
  book->friendName =
      shell::ui::Label(p, "FriendName", "",
                       {Theme::kHeadingSize, Theme::InkOnDark(), engine::TextAnchor::kMiddleLeft},
                       Anchor::kTopLeft, {104, -16}, {400, 40});
  book->createDate = shell::ui::Label(
      p, "CreateDate", "", {Theme::kSmallSize, Theme::InkOnDark(), engine::TextAnchor::kMiddleLeft},
      Anchor::kTopLeft, {104, -56}, {400, 30});
  book->message = shell::ui::Label(
      p, "Message", "", {Theme::kBodySize, Theme::InkOnDark(), engine::TextAnchor::kUpperLeft},
      Anchor::kTop, {0, -104}, {488, 90});
  book->message->SetWrap(true);
  // Another player wrote it: its tags are shown as typed, never read as markup.
  book->message->SetRichText(false);

  // The goods viewport is 260 high and a row is 65, so four rows fit at a time; the mask cuts off
  // what scrolls past the edge.
  engine::Image* viewport =
      shell::ui::Panel(p, "Goods", {0, 0, 0, 0.2f}, Anchor::kBottom, {0, 92}, {488, 260});
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  list->cells_per_row = 1;
  // Has to match the height BuildGoodsRow gives its rows, so both use RowSize; otherwise rows
  // would overlap or leave gaps.
  list->row_size = LookBookController::RowSize;
  list->padding_cross = 12;
  list->AddTemplate(BuildGoodsRow);
  book->avatarItemScroller = list;

  auto page_button = [p](const char* name, const char* caption, engine::Vector2 offset) {
    return shell::ui::CaptionedButton(p, name, caption, shell::ui::SecondaryButton(),
                                      Anchor::kBottomLeft, offset, {156, 60});
  };
  // Three buttons of 156 with gaps of 10: 16 + 156 + 10 = 182, and 182 + 156 + 10 = 348. The last
  // ends at 504, leaving the same margin of 16 in the 520 wide panel.
  book->btnBuyItems = page_button("BtnBuyItems", "Buy items", {16, 16});
  book->btnDeleteLookBook = page_button("BtnDeleteLookBook", "Delete", {182, 16});
  book->btnDressFriend = page_button("BtnDressFriend", "Dress friend", {348, 16});
  // Comes last: from here Awake and OnEnable find the whole page in place.
  root->SetActive(true);
}

}  // namespace

void RegisterLookBookScene(engine::SceneManager& scenes) {
  scenes.Register("LookBook", [](engine::Scene&) { BuildLookBook(); });
}

}  // namespace game::games::look_book

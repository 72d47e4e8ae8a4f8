/*
 * Shows clearance items in a pop-up list, lets the player ask friends for help with one, and shows
 * who is already helping. When the pop-up is enabled it asks its data provider for the items,
 * stores them, and lets a recycling list pull row heights and contents from that store. Each row
 * draws its item and asks the same provider for each helper, adding a friend cell as each reply
 * arrives. Replies can come after a row has been given another item, so a generation number ties
 * them to the drawing that asked. The scene objects are built in code, and the boot scene has to
 * hold the pop-up manager first.
 */
#include "game/social/clearance/clearance_popup.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/parse_decimal.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/selectable.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/platform/facebook_feed.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/store/store_openers.h"
#include "platform/social/social_network_sdk.h"

namespace game::social {

namespace {

int64_t NowUnix() { return engine::Engine::Current().wall_clock().UnixSeconds(); }

bool IsAbsoluteAddress(std::string_view address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

}  // namespace

// Gives the largest whole unit left, rounded down, and drops the rest. With 93784 seconds left,
// days is 1, hours is 2 and minutes is 3, so the text is "1 day left". An end date already
// reached, or less than 60 seconds away, gives an empty string.
std::string ToReadableTimeLeft(int64_t end_date, int64_t now_unix) {
  int64_t left = end_date - now_unix;
  if (left <= 0) return "";
  int64_t days = left / 86400;
  // Each remainder strips the larger units before dividing: for 93784, 93784 % 86400 is 7384, and
  // 7384 / 3600 is 2 hours.
  int64_t hours = left % 86400 / 3600;
  int64_t minutes = left % 3600 / 60;
  auto unit = [](int64_t n, const char* one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s") + " left";
  };
  if (days >= 1) return unit(days, "day");
  if (hours >= 1) return unit(hours, "hour");
  if (minutes >= 1) return unit(minutes, "minute");
  return "";
}

// Builds the query by plain joining, so canvas_page must not carry a query of its own. Any
// clearance type other than weekly is written as "daily". A weekly item 42 shared by user 7 gives
// "?clearance=weekly&item_id=42" and later "&referrer=7".
std::string ClearanceShareLink(std::string_view canvas_page, const net::JsonUserClearanceItem& item,
                               int64_t user_id) {
  bool weekly = item.clearanceType == net::JsonUserClearanceItem::ClearanceTypeWeekly;
  return std::string(canvas_page) + "?clearance=" + (weekly ? "weekly" : "daily") +
         "&item_id=" + std::to_string(item.itemId) + "&qlrefcat=clearance_post" +
         "&referrer=" + std::to_string(user_id) + "&fbrefcat=publish";
}

// ---- ClearanceFriendHelpingCell ---------------------------------------------------------------

void ClearanceFriendHelpingCell::OnEnable() {
  // A cell given its friend while inactive has skipped the picture request in UpdateView, so it is
  // made here. With no friend set yet, the request returns at once.
  if (spinner) spinner->SetActive(false);
  RequestUserPicture();
}

// The friend is dropped on disable, so a cell that is enabled again asks for nothing until SetData
// gives it a friend.
void ClearanceFriendHelpingCell::OnDisable() { _friend.reset(); }

void ClearanceFriendHelpingCell::SetData(std::shared_ptr<HelpingFriendData> friend_data) {
  _friend = std::move(friend_data);
  UpdateView();
}

void ClearanceFriendHelpingCell::UpdateView() {
  bool shown = _friend != nullptr;
  if (friendName) friendName->game_object().SetActive(shown);
  if (previewImage) previewImage->game_object().SetActive(shown);
  // BuildHelpingFriend puts the background on the cell's own object, so just the component is
  // switched off. Deactivating that object would disable the whole cell and make OnDisable drop
  // the friend.
  if (backgroundImage) backgroundImage->SetEnabled(shown);
  if (!shown) {
    if (spinner) spinner->SetActive(false);
    return;
  }
  if (friendName) friendName->SetText(_friend->Name);
  // An inactive cell leaves the request to OnEnable.
  if (game_object().active_in_hierarchy()) RequestUserPicture();
}

// Tries up to three sources in turn: the address in the friend's record, the address returned by a
// social-graph lookup, and last the graph's picture address built from the id.
void ClearanceFriendHelpingCell::RequestUserPicture() {
  if (!_friend || _friend->Id.empty() || !previewImage) return;
  if (IsAbsoluteAddress(_friend->PictureURL)) {
    StartRoutine(previewImage->DownloadImage(_friend->PictureURL, true));
    return;
  }
  // Without an address this player can fetch, the social graph is asked for one.
  engine::Ref<ClearanceFriendHelpingCell> self(this);
  // The id is copied because OnDisable can reset _friend before the reply arrives, and both
  // callbacks still need it for the fallback.
  std::string id = _friend->Id;
  StartRoutine(net::Net::FacebookApiGet(
      id + "?fields=id,name,picture.type(normal)",
      [self, id](std::string text) {
        if (!self) return;
        // Stays null when the reply cannot be parsed. The checks below then skip the name and go
        // on to the fallback picture, so a bad reply costs no more than a warning.
        model::Shared<model::FbUser> user;
        try {
          user = model::FbUser::CreateFromJson(text);
        } catch (const std::exception& e) {
          engine::LogWarning(std::string("friend lookup: ") + e.what());
        }
        if (user && self->game_object().active_in_hierarchy() && self->friendName) {
          self->friendName->SetText(user->name);
        }
        if (user && user->picture && user->picture->data &&
            IsAbsoluteAddress(user->picture->data->url) && self->previewImage) {
          self->StartRoutine(self->previewImage->DownloadImage(user->picture->data->url, true));
        } else {
          self->DownloadPictureViaGraphAPI(id);
        }
      },
      [self, id] {
        if (self) self->DownloadPictureViaGraphAPI(id);
      }));
}

void ClearanceFriendHelpingCell::DownloadPictureViaGraphAPI(const std::string& userId) {
  // Checked again here because this can be called from a late reply, after the cell has been
  // disabled.
  if (!game_object().active_in_hierarchy() || !previewImage) return;
  std::string address = net::Settings::Config().graph_api_base + userId +
                        "/picture?type=normal&access_token=" + net::Auth::AccessToken();
  StartRoutine(previewImage->DownloadImage(address, true));
}

// ---- ClearanceItemCell ------------------------------------------------------------------------

void ClearanceItemCell::OnEnable() {
  if (actionButton) token_ = actionButton->on_click().AddListener([this] { OnRequestHelp(); });
  // Unlike the friend cell, a row keeps its data while disabled, so enabling it redraws
  // everything. This refreshes the time left and requests the helpers, which are not fetched while
  // the row is inactive.
  if (_data) UpdateView();
}

void ClearanceItemCell::OnDisable() {
  if (actionButton) actionButton->on_click().RemoveListener(token_);
}

// Binds the row to an item, and is called again whenever the list reuses the row for another
// index. The provider is not owned: it belongs to the pop-up or its game object and must outlive
// the row's use of it. The catalogue item is null when the manager or catalogue is not there, and
// the name is then drawn empty.
void ClearanceItemCell::SetData(std::shared_ptr<net::JsonUserClearanceItem> data,
                                IClearanceDataProviderInterface* provider) {
  _data = std::move(data);
  _dataProvider = provider;
  shell::GameManager* manager = shell::GameManager::Instance();
  _item = _data && manager && manager->CatalogueController()
              ? manager->CatalogueController()->GetItem(_data->itemId)
              : nullptr;
  UpdateView();
}

std::string ClearanceItemCell::ToReadableTimeLeft(int64_t endDate) {
  return social::ToReadableTimeLeft(endDate, NowUnix());
}

void ClearanceItemCell::UpdateView() {
  // Raised before anything else, even when there is no data, so helper replies requested by an
  // earlier drawing no longer match. If a request was made at generation 4 and the row is redrawn
  // at 5, AddHelpingFriend discards that reply.
  ++generation_;
  if (!_data) return;
  if (itemPreview && _item) {
    itemPreview->InitWithItemAndAssetDisplayType(*_item,
                                                 model::ItemAsset::ItemAssetDisplayType::ST);
  }
  if (itemName) itemName->SetText(_item ? _item->Name.value_or("") : "");
  bool owned = _dataProvider && _dataProvider->IsOwnedItem(_data->itemId);
  if (detailsText) {
    // An item with 3 of 5 friends and two days left reads "3/5 helping", then "2 days left" on the
    // second line. The second line is empty once under a minute remains.
    detailsText->SetText(owned ? "in your closet"
                               : std::to_string(_data->friendsHelping) + "/" +
                                     std::to_string(_data->friendsNeeded) + " helping\n" +
                                     ToReadableTimeLeft(_data->endDate));
  }
  // GetCellViewSize makes the same test to choose the row height, so the two must change together
  // or the panel will not match the space given to it. A positive count without ids shows no
  // panel, though the count still appears in the details text.
  bool helpers = _data->friendsHelping > 0 && _data->helperIds && !_data->helperIds->empty();
  if (rightPanel) rightPanel->SetActive(helpers);
  if (helpers) {
    if (friendsHelpingContent) {
      // Friend cells from the previous drawing are removed before new ones are requested;
      // otherwise a reused row would mix the helpers of two items.
      for (engine::Transform* child : friendsHelpingContent->transform().children()) {
        engine::GameObject::Destroy(&child->game_object());
      }
    }
    GenerateNewFriendsHelpingContent();
  }
  if (actionButton) {
    // Asking is possible while the item is not owned and still short of friends: 4 of 5 enables
    // the button, 5 of 5 disables it.
    actionButton->SetInteractable(!owned && _data->friendsHelping < _data->friendsNeeded);
  }
}

// Starts one request per helper id and returns without waiting for the replies. helperIds must not
// be null, which UpdateView checks before calling. An inactive row returns early, and OnEnable
// runs UpdateView again later.
void ClearanceItemCell::GenerateNewFriendsHelpingContent() {
  if (!game_object().active_in_hierarchy() || !_dataProvider || !_data) return;
  uint64_t generation = generation_;
  engine::Ref<ClearanceItemCell> self(this);
  for (const std::string& id : *_data->helperIds) {
    // Ids go into a social-graph address: only a decimal id is asked for.
    std::optional<int64_t> number = engine::ParseDecimal<int64_t>(id);
    if (!number) {
      engine::LogWarning("skip helping friend with id: " + id);
      continue;
    }
    // The parsed number is turned back into text, so the provider receives a plain decimal id and
    // not the original string. The callback carries the generation current at the time of the
    // request.
    StartRoutine(_dataProvider->GetFriendData(
        std::to_string(*number), [self, generation](HelpingFriendData record) {
          if (self) self->AddHelpingFriend(generation, std::move(record));
        }));
  }
}

// Runs once per reply, so friend cells line up in the order the replies arrive, which can differ
// from the order of helperIds.
void ClearanceItemCell::AddHelpingFriend(uint64_t generation, HelpingFriendData record) {
  if (generation != generation_ || !helpingFriendTemplate || !friendsHelpingContent) return;
  engine::GameObject* made =
      engine::Instantiate(helpingFriendTemplate, &friendsHelpingContent->transform(), false);
  if (!made) return;
  made->SetName("HelpingFriend " + record.Id);
  made->transform().SetLocalScale({1, 1, 1});
  auto* cell = made->GetComponent<ClearanceFriendHelpingCell>();
  if (!cell) return;
  if (cell->friendName) cell->friendName->SetText(record.Name);
  // The record is moved away here, so its Id and Name have to be read before this line.
  cell->SetData(std::make_shared<HelpingFriendData>(std::move(record)));
}

// Shares a link to the item through the web dialog on WebGL, or through the social SDK elsewhere.
// The share result is just logged; it does not change the row.
void ClearanceItemCell::OnRequestHelp() {
  if (!_data) return;
  if (net::Auth::IsGuest()) {
    store::StoreOpeners::Get().ShowSystemMessage(
        "This option is only available when you connect with Facebook!",
        model::SystemMessageType::Alert);
    // Returning here leaves the button enabled, so a guest can tap it again after connecting.
    return;
  }
  std::string link =
      ClearanceShareLink(shell::FacebookShareInfo::DefaultLinkHost(), *_data, net::Auth::UserId());
  if (net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform) {
    shell::FbUiShareParams params;
    params.href = link;
    shell::WebglCanvasBindings::FbUiShareDialog(params, [](const shell::WebglBooleanResult& r) {
      engine::Log(std::string("share result: ") + (r.result ? "True" : "False"));
    });
  } else if (platform::SocialNetworkSdk* sdk = platform::SocialNetworkSdk::Current()) {
    platform::SocialFeedShare share;
    share.to_id = std::to_string(net::Auth::UserId());
    share.link = link;
    sdk->FeedShare(share, [](const platform::SocialDialogResult& result) {
      if (result.cancelled || !result.error.empty()) {
        engine::Log("Post Error: " +
                    (result.error.empty() ? std::string("cancelled") : result.error));
      } else if (!result.post_id.empty()) {
        engine::Log("Share succeeded with postID: " + result.post_id);
      } else {
        engine::Log("Share succeeded without postID");
      }
    });
  }
  // Set without waiting for the share result, which stops repeated taps while the dialog is open.
  // The next UpdateView sets the button again from the item's counts.
  if (actionButton) actionButton->SetInteractable(false);
}

// ---- ClearancePopup ---------------------------------------------------------------------------

void ClearancePopup::Awake() {
  // Chooses the source of items once, before OnEnable uses it. _dataProvider does not own what it
  // points to: the graph provider is a component of this object, reused if already present, while
  // the mock is held by mock_.
  if (dataProvider == ClearanceDataProvider::GraphApi) {
    auto* graph = game_object().GetComponent<ClearanceDataProviderGraphApi>();
    if (!graph) graph = game_object().AddComponent<ClearanceDataProviderGraphApi>();
    _dataProvider = graph;
  } else {
    mock_ = std::make_unique<ClearanceDataProviderMock>();
    _dataProvider = mock_.get();
  }
}

void ClearancePopup::OnEnable() {
  if (closeButton) close_token_ = closeButton->on_click().AddListener([this] { Close(); });
  if (blockRaycastButton) {
    blocker_token_ =
        blockRaycastButton->on_click().AddListener([this] { CloseOnOutOfBoundsAction(); });
  }
  if (loadingProgressLabel) {
    // The label may have been hidden by an earlier load, so it is shown again. Each time the
    // pop-up is enabled, the items are requested afresh.
    loadingProgressLabel->game_object().SetActive(true);
    loadingProgressLabel->SetText("Loading...");
  }
  if (_dataProvider) {
    StartRoutine(
        _dataProvider->GetClearanceItems([this](ClearanceItems data) { OnDataLoaded(data); }));
  }
}

void ClearancePopup::OnDisable() {
  if (closeButton) closeButton->on_click().RemoveListener(close_token_);
  if (blockRaycastButton) blockRaycastButton->on_click().RemoveListener(blocker_token_);
}

// Stores the items before touching the list, because the list's size and binding callbacks read
// _scrollerData. An empty result keeps the label visible with a message in place of "Loading...".
void ClearancePopup::OnDataLoaded(ClearanceItems data) {
  if (!data.empty()) {
    if (loadingProgressLabel) loadingProgressLabel->game_object().SetActive(false);
    _scrollerData = std::move(data);
  } else {
    if (loadingProgressLabel) loadingProgressLabel->SetText("There are no items to show.");
    _scrollerData.clear();
  }
  if (clearanceItemsScroller) {
    clearanceItemsScroller->SetItemCount(GetNumberOfCells());
    clearanceItemsScroller->Reload(0);
  }
}

void ClearancePopup::Close() {
  // The items and the list's count are cleared together before the window closes, so reopening
  // starts with an empty list and not the previous rows.
  _scrollerData.clear();
  if (clearanceItemsScroller) {
    clearanceItemsScroller->SetItemCount(0);
    clearanceItemsScroller->Reload(0);
  }
  QuilloraPopupWindow::Close();
}

// Gives the tall height to rows that will show the friends panel. An index out of range or a null
// item gets the short height.
float ClearancePopup::GetCellViewSize(int dataIndex) const {
  if (dataIndex < 0 || static_cast<size_t>(dataIndex) >= _scrollerData.size()) return kShortRow;
  const auto& item = _scrollerData[static_cast<size_t>(dataIndex)];
  bool helpers = item && item->friendsHelping > 0 && item->helperIds && !item->helperIds->empty();
  return helpers ? kTallRow : kShortRow;
}

void ClearancePopup::GetCellView(engine::GameObject& view, int dataIndex) {
  view.SetName("ClearanceItem " + std::to_string(dataIndex));
  auto* cell = view.GetComponent<ClearanceItemCell>();
  if (!cell || dataIndex < 0 || static_cast<size_t>(dataIndex) >= _scrollerData.size()) return;
  // The row shares ownership of the item, so it can keep drawing it after _scrollerData is
  // cleared.
  cell->SetData(_scrollerData[static_cast<size_t>(dataIndex)], _dataProvider);
}

// ---- the pop-up's layout ------------------------------------------------------------------------

namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// Serves as the template that AddHelpingFriend instantiates, once per helper. The name starts
// empty and SetData fills it.
engine::GameObject* BuildHelpingFriend(engine::Transform* parent) {
  engine::RectTransform* root = engine::RectTransform::Create("HelpingFriend", parent);
  root->SetSizeDelta({120, 130});
  auto* cell = root->game_object().AddComponent<ClearanceFriendHelpingCell>();
  engine::Image* background = root->game_object().AddComponent<engine::Image>();
  background->SetColor(Theme::Panel());
  cell->backgroundImage = background;
  engine::Image* picture = shell::ui::Panel(&root->transform(), "Picture", engine::Color::White(),
                                            Anchor::kTop, {0, -6}, {84, 84});
  picture->SetPreserveAspect(true);
  // The picture takes no pointer input, so it does not intercept taps meant for what lies beneath
  // it.
  picture->SetRaycastTarget(false);
  auto* remote = picture->game_object().AddComponent<shell::RemoteImage>();
  remote->image = picture;
  cell->previewImage = remote;
  cell->friendName =
      shell::ui::Label(&root->transform(), "Name", "", {Theme::kSmallSize, Theme::Ink()},
                       Anchor::kBottom, {0, 4}, {116, 30});
  cell->spinner = &shell::ui::Panel(&root->transform(), "Spinner", Theme::Muted(), Anchor::kCenter,
                                    {0, 10}, {24, 24})
                       ->game_object();
  return &root->game_object();
}

// Builds one list row with empty contents and wires its parts into the cell; GetCellView fills it
// later through SetData.
engine::GameObject* BuildRow(engine::Transform* parent) {
  engine::RectTransform* row = engine::RectTransform::Create("ClearanceItem", parent);
  engine::GameObject& object = row->game_object();
  auto* frame = object.AddComponent<engine::Image>();
  frame->SetColor(Theme::Panel());
  auto* cell = object.AddComponent<ClearanceItemCell>();
  engine::Transform* at = &row->transform();
  engine::Image* card =
      shell::ui::Panel(at, "Card", engine::Color::White(), Anchor::kTopLeft, {12, -10}, {130, 130});
  engine::Image* picture =
      shell::ui::Icon(&card->transform(), "Picture", nullptr, Anchor::kCenter, {0, 0}, {120, 120});
  picture->SetPreserveAspect(true);
  picture->SetRaycastTarget(false);
  auto* preview = card->game_object().AddComponent<shell::ItemPreview>();
  preview->itemImage = picture;
  cell->itemPreview = preview;
  cell->itemName = shell::ui::Label(
      at, "ItemName", "", {Theme::kHeadingSize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
      Anchor::kTopLeft, {160, -12}, {520, 40});
  engine::Text* details = shell::ui::Label(
      at, "Details", "", {Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kUpperLeft},
      Anchor::kTopLeft, {160, -58}, {420, 70});
  details->SetWrap(true);
  cell->detailsText = details;
  cell->actionButton =
      shell::ui::CaptionedButton(at, "AskButton", "Ask friends", shell::ui::PrimaryButton(),
                                 Anchor::kTopRight, {-16, -36}, {200, 64});
  // The panel starts 152 below the row's top, under the card, which ends at 10 + 130 = 140. A
  // short row can therefore leave the panel out without moving anything else.
  engine::RectTransform* panel =
      shell::ui::Node(at, "RightPanel", Anchor::kTopLeft, {12, -152}, {840, 140});
  cell->rightPanel = &panel->game_object();
  shell::ui::Label(&panel->transform(), "Title", "Helping friends",
                   {Theme::kSmallSize, Theme::Muted(), engine::TextAnchor::kMiddleLeft},
                   Anchor::kTopLeft, {0, 0}, {300, 24});
  engine::RectTransform* content = shell::ui::Node(&panel->transform(), "FriendsHelping",
                                                   Anchor::kTopLeft, {0, -26}, {840, 130});
  auto* layout = content->game_object().AddComponent<engine::HorizontalLayoutGroup>();
  // At their set width of 120, six friend cells with these gaps take 6 * 120 + 5 * 8 = 760 of the
  // 840 available; a seventh would need 888.
  layout->spacing = 8;
  cell->friendsHelpingContent = &content->game_object();
  cell->helpingFriendTemplate = BuildHelpingFriend;
  // Hidden until UpdateView finds helpers to show.
  panel->game_object().SetActive(false);
  return &object;
}

}  // namespace

// Builds the hidden pop-up under the pop-up manager and registers it there. Returns null, after a
// warning, when the scene has no such manager.
ClearancePopup* AddClearance(ClearancePopup::ClearanceDataProvider provider) {
  // The boot scene is still being built: its components have not woken yet.
  auto* popups = engine::GameObject::FindObjectOfType<shell::PopupsWindowManager>(true);
  if (!popups) {
    engine::LogWarning("The clearance pop-up needs the pop-up manager of the boot scene");
    return nullptr;
  }
  shell::ui::WindowParts parts =
      shell::ui::BuildWindow(&popups->transform(), "ClearancePopup", "Clearance", {960, 640});
  parts.root->SetActive(false);
  auto* popup = parts.root->AddComponent<ClearancePopup>();
  // Awake reads this choice to pick the provider, so it must be set before the pop-up wakes.
  popup->dataProvider = provider;
  popup->Adopt(parts);
  popup->soundManager = shell::SoundManager::Instance();
  popup->loadingProgressLabel =
      shell::ui::Label(parts.content, "LoadingLabel", "Loading...",
                       {Theme::kBodySize, Theme::Muted()}, Anchor::kTop, {0, -8}, {700, 40});
  engine::Image* viewport =
      shell::ui::Panel(parts.content, "List", Theme::Panel(), Anchor::kBottom, {0, 0}, {900, 500});
  // Clips the rows to the list's area while they scroll.
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  list->row_spacing = 8;
  list->AddTemplate(BuildRow);
  // Row heights from GetCellViewSize are multiplied by kRowScale here, so a change to either
  // height constant reaches the list scaled.
  list->SetRowSizeProvider([popup](int64_t row) {
    return popup->GetCellViewSize(static_cast<int>(row)) * ClearancePopup::kRowScale;
  });
  list->SetCellBinder(
      [popup](engine::GameObject& view, int index) { popup->GetCellView(view, index); });
  popup->clearanceItemsScroller = list;
  popups->clearancePopup = popup;
  return popup;
}

}  // namespace game::social

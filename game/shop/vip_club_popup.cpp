/*
 * Runs the club window: it shows which package the player holds and turns button clicks into
 * subscription changes. Opening it starts a read through the chosen provider; the answer picks one
 * current subscription, and the package cells, benefit rows and caption are filled from it. A
 * click blocks the window and starts a change, and the purchase service's events or the provider's
 * callback lead back to RefreshUI, which reads again and unblocks at the end. Cells and window
 * hold plain pointers into the last record, so that record has to stay alive until the next one
 * has been handed out. The builder at the end creates the window inactive and wires its parts.
 */
#include "game/shop/vip_club_popup.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/net/settings.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/system_message_seam.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/dialogs.h"
#include "game/shop/in_app_purchase_service.h"
#include "platform/browser/browser.h"

namespace game::shop {
namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// The order is shared: the index of a name here is also its colour, its highlight column and its
// cell in the built layout. A new package or another order has to be carried through all of them.
constexpr const char* kPackages[5] = {"silver", "gold", "platinum", "pearl", "diamond"};

// Compares exactly, with case: "gold" gives 1, while "Gold" or an unknown name gives -1, which
// callers have to check before indexing.
int PackageIndex(const std::string& name) {
  for (int i = 0; i < 5; ++i) {
    if (name == kPackages[i]) return i;
  }
  return -1;
}

const engine::WallClock& Clock() { return engine::Engine::Current().wall_clock(); }

void Show(engine::Button* button, bool on) {
  if (button) button->game_object().SetActive(on);
}

}  // namespace

// ---- one package row ------------------------------------------------------------------------

void VipPackageActions::Awake() { HideAll(); }

// Leaves the background colour alone; Init resets that itself.
void VipPackageActions::HideAll() {
  Show(joinButton.get(), false);
  Show(changeButton.get(), false);
  Show(reactivateButton.get(), false);
  Show(editPaymentButton.get(), false);
  if (ownedCation) ownedCation->SetActive(false);
}

// Listeners are added on each enable and removed in OnDisable; without that pairing, a reopened
// window would run an action twice for one click.
void VipPackageActions::OnEnable() {
  if (joinButton) joinButton->on_click().AddListener([this] { OnJoinButtonClick(); });
  if (changeButton) {
    changeButton->on_click().AddListener([this] { OnUpgradeDowngradeButtonClick(); });
  }
  if (reactivateButton) {
    reactivateButton->on_click().AddListener([this] { OnReactivateButtonClick(); });
  }
  if (editPaymentButton)
    editPaymentButton->on_click().AddListener([this] { OnEditPaymentClick(); });
}

void VipPackageActions::OnDisable() {
  for (engine::Button* button :
       {joinButton.get(), changeButton.get(), reactivateButton.get(), editPaymentButton.get()}) {
    // Clears the button's whole list, so a listener added elsewhere is lost as well and has to be
    // added again after the next enable.
    if (button) button->on_click().RemoveAllListeners();
  }
}

// Sets one cell from the current subscription, null meaning none. The pointer is kept but not
// owned, so it must stay valid until the next Init. Say the player holds gold with no cancel
// pending: the gold cell shows Owned, its colour and perhaps Edit payment, and the other four show
// Change, or no button on iOS.
void VipPackageActions::Init(const model::ISubscription* usersSubscription,
                             PackageAction onJoinAction, PackageAction onUpgradeDowngradeAction,
                             PackageAction onReactivateAction, PackageAction onEditPaymentAction) {
  _usersSubscription = usersSubscription;
  _onJoinAction = std::move(onJoinAction);
  _onUpgradeDowngradeAction = std::move(onUpgradeDowngradeAction);
  _onReactivateAction = std::move(onReactivateAction);
  _onEditPaymentAction = std::move(onEditPaymentAction);
  // Init runs again after each read, so what the last state showed has to go before the new state
  // is chosen.
  HideAll();
  if (backgroundImage) backgroundImage->SetColor(NoneColor);
  if (!usersSubscription) {
    Show(joinButton.get(), true);
    return;
  }
  const engine::WallClock& clock = Clock();
  bool pending_cancel = usersSubscription->IsPendingCancel(clock);
  if (usersSubscription->GetPackageName() == packageName) {
    // A subscription that is about to end offers Reactivate where its platform allows that, and
    // otherwise just reads Owned. Payment can be edited only while no cancel is pending.
    if (pending_cancel) {
      if (usersSubscription->IsReactivateAvailable()) {
        Show(reactivateButton.get(), true);
      } else if (ownedCation) {
        ownedCation->SetActive(true);
      }
    } else {
      if (ownedCation) ownedCation->SetActive(true);
      Show(editPaymentButton.get(), usersSubscription->IsEditPaymentAvailable());
    }
    // Same order as kPackages, since the package's index picks the colour.
    static constexpr engine::Color colours[5] = {SilverColor, GoldColor, PlatinumColor, PearlColor,
                                                 DiamondColor};
    int index = PackageIndex(packageName);
    if (backgroundImage && index >= 0) backgroundImage->SetColor(colours[index]);
    return;
  }
  // On iOS the cells of the other packages stay without a button.
  if (net::Settings::RuntimePlatform() == net::Settings::IosPlatform) return;
  // While a cancel is pending no other package can be chosen; the player has to reactivate first
  // or let the subscription run out.
  Show(changeButton.get(), !pending_cancel);
}

void VipPackageActions::OnJoinButtonClick() {
  engine::Log("join for subscription id: " + packageName);
  if (_onJoinAction) _onJoinAction(packageName);
}
void VipPackageActions::OnUpgradeDowngradeButtonClick() {
  engine::Log("upgrade/downgrade for subscription id: " + packageName);
  if (_onUpgradeDowngradeAction) _onUpgradeDowngradeAction(packageName);
}
void VipPackageActions::OnReactivateButtonClick() {
  engine::Log("reactivate for subscription id: " + packageName);
  if (_onReactivateAction) _onReactivateAction(packageName);
}
void VipPackageActions::OnEditPaymentClick() {
  engine::Log("edit payment for subscription id: " + packageName);
  if (_onEditPaymentAction) _onEditPaymentAction(packageName);
}

// Lights the column of the held package in one benefit row. All columns are darkened first, so a
// changed or lost package leaves no old highlight behind.
void VipPopupEntry::Init(const model::ISubscription* usersSubscription) {
  for (auto& background : dataBackgrounds) {
    if (background) background->SetActive(false);
  }
  if (!usersSubscription) return;
  int index = PackageIndex(usersSubscription->GetPackageName());
  if (index >= 0 && dataBackgrounds[index]) dataBackgrounds[index]->SetActive(true);
}

// Picks the one subscription the window works with when several platforms have a record: Facebook
// first, then Apple, then Google. Facebook and Google records count only while active by the
// clock, so an expired Facebook record lets a Google one through. The result points into
// `subscriptions` and lives no longer than its records.
const model::ISubscription* ChooseCurrentSubscription(const model::Subscriptions& subscriptions,
                                                      const engine::WallClock& clock) {
  if (subscriptions.HasFacebook() && subscriptions.facebook->IsCurrentlyActive(clock)) {
    return subscriptions.facebook.get();
  }
  if (subscriptions.HasApple()) return subscriptions.apple.get();
  if (subscriptions.HasGoogle() && subscriptions.google->IsCurrentlyActive(clock)) {
    return subscriptions.google.get();
  }
  return nullptr;
}

// ---- the window -----------------------------------------------------------------------------

void VipClubPopup::Awake() {
  // The provider is chosen once, here, so dataProvider has to be set before the window first
  // wakes. Under GraphApi anything that is neither Android nor iOS gets the web provider.
  auto platform = net::Settings::RuntimePlatform();
  switch (dataProvider) {
    case SubscriptionDataProvider::GraphApi:
      if (platform == net::Settings::AndroidPlatform || platform == net::Settings::IosPlatform) {
        _subscriptionsDataProvider = std::make_unique<SubscriptionsDataProviderAndroid>();
      } else {
        _subscriptionsDataProvider = std::make_unique<WebglSubscriptionsDataProvider>();
      }
      return;
    case SubscriptionDataProvider::MockObject:
      _subscriptionsDataProvider = std::make_unique<SubscriptionsDataProviderMock>();
      return;
  }
  // Reached only when dataProvider holds a value outside the enum, as both named cases return.
  engine::LogError("Error figuring out data provider for subscriptions");
}

void VipClubPopup::OnEnable() {
  if (cancelButton) cancelButton->on_click().AddListener([this] { OnCancelButton(); });
  if (closeButton) closeButton->on_click().AddListener([this] { OnCloseButton(); });
  if (selectPddButton) selectPddButton->on_click().AddListener([this] { OnSelectPdd(); });
  // Neutral state until the read ends, so nothing from an earlier opening can be seen or clicked.
  Show(cancelButton.get(), false);
  if (renewsCaption) renewsCaption->SetText("");
  Show(selectPddButton.get(), false);
  if (selectPddCheckmark) selectPddCheckmark->SetActive(true);
  if (InAppPurchaseService* service = InAppPurchaseService::Instance()) {
    purchased_token_ = service->ProductPurchased.Subscribe([this] { RefreshUI(); });
    // A purchase the store failed or cancelled sends no ProductPurchased: read again instead.
    failed_token_ = service->PurchaseFailed.Subscribe([this] { RefreshUI(); });
  }
  // Comes last, after the subscriptions to the service's events; each opening reads the record
  // anew.
  RefreshUI();
}

void VipClubPopup::OnDisable() {
  if (InAppPurchaseService* service = InAppPurchaseService::Instance()) {
    service->ProductPurchased.Unsubscribe(purchased_token_);
    service->PurchaseFailed.Unsubscribe(failed_token_);
  }
  // Cleared so that a later disable, with no new subscription in between, doesn't use the old
  // tokens again.
  purchased_token_ = failed_token_ = {};
  for (engine::Button* button : {cancelButton.get(), closeButton.get(), selectPddButton.get()}) {
    if (button) button->on_click().RemoveAllListeners();
  }
}

// Blocker and spinner switch together: the window is either waiting and covered, or ready and
// free.
void VipClubPopup::SetScreenInteractable(bool interactable) {
  if (uiBlocker) uiBlocker->SetActive(!interactable);
  if (loadingSpinner) loadingSpinner->SetActive(!interactable);
}

void VipClubPopup::RefreshUI() {
  // Dropped before the read starts, so code running during the wait sees no subscription rather
  // than the old one. The old record itself stays in _subscriptions until the answer comes,
  // because the cells still point to it.
  _currentSubscription = nullptr;
  SetScreenInteractable(false);
  if (!_subscriptionsDataProvider) return;
  StartRoutine(_subscriptionsDataProvider->GetActualSubscriptions(
      [this](std::shared_ptr<model::Subscriptions> subscriptions) {
        OnSubscriptionsLoaded(std::move(subscriptions));
      }));
}

void VipClubPopup::OnSubscriptionsLoaded(std::shared_ptr<model::Subscriptions> subscriptions) {
  engine::Log("done loading subscription");
  // Stored before the choice below, because _currentSubscription and the cells point into this
  // record; a null answer becomes an empty one.
  _subscriptions =
      subscriptions ? std::move(subscriptions) : std::make_shared<model::Subscriptions>();
  const engine::WallClock& clock = Clock();
  _currentSubscription = ChooseCurrentSubscription(*_subscriptions, clock);
  // Wraps one of the window's member functions as the callback a cell stores, so the four actions
  // share one form and get the cell's package name.
  auto bind = [this](void (VipClubPopup::*action)(const std::string&)) {
    return [this, action](const std::string& package) { (this->*action)(package); };
  };
  for (auto& row : packageActions) {
    if (!row) continue;
    row->Init(_currentSubscription, bind(&VipClubPopup::OnJoinAction),
              bind(&VipClubPopup::OnUpgradeDowngradeAction),
              bind(&VipClubPopup::OnReactivateAction), bind(&VipClubPopup::OnEditPaymentAction));
  }
  if (renewsCaption) {
    renewsCaption->SetText(_currentSubscription ? _currentSubscription->GetNextBillTimeText(clock)
                                                : "");
  }
  // "none" stands for no subscription and hides the cancel button below.
  std::string package = _currentSubscription ? _currentSubscription->GetPackageName() : "none";
  for (auto& entry : entries) {
    if (entry) entry->Init(_currentSubscription);
  }
  // Shown for a held package whose cancel isn't pending yet: active gold shows it, gold already
  // cancelled hides it.
  Show(cancelButton.get(), package != "none" && !(_currentSubscription &&
                                                  _currentSubscription->IsPendingCancel(clock)));
  bool web = net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform;
  // The bonus item is chosen through the host page, so the button appears on the web build and the
  // checkmark takes its place elsewhere.
  Show(selectPddButton.get(), web);
  if (selectPddCheckmark) selectPddCheckmark->SetActive(!web);
  // Last, so the player can't click until the cells, rows and buttons all match the new record.
  SetScreenInteractable(true);
}

std::string VipClubPopup::CurrentId() const {
  return _currentSubscription ? _currentSubscription->GetSubscriptionId() : "";
}

// True means the action must stop: the subscription belongs to another platform, and the player
// has been told where to go. For example, a Google subscription seen on the web build brings up
// the Android text. Without a subscription it is false.
bool VipClubPopup::OnOtherPlatform() {
  if (!_currentSubscription) return false;
  std::string platform = _currentSubscription->GetPlatform();
  auto here = net::Settings::RuntimePlatform();
  // The running platform may be unknown; then nothing matches it and the warning is shown.
  if (here && platform == *here) return false;
  ShowDifferentPlatformWarning(platform);
  return true;
}

void VipClubPopup::ShowDifferentPlatformWarning(const std::string& platform) {
  std::string text;
  if (platform == net::Settings::WebGLPlatform) {
    text = "Please open Quillora on Facebook to do this";
  } else if (platform == net::Settings::AndroidPlatform) {
    text = "Please open Quillora on Android device to do this";
  } else if (platform == net::Settings::IosPlatform) {
    text = "Please open Quillora on iOS device to do this";
  }
  shell::SystemMessageSeam::Show(text, model::SystemMessageType::Info);
}

// Needs no platform check, as Join is shown only when there is no current subscription. The window
// stays blocked until an event of the purchase service brings RefreshUI.
void VipClubPopup::OnJoinAction(const std::string& package) {
  engine::Log("join to: " + package);
  SetScreenInteractable(false);
  if (_subscriptionsDataProvider) {
    StartRoutine(_subscriptionsDataProvider->CreateSubscription(package));
  }
}

void VipClubPopup::OnUpgradeDowngradeAction(const std::string& package) {
  // Checked before the window is blocked; the other way round, the warning would leave it covered
  // with no read on the way to free it.
  if (OnOtherPlatform()) return;
  engine::Log("change product to: " + package);
  SetScreenInteractable(false);
  if (_subscriptionsDataProvider) {
    StartRoutine(_subscriptionsDataProvider->ChangeSubscription(CurrentId(), package));
  }
}

void VipClubPopup::OnReactivateAction(const std::string& package) {
  // The package name serves the log alone; the provider finds the subscription by its id.
  if (OnOtherPlatform()) return;
  engine::Log("reactivate subscription: " + package);
  SetScreenInteractable(false);
  if (_subscriptionsDataProvider) {
    StartRoutine(_subscriptionsDataProvider->ReactivateSubscription(CurrentId(), [this] {
      engine::Log("done reactivating subscription");
      // RefreshUI also lifts the block set above, once the new record has been loaded.
      RefreshUI();
    }));
  }
}

void VipClubPopup::OnEditPaymentAction(const std::string&) {
  if (OnOtherPlatform()) return;
  SetScreenInteractable(false);
  if (_subscriptionsDataProvider) {
    StartRoutine(_subscriptionsDataProvider->ModifySubscription(CurrentId(), [this] {
      engine::Log("done editing subscription payment method");
      RefreshUI();
    }));
  }
}

// How a cancel goes depends on the platform: Android gets a note pointing to the store, iOS opens
// the store's subscription page, and elsewhere the provider cancels directly. On the phones the
// window isn't blocked, as nothing is awaited.
void VipClubPopup::OnCancelButton() {
  if (OnOtherPlatform()) return;
  auto platform = net::Settings::RuntimePlatform();
  if (platform == net::Settings::AndroidPlatform) {
    if (shell::ModalWindowManager* dialogs = shell::ModalWindowManager::Instance()) {
      dialogs->Open("Cancel you membership",
                    "You can cancel subscriptions on an Android device through the Google Play "
                    "Store",
                    "Ok, got it", [] { engine::Log("warning shown"); });
    }
  } else if (platform == net::Settings::IosPlatform) {
    platform::Browser::Current().OpenUrl(kAppStoreSubscriptionsUrl);
  } else {
    OnCancelRequestConfirm();
  }
}

// Blocks first, then cancels; the provider's signal leads to the read that frees the window.
void VipClubPopup::OnCancelRequestConfirm() {
  SetScreenInteractable(false);
  if (_subscriptionsDataProvider) {
    StartRoutine(_subscriptionsDataProvider->CancelSubscription(CurrentId()));
  }
}

void VipClubPopup::OnCloseButton() {
  if (shell::GameManager* manager = shell::GameManager::Instance()) {
    // Sent while the window is still active; switching it off runs OnDisable, which drops its
    // listeners and event subscriptions.
    manager->EmitAfterVipClubChanges();
  }
  game_object().SetActive(false);
}

// The page's answer is only logged: the choice isn't part of what this window shows, so there is
// no new read.
void VipClubPopup::OnSelectPdd() {
  shell::WebglCanvasBindings::WebglCallBooleanFunction(
      "openPddSelectionPopup",
      [](const shell::WebglBooleanResult&) { engine::Log("done opening pdd selection popup"); });
}

// ---- the scene's layout ---------------------------------------------------------------------

VipClubPopup* BuildVipClubPopup(engine::Transform* canvas,
                                VipClubPopup::SubscriptionDataProvider provider) {
  engine::Image* screen = shell::ui::FullPanel(canvas, "VipClubPopup", Theme::Blocker());
  engine::GameObject& root = screen->game_object();
  // Stays inactive while it is built, so that Awake and OnEnable find the provider kind, buttons
  // and cells already set.
  root.SetActive(false);
  engine::Transform* at = &screen->transform();
  engine::Image* frame =
      shell::ui::Panel(at, "Frame", Theme::Panel(), Anchor::kCenter, {0, 0}, {1180, 690});
  engine::Transform* body = &frame->transform();
  shell::ui::Label(body, "Title", "Quillora VIP Club", {Theme::kTitleSize, Theme::Accent()},
                   Anchor::kTop, {0, -6}, {800, 54});

  // Column heads sit at 20 + 300 + 170 * i from the frame's left, so Gold is at 490. The rows
  // start at 20 and their values at 300 + 170 * column inside them, which gives the same places;
  // change both together.
  constexpr float kLabelWidth = 300, kColumn = 170, kTop = -66, kRow = 33;
  const char* names[5] = {"Silver", "Gold", "Platinum", "Pearl", "Diamond"};
  for (int i = 0; i < 5; ++i) {
    shell::ui::Label(body, std::string("Head") + names[i], names[i],
                     {Theme::kHeadingSize, Theme::Ink()}, Anchor::kTopLeft,
                     {kLabelWidth + 20 + kColumn * i, kTop}, {kColumn - 8, 36});
  }
  // Each row holds its node name, its caption and the values for silver to pearl; the diamond
  // values are in the array below.
  const char* benefits[11][6] = {
      {
          "entryStores",
          "VIP stores",
          "yes",
          "yes",
          "yes",
          "yes",
      },
      {"entryNoAds", "No ads", "-", "yes", "yes", "yes"},
      {"entryCredits", "Monthly credits", "25", "60", "130", "280"},
      {"entrySpins", "Daily spins", "1", "2", "3", "4"},
      {"entryTokens", "Monthly tokens", "50", "120", "260", "560"},
      {"entryRegCollection", "Regular collections", "yes", "yes", "yes", "yes"},
      {"entryPremCollections", "Premium collections", "-", "yes", "yes", "yes"},
      {"entryVipCollections", "VIP collections", "-", "-", "yes", "yes"},
      {"entryMonthlyItems", "Monthly items", "1", "2", "3", "5"},
      {"entryDelivery", "Instant delivery", "yes", "yes", "yes", "yes"},
      {"entryPdd", "Bonus item choice", "-", "-", "-", "yes"}};
  // Matched to `benefits` by row number alone, so a row added or moved there has to be added or
  // moved here too.
  const char* diamond[11] = {"yes", "yes", "600", "5",   "1200", "yes",
                             "yes", "yes", "8",   "yes", "yes"};
  auto* popup = root.AddComponent<VipClubPopup>();
  popup->dataProvider = provider;
  for (int row = 0; row < 11; ++row) {
    // Rows go down in steps of 33: the first is at -106, the last at -436.
    float y = kTop - 40 - kRow * row;
    engine::RectTransform* line = shell::ui::Node(body, benefits[row][0], Anchor::kTopLeft, {20, y},
                                                  {kLabelWidth + kColumn * 5, kRow - 3});
    auto* entry = line->game_object().AddComponent<VipPopupEntry>();
    shell::ui::Label(&line->transform(), "Caption", benefits[row][1],
                     {Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft},
                     Anchor::kLeft, {0, 0}, {kLabelWidth, kRow - 3});
    for (int column = 0; column < 5; ++column) {
      engine::Image* highlight = shell::ui::Panel(
          &line->transform(), "Highlight" + std::to_string(column), Theme::Accent(), Anchor::kLeft,
          {kLabelWidth + kColumn * column, 0}, {kColumn - 8, kRow - 3});
      // The highlight is decoration, so it must not take clicks.
      highlight->SetRaycastTarget(false);
      highlight->SetColor({0.84f, 0.25f, 0.55f, 0.25f});
      entry->dataBackgrounds[column] = &highlight->game_object();
      highlight->game_object().SetActive(false);
      // Columns 0 to 3 read entries 2 to 5 of the row; column 4 would run past its end, so it
      // comes from `diamond`.
      const char* value = column < 4 ? benefits[row][2 + column] : diamond[row];
      shell::ui::Label(&line->transform(), "Value" + std::to_string(column), value ? value : "",
                       {Theme::kBodySize, Theme::Muted()}, Anchor::kLeft,
                       {kLabelWidth + kColumn * column, 0}, {kColumn - 8, kRow - 3});
    }
    popup->entries[row] = entry;
  }
  // Eight units below the last row's slot: -66 - 40 - 363 - 8 = -477.
  float actions_y = kTop - 40 - kRow * 11 - 8;
  for (int i = 0; i < 5; ++i) {
    engine::Image* cell = shell::ui::Panel(
        body, std::string(kPackages[i]) + "Actions", VipPackageActions::NoneColor, Anchor::kTopLeft,
        {20 + kLabelWidth + kColumn * i, actions_y}, {kColumn - 8, 96});
    // Off while its parts are made, so the component finds its buttons when it wakes; switched on
    // again at the end of the loop body.
    cell->game_object().SetActive(false);
    auto* actions = cell->game_object().AddComponent<VipPackageActions>();
    actions->backgroundImage = cell;
    actions->packageName = kPackages[i];
    engine::Transform* cell_at = &cell->transform();
    // Join, Change and Reactivate share one place in the cell's middle, which works because Init
    // shows at most one of them.
    auto button = [&](const char* name, const char* caption, shell::ui::ButtonStyle style) {
      return shell::ui::CaptionedButton(cell_at, name, caption, style, Anchor::kCenter, {0, 0},
                                        {kColumn - 20, 56});
    };
    actions->joinButton = button("JoinButton", "Join", shell::ui::PrimaryButton());
    actions->changeButton = button("ChangeButton", "Change", shell::ui::SecondaryButton());
    actions->reactivateButton =
        button("ReactivateButton", "Reactivate", shell::ui::PrimaryButton());
    // Edit payment can appear together with the Owned label, so it sits at the bottom and the
    // label at the top: 36 + 4 and 40 + 6 fit in the cell's height of 96.
    actions->editPaymentButton = shell::ui::CaptionedButton(
        cell_at, "EditPaymentButton", "Edit payment", shell::ui::SecondaryButton(), Anchor::kBottom,
        {0, 4}, {kColumn - 20, 36});
    engine::Text* owned =
        shell::ui::Label(cell_at, "Owned", "Owned", {Theme::kHeadingSize, Theme::Ink()},
                         Anchor::kTop, {0, -6}, {kColumn - 20, 40});
    actions->ownedCation = &owned->game_object();
    cell->game_object().SetActive(true);
    popup->packageActions[i] = actions;
  }
  popup->renewsCaption =
      shell::ui::Label(body, "RenewsCaption", "", {Theme::kBodySize, Theme::Ink()},
                       Anchor::kBottomLeft, {24, 20}, {560, 40});
  popup->cancelButton = shell::ui::CaptionedButton(body, "CancelButton", "Cancel membership",
                                                   shell::ui::SecondaryButton(), Anchor::kBottom,
                                                   {120, 12}, {300, 52});
  popup->selectPddButton = shell::ui::CaptionedButton(body, "SelectPddButton", "Choose bonus item",
                                                      shell::ui::PrimaryButton(),
                                                      Anchor::kBottomRight, {-100, 12}, {260, 52});
  // Shares the corner with the button above; once a record is loaded, exactly one of the two is
  // visible.
  engine::Image* check = shell::ui::Panel(body, "SelectPddCheckmark", Theme::Accent(),
                                          Anchor::kBottomRight, {-220, 20}, {36, 36});
  check->SetRaycastTarget(false);
  popup->selectPddCheckmark = &check->game_object();
  popup->closeButton =
      shell::ui::CaptionedButton(body, "CloseButton", "X", shell::ui::PrimaryButton(),
                                 Anchor::kTopRight, {-8, -8}, Theme::kCloseButtonSize);
  // Added after the other controls and as large as the frame, so while shown it covers them all,
  // the close button included.
  engine::Image* blocker = shell::ui::FullPanel(body, "UiBlocker", {1, 1, 1, 0.5f});
  popup->uiBlocker = &blocker->game_object();
  engine::Image* spinner =
      shell::ui::Panel(body, "LoadingSpinner", Theme::Accent(), Anchor::kCenter, {0, 0}, {72, 72});
  spinner->SetRaycastTarget(false);
  popup->loadingSpinner = &spinner->game_object();
  // Returned still inactive; the caller opens the window by activating its object, which starts
  // the first read.
  return popup;
}

}  // namespace game::shop

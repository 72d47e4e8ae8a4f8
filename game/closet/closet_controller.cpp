/*
 * Runs the closet window: the player picks a menu, a category and an item or colour, sees it on a
 * staged avatar, then saves, buys, applies or shares the result. Opening goes from Open through
 * CacheWardrobe and InitAvatar to ActiveType and ActiveCategory, which fill the scrollers for the
 * current selection. The selected type, category and item id are shared by almost every handler,
 * so they are set before a list is reloaded. Three flags remember a previewed colour that is not
 * bought or not applied, and while one is set the action button is disabled. Purchases send a
 * request, read the user again and only then rebuild the lists. AddCloset builds the widgets and
 * connects them to the handlers.
 */
#include "game/closet/closet_controller.h"

#include <string>
#include <utility>

#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/routine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/closet/closet_avatar_view.h"
#include "game/closet/closet_category_scroller.h"
#include "game/closet/closet_color_lists.h"
#include "game/closet/closet_item_assets.h"
#include "game/closet/closet_items_scroller.h"
#include "game/closet/closet_snapshot.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/shell/closet_link.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "game/shell/scene_controls.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/tutorial_link.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/widgets/widget_seams.h"
#include "game/shell/windows/dialogs.h"
#include "platform/share/share_sheet.h"

namespace game::closet {

using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

// The closet that static openers and late network answers look up. Awake sets it and OnDestroy
// clears it, so those users must check for null.
ClosetController* g_instance = nullptr;

// Panel widths: the narrow one goes with one item per row, the expanded one with three (see
// FillItemCells).
constexpr float kItemsWidth = 460;
constexpr float kItemsWidthExpanded = 1000;
constexpr engine::Vector3 kStage{20000, 0, 0};
// The midpoint of the drag range leaves the avatar equal room to move up and down. AddCloset
// places both the body and the camera by it.
constexpr float kAvatarRestY = (kAvatarMinY + kAvatarMaxY) / 2;

// Takes no controller, so a failure callback can run it without capturing one. It does nothing
// when the manager or its scene controls are gone.
void StopOverlay() {
  auto* manager = shell::GameManager::Instance();
  if (manager && manager->sceneControlsManager())
    manager->sceneControlsManager()->StopLoadingAnimation();
}

// The overlay ends with the re-read, answered or not.
engine::Routine ThenStopOverlay(engine::Routine read) {
  // The routine is a by-value parameter, so this coroutine's frame owns it for the whole wait. A
  // reference would dangle once the caller's statement had ended.
  co_await read;
  StopOverlay();
}

void PlayClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

// Accepts null, so handlers can name widgets that were not built without checking each one.
void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Returns the first field with that name. A missing field and an empty one both give "", which is
// enough for the log line that uses it.
std::string FieldOf(const engine::HttpForm& form, std::string_view name) {
  for (const auto& [key, value] : form.fields())
    if (key == name) return value;
  return "";
}

}  // namespace

ClosetController* ClosetController::Instance() { return g_instance; }

void ClosetController::Awake() {
  g_instance = this;
  auto* manager = shell::GameManager::Instance();
  // CacheWardrobe takes an empty list to mean "not built yet", so an empty one is put in place
  // here and filled at the first opening.
  if (manager && !manager->CachedWardrobeItems)
    manager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
  // A closet left open must not cover the log-in that a log-out returns to.
  if (manager) {
    logged_out_ = manager->LoggedOut.SubscribeScoped([this] {
      if (open_) Close();
    });
  }
}

// The check matters when a second closet has registered itself since: destroying the older one
// must not unregister the newer.
void ClosetController::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

// Hands out a copy, so the result stays valid if the manager's list is replaced meanwhile. Without
// a manager or a list it is empty.
std::vector<int32_t> ClosetController::Cache() const {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->CachedWardrobeItems) return {};
  return {manager->CachedWardrobeItems->begin(), manager->CachedWardrobeItems->end()};
}

// The common entry of the three openings: it sets captions, backgrounds and menu buttons for the
// behaviour, then hands over to CacheWardrobe. Going from the own closet to a friend's look clears
// the cached list and so has it rebuilt, while opening a friend's look twice in a row keeps it.
void ClosetController::Open(ClosetControllerBehaviour behaviour, std::function<void()> on_open) {
  auto* manager = shell::GameManager::Instance();
  // The first opening counts as the player's own closet: any other behaviour rebuilds.
  if (behaviour != _behaviour && manager) manager->ClearCachedWardrobeItems();
  // Stored after the comparison above, which needs the previous behaviour, and before
  // CacheWardrobe, which builds the list and picks the avatar by the new one.
  _behaviour = behaviour;
  opened_before_ = true;
  bool blue = behaviour != ClosetControllerBehaviour::UserCloset;
  Show(backgroundGray, !blue);
  Show(backgroundBlue, blue);
  bool friends = behaviour == ClosetControllerBehaviour::FriendsLook;
  if (cancelButtonText) cancelButtonText->SetText(friends ? "Cancel" : "Exit");
  if (actionButtonText) {
    actionButtonText->SetText(behaviour == ClosetControllerBehaviour::UserCloset ? "Save"
                              : friends                                          ? "Create"
                                                                                 : "Enter");
  }
  // A friend's look is put together without the character and makeup menus, so the colour previews
  // and purchases behind them are not offered there.
  Show(characterCategoryButton, !friends);
  Show(makeupCategoryButton, !friends);
  CacheWardrobe(std::move(on_open));
}

void ClosetController::OpenOwnCloset(std::function<void()> on_open) {
  Open(ClosetControllerBehaviour::UserCloset, std::move(on_open));
}

// The callback is stored first because Open runs through to on_open before it returns. It stays
// stored until another opening replaces it; in the own closet OnActionButtonClick does not use it.
void ClosetController::OpenFashionShowEntrance(std::function<void()> on_open,
                                               UserAvatarCallback on_enter) {
  _onUserAvatarReady = std::move(on_enter);
  Open(ClosetControllerBehaviour::UserFashionShowEntrance, std::move(on_open));
}

// The friend's avatar has to be in place before Open, since InitAvatar dresses it during that
// call. With a null avatar InitAvatar falls back to the player's own.
void ClosetController::OpenCreateFriendsLook(std::shared_ptr<model::UserAvatar> friends_avatar,
                                             std::function<void()> on_open,
                                             UserAvatarCallback on_look_ready) {
  _onUserAvatarReady = std::move(on_look_ready);
  _friendsAvatar = std::move(friends_avatar);
  Open(ClosetControllerBehaviour::FriendsLook, std::move(on_open));
}

// Fills the item list if it is empty, shows the window, then runs the callback, all before
// returning. Without a catalogue the list stays empty, and the next call tries again.
void ClosetController::CacheWardrobe(std::function<void()> callback) {
  auto* manager = shell::GameManager::Instance();
  if (manager) {
    if (!manager->CachedWardrobeItems)
      manager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
    auto catalogue = manager->CatalogueController();
    // A list of its own: the free parts never join the player's closet.
    if (manager->CachedWardrobeItems->empty() && catalogue) {
      auto ids = BuildWardrobeCache(_behaviour, *manager->User()->Wardrobe, *catalogue);
      manager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>(ids.begin(), ids.end());
    }
  }
  InitAvatar();
  if (callback) callback();
}

// Shows the window and brings the closet to its starting point: avatar dressed, camera reset, no
// pending preview, Clothes menu active.
void ClosetController::InitAvatar() {
  open_ = true;
  Show(window, true);
  auto* manager = shell::GameManager::Instance();
  if (dressingController) {
    Show(stage, true);
    // The friend's avatar is used only for a friend's look that has one, otherwise the player's.
    // Without a manager an empty avatar stands in, so DressAll still gets an object.
    std::shared_ptr<model::UserAvatar> avatar =
        _behaviour == ClosetControllerBehaviour::FriendsLook && _friendsAvatar ? _friendsAvatar
        : manager ? manager->User()->Avatar.get()
                  : std::make_shared<model::UserAvatar>();
    dressingController->DressAll(avatar);
  }
  if (avatarCameraZoom) avatarCameraZoom->ResetView();
  // The staff tool: only with the tool's token configured, only for the game's administrators.
  bool admin = false;
  if (manager && !net::Settings::Config().item_tool_access_token.empty()) {
    // The configured ids are strings, so the numeric id is compared as text: user 42 matches the
    // entry "42".
    std::string id = std::to_string(manager->User()->Info->user_id);
    for (const std::string& each : *manager->Game()->admins) admin = admin || each == id;
    if (admin) engine::Log("enabling asset editing option for admin: " + id);
  }
  Show(itemAssetsCategoryButton, admin);
  // Flags left from the last opening are cleared before ActiveType. Otherwise its
  // ResetAvatarToOrigin call would act on previews that the avatar just dressed does not have.
  ResetDressingUpState();
  _selectedType = MenuType::ItemAssets;  // so the next line always switches
  ActiveType(MenuType::Clothes);
}

// A click on the menu already open is ignored, so it neither drops a preview nor reloads the
// lists. That check sits here and not in ActiveType, which InitAvatar calls directly.
void ClosetController::OnTypeButtonClick(MenuType type) {
  if (type == _selectedType) return;
  PlayClick();
  ActiveType(type);
}

// Switches the menu: the undress button is the default, the preview is dropped, and ActiveCategory
// opens the menu's default category and corrects the buttons for it.
void ClosetController::ActiveType(MenuType type) {
  RefreshSearch();
  _selectedType = type;
  Show(undressButton, true);
  Show(takeOffClothesButton, false);
  Show(washOffButton, false);
  Show(washOffMakeupButton, false);
  // Must come before ResetDressingUpState: it reads the flags to decide which previews to undo,
  // and cleared flags would leave an unbought colour on the avatar.
  ResetAvatarToOrigin(false);
  ResetDressingUpState();
  ActiveCategory(type, DefaultCategory(type), false);
}

// Fills the window for one category. With `reset_avatar` true (a click on a category cell) the
// category list stays and the preview is dropped here. With false (a menu switch) ActiveType has
// already dropped it and the category list itself is rebuilt.
void ClosetController::ActiveCategory(MenuType type, int32_t category, bool reset_avatar) {
  RefreshSearch();
  bool clothes_like = type == MenuType::Clothes || type == MenuType::Jewelry ||
                      type == MenuType::Puppy || type == MenuType::Kitty;
  if (type != MenuType::ItemAssets) {
    // The undress and wash-off buttons are laid out at the same place, and so are the take-off and
    // wash-off-makeup ones. These conditions show at most one of each pair.
    Show(undressButton, type != MenuType::Makeup);
    Show(takeOffClothesButton, clothes_like);
    Show(washOffButton, type == MenuType::Makeup);
    Show(washOffMakeupButton, type == MenuType::Makeup);
  }
  if (reset_avatar) {
    _selectedCategory = category;
    ResetAvatarToOrigin(false);
    ResetDressingUpState();
  } else {
    ReloadCategoriesScroller(type, category);
  }
  // The optional panels are all hidden first, and the branch for the menu then shows its own. A
  // branch that returns early therefore leaves nothing over from the previous menu.
  Show(colorPickersPanel, false);
  Show(colorsPanel, false);
  Show(closetItemAssets ? &closetItemAssets->game_object() : nullptr, false);
  if (type == MenuType::ItemAssets) {
    items_shown_.clear();
    ShowItemsPanel(false);
    Show(searchPanel, false);
    if (closetItemAssets) {
      closetItemAssets->SetData(dressingController);
      Show(&closetItemAssets->game_object(), true);
    }
    return;
  }
  if (type == MenuType::Makeup) {
    // Eye shadow is tied to the worn eyes and lipstick to the worn mouth, so the selected item
    // becomes that face part.
    if (dressingController) {
      auto worn = category == kEyeshadowCategory ? dressingController->GetEyes()
                                                 : dressingController->GetMouth();
      if (worn) _selectedItemId = worn->Id;
    }
    // The order matters: the emptied list clears the item cells, ReloadColorsScroller hides the
    // colour picker panel, and ReloadColorPickersScroller then shows it again with the colours not
    // yet owned.
    items_shown_.clear();
    FillItemCells();
    ReloadColorsScroller(category);
    ReloadColorPickersScroller(category);
    return;
  }
  // Runs before the colour pickers because it hides their panel, and because it sets the selected
  // item to the worn one, whose versions the hair pickers list.
  ReloadItemsScroller(category);
  if (type == MenuType::Character && (category == kHairCategory || category == kEyesCategory))
    ReloadColorPickersScroller(category);
}

// Undoes previews. Without `force` only what the flags mark goes back: an unbought hair colour, or
// both makeup parts when either makeup flag is set. With `force`, as on closing, the items that
// were tried on go back too.
void ClosetController::ResetAvatarToOrigin(bool force) {
  if (!dressingController) return;
  if (force || _notBoughtHair) dressingController->ResetHairColorToOriginState();
  if (force || _notAppliedMakeup || _notBoughtMakeup) {
    dressingController->ResetEyeshadowToOriginState();
    dressingController->ResetLipstickToOriginState();
  }
  if (force) dressingController->ResetItemsToOrigin();
}

// Clears the flags and enables the action button, but does not touch the avatar. To undo the
// preview as well, call ResetAvatarToOrigin first.
void ClosetController::ResetDressingUpState() {
  _notAppliedMakeup = _notBoughtMakeup = _notBoughtHair = false;
  if (actionButton) actionButton->SetInteractable(true);
}

// Adds one flag and leaves the others as they are; ResetDressingUpState is what clears them. The
// button is then recomputed from all three.
void ClosetController::UpdateDressingUpState(DressingUpState state) {
  if (state == DressingUpState::NotAppliedMakeup) _notAppliedMakeup = true;
  if (state == DressingUpState::NotBoughtMakeup) _notBoughtMakeup = true;
  if (state == DressingUpState::NotBoughtHair) _notBoughtHair = true;
  if (actionButton) actionButton->SetInteractable(action_usable());
}

bool ClosetController::action_usable() const {
  return !_notAppliedMakeup && !_notBoughtMakeup && !_notBoughtHair;
}

// Builds the list of versions or colours to choose from for hair, eyes, lipstick or eye shadow.
// Any other category returns without changing the list or the panel.
void ClosetController::ReloadColorPickersScroller(int32_t category) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !dressingController) return;
  color_category_ = category;
  const model::Wardrobe& wardrobe = *manager->User()->Wardrobe;
  if (category == kHairCategory) {
    std::shared_ptr<model::Item> hair =
        _selectedItemId != 0 ? manager->CatalogueController()->GetItem(_selectedItemId) : nullptr;
    // The selection may still be an item of another category.
    if (!hair || !hair->HairVersionInfo) hair = dressingController->GetHair();
    // Without a selected or worn hair the list is empty, and the panel still opens.
    color_pickers_ = hair ? HairColors(category, *hair,
                                       dressingController->GetItemClosestVersion(*hair), wardrobe)
                          : std::vector<model::ColorPicker>{};
  } else if (category == kEyesCategory) {
    auto eyes = dressingController->GetEyes();
    color_pickers_ = EyesColors(
        category, eyes ? dressingController->GetItemClosestVersion(*eyes) : 1, *manager->Game());
  } else if (category == kLipstickCategory || category == kEyeshadowCategory) {
    // `false` asks for the colours not owned. The owned ones are listed by ReloadColorsScroller,
    // so the two panels divide the table between them.
    color_pickers_ = MakeupColors(category, false, *manager->Game(), wardrobe);
  } else {
    return;
  }
  ShowColorPickers();
}

void ClosetController::ShowColorPickers() {
  Show(colorPickersPanel, true);
  if (!colorPickersScroller) return;
  // The scroller gets a pointer to the member, not a copy. The list can be refilled in place, but
  // each refill needs a Reload before the rows match it.
  colorPickersScroller->Data = &color_pickers_;
  colorPickersScroller->Reload();
  // Hair and eyes open on the worn version's row.
  bool versions = color_category_ == kHairCategory || color_category_ == kEyesCategory;
  if (!versions || _selectedItemId == 0 || !dressingController) return;
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->CatalogueController()) return;
  auto item = manager->CatalogueController()->GetItem(_selectedItemId);
  int index = colorPickersScroller->FindIndexForVersion(
      static_cast<int32_t>(dressingController->GetItemClosestVersion(*item)));
  // Index 0 is the first row, so only a later one is jumped to.
  if (index > 0) colorPickersScroller->list->JumpToItem(index);
}

// Previews a colour: marks its row, puts it on the avatar and, if it has a price, blocks the
// action button. Hair and eyes are dressed again as the same item in another version, while makeup
// goes through DoMakeup.
void ClosetController::OnColorPickerClick(int32_t version) {
  ResetDressingUpState();
  const model::ColorPicker* picked = nullptr;
  for (model::ColorPicker& choice : color_pickers_) {
    choice.SetSelected(choice.Version == version);
    if (choice.Selected()) picked = &choice;
  }
  if (!picked || !dressingController) return;
  if (picked->Category == kHairCategory) {
    if (auto hair = dressingController->GetHair()) dressingController->Dress(hair, version);
  } else if (picked->Category == kEyesCategory) {
    if (auto eyes = dressingController->GetEyes()) dressingController->Dress(eyes, version);
  } else {
    dressingController->DoMakeup(picked->Category, version, false);
  }
  // A version that costs 0, such as an owned hair version or any eye colour, can be saved at once.
  // With a cost of 5 the flag is set and the action button stays disabled until the colour is
  // bought or the preview dropped.
  if (picked->Cost > 0) {
    UpdateDressingUpState(picked->Category == kHairCategory ? DressingUpState::NotBoughtHair
                                                            : DressingUpState::NotBoughtMakeup);
  }
}

// Buys the row marked by OnColorPickerClick and stops after the first one found. With no row
// selected, or with an eye colour, nothing is sent.
void ClosetController::OnColorPickerBuy() {
  for (const model::ColorPicker& choice : color_pickers_) {
    if (!choice.Selected()) continue;
    if (choice.Category == kHairCategory) BuyHairVersion(choice);
    if (choice.Category == kLipstickCategory || choice.Category == kEyeshadowCategory)
      BuyMakeup(choice);
    return;
  }
}

namespace {
// Opens the "not enough" dialog for a failed check; true when the request may go.
bool Proceed(BuyCheck check) {
  // Only kSend gives true. kNothing gives false without a dialog, so that click ends silently.
  auto* modal = shell::ModalWindowManager::Instance();
  if (check == BuyCheck::kNotEnoughCredits && modal)
    modal->OpenNotEnough(model::GameResourceType::Credit);
  if (check == BuyCheck::kNotEnoughCoins && modal)
    modal->OpenNotEnough(model::GameResourceType::Coins);
  return check == BuyCheck::kSend;
}
}  // namespace

// Checks the price against the player's stats, then sends the request under the loading overlay. A
// refused check ends before the overlay starts, so nothing has to be stopped.
void ClosetController::BuyHairVersion(const model::ColorPicker& choice) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->Net()) return;
  // The selected item is the hair only while the hair category is open; otherwise the id belongs
  // to something else, and the worn hair is bought for instead. An id of 0 means nothing is
  // selected.
  int32_t hair_id = _selectedItemId;
  if (hair_id == 0 || _selectedCategory != kHairCategory) {
    auto worn = dressingController ? dressingController->GetHair() : nullptr;
    hair_id = worn ? worn->Id : 0;
  }
  auto hair = manager->CatalogueController()->GetItem(hair_id);
  if (!Proceed(CheckHairPurchase(*hair, choice.Version, *manager->User()->Stats))) return;
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
  // On success the overlay stays up, since AfterPurchase takes it down after reading the user
  // again. On failure nothing follows, so it is stopped directly.
  manager->StartRoutine(manager->Net()->RequestBuyHairVersion(
      HairVersionForm(hair_id, choice.Version),
      [this] {
        AfterPurchase([this] {
          ResetDressingUpState();
          ReloadColorPickersScroller(kHairCategory);
        });
      },
      [] { StopOverlay(); }));
}

void ClosetController::BuyMakeup(const model::ColorPicker& choice) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->Net()) return;
  // Copied for the callbacks: `choice` refers to an element of color_pickers_, which may have been
  // rebuilt by the time the answer arrives.
  int32_t category = choice.Category;
  if (!Proceed(
          CheckMakeupPurchase(category, choice.Version, *manager->Game(), *manager->User()->Stats)))
    return;
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
  manager->StartRoutine(manager->Net()->RequestBuyMakeup(
      MakeupPurchaseForm(category, choice.Version),
      [this, category] {
        AfterPurchase([this, category] {
          // Buying does not apply the colour, so the preview is taken off. The colour then shows
          // up in the owned list, where OnColorApply puts it on for good.
          if (dressingController) {
            dressingController->ResetEyeshadowToOriginState();
            dressingController->ResetLipstickToOriginState();
          }
          ResetDressingUpState();
          ReloadColorsScroller(category);
          ReloadColorPickersScroller(category);
        });
      },
      [] { StopOverlay(); }));
}

// Reads the user again after a change on the server, copies the stats and owned makeup into the
// local user, then runs `then`. If no user comes back, `then` is skipped and the old lists stay,
// but the overlay still ends.
void ClosetController::AfterPurchase(std::function<void()> then) {
  auto* manager = shell::GameManager::Instance();
  if (!manager) return;
  manager->StartRoutine(ThenStopOverlay(net::Net::RequestUserWithWardrobeAndStockroom(
      [then = std::move(then)](model::Shared<model::User> user) {
        auto* manager = shell::GameManager::Instance();
        if (!manager || !user) return;
        model::Stats& stats = *manager->User()->Stats;
        stats.SetExperience(user->Stats->Experience);
        stats.SetCredits(user->Stats->Credit);
        stats.SetCoins(user->Stats->Coins);
        // Must be replaced before `then`: the reloads in it read this list to tell owned colours
        // from the others and to count them.
        manager->User()->Wardrobe->Makeup = user->Wardrobe->Makeup.get();
        then();
      })));
}

// The category is stored even without a scroller, since the other handlers depend on it. The data
// and callback are set before Reload, and ScrollToIndex is given the category id, not a row
// number.
void ClosetController::ReloadCategoriesScroller(MenuType type, int32_t category) {
  _selectedCategory = category;
  if (!categoriesScroller) return;
  categoriesScroller->SetData(type, category);
  categoriesScroller->Callback = [this](int32_t each) { OnCategoryCellClick(each); };
  categoriesScroller->Reload();
  categoriesScroller->ScrollToIndex(category);
}

// A second click on the open category reloads nothing: it selects the worn item again and scrolls
// back to it. Another category is marked in the list and opened with its preview dropped.
void ClosetController::OnCategoryCellClick(int32_t category) {
  if (category == _selectedCategory) {
    if (dressingController) {
      if (auto worn = dressingController->GetItemByCategory(category)) _selectedItemId = worn->Id;
    }
    if (_selectedItemId != 0 && itemsScroller) itemsScroller->ScrollToIndex(_selectedItemId);
    return;
  }
  if (categoriesScroller) categoriesScroller->MarkCategoryCellAsSelected(category);
  ActiveCategory(_selectedType, category, true);
}

// Shows the items of a category or a search result. Null means "no search" and lists the whole
// category, while an empty result is shown as an empty list.
void ClosetController::ReloadItemsScroller(int32_t category,
                                           const std::vector<int32_t>* search_result) {
  auto* manager = shell::GameManager::Instance();
  ShowItemsPanel(true);
  Show(searchPanel, true);
  Show(colorsPanel, false);
  Show(colorPickersPanel, false);
  items_shown_.clear();
  if (search_result) {
    items_shown_ = *search_result;
  } else if (manager && manager->CatalogueController()) {
    items_shown_ = ItemsForCategory(Cache(), category, *manager->CatalogueController());
  }
  // The worn item becomes the selected one. If nothing of this category is worn the previous id
  // stays, which is why ReloadColorPickersScroller checks what kind of item it has.
  if (dressingController) {
    if (auto worn = dressingController->GetItemByCategory(category)) _selectedItemId = worn->Id;
  }
  FillItemCells();
}

// Rebuilds the cells from items_shown_ and _selectedItemId, where 0 means no selection. Seven
// items take seven rows in the narrow panel and three in the expanded one, so `_menuExpanded` has
// to be up to date before this runs.
void ClosetController::FillItemCells() {
  if (!itemsScroller) return;
  itemsScroller->NumberOfCellsPerRow = _menuExpanded ? 3 : 1;
  itemsScroller->Data.clear();
  for (int32_t id : items_shown_)
    itemsScroller->Data.push_back(
        std::make_shared<ItemCell>(id, _selectedItemId != 0 && _selectedItemId == id));
  itemsScroller->Callback = [this](int32_t id) { OnItemCellClick(id); };
  itemsScroller->OnRemoveCallback = [this](int32_t id) { OnItemGifted(id); };
  itemsScroller->Reload();
  if (_selectedItemId != 0) itemsScroller->ScrollToIndex(_selectedItemId);
}

// The rows follow their cells where they are: the list does not move.
void ClosetController::MarkItemCellAsSelected(int32_t item_id) {
  _selectedItemId = item_id;
  if (!itemsScroller) return;
  for (const auto& cell : itemsScroller->Data) cell->SetSelected(cell->ItemId == item_id);
}

void ClosetController::RemoveSelectionFromItemCells() {
  _selectedItemId = 0;
  if (!itemsScroller) return;
  for (const auto& cell : itemsScroller->Data) cell->SetSelected(false);
}

// A gift goes through the opening path again: the avatar is dressed anew and the menu returns to
// Clothes.
void ClosetController::OnItemGifted(int32_t) { CacheWardrobe(nullptr); }

// Puts the item on in the version GetItemClosestVersion gives for it, then marks its cell. Nothing
// is sent to the server until the action button is pressed.
void ClosetController::OnItemCellClick(int32_t item_id) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->CatalogueController()) return;
  auto item = manager->CatalogueController()->GetItem(item_id);
  if (dressingController)
    dressingController->Dress(item, dressingController->GetItemClosestVersion(*item));
  MarkItemCellAsSelected(item_id);
  // Each hair has its own versions, so the list is rebuilt for the new item. This has to follow
  // MarkItemCellAsSelected, which sets the id it reads.
  if (_selectedCategory == kHairCategory || _selectedCategory == kEyesCategory)
    ReloadColorPickersScroller(_selectedCategory);
}

// Takes the front of the list as shown, so after a search this is the first hit and not the first
// item of the category.
void ClosetController::OnFirstItemClick() {
  if (items_shown_.empty()) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
  OnItemCellClick(items_shown_.front());
}

void ClosetController::OnUndressButtonClick() {
  if (dressingController) dressingController->Undress();
  RemoveSelectionFromItemCells();
}

// Limited to the selected category, unlike OnUndressButtonClick, which passes none. Both leave no
// cell selected.
void ClosetController::OnTakeOffClothesButtonClick() {
  if (dressingController) dressingController->TakeOffClothes(_selectedCategory);
  RemoveSelectionFromItemCells();
}

// In the own closet the outfit is saved. In the other two behaviours the avatar goes to the
// callback given at opening, and the closet stays open until someone closes it.
void ClosetController::OnActionButtonClick() {
  if (_behaviour == ClosetControllerBehaviour::UserCloset) {
    SaveUsersAvatar();
    return;
  }
  if (_onUserAvatarReady && dressingController) _onUserAvatarReady(dressingController->GetAvatar());
}

// Sends the dressed avatar with its eye and front hair versions, and changes the local user only
// when the server has accepted it. A failure leaves the saved avatar as it was and shows a
// message.
void ClosetController::SaveUsersAvatar() {
  PlayClick();
  if (!dressingController) return;
  std::shared_ptr<model::UserAvatar> dressed = dressingController->GetAvatar();
  engine::HttpForm form = net::Net::AvatarOutfitForm(
      *dressed, static_cast<int32_t>(dressingController->GetEyesVersion()),
      static_cast<int32_t>(dressingController->GetHairFrontVersion()));
  auto* manager = shell::GameManager::Instance();
  // Without a manager, scene controls or network there is nowhere to save to, so the outfit is
  // only logged.
  if (!manager || !manager->sceneControlsManager() || !manager->Net()) {
    engine::Log("items: [" + FieldOf(form, "items") + "], puppyItems: [" +
                FieldOf(form, "puppyItems") + "], kittyItems: [" + FieldOf(form, "kittyItems") +
                "]");
    return;
  }
  manager->sceneControlsManager()->PlayLoadingAnimation("");
  manager->StartRoutine(manager->Net()->RequestUserSaveAvatar(
      std::move(form),
      [dressed] {
        // Looked up again instead of captured, since it may be gone by the time the answer
        // arrives. Only `dressed` is kept, so what is stored is the avatar that the form was made
        // from.
        auto* manager = shell::GameManager::Instance();
        if (!manager) return;
        const auto& avatar = manager->User()->Avatar;
        // The items go into a new list and the makeup comes from a clone, so trying on more
        // clothes later does not change the saved avatar through a shared list.
        avatar->Items = std::make_shared<model::List<int32_t>>(*dressed->Items);
        avatar->Makeup = dressed->Clone()->Makeup.get();
        // Sent after both parts are stored, so listeners that read the user's avatar find the new
        // outfit.
        manager->EmitAfterAvatarSaved(avatar.get());
        if (manager->sceneControlsManager())
          manager->sceneControlsManager()->StopLoadingAnimation();
        shell::ShowSystemMessage("Your outfit is changed", model::SystemMessageType::Success);
        // The tutorial's save step closes the closet and moves on.
        if (manager->User()->Stats->Tutorial() && net::Auth::TutorialStep() == 10) {
          shell::TutorialLink::ShowStep("Step13");
          if (auto* closet = ClosetController::Instance()) closet->Close();
        }
      },
      [] {
        auto* manager = shell::GameManager::Instance();
        if (manager && manager->sceneControlsManager())
          manager->sceneControlsManager()->StopLoadingAnimation();
        shell::ShowSystemMessage("Something went wrong", model::SystemMessageType::Error);
      }));
}

void ClosetController::OnCancelButtonClick() {
  PlayClick();
  Close();
}

// Resets with force, so clothes that were tried on but not saved come off along with the colours.
// The avatar callback is not called: leaving this way means no look was chosen.
void ClosetController::Close() {
  ResetAvatarToOrigin(true);
  Show(stage, false);
  open_ = false;
  Show(window, false);
}

// ---- search and the widened panel ------------------------------------------------------------

void ClosetController::RefreshSearch() {
  // Clearing with a notification would run OnSearchInputFieldValueChanged, which reloads the items
  // of the category being left.
  if (searchInputField) searchInputField->SetTextWithoutNotify("");
}

// Searches within the selected category only. Empty text brings the whole category back.
void ClosetController::Searching(const std::string& text) {
  auto* manager = shell::GameManager::Instance();
  if (text.empty() || !manager || !manager->CatalogueController()) {
    ReloadItemsScroller(_selectedCategory);
    return;
  }
  // A local list is enough here, because ReloadItemsScroller copies it into items_shown_ before
  // returning.
  std::vector<int32_t> found =
      SearchItems(Cache(), _selectedCategory, text, *manager->CatalogueController());
  ReloadItemsScroller(_selectedCategory, &found);
}

void ClosetController::OnSearchInputButtonClick() {
  Searching(searchInputField ? searchInputField->text() : std::string());
}

void ClosetController::OnSearchInputFieldEndEdit(const std::string& text) { Searching(text); }

// Typing alone does not search; that waits for the end of the edit or the Find button. Only an
// emptied field acts at once and restores the category.
void ClosetController::OnSearchInputFieldValueChanged(const std::string& text) {
  if (text.empty()) ReloadItemsScroller(_selectedCategory);
}

// The width changes first, because the reload reads `_menuExpanded` for the cells per row. The
// reload also hides the colour pickers, so for hair they are brought back afterwards.
void ClosetController::OnExpandButtonClick() {
  PlayClick();
  Expand(!_menuExpanded);
  ReloadItemsScroller(_selectedCategory);
  if (_selectedType == MenuType::Character && _selectedCategory == kHairCategory)
    ReloadColorPickersScroller(kHairCategory);
}

// Asking for the current state does nothing, so ShowItemsPanel may call this at each reload.
// ExpandItems takes the new state as an argument, since the member changes only at the end.
void ClosetController::Expand(bool do_action) {
  if (do_action == _menuExpanded) return;
  if (expandButtonArrowImage) expandButtonArrowImage->SetText(do_action ? ">" : "<");
  ExpandItems(do_action);
  // The search panel sits above the items and widens with them.
  if (searchPanel) {
    // Only the width changes, between 460 and 1000; the present height is passed back.
    if (auto* rect = searchPanel->GetComponent<engine::RectTransform>())
      rect->SetSizeDelta({do_action ? kItemsWidthExpanded : kItemsWidth, rect->size_delta().y});
  }
  _menuExpanded = do_action;
}

void ClosetController::ExpandItems(bool do_action) {
  if (itemsPanel) {
    if (auto* rect = itemsPanel->GetComponent<engine::RectTransform>())
      rect->SetSizeDelta({do_action ? kItemsWidthExpanded : kItemsWidth, rect->size_delta().y});
  }
  // The colour versions stay in the left column of this layout; only the hair arrow turns.
  if (expand2ButtonArrowImage && (_selectedCategory == kHairCategory || !do_action))
    expand2ButtonArrowImage->SetText(do_action ? ">" : "<");
}

// Reads the selected type and category, so both must be set before the call. Only clothes, jewelry
// and hair can be widened. Going from widened clothes to the eyes collapses the panel to 460, and
// the cells filled afterwards are one per row.
void ClosetController::ShowItemsPanel(bool show) {
  Show(itemsPanel, show);
  bool clothes = _selectedType == MenuType::Clothes || _selectedType == MenuType::Jewelry;
  bool hair = _selectedType == MenuType::Character && _selectedCategory == kHairCategory;
  Show(expandButton, show && clothes);
  Show(expand2Button, show && hair);
  if (!show || (!clothes && !hair)) Expand(false);
}

// ---- owned makeup ------------------------------------------------------------------------------

void ClosetController::ReloadColorsScroller(int32_t category) {
  // The owned colours exist only for the two makeup categories. For any other, the panels stay as
  // they are.
  if (category != kLipstickCategory && category != kEyeshadowCategory) return;
  auto* manager = shell::GameManager::Instance();
  ShowItemsPanel(false);
  RefreshSearch();
  Show(searchPanel, false);
  Show(colorPickersPanel, false);
  Show(colorsPanel, true);
  colors_.clear();
  if (manager) colors_ = MakeupColors(category, true, *manager->Game(), *manager->User()->Wardrobe);
  ShowColors();
}

// The amounts are filled in before Reload so that the rows are built with them. As with the
// pickers, the scroller holds a pointer to the member list.
void ClosetController::ShowColors() {
  if (auto* manager = shell::GameManager::Instance()) {
    for (model::ColorPicker& choice : colors_)
      choice.Amount = OwnedAmount(choice, *manager->User()->Wardrobe);
  }
  if (!colorsScroller) return;
  colorsScroller->Data = &colors_;
  colorsScroller->Reload();
}

void ClosetController::RemoveSelectionFromColorCells() {
  ResetDressingUpState();
  for (model::ColorPicker& choice : colors_) choice.SetSelected(false);
}

void ClosetController::RemoveSelectionFromColorPickerCells() {
  ResetDressingUpState();
  for (model::ColorPicker& choice : color_pickers_) choice.SetSelected(false);
}

// Previews an owned colour. The other list's selection is cleared first, so that the two makeup
// panels never both show a chosen row.
void ClosetController::OnColorClick(int32_t version) {
  RemoveSelectionFromColorPickerCells();
  ResetDressingUpState();
  const model::ColorPicker* picked = nullptr;
  for (model::ColorPicker& choice : colors_) {
    choice.SetSelected(choice.Version == version);
    if (choice.Selected()) picked = &choice;
  }
  if (!picked) return;
  if (dressingController) dressingController->DoMakeup(picked->Category, version, false);
  // Owned but not applied: saving the outfit would not keep it.
  UpdateDressingUpState(DressingUpState::NotAppliedMakeup);
}

// Applies an owned colour for good. The category comes from the row with this version; if no row
// matches it stays 0 and nothing is sent.
void ClosetController::OnColorApply(int32_t version) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->Net()) return;
  int32_t category = 0;
  for (const model::ColorPicker& choice : colors_)
    if (choice.Version == version) category = choice.Category;
  if (category == 0) return;
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
  // Uses the same request as saving an outfit, but with a form made from just the category and
  // version, so clothes being tried on are not part of it.
  manager->StartRoutine(manager->Net()->RequestUserSaveAvatar(
      net::Net::AvatarMakeupForm(category, version),
      [this, category, version] {
        // Unlike after a purchase, the preview is not reset: the colour is now part of the avatar,
        // and SaveMakeupState is called for it. The lists are then rebuilt from the wardrobe just
        // read.
        AfterPurchase([this, category, version] {
          if (dressingController) dressingController->SaveMakeupState(category);
          if (auto* manager = shell::GameManager::Instance())
            manager->EmitAfterAvatarMakeupApplied(category, version);
          ResetDressingUpState();
          ReloadColorsScroller(category);
          ReloadColorPickersScroller(category);
        });
      },
      [] { StopOverlay(); }));
}

void ClosetController::OnWashOffButtonClick() {
  if (dressingController) dressingController->WashOff();
  RemoveSelectionFromColorCells();
  RemoveSelectionFromColorPickerCells();
}

// Washes off only the selected category, lipstick or eye shadow, while OnWashOffButtonClick names
// none. Both clear the two colour lists, and with them the flags that block the action button.
void ClosetController::OnWashOffMakeupButtonClick() {
  if (dressingController) dressingController->WashOffMakeup(_selectedCategory);
  RemoveSelectionFromColorCells();
  RemoveSelectionFromColorPickerCells();
}

// ---- snapshot ----------------------------------------------------------------------------------

void ClosetController::OnShareButtonClick() {
  // The spinner takes the button's place, so a second snapshot cannot be started from it during
  // the first. Each way out of DoSnapshot calls `restore` to swap them back.
  Show(shareButtonSpinner, true);
  Show(shareButton, false);
  StartRoutine(DoSnapshot());
}

engine::Routine ClosetController::DoSnapshot() {
  // Gives the spinner a frame to appear before the picture is read and encoded.
  co_await engine::NextFrame();
  auto restore = [this] {
    Show(shareButtonSpinner, false);
    Show(shareButton, true);
  };
  auto* manager = shell::GameManager::Instance();
  std::shared_ptr<engine::Texture2D> avatar =
      avatarTexture ? shell::SpriteHelper::TextureToTexture2D(*avatarTexture) : nullptr;
  if (!avatar) {
    engine::LogWarning("no avatar picture to share");
    restore();
    co_return;
  }
  // In the browser the picture is uploaded and shared by its address. Elsewhere it is written to a
  // file and handed to the share sheet.
  if (net::Settings::RuntimePlatform() == std::optional<std::string_view>("webgl")) {
    if (!manager || !manager->Net()) {
      restore();
      co_return;
    }
    if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
    std::vector<uint8_t> png = avatar->EncodeToPNG();
    // Shared with both callbacks, so the flag still exists if an answer arrives after this routine
    // has gone.
    auto done = std::make_shared<bool>(false);
    // Both outcomes must set the flag, or the wait below would never end and the spinner would
    // stay. An answer without a photo id opens no dialog but still ends the wait.
    manager->StartRoutine(manager->Net()->UploadPhoto(
        std::string(png.begin(), png.end()),
        [done](std::shared_ptr<model::JsonPhotoIdResponse> answer) {
          StopOverlay();
          if (answer && answer->photoId != 0)
            shell::WebglCanvasBindings::OpenWebglFbShareDialog(answer->shareURL);
          *done = true;
        },
        [done] {
          StopOverlay();
          *done = true;
        }));
    // A plain pointer in the awaited lambda: GCC 12 destroys a co_await operand's temporaries
    // twice, and a copied shared_ptr would be released twice.
    const bool* finished = done.get();
    co_await engine::WaitUntil([finished] { return *finished; });
    restore();
    co_return;
  }
  std::shared_ptr<engine::Texture2D> background =
      engine::Resources::Load<engine::Texture2D>("Sprites/SnapshotBackground");
  if (!background) {
    // Without the background picture a plain one is made, 80 pixels larger each way: 560 by 880
    // for a 480 by 800 avatar. Its colour is the closet camera's background, so the avatar
    // picture's edges do not show.
    background = engine::Texture2D::Create(avatar->width() + 80, avatar->height() + 80);
    std::vector<engine::Color32> fill(
        static_cast<size_t>(background->width()) * static_cast<size_t>(background->height()),
        engine::Color32{236, 232, 244, 255});
    background->SetPixels32(fill);
    background->Apply();
  }
  std::vector<uint8_t> png = ComposeSnapshot(*background, *avatar)->EncodeToPNG();
  std::string error;
  std::filesystem::path folder = SnapshotFolder(SnapshotRoot(), &error);
  // An empty path stands for failure at either step. A missing folder is passed on as an empty
  // file path, so the one check below covers both and `error` holds the reason.
  std::filesystem::path file =
      folder.empty() ? folder : WriteSnapshot(folder, std::string(png.begin(), png.end()), &error);
  if (file.empty()) {
    engine::LogError("the snapshot could not be written: " + error);
    restore();
    co_return;
  }
  last_snapshot_ = file.string();
  if (platform::ShareSheet* sheet = platform::ShareSheet::Get()) {
    sheet->Share({file, "Subject goes here", "Quillora!"},
                 [](const std::string& result, const std::string& app) {
                   engine::Log("Share result: " + result + ", selected app: " + app);
                 });
  } else {
    engine::LogWarning("this device has no share sheet");
  }
  restore();
}

// Builds the window and the avatar's stage in code, connects them to a new controller and leaves
// both hidden until Open. The widget callbacks hold a plain pointer to the controller, so it must
// live as long as the widgets do.
ClosetController* AddCloset() {
  engine::GameObject* root = engine::GameObject::Create("Closet");
  auto* closet = root->AddComponent<ClosetController>();
  engine::Canvas* canvas = shell::ui::ScreenCanvas("ClosetCanvas", 40);
  engine::Transform* top = &canvas->transform();
  closet->window = &canvas->game_object();
  closet->backgroundGray =
      &shell::ui::FullPanel(top, "BackgroundGray", {0.82f, 0.8f, 0.84f, 1})->game_object();
  closet->backgroundBlue =
      &shell::ui::FullPanel(top, "BackgroundBlue", {0.62f, 0.74f, 0.92f, 1})->game_object();

  engine::Image* menus =
      shell::ui::Panel(top, "Menus", Theme::Panel(), Anchor::kTopLeft, {16, -16}, {200, 320});
  struct MenuButton {
    const char* name;
    const char* caption;
    MenuType type;
  };
  const MenuButton buttons[] = {{"ClothesCategoryButton", "Clothes", MenuType::Clothes},
                                {"JewelryCategoryButton", "Jewelry", MenuType::Jewelry},
                                {"CharacterCategoryButton", "Character", MenuType::Character},
                                {"MakeupCategoryButton", "Makeup", MenuType::Makeup},
                                {"ItemAssetsCategoryButton", "Assets", MenuType::ItemAssets}};
  // Buttons 54 high at steps of 62 leave gaps of 8. The fifth starts at -258 and ends at -312,
  // just inside the panel's 320, so a sixth would need a taller panel.
  float y = -10;
  for (const MenuButton& each : buttons) {
    engine::Button* button =
        shell::ui::CaptionedButton(&menus->transform(), each.name, each.caption,
                                   shell::ui::SecondaryButton(), Anchor::kTop, {0, y}, {180, 54});
    // Copied out of the loop variable because the click handler outlives both the loop and the
    // table.
    MenuType type = each.type;
    button->on_click().AddListener([closet, type] { closet->OnTypeButtonClick(type); });
    if (type == MenuType::Character) closet->characterCategoryButton = &button->game_object();
    if (type == MenuType::Makeup) closet->makeupCategoryButton = &button->game_object();
    if (type == MenuType::ItemAssets) {
      closet->itemAssetsCategoryButton = &button->game_object();
      button->game_object().SetActive(false);
    }
    y -= 62;
  }
  engine::Image* categories =
      shell::ui::Panel(top, "Categories", Theme::Panel(), Anchor::kTopLeft, {232, -16}, {556, 216});
  closet->categoriesScroller = BuildClosetCategoriesScroller(&categories->transform());
  // Five whole versions on screen; the selected priced one has its buy button.
  engine::Image* pickers = shell::ui::Panel(top, "ColorPickers", Theme::Panel(), Anchor::kTopLeft,
                                            {16, -352}, {200, 246});
  closet->colorPickersPanel = &pickers->game_object();
  closet->colorPickersScroller = BuildColorPickersScroller(&pickers->transform());
  closet->colorPickersScroller->Callback = [closet](const model::ColorPicker& choice) {
    closet->OnColorPickerClick(choice.Version);
  };
  closet->colorPickersScroller->BuyCallback = [closet](const model::ColorPicker&) {
    closet->OnColorPickerBuy();
  };
  // The avatar's picture, under the items panel when that widens.
  closet->avatarTexture = engine::Texture2D::Create(480, 800);
  engine::Image* view = shell::ui::Panel(top, "AvatarView", engine::Color::White(),
                                         Anchor::kBottomLeft, {300, 88}, {420, 380});
  view->SetSprite(engine::Sprite::Create(closet->avatarTexture));
  // The 480 by 800 picture keeps its shape in the 420 by 380 panel: the height limits it, giving
  // about 228 by 380.
  view->SetPreserveAspect(true);
  closet->avatarView = view;

  // Search above the items; both widen together.
  engine::Image* search =
      shell::ui::Panel(top, "Search", Theme::Panel(), Anchor::kTopRight, {-16, -16}, {460, 56});
  closet->searchPanel = &search->game_object();
  engine::Image* field_back =
      shell::ui::Panel(&search->transform(), "SearchInputField", engine::Color::White(),
                       Anchor::kLeft, {8, 0}, {320, 44});
  auto* field = field_back->game_object().AddComponent<engine::InputField>();
  engine::Text* typed =
      shell::ui::Label(&field_back->transform(), "Text", "",
                       {Theme::kBodySize, Theme::Ink(), engine::TextAnchor::kMiddleLeft});
  engine::Text* hint =
      shell::ui::Label(&field_back->transform(), "Placeholder", "Search",
                       {Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kMiddleLeft});
  field->SetTextComponent(typed);
  field->SetPlaceholder(hint);
  field->on_end_edit().AddListener(
      [closet](const std::string& text) { closet->OnSearchInputFieldEndEdit(text); });
  field->on_value_changed().AddListener(
      [closet](const std::string& text) { closet->OnSearchInputFieldValueChanged(text); });
  closet->searchInputField = field;
  engine::Button* search_button =
      shell::ui::CaptionedButton(&search->transform(), "SearchInputButton", "Find",
                                 shell::ui::PrimaryButton(), Anchor::kRight, {-8, 0}, {112, 44});
  search_button->on_click().AddListener([closet] { closet->OnSearchInputButtonClick(); });
  closet->searchInputButton = &search_button->game_object();

  // Starts at 80, which is 8 below the search panel's end at 72, and reaches down to 576. The
  // colours panel, which replaces both, spans 16 to 576.
  engine::Image* items =
      shell::ui::Panel(top, "Items", Theme::Panel(), Anchor::kTopRight, {-16, -80}, {460, 496});
  closet->itemsPanel = &items->game_object();
  closet->itemsScroller = BuildClosetItemsScroller(&items->transform());
  // The arrows hang off the panel's left edge, so they follow it when it widens.
  auto arrow = [&](const char* name) {
    engine::Button* button =
        shell::ui::CaptionedButton(&items->transform(), name, "<", shell::ui::SecondaryButton(),
                                   Anchor::kLeft, {-48, 0}, {44, 96});
    // Captures the controller by value: the outer lambda's references end with this function,
    // while the click handler lives on. Both arrows share one place and one handler, and
    // ShowItemsPanel decides which is visible.
    button->on_click().AddListener([closet] { closet->OnExpandButtonClick(); });
    return button;
  };
  engine::Button* expand = arrow("ExpandButton");
  closet->expandButton = &expand->game_object();
  closet->expandButtonArrowImage = shell::ui::CaptionOf(*expand);
  engine::Button* expand2 = arrow("Expand2Button");
  closet->expand2Button = &expand2->game_object();
  closet->expand2ButtonArrowImage = shell::ui::CaptionOf(*expand2);

  closet->closetItemAssets = BuildClosetItemAssets(top);

  // The owned makeup colours take the items' place in the makeup menu.
  engine::Image* colors =
      shell::ui::Panel(top, "Colors", Theme::Panel(), Anchor::kTopRight, {-16, -16}, {460, 560});
  closet->colorsPanel = &colors->game_object();
  closet->colorsScroller = BuildColorsScroller(&colors->transform());
  closet->colorsScroller->Callback = [closet](const model::ColorPicker& choice) {
    closet->OnColorClick(choice.Version);
  };
  closet->colorsScroller->ApplyCallback = [closet](const model::ColorPicker& choice) {
    closet->OnColorApply(choice.Version);
  };

  engine::Button* undress =
      shell::ui::CaptionedButton(top, "UndressButton", "Undress", shell::ui::SecondaryButton(),
                                 Anchor::kBottom, {-260, 16}, {200, 60});
  undress->on_click().AddListener([closet] { closet->OnUndressButtonClick(); });
  closet->undressButton = &undress->game_object();
  engine::Button* take_off = shell::ui::CaptionedButton(top, "TakeOffClothesButton", "Take off",
                                                        shell::ui::SecondaryButton(),
                                                        Anchor::kBottom, {-40, 16}, {200, 60});
  take_off->on_click().AddListener([closet] { closet->OnTakeOffClothesButtonClick(); });
  closet->takeOffClothesButton = &take_off->game_object();
  // Placed exactly over the undress button, as the next one is over the take-off button.
  // ActiveCategory keeps the two pairs from showing together.
  engine::Button* wash_off =
      shell::ui::CaptionedButton(top, "WashOffButton", "Wash off", shell::ui::SecondaryButton(),
                                 Anchor::kBottom, {-260, 16}, {200, 60});
  wash_off->on_click().AddListener([closet] { closet->OnWashOffButtonClick(); });
  closet->washOffButton = &wash_off->game_object();
  engine::Button* wash_off_makeup = shell::ui::CaptionedButton(
      top, "WashOffMakeupButton", "Wash this off", shell::ui::SecondaryButton(), Anchor::kBottom,
      {-40, 16}, {200, 60});
  wash_off_makeup->on_click().AddListener([closet] { closet->OnWashOffMakeupButtonClick(); });
  closet->washOffMakeupButton = &wash_off_makeup->game_object();
  engine::Button* share =
      shell::ui::CaptionedButton(top, "ShareButton", "Share", shell::ui::SecondaryButton(),
                                 Anchor::kBottom, {125, 16}, {120, 60});
  share->on_click().AddListener([closet] { closet->OnShareButtonClick(); });
  closet->shareButton = &share->game_object();
  engine::Image* spinner = shell::ui::Panel(top, "ShareButtonSpinner", Theme::Muted(),
                                            Anchor::kBottom, {125, 22}, {48, 48});
  // It is only an indicator, so it must not take clicks.
  spinner->SetRaycastTarget(false);
  closet->shareButtonSpinner = &spinner->game_object();
  spinner->game_object().SetActive(false);

  engine::Button* cancel =
      shell::ui::CaptionedButton(top, "CancelButton", "Exit", shell::ui::SecondaryButton(),
                                 Anchor::kBottomRight, {-250, 16}, {200, 60});
  cancel->on_click().AddListener([closet] { closet->OnCancelButtonClick(); });
  closet->cancelButtonText = shell::ui::CaptionOf(*cancel);
  engine::Button* action =
      shell::ui::CaptionedButton(top, "ActionButton", "Save", shell::ui::PrimaryButton(),
                                 Anchor::kBottomRight, {-16, 16}, {200, 60});
  action->on_click().AddListener([closet] { closet->OnActionButtonClick(); });
  closet->actionButton = action;
  closet->actionButtonText = shell::ui::CaptionOf(*action);

  // The avatar stands far from every scene's own world and is drawn by its own camera into the
  // picture the window shows (the same picture a snapshot shares).
  engine::GameObject* stage = engine::GameObject::Create("ClosetStage");
  stage->transform().SetPosition(kStage);
  auto* camera = engine::GameObject::Create("ClosetCamera", &stage->transform())
                     ->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(340);
  camera->SetBackgroundColor(engine::Color::FromBytes(236, 232, 244, 255));
  // The avatar stands at the middle of its vertical drag's range, the camera framing it.
  camera->game_object().transform().SetLocalPosition({0, kAvatarRestY + 48, -10});
  camera->SetTargetTexture(closet->avatarTexture);
  closet->avatarCamera = camera;
  avatar::AvatarOptions options;
  options.name = "ClosetAvatar";
  closet->dressingController = avatar::InstantiateAvatar(&stage->transform(), options);
  engine::Transform& body = closet->dressingController->game_object().transform();
  body.SetLocalPosition({0, kAvatarRestY, 0});
  auto* avatar_zoom = closet->dressingController->game_object().AddComponent<AvatarZoom>();
  closet->dressingController->avatarZoom = avatar_zoom;
  // The input sits on the picture in the window but moves the camera and avatar on the distant
  // stage. All three references, and the resting positions above, must be set before ResetView.
  auto* view_input = closet->avatarView->game_object().AddComponent<AvatarCameraZoom>();
  view_input->camera = camera;
  view_input->avatar = &body;
  view_input->avatarZoom = avatar_zoom;
  closet->avatarCameraZoom = view_input;
  view_input->ResetView();  // records where they rest
  closet->stage = stage;
  // Hidden only once everything is built and connected. InitAvatar shows both and Close hides
  // both, so the stage is active only while the closet is open.
  stage->SetActive(false);
  closet->window->SetActive(false);
  // The openers look the closet up at each call instead of capturing it, so after it is destroyed
  // a tap does nothing.
  shell::ClosetIconButton::SetOpener([] {
    if (auto* closet = ClosetController::Instance()) closet->OpenOwnCloset(nullptr);
  });
  // With no closet to open, the callback is still run, so a caller waiting for it can go on.
  shell::WidgetSeams::SetOwnClosetOpener([](std::function<void()> opened) {
    if (auto* closet = ClosetController::Instance()) {
      closet->OpenOwnCloset(std::move(opened));
    } else if (opened) {
      opened();
    }
  });
  return closet;
}

}  // namespace game::closet

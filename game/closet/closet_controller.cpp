#include "game/closet/closet_controller.h"

#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/routine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/closet_link.h"
#include "game/shell/game_manager.h"
#include "game/shell/scene_controls.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/tutorial_link.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/widgets/widget_seams.h"
#include "game/shell/windows/dialogs.h"

namespace game::closet {

using shell::ui::Anchor;
using shell::ui::Theme;

namespace {

ClosetController* g_instance = nullptr;

constexpr int kItemsShown = 9;
constexpr int kColoursShown = 5;
constexpr engine::Vector3 kStage{20000, 0, 0};

void StopOverlay() {
  auto* manager = shell::GameManager::Instance();
  if (manager && manager->sceneControlsManager())
    manager->sceneControlsManager()->StopLoadingAnimation();
}

// The overlay ends with the re-read, answered or not.
engine::Routine ThenStopOverlay(engine::Routine read) {
  co_await read;
  StopOverlay();
}

void PlayClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

void Show(engine::GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void ClearChildren(engine::Transform* parent) {
  std::vector<engine::GameObject*> doomed;
  for (engine::Transform* child : parent->children()) doomed.push_back(&child->game_object());
  for (engine::GameObject* object : doomed) engine::GameObject::Destroy(object);
}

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
  if (manager && !manager->CachedWardrobeItems)
    manager->CachedWardrobeItems = std::make_shared<model::List<int32_t>>();
  // A closet left open must not cover the log-in that a log-out returns to.
  if (manager) {
    logged_out_ = manager->LoggedOut.SubscribeScoped([this] {
      if (open_) Close();
    });
  }
}

void ClosetController::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

std::vector<int32_t> ClosetController::Cache() const {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->CachedWardrobeItems) return {};
  return {manager->CachedWardrobeItems->begin(), manager->CachedWardrobeItems->end()};
}

void ClosetController::Open(ClosetControllerBehaviour behaviour, std::function<void()> on_open) {
  auto* manager = shell::GameManager::Instance();
  // The first opening counts as the player's own closet: any other behaviour rebuilds.
  if (behaviour != _behaviour && manager) manager->ClearCachedWardrobeItems();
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
  Show(characterCategoryButton, !friends);
  Show(makeupCategoryButton, !friends);
  CacheWardrobe(std::move(on_open));
}

void ClosetController::OpenOwnCloset(std::function<void()> on_open) {
  Open(ClosetControllerBehaviour::UserCloset, std::move(on_open));
}

void ClosetController::OpenFashionShowEntrance(std::function<void()> on_open,
                                               UserAvatarCallback on_enter) {
  _onUserAvatarReady = std::move(on_enter);
  Open(ClosetControllerBehaviour::UserFashionShowEntrance, std::move(on_open));
}

void ClosetController::OpenCreateFriendsLook(std::shared_ptr<model::UserAvatar> friends_avatar,
                                             std::function<void()> on_open,
                                             UserAvatarCallback on_look_ready) {
  _onUserAvatarReady = std::move(on_look_ready);
  _friendsAvatar = std::move(friends_avatar);
  Open(ClosetControllerBehaviour::FriendsLook, std::move(on_open));
}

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

void ClosetController::InitAvatar() {
  open_ = true;
  Show(window, true);
  auto* manager = shell::GameManager::Instance();
  if (dressingController) {
    Show(stage, true);
    std::shared_ptr<model::UserAvatar> avatar =
        _behaviour == ClosetControllerBehaviour::FriendsLook && _friendsAvatar ? _friendsAvatar
        : manager ? manager->User()->Avatar.get()
                  : std::make_shared<model::UserAvatar>();
    dressingController->DressAll(avatar);
  }
  ResetDressingUpState();
  _selectedType = MenuType::ItemAssets;  // so the next line always switches
  ActiveType(MenuType::Clothes);
}

void ClosetController::OnTypeButtonClick(MenuType type) {
  if (type == _selectedType) return;
  PlayClick();
  ActiveType(type);
}

void ClosetController::ActiveType(MenuType type) {
  _selectedType = type;
  Show(undressButton, true);
  ResetAvatarToOrigin(false);
  ResetDressingUpState();
  ActiveCategory(type, DefaultCategory(type), false);
}

void ClosetController::ActiveCategory(MenuType type, int32_t category, bool reset_avatar) {
  bool clothes_like = type == MenuType::Clothes || type == MenuType::Jewelry ||
                      type == MenuType::Puppy || type == MenuType::Kitty;
  if (type != MenuType::ItemAssets) {
    Show(undressButton, type != MenuType::Makeup);
    Show(takeOffClothesButton, clothes_like);
  }
  if (reset_avatar) {
    _selectedCategory = category;
    ResetAvatarToOrigin(false);
    ResetDressingUpState();
  } else {
    ReloadCategoriesScroller(type, category);
  }
  Show(colorPickersPanel, false);
  Show(buyButton, false);
  if (itemsContent) Show(&itemsContent->game_object(), type != MenuType::Makeup);
  if (type == MenuType::Makeup) {
    if (dressingController) {
      auto worn = category == kEyeshadowCategory ? dressingController->GetEyes()
                                                 : dressingController->GetMouth();
      if (worn) _selectedItemId = worn->Id;
    }
    items_shown_.clear();
    if (itemsContent) ClearChildren(itemsContent);
    ReloadColorPickersScroller(category);
    return;
  }
  ReloadItemsScroller(category);
  if (type == MenuType::Character && (category == kHairCategory || category == kEyesCategory))
    ReloadColorPickersScroller(category);
}

void ClosetController::ResetAvatarToOrigin(bool force) {
  if (!dressingController) return;
  if (force || _notBoughtHair) dressingController->ResetHairColorToOriginState();
  if (force || _notAppliedMakeup || _notBoughtMakeup) {
    dressingController->ResetEyeshadowToOriginState();
    dressingController->ResetLipstickToOriginState();
  }
  if (force) dressingController->ResetItemsToOrigin();
}

void ClosetController::ResetDressingUpState() {
  _notAppliedMakeup = _notBoughtMakeup = _notBoughtHair = false;
  if (actionButton) actionButton->SetInteractable(true);
}

void ClosetController::UpdateDressingUpState(DressingUpState state) {
  if (state == DressingUpState::NotAppliedMakeup) _notAppliedMakeup = true;
  if (state == DressingUpState::NotBoughtMakeup) _notBoughtMakeup = true;
  if (state == DressingUpState::NotBoughtHair) _notBoughtHair = true;
  if (actionButton) actionButton->SetInteractable(action_usable());
}

bool ClosetController::action_usable() const {
  return !_notAppliedMakeup && !_notBoughtMakeup && !_notBoughtHair;
}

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
    color_pickers_ = hair ? HairColors(category, *hair,
                                       dressingController->GetItemClosestVersion(*hair), wardrobe)
                          : std::vector<model::ColorPicker>{};
  } else if (category == kEyesCategory) {
    auto eyes = dressingController->GetEyes();
    color_pickers_ = EyesColors(
        category, eyes ? dressingController->GetItemClosestVersion(*eyes) : 1, *manager->Game());
  } else if (category == kLipstickCategory || category == kEyeshadowCategory) {
    color_pickers_ = MakeupColors(category, false, *manager->Game(), wardrobe);
  } else {
    return;
  }
  ShowColorPickers();
}

void ClosetController::ShowColorPickers() {
  Show(colorPickersPanel, true);
  bool buy = false;
  if (colorPickersContent) {
    ClearChildren(colorPickersContent);
    float y = -8;
    int shown = 0;
    for (const model::ColorPicker& choice : color_pickers_) {
      if (++shown > kColoursShown) break;
      std::string caption = CleanUpName(choice.Name);
      if (choice.Cost > 0)
        caption += (choice.Currency == model::GameResourceType::Credit ? " C" : " $") +
                   std::to_string(choice.Cost);
      engine::Button* cell = shell::ui::CaptionedButton(
          colorPickersContent, "ColorPickerCell " + std::to_string(choice.Version), caption,
          choice.Selected() ? shell::ui::PrimaryButton() : shell::ui::SecondaryButton(),
          Anchor::kTop, {0, y}, {184, 40});
      int32_t version = choice.Version;
      cell->on_click().AddListener([this, version] { OnColorPickerClick(version); });
      y -= 46;
      if (choice.Selected() && choice.Cost > 0) buy = true;
    }
  }
  Show(buyButton, buy);
}

void ClosetController::OnColorPickerClick(int32_t version) {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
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
  if (picked->Cost > 0) {
    UpdateDressingUpState(picked->Category == kHairCategory ? DressingUpState::NotBoughtHair
                                                            : DressingUpState::NotBoughtMakeup);
  }
  ShowColorPickers();
}

void ClosetController::OnColorPickerBuy() {
  PlayClick();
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
  auto* modal = shell::ModalWindowManager::Instance();
  if (check == BuyCheck::kNotEnoughCredits && modal)
    modal->OpenNotEnough(model::GameResourceType::Credit);
  if (check == BuyCheck::kNotEnoughCoins && modal)
    modal->OpenNotEnough(model::GameResourceType::Coins);
  return check == BuyCheck::kSend;
}
}  // namespace

void ClosetController::BuyHairVersion(const model::ColorPicker& choice) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->Net()) return;
  int32_t hair_id = _selectedItemId;
  if (hair_id == 0 || _selectedCategory != kHairCategory) {
    auto worn = dressingController ? dressingController->GetHair() : nullptr;
    hair_id = worn ? worn->Id : 0;
  }
  auto hair = manager->CatalogueController()->GetItem(hair_id);
  if (!Proceed(CheckHairPurchase(*hair, choice.Version, *manager->User()->Stats))) return;
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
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
  int32_t category = choice.Category;
  if (!Proceed(
          CheckMakeupPurchase(category, choice.Version, *manager->Game(), *manager->User()->Stats)))
    return;
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
  manager->StartRoutine(manager->Net()->RequestBuyMakeup(
      MakeupPurchaseForm(category, choice.Version),
      [this, category] {
        AfterPurchase([this, category] {
          if (dressingController) {
            dressingController->ResetEyeshadowToOriginState();
            dressingController->ResetLipstickToOriginState();
          }
          ResetDressingUpState();
          ReloadColorPickersScroller(category);
        });
      },
      [] { StopOverlay(); }));
}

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
        manager->User()->Wardrobe->Makeup = user->Wardrobe->Makeup.get();
        then();
      })));
}

void ClosetController::ReloadCategoriesScroller(MenuType type, int32_t category) {
  _selectedCategory = category;
  if (!categoriesContent) return;
  ClearChildren(categoriesContent);
  int index = 0;
  for (int32_t each : CategoriesOf(type)) {
    bool selected = each == category;
    float x = 8 + static_cast<float>(index % 3) * 182;
    float y = -8 - static_cast<float>(index / 3) * 50;
    engine::Button* cell = shell::ui::CaptionedButton(
        categoriesContent, "CategoryCell " + std::to_string(each), CategoryName(each),
        selected ? shell::ui::PrimaryButton() : shell::ui::SecondaryButton(), Anchor::kTopLeft,
        {x, y}, {176, 44});
    cell->on_click().AddListener([this, each] { OnCategoryCellClick(each); });
    ++index;
  }
}

void ClosetController::OnCategoryCellClick(int32_t category) {
  if (category == _selectedCategory) {
    if (dressingController) {
      if (auto worn = dressingController->GetItemByCategory(category)) _selectedItemId = worn->Id;
    }
    return;
  }
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
  ReloadCategoriesScroller(_selectedType, category);
  ActiveCategory(_selectedType, category, true);
}

void ClosetController::ReloadItemsScroller(int32_t category) {
  auto* manager = shell::GameManager::Instance();
  items_shown_.clear();
  if (manager && manager->CatalogueController())
    items_shown_ = ItemsForCategory(Cache(), category, *manager->CatalogueController());
  if (dressingController) {
    if (auto worn = dressingController->GetItemByCategory(category)) _selectedItemId = worn->Id;
  }
  if (!itemsContent) return;
  ClearChildren(itemsContent);
  float y = -8;
  int shown = 0;
  for (int32_t id : items_shown_) {
    if (++shown > kItemsShown) break;
    std::string name =
        manager ? manager->CatalogueController()->GetItem(id)->Name.value_or("") : std::string();
    bool selected = _selectedItemId != 0 && _selectedItemId == id;
    engine::Button* cell = shell::ui::CaptionedButton(
        itemsContent, "ItemCell " + std::to_string(id), name,
        selected ? shell::ui::PrimaryButton() : shell::ui::SecondaryButton(), Anchor::kTop, {0, y},
        {420, 52});
    cell->on_click().AddListener([this, id] { OnItemCellClick(id); });
    y -= 58;
  }
}

void ClosetController::MarkItemCellAsSelected(int32_t item_id) {
  _selectedItemId = item_id;
  ReloadItemsScroller(_selectedCategory);
}

void ClosetController::OnItemCellClick(int32_t item_id) {
  auto* manager = shell::GameManager::Instance();
  if (!manager || !manager->CatalogueController()) return;
  auto item = manager->CatalogueController()->GetItem(item_id);
  if (dressingController)
    dressingController->Dress(item, dressingController->GetItemClosestVersion(*item));
  MarkItemCellAsSelected(item_id);
  if (_selectedCategory == kHairCategory || _selectedCategory == kEyesCategory)
    ReloadColorPickersScroller(_selectedCategory);
}

void ClosetController::OnFirstItemClick() {
  if (items_shown_.empty()) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
  OnItemCellClick(items_shown_.front());
}

void ClosetController::OnUndressButtonClick() {
  if (dressingController) dressingController->Undress();
  _selectedItemId = 0;
  ReloadItemsScroller(_selectedCategory);
  _selectedItemId = 0;
}

void ClosetController::OnTakeOffClothesButtonClick() {
  if (dressingController) dressingController->TakeOffClothes(_selectedCategory);
  _selectedItemId = 0;
  ReloadItemsScroller(_selectedCategory);
  _selectedItemId = 0;
}

void ClosetController::OnActionButtonClick() {
  if (_behaviour == ClosetControllerBehaviour::UserCloset) {
    SaveUsersAvatar();
    return;
  }
  if (_onUserAvatarReady && dressingController) _onUserAvatarReady(dressingController->GetAvatar());
}

void ClosetController::SaveUsersAvatar() {
  PlayClick();
  if (!dressingController) return;
  std::shared_ptr<model::UserAvatar> dressed = dressingController->GetAvatar();
  engine::HttpForm form = net::Net::AvatarOutfitForm(
      *dressed, static_cast<int32_t>(dressingController->GetEyesVersion()),
      static_cast<int32_t>(dressingController->GetHairFrontVersion()));
  auto* manager = shell::GameManager::Instance();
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
        auto* manager = shell::GameManager::Instance();
        if (!manager) return;
        const auto& avatar = manager->User()->Avatar;
        avatar->Items = std::make_shared<model::List<int32_t>>(*dressed->Items);
        avatar->Makeup = dressed->Clone()->Makeup.get();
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

void ClosetController::Close() {
  ResetAvatarToOrigin(true);
  Show(stage, false);
  open_ = false;
  Show(window, false);
}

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
                                {"MakeupCategoryButton", "Makeup", MenuType::Makeup}};
  float y = -10;
  for (const MenuButton& each : buttons) {
    engine::Button* button =
        shell::ui::CaptionedButton(&menus->transform(), each.name, each.caption,
                                   shell::ui::SecondaryButton(), Anchor::kTop, {0, y}, {180, 60});
    MenuType type = each.type;
    button->on_click().AddListener([closet, type] { closet->OnTypeButtonClick(type); });
    if (type == MenuType::Character) closet->characterCategoryButton = &button->game_object();
    if (type == MenuType::Makeup) closet->makeupCategoryButton = &button->game_object();
    y -= 72;
  }
  engine::Image* categories =
      shell::ui::Panel(top, "Categories", Theme::Panel(), Anchor::kTopLeft, {232, -16}, {556, 216});
  closet->categoriesContent = &categories->transform();
  engine::Image* pickers = shell::ui::Panel(top, "ColorPickers", Theme::Panel(), Anchor::kTopLeft,
                                            {16, -352}, {200, 248});
  closet->colorPickersContent = &pickers->transform();
  closet->colorPickersPanel = &pickers->game_object();
  engine::Button* buy =
      shell::ui::CaptionedButton(top, "BuyButton", "Buy", shell::ui::PrimaryButton(),
                                 Anchor::kBottomLeft, {16, 16}, {200, 60});
  buy->on_click().AddListener([closet] { closet->OnColorPickerBuy(); });
  closet->buyButton = &buy->game_object();
  engine::Image* items =
      shell::ui::Panel(top, "Items", Theme::Panel(), Anchor::kTopRight, {-16, -16}, {460, 560});
  closet->itemsContent = &items->transform();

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
  camera->game_object().transform().SetLocalPosition({0, 48, -10});
  closet->avatarTexture = engine::Texture2D::Create(480, 800);
  camera->SetTargetTexture(closet->avatarTexture);
  engine::Image* view = shell::ui::Panel(top, "AvatarView", engine::Color::White(),
                                         Anchor::kBottomLeft, {300, 88}, {420, 380});
  view->SetSprite(engine::Sprite::Create(closet->avatarTexture));
  view->SetPreserveAspect(true);
  avatar::AvatarOptions options;
  options.name = "ClosetAvatar";
  closet->dressingController = avatar::InstantiateAvatar(&stage->transform(), options);
  closet->stage = stage;
  stage->SetActive(false);
  closet->window->SetActive(false);
  shell::ClosetIconButton::SetOpener([] {
    if (auto* closet = ClosetController::Instance()) closet->OpenOwnCloset(nullptr);
  });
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

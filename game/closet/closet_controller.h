// The closet: the dress-up window of the boot scene, its menus, categories and items, try-on,
// removal, saving the outfit and closing. One lives for the whole run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/routine/routine.h"
#include "game/avatar/dressing_controller.h"
#include "game/closet/closet_colors.h"
#include "game/closet/closet_rules.h"
#include "game/model/avatar.h"

namespace engine {
class Button;
class Camera;
class GameObject;
class Image;
class InputField;
class RectTransform;
class Text;
class Texture2D;
class Transform;
}  // namespace engine

namespace game::closet {

class AvatarCameraZoom;
class ClosetCategoriesScroller;
class ClosetItemAssets;
class ClosetItemsScroller;
class ColorPickersScroller;
class ColorsScroller;

using UserAvatarCallback = std::function<void(std::shared_ptr<model::UserAvatar>)>;

class ClosetController : public engine::Component {
 public:
  using ClosetControllerBehaviour = closet::ClosetControllerBehaviour;
  using MenuType = closet::MenuType;

  static ClosetController* Instance();

  // Set by the builder.
  engine::GameObject* window = nullptr;
  engine::Text* cancelButtonText = nullptr;
  engine::Text* actionButtonText = nullptr;
  engine::Button* actionButton = nullptr;
  engine::GameObject* backgroundGray = nullptr;
  engine::GameObject* backgroundBlue = nullptr;
  engine::GameObject* characterCategoryButton = nullptr;
  engine::GameObject* makeupCategoryButton = nullptr;
  engine::GameObject* itemAssetsCategoryButton = nullptr;
  ClosetItemAssets* closetItemAssets = nullptr;
  engine::GameObject* undressButton = nullptr;
  engine::GameObject* takeOffClothesButton = nullptr;
  ClosetCategoriesScroller* categoriesScroller = nullptr;
  ClosetItemsScroller* itemsScroller = nullptr;
  ColorPickersScroller* colorPickersScroller = nullptr;
  engine::GameObject* colorPickersPanel = nullptr;
  engine::GameObject* washOffButton = nullptr;
  engine::GameObject* washOffMakeupButton = nullptr;
  // The owned makeup colours, two to a row, the selected one with its apply button.
  ColorsScroller* colorsScroller = nullptr;
  engine::GameObject* colorsPanel = nullptr;
  engine::GameObject* searchPanel = nullptr;
  engine::InputField* searchInputField = nullptr;
  engine::GameObject* searchInputButton = nullptr;
  engine::GameObject* itemsPanel = nullptr;
  engine::GameObject* expandButton = nullptr;
  engine::GameObject* expand2Button = nullptr;
  engine::Text* expandButtonArrowImage = nullptr;
  engine::Text* expand2ButtonArrowImage = nullptr;
  engine::GameObject* shareButton = nullptr;
  engine::GameObject* shareButtonSpinner = nullptr;
  engine::Camera* avatarCamera = nullptr;
  engine::Image* avatarView = nullptr;
  AvatarCameraZoom* avatarCameraZoom = nullptr;
  avatar::DressingController* dressingController = nullptr;
  // The closet's avatar with its camera, and the picture that camera draws.
  engine::GameObject* stage = nullptr;
  std::shared_ptr<engine::Texture2D> avatarTexture;

  void Awake() override;
  void OnDestroy() override;

  void OpenOwnCloset(std::function<void()> on_open);
  void OpenFashionShowEntrance(std::function<void()> on_open, UserAvatarCallback on_enter);
  void OpenCreateFriendsLook(std::shared_ptr<model::UserAvatar> friends_avatar,
                             std::function<void()> on_open, UserAvatarCallback on_look_ready);
  void Close();

  void OnCancelButtonClick();
  void OnActionButtonClick();
  void OnTypeButtonClick(MenuType type);
  void OnClothesTypeButtonClick() { OnTypeButtonClick(MenuType::Clothes); }
  void OnJewelryTypeButtonClick() { OnTypeButtonClick(MenuType::Jewelry); }
  void OnCharacterTypeButtonClick() { OnTypeButtonClick(MenuType::Character); }
  void OnMakeupTypeButtonClick() { OnTypeButtonClick(MenuType::Makeup); }
  void OnItemAssetsButtonClick() { OnTypeButtonClick(MenuType::ItemAssets); }
  void OnCategoryCellClick(int32_t category);
  void OnItemCellClick(int32_t item_id);
  // The player gave the item away from its preview: the cache is built again.
  void OnItemGifted(int32_t item_id);
  void OnFirstItemClick();
  void OnUndressButtonClick();
  void OnTakeOffClothesButtonClick();
  void OnWashOffButtonClick();
  void OnWashOffMakeupButtonClick();

  // Search and the widened items panel.
  void OnSearchInputButtonClick();
  void OnSearchInputFieldEndEdit(const std::string& text);
  void OnSearchInputFieldValueChanged(const std::string& text);
  void OnExpandButtonClick();
  void RefreshSearch();
  void ShowItemsPanel(bool show);
  bool menu_expanded() const { return _menuExpanded; }

  // An owned makeup colour was tapped, or its apply button.
  void OnColorClick(int32_t version);
  void OnColorApply(int32_t version);
  const std::vector<model::ColorPicker>& owned_colors() const { return colors_; }

  // The avatar's picture over the snapshot background, written and handed to the share sheet.
  void OnShareButtonClick();
  // Where the last snapshot was written ("" before any).
  const std::string& last_snapshot() const { return last_snapshot_; }

  // A colour version was tapped, or its buy button.
  void OnColorPickerClick(int32_t version);
  void OnColorPickerBuy();

  enum class DressingUpState { NotAppliedMakeup = 0, NotBoughtMakeup = 1, NotBoughtHair = 2 };
  void ResetDressingUpState();
  void UpdateDressingUpState(DressingUpState state);
  bool action_usable() const;
  const std::vector<model::ColorPicker>& color_pickers() const { return color_pickers_; }

  bool is_open() const { return open_; }
  ClosetControllerBehaviour behaviour() const { return _behaviour; }
  MenuType selected_type() const { return _selectedType; }
  int32_t selected_category() const { return _selectedCategory; }
  int32_t selected_item_id() const { return _selectedItemId; }
  const std::vector<int32_t>& items_shown() const { return items_shown_; }
  // The cache the closet offers from (GameManager's, never the player's own closet list).
  std::vector<int32_t> Cache() const;

 private:
  void Open(ClosetControllerBehaviour behaviour, std::function<void()> on_open);
  void CacheWardrobe(std::function<void()> callback);
  void InitAvatar();
  void ActiveType(MenuType type);
  void ActiveCategory(MenuType type, int32_t category, bool reset_avatar);
  void ReloadCategoriesScroller(MenuType type, int32_t category);
  void ReloadItemsScroller(int32_t category, const std::vector<int32_t>* search_result = nullptr);
  void FillItemCells();
  void Searching(const std::string& text);
  void Expand(bool do_action);
  void ExpandItems(bool do_action);
  void ReloadColorsScroller(int32_t category);
  void ShowColors();
  void RemoveSelectionFromColorCells();
  void RemoveSelectionFromColorPickerCells();
  engine::Routine DoSnapshot();
  void MarkItemCellAsSelected(int32_t item_id);
  void RemoveSelectionFromItemCells();
  void SaveUsersAvatar();
  void ReloadColorPickersScroller(int32_t category);
  void ShowColorPickers();
  void BuyHairVersion(const model::ColorPicker& choice);
  void BuyMakeup(const model::ColorPicker& choice);
  void AfterPurchase(std::function<void()> then);
  void ResetAvatarToOrigin(bool force);

  ClosetControllerBehaviour _behaviour = ClosetControllerBehaviour::UserCloset;
  bool opened_before_ = false;
  bool open_ = false;
  engine::ScopedSubscription logged_out_;
  UserAvatarCallback _onUserAvatarReady;
  std::shared_ptr<model::UserAvatar> _friendsAvatar;
  MenuType _selectedType = MenuType::Clothes;
  int32_t _selectedCategory = 0;
  int32_t _selectedItemId = 0;
  std::vector<int32_t> items_shown_;
  std::vector<model::ColorPicker> color_pickers_;
  std::vector<model::ColorPicker> colors_;
  bool _menuExpanded = false;
  std::string last_snapshot_;
  int32_t color_category_ = 0;
  bool _notAppliedMakeup = false;
  bool _notBoughtMakeup = false;
  bool _notBoughtHair = false;
};

// Builds the closet window and its avatar in the current (boot) scene, hidden, and makes the
// home screen's closet button open it.
ClosetController* AddCloset();

}  // namespace game::closet

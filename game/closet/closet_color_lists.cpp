/*
 * Builds two recycling lists of colour choices and the cells that fill them. A builder makes the
 * list, registers a cell template and installs a binder; from then on `Reload` sets the item count
 * from `Data`, and the binder hands a view its index through `SetData`. The view keeps only the
 * vector pointer and the index, and looks the choice up again when it is needed. Taps travel back
 * through the callbacks as copies of the choice, and a change of selection reaches the view
 * through the choice's `SelectedChanged`. `Data` and the callbacks have to be set before `Reload`
 * for the cells to pick them up.
 */
#include "game/closet/closet_color_lists.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/assets/resources.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/closet/closet_colors.h"
#include "game/closet/closet_list_view.h"
#include "game/closet/closet_rules.h"
#include "game/net/url_manager.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/pictures/colours/swatch_tables.h"
#include "game/shell/pictures/remote_image.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"

namespace game::closet {
namespace {

using shell::ui::Anchor;
using shell::ui::Theme;

// Used for the cell panels and again for the list built in `BuildList`, so a change here moves
// both together.
constexpr float kCellHeight = 40;
constexpr float kRowSpacing = 6;
// The selected look's shadow, as the items list's green.
constexpr engine::Color kSelectedShadow{0.30980393f, 1, 0, 1};

// The kind is the last part of the resource path: "HairColorPreviews" loads
// "Sprites/Swatches/HairColorPreviews".
std::shared_ptr<engine::SpriteAtlas> Swatches(const char* kind) {
  return engine::Resources::Load<engine::SpriteAtlas>(std::string("Sprites/Swatches/") + kind);
}

shell::ui::ButtonStyle Quiet(shell::ui::ButtonStyle style) {
  style.click_sound = false;  // the cells sound their own taps
  style.font_size = Theme::kSmallSize;
  return style;
}

// The common part of a colour cell: the shadow behind the card, the swatch and the title.
template <class View>
View* MakeCell(engine::Transform* at, const char* name, float width, float title_end) {
  // The root panel is fully transparent and exists to catch taps for the button. The shadow, card
  // and swatch above it turn their raycast target off so that they don't take the tap first.
  engine::Image* root = shell::ui::Panel(at, name, engine::Color(1, 1, 1, 0), Anchor::kCenter,
                                         {0, 0}, {width, kCellHeight});
  root->game_object().AddComponent<engine::Button>()->SetTargetGraphic(root);
  auto* view = root->game_object().AddComponent<View>();
  view->actionButton = root->game_object().template GetComponent<engine::Button>();
  engine::RectTransform* content = shell::ui::FullNode(&root->transform(), "Container");
  view->container = &content->game_object();
  engine::Image* shadow = shell::ui::FullPanel(&content->transform(), "Shadow", Theme::Panel());
  shadow->SetRaycastTarget(false);
  view->shadowImage = shadow;
  engine::Image* card = shell::ui::FullPanel(&content->transform(), "Card", Theme::Backdrop());
  card->SetRaycastTarget(false);
  // The shadow shows as a rim around the card when the cell is selected.
  shadow->rect_transform()->SetOffsetMin({-4, -4});
  // The shadow is 4 units larger than the card on every side. That overhang is the part left
  // visible around the card, and `SetShadow` recolours it.
  shadow->rect_transform()->SetOffsetMax({4, 4});
  view->previewImage =
      shell::ui::Icon(&content->transform(), "Swatch", nullptr, Anchor::kLeft, {4, 0}, {32, 32});
  view->previewImage->SetRaycastTarget(false);
  view->previewDownload =
      view->previewImage->game_object().template AddComponent<shell::RemoteImage>();
  view->previewDownload->image = view->previewImage;
  view->titleText = shell::ui::Label(
      &content->transform(), "Title", "",
      {Theme::kSmallSize, engine::Color::White(), engine::TextAnchor::kMiddleLeft});
  // The title starts at 42: the swatch begins at 4 and is 32 wide, which leaves a gap of 6. At the
  // other end it stops `title_end` short of the right edge, so each template passes the width its
  // own right-hand controls take up.
  view->titleText->rect_transform()->SetOffsetMin({42, 0});
  view->titleText->rect_transform()->SetOffsetMax({-title_end, 0});
  // All three atlases are loaded for every cell, because a recycled view can be given a choice of
  // another category and `ShowSwatch` picks the atlas at that time.
  view->hairColorPreviewsAtlas = Swatches("HairColorPreviews");
  view->lipstickColorPreviews = Swatches("LipstickColorPreviews");
  view->eyeShadowColorPreviews = Swatches("EyeShadowColorPreviews");
  return view;
}

engine::GameObject* MakeColorPickerCell(engine::Transform* at) {
  // The 64 kept free on the right is the price group's width of 60 plus its margin of 4.
  auto* view = MakeCell<ColorPickerRowCellView>(at, "ColorPickerCell", 184, 64);
  engine::Transform* content = &view->container->transform();
  engine::RectTransform* price =
      shell::ui::Node(content, "Price", Anchor::kRight, {-4, 0}, {60, kCellHeight});
  view->priceGroup = &price->game_object();
  view->priceImage =
      shell::ui::Icon(&price->transform(), "Icon", nullptr, Anchor::kLeft, {0, 0}, {20, 20});
  view->priceImage->SetRaycastTarget(false);
  view->priceText = shell::ui::Label(
      &price->transform(), "Text", "",
      {Theme::kSmallSize, engine::Color::White(), engine::TextAnchor::kMiddleRight}, Anchor::kRight,
      {0, 0}, {38, kCellHeight});
  // The buy button has the same place and width as the price group. The two would overlap if shown
  // together; `ApplySelection` makes sure that at most one of them is active.
  view->buyButton =
      shell::ui::CaptionedButton(content, "BuyButton", "Buy", Quiet(shell::ui::PrimaryButton()),
                                 Anchor::kRight, {-4, 0}, {60, 32});
  view->creditsIcon = engine::Resources::Load<engine::Sprite>("Sprites/Resources/Credit");
  view->coinsIcon = engine::Resources::Load<engine::Sprite>("Sprites/Resources/Coins");
  return &view->game_object();
}

engine::GameObject* MakeColorCell(engine::Transform* at) {
  auto* view = MakeCell<ColorsScrollerRowCellView>(at, "ColorCell", 214, 130);
  engine::Transform* content = &view->container->transform();
  // The amount ends 90 from the right edge and is 40 wide, which gives the 130 passed as
  // `title_end`. The apply button below takes up 84 from the same edge, so amount and button can
  // be visible together.
  view->amountText = shell::ui::Label(
      content, "Amount", "",
      {Theme::kSmallSize, engine::Color::White(), engine::TextAnchor::kMiddleRight}, Anchor::kRight,
      {-90, 0}, {40, kCellHeight});
  view->applyButton =
      shell::ui::CaptionedButton(content, "ApplyButton", "Apply", Quiet(shell::ui::PrimaryButton()),
                                 Anchor::kRight, {-4, 0}, {80, 32});
  return &view->game_object();
}

// Shared by both lists. `Scroller` decides which component is added and which callback serves as
// the second action; the component sits on `parent` itself.
template <class Scroller>
Scroller* BuildList(engine::Transform* parent, int per_row, engine::Prefab cell,
                    const char* cell_name) {
  engine::RecyclingList* list = BuildListView(parent, {per_row, kCellHeight, kRowSpacing, 8});
  auto* scroller = parent->game_object().AddComponent<Scroller>();
  scroller->list = list;
  list->AddTemplate(std::move(cell));
  std::string prefix = std::string(cell_name) + " ";
  // Runs for a view whenever the list gives it an index. The callbacks are read from the scroller
  // here and not when the list is built, so one assigned after building still counts, but cells
  // already bound keep the old one until they are bound again.
  list->SetCellBinder([scroller, prefix](engine::GameObject& view, int index) {
    auto* cell_view = view.GetComponent<ColorCellViewBase>();
    if (!cell_view) return;
    ChoiceCallback second;
    // The two scrollers name their second callback differently. The branch has to be resolved at
    // compile time, since neither class has the other's member.
    if constexpr (std::is_same_v<Scroller, ColorPickersScroller>) {
      second = scroller->BuyCallback;
    } else {
      second = scroller->ApplyCallback;
    }
    cell_view->SetData(scroller->Data, index, scroller->Callback, std::move(second));
    // Has to follow `SetData`, as `choice()` reads the index just stored. A place without a choice
    // keeps whatever name the view had.
    if (const model::ColorPicker* choice = cell_view->choice())
      view.SetName(prefix + std::to_string(choice->Version));
  });
  return scroller;
}

}  // namespace

// ---- ColorCellViewBase -------------------------------------------------------------------------

void ColorCellViewBase::OnEnable() {
  // `second_button()` is answered by the derived cell from a field set in the template, so both
  // buttons must be in place by the time the view is enabled; a missing one is skipped.
  if (actionButton) tap_token_ = actionButton->on_click().AddListener([this] { OnTap(); });
  if (engine::Button* second = second_button())
    second_token_ = second->on_click().AddListener([this] { OnSecond(); });
}

void ColorCellViewBase::OnDisable() {
  if (actionButton) actionButton->on_click().RemoveListener(tap_token_);
  if (engine::Button* second = second_button()) second->on_click().RemoveListener(second_token_);
  // The tokens belong to one enabled period. Clearing them keeps a later removal from using a
  // token that has already been given back.
  tap_token_ = {};
  second_token_ = {};
}

void ColorCellViewBase::OnDestroy() { Release(); }

// Makes `choice()` return nullptr. It also fails the check in any `SelectedChanged` listener this
// view left on a choice, so such a listener does nothing from then on.
void ColorCellViewBase::Release() {
  data_ = nullptr;
  index_ = -1;
}

// The range is checked on every call because the vector belongs to someone else and may have
// shrunk since `SetData`. The returned pointer is good only until that vector is changed.
const model::ColorPicker* ColorCellViewBase::choice() const {
  if (!data_ || index_ < 0 || static_cast<size_t>(index_) >= data_->size()) return nullptr;
  return &(*data_)[static_cast<size_t>(index_)];
}

void ColorCellViewBase::SetData(std::vector<model::ColorPicker>* data, int index,
                                ChoiceCallback on_tap, ChoiceCallback on_second) {
  data_ = data;
  index_ = index;
  callback_ = std::move(on_tap);
  second_callback_ = std::move(on_second);
  model::ColorPicker* shown = data_ && index_ >= 0 && static_cast<size_t>(index_) < data_->size()
                                  ? &(*data_)[static_cast<size_t>(index_)]
                                  : nullptr;
  // A late swatch download for the choice shown before must not land here.
  if (previewDownload) previewDownload->Clear();
  // An index outside the data unbinds the view and hides its content. The view itself stays, and
  // `OnTap` and `OnSecond` ignore it while the container is inactive.
  if (!shown) {
    Release();
    if (container) container->SetActive(false);
    return;
  }
  if (container) container->SetActive(true);
  engine::Ref<ColorCellViewBase> self(this);
  // The choice has one listener slot, so the last view bound to it is the one that gets redrawn. A
  // recycled view leaves its old listener behind on the earlier choice: a view moved from index 2
  // to index 9 fails the index check when choice 2 changes, and so doesn't draw that state over
  // choice 9.
  shown->SelectedChanged = [self, data, index](bool) {
    if (!self || self->data_ != data || self->index_ != index) return;
    if (const model::ColorPicker* now = self->choice()) self->ApplySelection(*now);
  };
  if (titleText) titleText->SetText(CleanUpName(shown->Name));
  // `ShowChoice` fills in what stays fixed while the cell is bound and `ApplySelection` what
  // depends on selection. The listener above repeats only the second, so selecting a colour
  // doesn't fetch its swatch again.
  ShowChoice(*shown);
  ApplySelection(*shown);
}

// The shadow is recoloured and never hidden; unselected it goes back to the panel colour the
// template gave it.
void ColorCellViewBase::SetShadow(bool selected) {
  if (!shadowImage) return;
  shadowImage->SetColor(selected ? kSelectedShadow : Theme::Panel());
}

void ColorCellViewBase::ShowSwatch(const model::ColorPicker& choice) {
  if (!previewImage) return;
  // Undoes the tint an eye colour may have left on this recycled image. White shows a sprite in
  // its own colours.
  previewImage->SetColor(engine::Color::White());
  previewImage->SetPreserveAspect(true);
  std::shared_ptr<engine::Sprite> sprite;
  std::string name;
  std::shared_ptr<engine::SpriteAtlas> atlas;
  if (choice.Category == kHairCategory) {
    name = shell::SpriteHelper::HairColorPreview(choice.Name);
    atlas = hairColorPreviewsAtlas;
  } else if (choice.Category == kEyesCategory) {
    // Eye colours have no atlas: the image goes without a sprite and is filled with the colour
    // parsed from `Hex`.
    previewImage->SetSprite(nullptr);
    previewImage->SetColor(shell::SpriteHelper::HexToColor(choice.Hex));
    previewImage->SetEnabled(true);
    return;
  } else if (choice.Category == kLipstickCategory) {
    name = shell::SpriteHelper::LipstickColorPreview(choice.Name);
    atlas = lipstickColorPreviews;
  } else if (choice.Category == kEyeshadowCategory) {
    name = shell::SpriteHelper::EyeShadowColorPreview(choice.Name);
    atlas = eyeShadowColorPreviews;
  }
  bool makeup = choice.Category == kLipstickCategory || choice.Category == kEyeshadowCategory;
  // A colour without a swatch of its own is downloaded, when it has an address at all.
  if (makeup && name == shell::kDefaultSwatch && previewDownload && !choice.Url.empty()) {
    // `Url` holds only the part that `BuildCdnUrl` completes. The return below skips the atlas
    // lookup, which would otherwise put the default swatch in the image.
    std::string url = net::UrlManager::Instance().BuildCdnUrl(choice.Url);
    previewDownload->StartRoutine(previewDownload->DownloadImage(std::move(url), true));
    return;
  }
  if (atlas && !name.empty()) sprite = atlas->GetSprite(name);
  previewImage->SetSprite(sprite);
  // With no sprite the image is turned off, as it would otherwise show as a plain white block.
  // This is also where a category without a branch above ends up.
  previewImage->SetEnabled(sprite != nullptr);
}

void ColorCellViewBase::OnTap() {
  const model::ColorPicker* shown = choice();
  if (!shown || !container || !container->active_self()) return;
  // Sound is optional: without a sound manager the tap still reaches the callback.
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayPutOnClothesSound();
  // A copy: the callback may rebuild the list the choice lives in.
  model::ColorPicker copy = *shown;
  // The copy drops the listener, so changing the selection on it can't redraw this cell.
  copy.SelectedChanged = nullptr;
  if (callback_) callback_(copy);
}

// Same path as `OnTap`, with the click sound and the second callback, which is buy or apply
// depending on the list.
void ColorCellViewBase::OnSecond() {
  const model::ColorPicker* shown = choice();
  if (!shown || !container || !container->active_self()) return;
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  model::ColorPicker copy = *shown;
  copy.SelectedChanged = nullptr;
  if (second_callback_) second_callback_(copy);
}

// ---- the two cells -----------------------------------------------------------------------------

void ColorPickerRowCellView::ShowChoice(const model::ColorPicker& choice) {
  ShowSwatch(choice);
  // A cost of 0 means there is nothing to pay, which is also how `HairColors` marks an owned
  // version. Text and icon are then emptied, so a recycled cell doesn't keep the last price.
  bool priced = choice.Cost > 0;
  if (priceText)
    priceText->SetText(priced ? shell::NumberFormatting::ToPriceFormat(choice.Cost) : "");
  if (priceImage) {
    std::shared_ptr<engine::Sprite> icon;
    if (priced) icon = choice.Currency == model::GameResourceType::Credit ? creditsIcon : coinsIcon;
    priceImage->SetSprite(icon);
    priceImage->SetEnabled(icon != nullptr);
  }
}

void ColorPickerRowCellView::ApplySelection(const model::ColorPicker& choice) {
  bool selected = choice.Selected();
  SetShadow(selected);
  // With a cost of 50 the cell shows its price while unselected and the buy button once selected.
  // With a cost of 0 it shows neither.
  if (priceGroup) priceGroup->SetActive(!selected && choice.Cost > 0);
  if (buyButton) buyButton->game_object().SetActive(selected && choice.Cost > 0);
}

void ColorsScrollerRowCellView::ShowChoice(const model::ColorPicker& choice) {
  ShowSwatch(choice);
  if (amountText) amountText->SetText("x" + std::to_string(choice.Amount));
}

void ColorsScrollerRowCellView::ApplySelection(const model::ColorPicker& choice) {
  SetShadow(choice.Selected());
  // The amount stays visible either way; selection only adds the button and the rim.
  if (applyButton) applyButton->game_object().SetActive(choice.Selected());
}

// ---- the lists ---------------------------------------------------------------------------------

void ColorChoicesScroller::Reload() {
  if (!list) return;
  // The count is taken from `Data` here and nowhere else, so adding or removing choices needs
  // another `Reload`. No data counts as an empty list.
  list->SetItemCount(Data ? static_cast<int>(Data->size()) : 0);
  list->Reload();
}

// Searches from the front and returns the position of the first match, or -1. Position and version
// differ as soon as a list leaves some versions out.
int ColorChoicesScroller::FindIndexForVersion(int32_t version_to_find) const {
  if (!Data) return -1;
  for (size_t i = 0; i < Data->size(); ++i)
    if ((*Data)[i].Version == version_to_find) return static_cast<int>(i);
  return -1;
}

engine::GameObject* ColorChoicesScroller::CellOf(int32_t version) const {
  int index = FindIndexForVersion(version);
  return index >= 0 && list ? list->GetCellView(index) : nullptr;
}

ColorPickersScroller* BuildColorPickersScroller(engine::Transform* parent) {
  return BuildList<ColorPickersScroller>(parent, 1, MakeColorPickerCell, "ColorPickerCell");
}

ColorsScroller* BuildColorsScroller(engine::Transform* parent) {
  return BuildList<ColorsScroller>(parent, ColorsScroller::NumberOfCellsPerRow, MakeColorCell,
                                   "ColorCell");
}

}  // namespace game::closet

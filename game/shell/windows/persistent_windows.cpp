/*
 * Builds the shared windows in code: one modal dialog, one information window with a toast, and
 * the pop-ups that a PopupsWindowManager opens. The builders make a window skeleton, add the
 * component that drives it, fill in that component's references and leave the window hidden. Modal
 * windows go through ModalManager, which holds the manager asleep until its fields are set;
 * pop-ups go through BuildPopup, which has the window adopt its skeleton. AddPersistentWindows
 * puts the groups on three canvases, numbered 600, 700 and 800, so that a dialog covers the
 * pop-ups and messages cover both.
 */
#include "game/shell/windows/persistent_windows.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/ui/window.h"
#include "game/shell/windows/bundle_offer_popup.h"
#include "game/shell/windows/dialogs.h"
#include "game/shell/windows/item_preview_popup.h"
#include "game/shell/windows/multiple_item_shopper_popup.h"
#include "game/shell/windows/personalized_ads.h"
#include "game/shell/windows/popups_window_manager.h"
#include "game/shell/windows/quillora_popup_window.h"

namespace game::shell {

namespace {

using ui::Anchor;
using ui::Theme;

// Looks a sprite up by its resource name, so "Coins" loads "Sprites/Resources/Coins". The result
// can be null, and DialogIcons checks for that.
std::shared_ptr<engine::Sprite> ResourceIcon(const std::string& name) {
  return engine::Resources::Load<engine::Sprite>("Sprites/Resources/" + name);
}

// The sprites the not-enough dialog takes by name.
std::shared_ptr<engine::SpriteAtlas> DialogIcons() {
  auto atlas = std::make_shared<engine::SpriteAtlas>("Icons");
  // Each pair holds the name used in the atlas, then the resource name. The two can differ:
  // "Credits" is loaded from "Sprites/Resources/Credit", so renaming one side must not change the
  // other.
  const std::pair<const char*, const char*> icons[] = {{"Credits", "Credit"},
                                                       {"Coins", "Coins"},
                                                       {"Spin", "Spins"},
                                                       {"Energy", "Energy"},
                                                       {"Token", "Tokens"}};
  for (const auto& [name, resource] : icons) {
    // A resource whose sprite does not load is left out of the atlas, so no null entry gets in.
    if (auto sprite = ResourceIcon(resource)) atlas->Add(name, sprite);
  }
  return atlas;
}

// A dialog on the window skeleton whose animated frame hides itself with ModalWindowEvent. The
// skeleton's root stays active; the frame is the dialog object.
ui::WindowParts ModalSkeleton(engine::Transform* parent, const char* name, engine::Vector2 size) {
  ui::WindowParts parts = ui::BuildWindow(parent, name, "", size);
  // The two buttons lose any listeners they got from the skeleton, because the modal manager
  // receives both and wires them itself. A listener left here would run beside the manager's own
  // on the same click.
  parts.close_button->on_click().RemoveAllListeners();
  parts.blocker_button->on_click().RemoveAllListeners();
  auto* event = parts.frame->AddComponent<ModalWindowEvent>();
  // The blocker is handed over before the hook-up, so the event component already has its target
  // when animation events arrive.
  event->blockRaycast = &parts.blocker->game_object();
  parts.blocker->game_object().SetTag("BlockRaycast");
  event->HookAnimationEvents();
  parts.root->SetActive(true);
  parts.frame->SetActive(false);
  return parts;
}

// The manager of a modal window on its skeleton, with the parts both managers share. It wakes when
// the caller switches the root on again, once every part is set, so it wires its buttons at once.
template <class Manager>
Manager* ModalManager(engine::Transform* canvas, const char* name, engine::Vector2 size,
                      ui::WindowParts* parts_out) {
  ui::WindowParts parts = ModalSkeleton(canvas, name, size);
  // ModalSkeleton leaves the root active, so it is switched off before the component is added.
  // Otherwise the manager would wake at AddComponent, with its buttons and labels still unset.
  parts.root->SetActive(false);
  auto* manager = parts.root->AddComponent<Manager>();
  manager->BlockRaycast = &parts.blocker->game_object();
  manager->BlockRaycastButton = parts.blocker_button;
  manager->DialogueObject = parts.frame;
  manager->Label = parts.title;
  manager->CloseButton = parts.close_button;
  manager->ModalWindowAnimator = parts.animator;
  *parts_out = parts;
  // The root is still off at this point. A caller has to fill in the fields of its own manager
  // type and then activate the root, or the manager stays asleep.
  return manager;
}

// Adds the question dialog's own parts to the shared modal ones: the icon atlas, an icon, a
// wrapped question and one action button. The texts start empty, and the manager holds the
// references needed to fill them in for each question.
ModalWindowManager* BuildDialog(engine::Transform* canvas) {
  ui::WindowParts parts;
  auto* manager = ModalManager<ModalWindowManager>(canvas, "Dialog", {680, 400}, &parts);
  manager->iconsSpriteAtlas = DialogIcons();
  engine::Image* icon =
      ui::Icon(parts.content, "Icon", nullptr, Anchor::kTopLeft, {8, -8}, {104, 104});
  icon->SetPreserveAspect(true);
  manager->Icon = icon;
  engine::Text* question =
      ui::Label(parts.content, "Question", "", {Theme::kBodySize, Theme::Ink()}, Anchor::kTopRight,
                {0, -8}, {500, 180});
  question->SetWrap(true);
  manager->Question = question;
  // The dialog's action closes it without the click.
  ui::ButtonStyle action_style = ui::PrimaryButton();
  action_style.click_sound = false;
  engine::Button* action = ui::CaptionedButton(parts.content, "ActionButton", "", action_style,
                                               Anchor::kBottom, {0, 8}, Theme::kButtonSizeWide);
  manager->ActionButton = action;
  // The caption is a separate text object inside the button, so the manager gets its own reference
  // and can change the wording without searching the button.
  manager->ActionButtonText = ui::CaptionOf(*action);
  // This must stay last: activating the root wakes the manager, which then wires the buttons
  // assigned above. The dialog remains out of sight because its frame is still inactive.
  parts.root->SetActive(true);
  return manager;
}

// Builds two displays run by one manager: the window with its icon, and the toast. The toast hangs
// from the canvas and not from the window's root or frame, so it can be shown while the window is
// closed.
InfoWindowManager* BuildInfoWindow(engine::Transform* canvas) {
  ui::WindowParts parts;
  auto* manager = ModalManager<InfoWindowManager>(canvas, "InfoWindow", {520, 380}, &parts);
  engine::Image* icon =
      ui::Icon(parts.content, "Icon", nullptr, Anchor::kCenter, {0, 0}, {200, 200});
  icon->SetPreserveAspect(true);
  // The icon has no sprite yet, so it starts disabled and draws nothing until it is enabled.
  icon->SetEnabled(false);
  manager->Icon = icon;

  // The toast: a dark strip with one line, above every window but the loading overlay.
  engine::RectTransform* toast =
      ui::Node(canvas, "SystemMessage", Anchor::kTop, {0, -112}, {960, 60});
  // The toast lies across the top of the screen, above other windows. With raycasts off for the
  // whole group, clicks pass through it to the controls below.
  toast->game_object().AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
  engine::Image* strip = ui::FullPanel(&toast->transform(), "Strip", {0.12f, 0.08f, 0.16f, 0.86f});
  strip->SetRaycastTarget(false);
  manager->SystemMessageText =
      ui::Label(&toast->transform(), "Text", "", {Theme::kBodySize, engine::Color::White()});
  auto* animator = toast->game_object().AddComponent<engine::Animator>();
  animator->SetController("Animators/SystemMessage");
  manager->SystemMessageAnimator = animator;
  manager->SystemMessageObject = &toast->game_object();
  // The toast object starts hidden. The manager keeps references to the object, its animator and
  // its text, which is what it needs to show a message later.
  toast->game_object().SetActive(false);
  parts.root->SetActive(true);
  return manager;
}

// A pop-up window of type T on the skeleton, inactive until opened.
template <class T>
T* BuildPopup(engine::Transform* canvas, const char* name, engine::Vector2 size,
              ui::WindowParts* parts_out) {
  ui::WindowParts parts = ui::BuildWindow(canvas, name, "", size);
  auto* popup = parts.root->AddComponent<T>();
  // Adopt hands the skeleton's parts to the pop-up, so it comes before the caller adds controls of
  // the specific window.
  popup->Adopt(parts);
  // The sound manager is read once, at build time, so it has to exist before these windows are
  // built. A manager created later would not reach them.
  popup->soundManager = SoundManager::Instance();
  *parts_out = parts;
  return popup;
}

// Builds a card with the item's picture and a loading marker, and two action buttons beneath. One
// ItemPreview on the card drives both images; the pop-up only holds a reference to it.
ItemPreviewQuilloraPopup* BuildItemPreview(engine::Transform* canvas) {
  ui::WindowParts parts;
  auto* popup =
      BuildPopup<ItemPreviewQuilloraPopup>(canvas, "ItemPreviewPopup", {560, 560}, &parts);
  engine::Image* card =
      ui::Panel(parts.content, "Card", engine::Color::White(), Anchor::kTop, {0, 0}, {300, 300});
  engine::Image* picture =
      ui::Icon(&card->transform(), "Picture", nullptr, Anchor::kCenter, {0, 0}, {280, 280});
  picture->SetPreserveAspect(true);
  engine::Image* loader =
      ui::Panel(&card->transform(), "Loader", Theme::Muted(), Anchor::kCenter, {0, 0}, {48, 48});
  loader->SetRaycastTarget(false);
  auto* preview = card->game_object().AddComponent<ItemPreview>();
  preview->itemImage = picture;
  preview->loadingImage = loader;
  popup->itemPreview = preview;
  // Both buttons have the same anchor, offset and size, so they are alternatives for one place and
  // should not be visible together.
  popup->giftButton =
      ui::CaptionedButton(parts.content, "GiftButton", "Give to a friend", ui::PrimaryButton(),
                          Anchor::kBottom, {0, 8}, Theme::kButtonSizeWide);
  popup->donateButton =
      ui::CaptionedButton(parts.content, "DonateButton", "Donate", ui::SecondaryButton(),
                          Anchor::kBottom, {0, 8}, Theme::kButtonSizeWide);
  parts.root->SetActive(false);
  return popup;
}

// Builds one slot of the bundle offer: four resource icons, a closet picture and two lines of
// text. The BundleOfferItem on the slot holds them all, so the same slot can present either a
// resource or an item.
BundleOfferItem* BuildOfferSlot(engine::Transform* parent, const char* name, float x) {
  engine::Image* slot =
      ui::Panel(parent, name, engine::Color::White(), Anchor::kCenter, {x, 30}, {240, 240});
  auto* item = slot->game_object().AddComponent<BundleOfferItem>();
  engine::Transform* at = &slot->transform();
  // The icons made here share one position and differ only in name and sprite. The lambda returns
  // the game object, not the image, so the slot can switch a whole icon on or off.
  auto icon = [&](const char* object_name, const char* resource) {
    engine::Image* image =
        ui::Icon(at, object_name, ResourceIcon(resource), Anchor::kTop, {0, -16}, {110, 110});
    image->SetPreserveAspect(true);
    return &image->game_object();
  };
  item->spins = icon("Spins", "Spins");
  item->credits = icon("Credits", "Credit");
  item->tokens = icon("Tokens", "Tokens");
  item->dollars = icon("Dollars", "Coins");
  engine::Image* picture = ui::Icon(at, "ClosetItem", nullptr, Anchor::kCenter, {0, 0}, {210, 210});
  picture->SetPreserveAspect(true);
  // This preview is given only the picture; unlike the card in BuildItemPreview, a slot has no
  // loading image.
  auto* preview = picture->game_object().AddComponent<ItemPreview>();
  preview->itemImage = picture;
  item->closetItem = preview;
  // The value and prize lines share an anchor with offsets of 56 and 16. That 40-unit step is
  // enough to keep the lines, 40 and 36 high, from overlapping.
  item->value = ui::Label(at, "Value", "", {Theme::kHeadingSize, Theme::Ink()}, Anchor::kBottom,
                          {0, 56}, {220, 40});
  item->prize = ui::Label(at, "Prize", "", {Theme::kBodySize, Theme::Accent()}, Anchor::kBottom,
                          {0, 16}, {220, 36});
  return item;
}

BundleOfferQuilloraPopup* BuildBundleOffer(engine::Transform* canvas) {
  ui::WindowParts parts;
  auto* popup =
      BuildPopup<BundleOfferQuilloraPopup>(canvas, "BundleOfferPopup", {900, 600}, &parts);
  popup->headerText = parts.title;
  popup->subheaderText =
      ui::Label(parts.content, "Subheader", "", {Theme::kBodySize, Theme::Accent()}, Anchor::kTop,
                {0, 0}, {700, 36});
  // Slots are 240 wide and their centres 270 apart, which leaves gaps of 30. The row is 3 x 240 +
  // 2 x 30 = 780 wide, within the window's 900.
  popup->itemA = BuildOfferSlot(parts.content, "ItemA", -270);
  popup->itemB = BuildOfferSlot(parts.content, "ItemB", 0);
  popup->itemC = BuildOfferSlot(parts.content, "ItemC", 270);
  engine::Button* buy = ui::CaptionedButton(parts.content, "BuyButton", "", ui::PrimaryButton(),
                                            Anchor::kBottom, {0, 8}, Theme::kButtonSizeWide);
  popup->buyButton = buy;
  // The price is the buy button's own caption, empty until an offer is set.
  popup->priceText = ui::CaptionOf(*buy);
  parts.root->SetActive(false);
  return popup;
}

PersonalizedAds* BuildPersonalizedAds(engine::Transform* canvas) {
  ui::WindowParts parts;
  auto* popup = BuildPopup<PersonalizedAds>(canvas, "PersonalizedAdsPopup", {680, 440}, &parts);
  // The next button is the only way out.
  parts.close_button->game_object().SetActive(false);
  popup->titleText = parts.title;
  engine::Text* body = ui::Label(parts.content, "Body", "", {Theme::kBodySize, Theme::Ink()},
                                 Anchor::kTop, {0, 0}, {600, 220});
  body->SetWrap(true);
  popup->bodyText = body;
  engine::Button* next =
      ui::CaptionedButton(parts.content, "NextButton", "Next", ui::PrimaryButton(), Anchor::kBottom,
                          {0, 8}, Theme::kButtonSizeWide);
  popup->nextButton = next;
  popup->buttonText = ui::CaptionOf(*next);
  // Fills in the notice-mode texts, so it must follow the assignments of the labels and the button
  // caption. Open also activates the window, which the next line undoes.
  popup->Open(false);
  parts.root->SetActive(false);
  return popup;
}

}  // namespace

PersistentWindows AddPersistentWindows() {
  PersistentWindows windows;
  engine::Canvas* popups_canvas = ui::ScreenCanvas("PopupsCanvas", 600);
  engine::Transform* popups_at = &popups_canvas->transform();
  // The pop-up manager sits on an active canvas object, unlike the modal managers. Its Awake uses
  // none of the references assigned below, so they can be filled in afterwards.
  auto* popups = popups_canvas->game_object().AddComponent<PopupsWindowManager>();
  popups->itemPreviewQuilloraPopupWindow = BuildItemPreview(popups_at);
  popups->bundleOfferQuilloraPopup = BuildBundleOffer(popups_at);
  popups->personalizedAds = BuildPersonalizedAds(popups_at);
  // The shopper's builder also receives the manager, because the shopper is opened through
  // hand-over functions registered there and not through a typed reference.
  BuildMultipleItemShopper(popups_at, popups);
  windows.popups = popups;

  // The dialog opens over every pop-up (the not-enough dialog over a shopper).
  engine::Canvas* modal_canvas = ui::ScreenCanvas("ModalWindowCanvas", 700);
  windows.dialogs = BuildDialog(&modal_canvas->transform());
  // Uses the same function as scenes without the boot scene, so both get the same information
  // window and toast.
  windows.messages = AddMessageWindow();
  return windows;
}

InfoWindowManager* AddMessageWindow() {
  engine::Canvas* info_canvas = ui::ScreenCanvas("InfoWindowCanvas", 800);
  return BuildInfoWindow(&info_canvas->transform());
}

}  // namespace game::shell

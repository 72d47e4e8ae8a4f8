/*
 * Lets the player pick one version of a hair item, preview it and buy it. OnOpen stores the item
 * and ItemChangeHandler rebuilds one cell per version, then activates the first. A click on a cell
 * goes to MallStoreUI; ActiveVersion moves the highlight, dresses the avatar and updates the price
 * and buy button. OnBuy sends the active version, and on success a second request reloads the user
 * so that balances and wardrobe are replaced. _activatedHairVersionCell ties selection to purchase
 * and is cleared whenever the cells are rebuilt.
 */
#include "game/store/hair_order_modal.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "game/avatar/dressing_controller.h"
#include "game/net/net.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/ui/window.h"
#include "game/store/mall_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_openers.h"

namespace game::store {

namespace {

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// Does nothing without a manager or scene controls, so callers need no checks of their own.
void Overlay(bool on) {
  shell::GameManager* manager = Manager();
  if (!manager || !manager->sceneControlsManager()) return;
  if (on) {
    manager->sceneControlsManager()->PlayLoadingAnimation("");
  } else {
    manager->sceneControlsManager()->StopLoadingAnimation();
  }
}

// Loaded on first use and then shared by all cells. A failed load leaves the pointer null, so the
// next call tries again.
std::shared_ptr<engine::SpriteAtlas> HairSwatches() {
  static std::shared_ptr<engine::SpriteAtlas> atlas;
  if (!atlas)
    atlas = engine::Resources::Load<engine::SpriteAtlas>("Sprites/Swatches/HairColorPreviews");
  return atlas;
}

std::string UserId() {
  shell::GameManager* manager = Manager();
  return manager ? std::to_string(manager->User()->Info->user_id) : "";
}

}  // namespace

// ---- HairVersionCell ----------------------------------------------------------------------------

void HairVersionCell::Awake() { _button = game_object().GetComponent<engine::Button>(); }

// Paired with OnDisable: without the removal there, each further enable would add a listener and
// one click would be handled several times.
void HairVersionCell::OnEnable() {
  if (_button) token_ = _button->on_click().AddListener([this] { OnClick(); });
}

void HairVersionCell::OnDisable() {
  if (_button) _button->on_click().RemoveListener(token_);
}

// Copies what the modal needs from the record, so the cell does not refer to it later. A missing
// name or type becomes an empty string, and an empty currency matches neither "Dollar" nor
// "Credit" in ActiveVersion.
void HairVersionCell::SetData(bool is_own, const model::HairVersion& v) {
  own = is_own;
  version = v.Version;
  hairName = v.Name.value_or("");
  price = v.Cost;
  currency = v.Type.value_or("");
  game_object().SetName("HairVersion " + std::to_string(version));
  if (ownLabel) ownLabel->SetActive(own);
  if (!previewImage) return;
  std::shared_ptr<engine::Sprite> swatch;
  if (auto atlas = HairSwatches())
    swatch = atlas->GetSprite(shell::SpriteHelper::HairColorPreview(hairName));
  previewImage->SetSprite(swatch);
  // With no matching swatch the image is switched off, leaving just the cell's frame and label.
  previewImage->SetEnabled(swatch != nullptr);
}

// The cell holds no link to its modal; it hands itself to the store UI, and without one the click
// only makes a sound.
void HairVersionCell::OnClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  if (MallStoreUI* ui = MallStoreUI::Instance()) ui->OnHairOrderSelectVersion(*this);
}

// ---- HairOrderModal -----------------------------------------------------------------------------

void HairOrderModal::OnEnable() {
  if (buyButton) {
    // The button is stored with its token so that OnDisable detaches from the same button even if
    // buyButton has been reassigned.
    listeners_.emplace_back(buyButton.get(),
                            buyButton->on_click().AddListener([this] { OnBuy(); }));
  }
}

void HairOrderModal::OnDisable() {
  for (auto& [button, token] : listeners_) button->on_click().RemoveListener(token);
  listeners_.clear();
}

// Keeps shared ownership of the item, which previews and OnBuy read later. A null item still opens
// the window, but ItemChangeHandler then only logs a warning.
void HairOrderModal::OnOpen(std::shared_ptr<model::Item> item) {
  _item = std::move(item);
  if (blockRaycast) blockRaycast->SetActive(true);
  game_object().SetActive(true);
  if (modalWindowAnimator) modalWindowAnimator->SetTrigger("Opened");
  ItemChangeHandler();
}

// Read from the children each time, so there is no separate list to keep in step with rebuilds.
// Children without a HairVersionCell are left out.
std::vector<HairVersionCell*> HairOrderModal::Cells() const {
  std::vector<HairVersionCell*> cells;
  if (!versionsContent) return cells;
  for (engine::Transform* child : versionsContent->transform().children()) {
    if (auto* cell = child->game_object().GetComponent<HairVersionCell>()) cells.push_back(cell);
  }
  return cells;
}

void HairOrderModal::ItemChangeHandler() {
  if (!_item) {
    engine::LogWarning("item is null (ItemChangeHandler)");
    return;
  }
  if (!_item->HairVersionInfo) {
    engine::LogWarning("empty hair version info for item: " + std::to_string(_item->Id));
    return;
  }
  if (title) title->SetText(_item->Name.value_or(""));
  if (versionsContent) {
    // Collected first, because detaching a child changes the list that would be iterated.
    std::vector<engine::GameObject*> old;
    for (engine::Transform* child : versionsContent->transform().children()) {
      old.push_back(&child->game_object());
    }
    for (engine::GameObject* child : old) {
      // Detached before being destroyed, so that Cells and the row layout no longer see the old
      // cell even if destruction is deferred.
      child->transform().SetParent(nullptr, false);
      engine::GameObject::Destroy(child);
    }
  }
  // The old selection pointed at one of the cells just removed; until a new one is active, OnBuy
  // returns early.
  _activatedHairVersionCell = nullptr;
  shell::GameManager* manager = Manager();
  if (!manager) return;
  // The records are created on first read, so none is ever missing here.
  const auto& owned_by_item = *manager->User()->Wardrobe->Makeup->ItemMakeup;
  // Records are keyed by the item's id as text. A missing or null record means no version was
  // bought.
  const auto* owned = owned_by_item.get(std::to_string(_item->Id));
  const auto& versions = *_item->HairVersionInfo;
  // An empty list or a null first entry gives -1, which stands for no version to preselect.
  int32_t first = versions.empty() || !versions.front() ? -1 : versions.front()->Version;
  for (const auto& v : versions) {
    if (!v || !versionCellTemplate || !versionsContent) continue;
    // Free versions count as owned. With versions 2 and 5 recorded, version 2 at cost 100 is
    // owned, version 3 at cost 100 is not, and version 1 at cost 0 is owned without a record.
    bool is_own = v->Cost == 0 ||
                  (owned && *owned &&
                   std::find((*owned)->begin(), (*owned)->end(), v->Version) != (*owned)->end());
    HairVersionCell* cell = versionCellTemplate(&versionsContent->transform());
    if (!cell) continue;
    cell->SetData(is_own, *v);
    cell->transform().SetLocalScale({1, 1, 1});
    // Selecting the first version at once fills the preview, name and price. Cells made after it
    // in this loop start without the highlight, so they need no reset.
    if (v->Version == first) ActiveVersion(*cell);
  }
}

// Only dresses the store's avatar; ownership plays no part, so versions not yet bought can be
// tried on.
void HairOrderModal::LoadHairPreview(const std::shared_ptr<model::Item>& item, int32_t version) {
  StoreGameObject* store = StoreGameObject::Instance();
  if (!store || !store->AvatarDressing || !item) return;
  store->AvatarDressing->Dress(item, version);
}

void HairOrderModal::ActiveVersion(HairVersionCell& cell) {
  LoadHairPreview(_item, cell.version);
  // Every cell is reset, not just the previous one, so this works even after a rebuild has cleared
  // the selection.
  for (HairVersionCell* other : Cells()) {
    if (other->shadowImage) {
      other->shadowImage->SetSprite(panelShadow);
      other->shadowImage->SetColor(engine::Color::White());
    }
    if (other->shadowTransform) {
      other->shadowTransform->SetOffsetMin({0, 0});
      other->shadowTransform->SetOffsetMax({0, 0});
    }
  }
  if (hairName) hairName->SetText(cell.hairName);
  _activatedHairVersionCell = &cell;
  if (price) price->SetText(shell::NumberFormatting::ToPriceFormat(cell.price));
  if (cell.shadowImage) {
    cell.shadowImage->SetSprite(panelShadowHighlighted);
    cell.shadowImage->SetColor({79 / 255.0f, 1, 0, 1});
  }
  if (cell.shadowTransform) {
    // Negative minimum and positive maximum offsets push the frame out by 5 on each side, so over
    // a 120 by 130 cell it becomes 130 by 140.
    cell.shadowTransform->SetOffsetMin({-5, -5});
    cell.shadowTransform->SetOffsetMax({5, 5});
  }
  // Set before the manager check below, so an owned version cannot be bought even when no balances
  // can be read.
  if (buyButton) buyButton->SetInteractable(!cell.own);
  shell::GameManager* manager = Manager();
  if (!manager) return;
  const model::Stats& stats = *manager->User()->Stats;
  bool known = true;
  bool short_of = false;
  if (cell.currency == "Dollar") {
    if (priceIcon) priceIcon->SetSprite(coinPlaneSprite);
    // Short only when the price is not zero and exceeds the balance: a price of 50 is short with
    // 30 coins but not with exactly 50.
    short_of = cell.price != 0 && stats.Coins < cell.price;
  } else if (cell.currency == "Credit") {
    if (priceIcon) priceIcon->SetSprite(creditPlaneSprite);
    short_of = cell.price != 0 && stats.Credit < cell.price;
  } else {
    known = false;
  }
  if (known && buyButtonText) {
    if (short_of && !cell.own) {
      buyButtonText->SetColor(shell::SpriteHelper::ColorRed);
    } else if (!short_of) {
      buyButtonText->SetColor(engine::Color::White());
    }
  }
}

void HairOrderModal::OnBuy() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlaySingle(sound->orderItemSound);
  HairVersionCell* chosen = _activatedHairVersionCell.get();
  shell::GameManager* manager = Manager();
  // Nothing chosen (an item without versions): nothing to buy.
  if (!chosen || !_item || !_item->HairVersionInfo || !manager) return;
  int32_t coins = 0, credits = 0;
  // Costs come from the item's own records, matched by version, not from the cell. Version 3 of
  // type "Credit" at cost 20 gives credits 20 and coins 0, so with 15 credits the Credit dialog
  // opens and no request is sent.
  for (const auto& v : *_item->HairVersionInfo) {
    if (!v || v->Version != chosen->version) continue;
    if (v->Type == "Dollar") coins = v->Cost;
    if (v->Type == "Credit") credits = v->Cost;
  }
  const model::Stats& stats = *manager->User()->Stats;
  if (credits != 0 && stats.Credit < credits) {
    StoreOpeners::Get().OpenNotEnough(model::GameResourceType::Credit);
    return;
  }
  if (coins != 0 && stats.Coins < coins) {
    StoreOpeners::Get().OpenNotEnough(model::GameResourceType::Coins);
    return;
  }
  // Stays off until a callback turns it on again, so a second click cannot send a second purchase.
  if (buyButton) buyButton->SetInteractable(false);
  engine::HttpForm form;
  form.AddField("itemId", std::to_string(_item->Id));
  form.AddField("version", std::to_string(chosen->version));
  Overlay(true);
  // The modal may be destroyed while a request runs, so the callbacks hold this reference and test
  // it instead of capturing the raw pointer.
  engine::Ref<HairOrderModal> self = this;
  StartRoutine(manager->Net()->RequestBuyHairVersion(
      std::move(form),
      [self] {
        if (!self) return;
        // The purchase reply carries no data, so the new balances and wardrobe are fetched by
        // reloading the user.
        self->StartRoutine(
            net::Net::RequestUserWithWardrobe([self](model::Shared<model::User> user) {
              shell::GameManager* m = Manager();
              // The user is updated before the modal is tested, so the purchase reaches the local
              // state even if the window is gone. A null user leaves that state as it was, and the
              // window still closes.
              if (m && user) {
                m->User()->Stats->SetCoins(user->Stats->Coins);
                m->User()->Stats->SetCredits(user->Stats->Credit);
                m->User()->Wardrobe = user->Wardrobe.get();
                // The closet's cached list shared the old closet record.
                m->ClearCachedWardrobeItems();
              }
              if (!self) return;
              if (self->blockRaycast) self->blockRaycast->SetActive(false);
              self->game_object().SetActive(false);
              // Restored for the next opening, where ActiveVersion sets it again from the selected
              // version's ownership.
              if (self->buyButton) self->buyButton->SetInteractable(true);
              Overlay(false);
            }));
      },
      [self] {
        engine::Log("hair purchase refused for user: " + UserId());
        if (self) {
          // After a refusal the window stays active with its selection, so the player can try
          // again or choose another version.
          if (self->blockRaycast) self->blockRaycast->SetActive(false);
          if (self->buyButton) self->buyButton->SetInteractable(true);
        }
        Overlay(false);
      }));
}

void HairOrderModal::OnClose() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  Close();
}

// Only starts the closing animation; the object and the blocker are not switched off here, unlike
// after a purchase.
void HairOrderModal::Close() {
  if (modalWindowAnimator) modalWindowAnimator->SetTrigger("Closed");
}

// ---- the window -------------------------------------------------------------------------------

HairOrderModal* BuildHairOrderModal(engine::Transform* parent) {
  using shell::ui::Anchor;
  using shell::ui::Theme;
  // The caption given here is a placeholder until ItemChangeHandler puts the item's name in the
  // title.
  shell::ui::WindowParts parts =
      shell::ui::BuildWindow(parent, "HairOrderModal", "Hair Salon", {760, 460});
  auto* modal = parts.root->AddComponent<HairOrderModal>();
  modal->title = parts.title;
  modal->closeButton = parts.close_button;
  modal->blockRaycastButton = parts.blocker_button;
  modal->blockRaycast = parts.blocker ? &parts.blocker->game_object() : nullptr;
  modal->modalWindowAnimator = parts.animator;
  engine::Transform* c = parts.content;
  modal->hairName = shell::ui::Label(c, "HairName", "", {Theme::kHeadingSize, Theme::Ink()},
                                     Anchor::kTop, {0, -10}, {600, 40});
  engine::RectTransform* versions =
      shell::ui::Node(c, "Versions", Anchor::kCenter, {0, 20}, {640, 140});
  // The row places the cells, so the template can create each one at the centre. Four cells 120
  // wide with gaps of 24 take 552 of the 640 units.
  auto* row = versions->game_object().AddComponent<engine::HorizontalLayoutGroup>();
  row->spacing = 24;
  modal->versionsContent = &versions->game_object();
  engine::RectTransform* price_row =
      shell::ui::Node(c, "Price", Anchor::kBottom, {-150, 30}, {200, 48});
  modal->priceIcon = shell::ui::Panel(&price_row->transform(), "PriceIcon", {1, 1, 1, 1},
                                      Anchor::kLeft, {0, 0}, {40, 40});
  modal->price =
      shell::ui::Label(&price_row->transform(), "PriceText", "",
                       {Theme::kHeadingSize, Theme::Ink()}, Anchor::kRight, {0, 0}, {150, 48});
  modal->buyButton = shell::ui::CaptionedButton(c, "BuyButton", "Buy", shell::ui::PrimaryButton(),
                                                Anchor::kBottom, {150, 24}, {200, 60});
  modal->buyButtonText = shell::ui::CaptionOf(*modal->buyButton);
  modal->coinPlaneSprite = engine::Resources::Load<engine::Sprite>("Sprites/Resources/Coins");
  modal->creditPlaneSprite = engine::Resources::Load<engine::Sprite>("Sprites/Resources/Credit");
  // Called once per version by ItemChangeHandler. It captures nothing, so it stays valid after
  // this function returns.
  modal->versionCellTemplate = [](engine::Transform* p) -> HairVersionCell* {
    engine::Button* button = shell::ui::CaptionedButton(
        p, "HairVersion", "", shell::ui::SecondaryButton(), Anchor::kCenter, {0, 0}, {120, 130});
    // Added to the object that already carries the button, because Awake looks the button up
    // there.
    auto* cell = button->game_object().AddComponent<HairVersionCell>();
    engine::Image* frame = shell::ui::Panel(&button->transform(), "Frame", {1, 1, 1, 1},
                                            Anchor::kCenter, {0, 0}, {120, 130});
    // Frame and swatch lie over the button; as raycast targets they would take the pointer in its
    // place.
    frame->SetRaycastTarget(false);
    // Stretched to the button's edges, so the offsets ActiveVersion sets act as margins around the
    // cell.
    shell::ui::Stretch(engine::RectTransform::Of(frame->game_object()));
    cell->shadowImage = frame;
    cell->shadowTransform = engine::RectTransform::Of(frame->game_object());
    cell->previewImage = shell::ui::Panel(&button->transform(), "Swatch", {1, 1, 1, 1},
                                          Anchor::kCenter, {0, 6}, {96, 96});
    cell->previewImage->SetRaycastTarget(false);
    engine::Text* own =
        shell::ui::Label(&button->transform(), "Own", "OWN", {Theme::kSmallSize, Theme::Accent()},
                         Anchor::kBottom, {0, 2}, {110, 22});
    cell->ownLabel = &own->game_object();
    return cell;
  };
  return modal;
}

}  // namespace game::store

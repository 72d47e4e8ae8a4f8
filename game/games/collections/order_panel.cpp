/*
 * Runs the order panel from row taps to the sent order. Rows and quantity buttons reach the panel
 * through `Controller::Instance()->order`, write their choice into `ActiveItems` or
 * `ActiveMultiplier` and call `Recalculate`, which refills the stored totals, the texts and the
 * order button. `OnOrderClick` compares those stored totals with the user's balances, so a change
 * to the selection, quantity or delivery mode has to be followed by `Recalculate`. `MakeOrder`
 * then sends the request under a loading overlay, and its callbacks take the overlay down, update
 * the user and close the panel, or show an error.
 */
#include "game/games/collections/order_panel.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/collections/collections_rules.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/colours/sprite_helper.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/windows/dialogs.h"
#include "game/store/store_openers.h"

namespace game::collections {

namespace {

shell::GameManager* Manager() { return shell::GameManager::Instance(); }

// A text left unset is skipped, so callers pass scene fields without checking them first.
void SetText(engine::Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

void SetColor(engine::Text* text, engine::Color color) {
  if (text) text->SetColor(color);
}

void StopOverlay() {
  auto* manager = Manager();
  if (manager && manager->sceneControlsManager())
    manager->sceneControlsManager()->StopLoadingAnimation();
}

void Tint(engine::Button* button, engine::Color color) {
  if (!button) return;
  if (auto* graphic = button->target_graphic()) graphic->SetColor(color);
}

}  // namespace

// ---- Item --------------------------------------------------------------------------------------

void Item::OnEnable() {
  // The token is kept so that `OnDisable` can take off exactly this listener. Without that
  // pairing, each new enable would add another one and a single tap would run `OnClick` several
  // times.
  if (button) listening_ = button->on_click().AddListener([this] { OnClick(); });
}

void Item::OnDisable() {
  if (button && listening_) button->on_click().RemoveListener(listening_);
  listening_ = {};
}

// Changes the row's own flag and look only. The caller keeps `ActiveItems` in step, since the flag
// and the list describe the same selection.
void Item::SetSelected(bool selected) {
  Active = selected;
  if (SelectedBackground) SelectedBackground->SetActive(selected);
  if (UnselectedBackground) UnselectedBackground->SetActive(!selected);
}

void Item::LoadItem(engine::Transform* content, model::Item& item) {
  std::shared_ptr<model::ItemAsset> preview;
  // The first asset of display type `ST` supplies the picture. An item without one leaves the row
  // as the template made it, with no title or price filled in.
  for (const auto& asset : *item.Assets()) {
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
      preview = asset;
      break;
    }
  }
  if (!preview) return;
  if (itemPreview) itemPreview->InitWithItemAndAsset(item.Id, preview);
  SetText(Title, item.Name.value_or(""));
  SetText(Price, shell::NumberFormatting::ToDecimal(item.CostInCoins));
  if (content && transform().parent() != content) transform().SetParent(content, false);
  transform().SetLocalScale({1, 1, 1});
}

// Adds or removes this row's id while keeping at least one row selected. With `ActiveItems` {4,
// 9}, tapping 9 leaves {4}; tapping 4 then changes nothing, because removal needs two or more
// entries.
void Item::OnClick() {
  Controller* controller = Controller::Instance();
  Order* order = controller ? controller->order : nullptr;
  if (!order) return;
  auto& active = order->ActiveItems;
  if (!Active) {
    SetSelected(true);
    active.push_back(Id);
  } else if (active.size() >= 2) {
    SetSelected(false);
    if (auto at = std::find(active.begin(), active.end(), Id); at != active.end()) active.erase(at);
  }
  order->Recalculate();
}

engine::Routine Item::CountDownAnimation(engine::Image* image, float time) {
  float remaining = time;
  // The routine sleeps between frames and the image may be destroyed meanwhile, so the reference
  // is tested again at each step. The countdown itself runs on without the image.
  engine::Ref<engine::Image> guard(image);
  while (remaining > 0) {
    remaining -= engine::Engine::Current().time().delta_time();
    if (guard && time > 0) guard->SetFillAmount(remaining / time);
    co_await engine::NextFrame();
  }
}

// ---- Multiplier --------------------------------------------------------------------------------

void Multiplier::OnEnable() {
  if (button) listening_ = button->on_click().AddListener([this] { OnClick(); });
}

void Multiplier::OnDisable() {
  if (button && listening_) button->on_click().RemoveListener(listening_);
  listening_ = {};
}

void Multiplier::SetActiveLook(bool active) {
  Active = active;
  Tint(button, active ? Controller::GetActiveMultiplierColor(1)
                      : Controller::GetInactiveMultiplierColor(1));
}

void Multiplier::OnClick() {
  if (auto* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
  // Tapping the quantity already chosen plays the sound but recalculates nothing.
  if (Active) return;
  // Works like a radio group: all sibling buttons are switched off first, this one included, and
  // then this one is lit. In the reverse order the loop would switch it off again.
  if (engine::Transform* parent = transform().parent()) {
    for (engine::Transform* child : parent->children()) {
      if (auto* other = child->game_object().GetComponent<Multiplier>())
        other->SetActiveLook(false);
    }
  }
  SetActiveLook(true);
  Controller* controller = Controller::Instance();
  if (controller && controller->order) {
    // The quantity has to be stored before the recalculation, which reads it for price, earnings
    // and delivery time.
    controller->order->ActiveMultiplier = Amount;
    controller->order->Recalculate();
  }
}

// ---- Order -------------------------------------------------------------------------------------

void Order::OnEnable() {
  ResetMultipliers();
  auto add = [this](engine::Button* button, std::function<void()> action) {
    if (button) tokens_.push_back(button->on_click().AddListener(std::move(action)));
  };
  add(CloseButton, [] { OnClose(); });
  add(SelectAllButton, [this] { OnSelectAll(); });
  add(DeliveryInstantToggleButton, [this] { OnDeliveryInstantToggleClick(); });
  add(OrderButton, [this] { OnOrderClick(); });
}

void Order::OnDisable() {
  // Puts the choices back while the panel closes, so the next opening doesn't inherit them;
  // `ResetToggle` makes exceptions for VIP and tutorial users.
  ResetToggle();
  ResetMultipliers();
  for (engine::Button* button :
       {CloseButton, SelectAllButton, DeliveryInstantToggleButton, OrderButton}) {
    if (button) button->on_click().RemoveAllListeners();
  }
  tokens_.clear();
}

void Order::Start() {
  auto* manager = Manager();
  if (manager && manager->Game() && !manager->Game()->deliveryTimes->empty() &&
      manager->Game()->deliveryTimes->front()) {
    // The first delivery option gives the starting quantity, until `InitializeMultipliers`
    // replaces it with 1 when an option of quantity 1 exists.
    ActiveMultiplier = manager->Game()->deliveryTimes->front()->quantity;
  }
  InitializeMultipliers();
  if (manager && manager->User()->Stats->Tutorial()) ActiveToggle();
}

// Rebuilds the quantity buttons from the game's delivery options. For quantities 1, 5 and 10 it
// makes "x1", "x5" and "x10" and lights "x1". Existing children are destroyed first, so a second
// call doesn't double the row.
void Order::InitializeMultipliers() {
  if (!Multipliers) return;
  for (engine::Transform* child : Multipliers->children())
    engine::GameObject::Destroy(&child->game_object());
  auto* manager = Manager();
  if (!manager || !manager->Game() || !multiplierTemplate) return;
  for (const auto& option : *manager->Game()->deliveryTimes) {
    if (!option) continue;
    engine::GameObject* object = engine::Instantiate(multiplierTemplate, Multipliers);
    auto* button = object ? object->GetComponent<Multiplier>() : nullptr;
    if (!button) continue;
    object->SetName("Multiplier x" + std::to_string(option->quantity));
    SetText(button->Title, "x" + std::to_string(option->quantity));
    button->Amount = option->quantity;
    button->SetActiveLook(option->quantity == 1);
    if (option->quantity == 1) ActiveMultiplier = 1;
    ShowOffer(*button, *option);
    object->transform().SetLocalScale({1, 1, 1});
  }
}

void Order::ShowOffer(Multiplier& button, const model::JsonDeliveryTime& option) {
  // An empty label means there is no saving to show: the badge is hidden and its old text is left
  // as it was.
  std::string saving = SavingLabel(option.discount);
  if (button.Offer) button.Offer->SetActive(!saving.empty());
  if (!saving.empty()) SetText(button.Discount, saving);
}

void Order::ResetMultipliers() {
  ActiveMultiplier = 1;
  if (!Multipliers) return;
  for (engine::Transform* child : Multipliers->children()) {
    if (auto* button = child->game_object().GetComponent<Multiplier>()) {
      // The lit button follows from its amount, so it agrees with the quantity of 1 set above.
      button->SetActiveLook(button->Amount == 1);
    }
  }
}

void Order::SetToggleIcon(bool on) {
  if (!DeliveryInstantToggleButton) return;
  // Only an `Image` can take a sprite, so a button whose target graphic is of another kind keeps
  // its look.
  if (auto* image = dynamic_cast<engine::Image*>(DeliveryInstantToggleButton->target_graphic())) {
    image->SetSprite(on ? toggleIconOn : toggleIconOff);
  }
}

// Sets the flag and icon only; the price and delivery texts follow at the next `Recalculate`.
void Order::ActiveToggle() {
  IsDeliveryInstant = true;
  SetToggleIcon(true);
}

void Order::ResetToggle() {
  auto* manager = Manager();
  bool vip = manager && manager->User()->IsVip;
  bool tutorial = manager && manager->User()->Stats->Tutorial();
  // VIP users get instant delivery in `Recalculate` anyway, and tutorial users are given it in
  // `Start`, so for both the flag stays as it is.
  if (vip || tutorial) return;
  IsDeliveryInstant = false;
  SetToggleIcon(false);
}

std::vector<Item*> Order::Rows() const {
  std::vector<Item*> rows;
  if (!Content) return rows;
  for (engine::Transform* child : Content->children()) {
    if (auto* row = child->game_object().GetComponent<Item>()) rows.push_back(row);
  }
  return rows;
}

void Order::HandleCollectionChange(std::shared_ptr<model::Collection> collection) {
  Collection = std::move(collection);
  // With no collection the current rows stay in place, and `MakeOrder` sends nothing.
  if (!Collection) return;
  SetText(Title, Collection->Name.value_or(""));
  if (Content) {
    for (engine::Transform* child : Content->children())
      engine::GameObject::Destroy(&child->game_object());
  }
  // Must be emptied before the rows are made: the loop below selects a row only when the list is
  // empty. Old ids left here would stop any new row from being selected and would still be priced
  // and ordered.
  ActiveItems.clear();
  auto* manager = Manager();
  auto* catalogue = manager ? manager->CatalogueController().get() : nullptr;
  if (catalogue && rowTemplate && Content) {
    auto ids = *Collection->AvatarObject()->Items;
    std::vector<int32_t> ordered(ids.begin(), ids.end());
    auto known = catalogue->GetItems(ordered);
    std::vector<int32_t> made;
    for (int32_t id : ordered) {
      auto* found = known.Find(id);
      if (!found || !*found) continue;
      model::Item& item = **found;
      // Avatar parts and items costing 0 coins get no row, so they can't be selected or ordered
      // here.
      if (item.Type == model::Item::ItemType::AvatarPart || item.CostInCoins == 0) continue;
      // An outfit naming a piece twice still orders it once.
      if (std::find(made.begin(), made.end(), id) != made.end()) continue;
      made.push_back(id);
      engine::GameObject* object = engine::Instantiate(rowTemplate, Content);
      auto* row = object ? object->GetComponent<Item>() : nullptr;
      if (!row) continue;
      object->SetName("Item " + std::to_string(id));
      row->Obj = object;
      row->Id = id;
      object->transform().SetLocalScale({1, 1, 1});
      // The first row made starts out selected, which sets up the rule `Item::OnClick` keeps, that
      // a selection is never emptied by tapping. For items 4, 9 and 12, `ActiveItems` becomes {4}.
      bool first = ActiveItems.empty();
      if (first) ActiveItems.push_back(id);
      row->SetSelected(first);
      row->LoadItem(Content, item);
    }
  }
  Recalculate();
}

float Order::GetDiscountByMultiplier(int32_t quantity) const {
  auto* manager = Manager();
  return manager && manager->Game()
             ? collections::GetDiscountByMultiplier(*manager->Game(), quantity)
             : 1.0f;
}

// Without game data the answer is 60, which `Recalculate` treats as seconds.
int32_t Order::GetTimeByMultiplier(int32_t quantity) const {
  auto* manager = Manager();
  return manager && manager->Game() ? collections::GetTimeByMultiplier(*manager->Game(), quantity)
                                    : 60;
}

int32_t Order::GetAvailableDeliverySlots() const {
  auto* manager = Manager();
  if (!manager || !manager->User()) return 0;
  const model::User& user = *manager->User();
  // Deliveries under way take up slots: 5 slots with 3 deliveries leave 2. The result goes below
  // zero when there are more deliveries than slots.
  return user.Stats->DeliverySlots - static_cast<int32_t>(user.Stockroom->Deliveries->size());
}

void Order::RefreshDeliverySlots() {
  auto* manager = Manager();
  bool vip = manager && manager->User()->IsVip;
  if (vip || IsDeliveryInstant) {
    SetText(DeliverySlotsText, "~");
    return;
  }
  // Shows selected rows against free slots, not against the total: 2 rows selected, 5 slots and 2
  // deliveries under way give "2/3".
  SetText(DeliverySlotsText,
          std::to_string(ActiveItems.size()) + "/" + std::to_string(GetAvailableDeliverySlots()));
}

// Derives every figure on the panel from `ActiveItems`, `ActiveMultiplier` and the user's state.
// It stores the totals as well as showing them, because `OnOrderClick` reads them later.
void Order::Recalculate() {
  auto* manager = Manager();
  if (!manager || !manager->User()) return;
  const model::Stats& stats = *manager->User()->Stats;
  auto* catalogue = manager->CatalogueController().get();
  std::vector<int32_t> prices;
  std::vector<EarnLine> lines;
  for (int32_t id : ActiveItems) {
    auto item = catalogue ? catalogue->GetItem(id) : nullptr;
    if (!item) continue;
    prices.push_back(item->CostInCoins);
    lines.push_back({item->CostInCoins, item->Markup});
  }
  TotalPrice =
      collections::TotalPrice(prices, GetDiscountByMultiplier(ActiveMultiplier), ActiveMultiplier);
  SetText(YouPayText, shell::NumberFormatting::ToPriceFormat(TotalPrice));
  TotalEarn = collections::TotalEarn(lines, ActiveMultiplier);
  SetText(YouEarnText, shell::NumberFormatting::ToPriceFormat(TotalEarn));
  int32_t selected = static_cast<int32_t>(ActiveItems.size());
  if (manager->User()->IsVip) {
    // Forced on at each pass, so `OnOrderClick` takes its instant branch for VIP users and a
    // toggle tap can't leave it off.
    IsDeliveryInstant = true;
    if (DeliveryInstantToggleButton) DeliveryInstantToggleButton->SetInteractable(false);
    SetText(DeliveryInText, "Instant");
    SetText(DeliverySlotsText, "~");
    DeliveryPrice = 0;
    SetText(DeliveryInstantPrice, "FREE");
    if (DeliveryInstantIconObject) DeliveryInstantIconObject->SetActive(false);
    SetToggleIcon(true);
  } else {
    int32_t seconds = GetTimeByMultiplier(ActiveMultiplier);
    SetText(DeliveryInText, IsDeliveryInstant ? "Instant" : DeliveryTimeLabel(seconds));
    RefreshDeliverySlots();
    // Instant delivery costs one credit per selected row, whatever the quantity: 3 rows at x10
    // cost 3 credits.
    DeliveryPrice = IsDeliveryInstant ? selected : 0;
    SetText(DeliveryInstantPrice, std::to_string(DeliveryPrice));
    if (DeliveryInstantIconObject) DeliveryInstantIconObject->SetActive(true);
  }
  // Having exactly the price is enough: 100 coins for a total of 100 show green, 99 show red.
  SetColor(YouPayText, stats.Coins < TotalPrice ? shell::SpriteHelper::ColorRed
                                                : shell::SpriteHelper::ColorGreen);
  SetColor(DeliveryInstantPrice, stats.Credit < DeliveryPrice ? shell::SpriteHelper::ColorRed
                                                              : shell::SpriteHelper::ColorYellow);
  // Slots matter only for timed delivery, and each selected row needs one, whatever its quantity.
  bool short_of_slots = !IsDeliveryInstant && selected > GetAvailableDeliverySlots();
  SetColor(DeliverySlotsText,
           short_of_slots ? shell::SpriteHelper::ColorRed : engine::Color::White());
  // Only missing slots disable the button. With too few coins or credits it stays tappable, so
  // that `OnOrderClick` can open the matching dialog.
  if (OrderButton) OrderButton->SetInteractable(!short_of_slots);
}

void Order::OnSelectAll() {
  // The list is rebuilt from the rows, since appending to it would enter rows already selected
  // twice. With {4} selected and rows 4, 9 and 12, the result is {4, 9, 12}.
  ActiveItems.clear();
  for (Item* row : Rows()) {
    ActiveItems.push_back(row->Id);
    row->SetSelected(true);
  }
  Recalculate();
}

void Order::OnDeliveryInstantToggleClick() {
  IsDeliveryInstant = !IsDeliveryInstant;
  SetToggleIcon(IsDeliveryInstant);
  Recalculate();
}

void Order::OnOrderClick() {
  auto* manager = Manager();
  if (!manager) return;
  const model::Stats& stats = *manager->User()->Stats;
  auto* modal = shell::ModalWindowManager::Instance();
  // Coins are checked first, as both kinds of delivery cost them; credits matter only for instant
  // delivery and slots only for timed delivery.
  if (stats.Coins < TotalPrice) {
    if (modal) modal->OpenNotEnough(model::GameResourceType::Coins);
    return;
  }
  if (IsDeliveryInstant) {
    if (manager->User()->IsVip || stats.Credit >= DeliveryPrice) {
      MakeOrder(true);
    } else if (modal) {
      modal->OpenNotEnough(model::GameResourceType::Credit);
    }
    return;
  }
  // The size is cast to a signed type because the free slots can be negative. In an unsigned
  // comparison, -1 would become a huge number and pass as enough.
  if (GetAvailableDeliverySlots() < static_cast<int32_t>(ActiveItems.size())) {
    shell::ShowSystemMessage(
        "You can only have " + std::to_string(stats.DeliverySlots) + " at a time",
        model::SystemMessageType::Alert);
    return;
  }
  MakeOrder(false);
}

void Order::OnClose() {
  if (auto* controller = Controller::Instance()) controller->OnOrderClose();
}

void Order::MakeOrder(bool instantly) {
  auto* manager = Manager();
  if (!manager || !manager->Net() || !Collection) return;
  if (manager->sceneControlsManager()) manager->sceneControlsManager()->PlayLoadingAnimation("");
  std::string items;
  // Joins the ids with commas and no trailing one: {4, 9} becomes "4,9".
  for (int32_t id : ActiveItems) items += (items.empty() ? "" : ",") + std::to_string(id);
  // The answer arrives later, when the panel may be gone. Both callbacks test this reference and,
  // without a panel, still stop the overlay.
  engine::Ref<Order> self(this);
  manager->StartRoutine(manager->Net()->RequestOrderCollection(
      std::to_string(Collection->Id), items, ActiveMultiplier, instantly ? 1 : 0,
      [self](std::shared_ptr<net::JsonCatalogueOrderResponse> answer) {
        if (self) {
          self->OnPostItemsSuccess(std::move(answer));
        } else {
          StopOverlay();
        }
      },
      [self] {
        if (self) {
          self->OnPostItemsError();
        } else {
          StopOverlay();
        }
      }));
}

void Order::OnPostItemsSuccess(std::shared_ptr<net::JsonCatalogueOrderResponse> answer) {
  auto* manager = Manager();
  if (!manager || !answer) {
    OnPostItemsError();
    return;
  }
  model::User& user = *manager->User();
  // The answer holds the new balances themselves, so they are assigned rather than worked out from
  // the price.
  user.Stats->SetCoins(answer->coins);
  user.Stats->SetCredits(answer->credit);
  user.Stats->SetExperience(answer->experience);
  if (answer->addedDeliveries) {
    for (const auto& added : *answer->addedDeliveries) {
      if (!added) continue;
      auto delivery = std::make_shared<model::Delivery>();
      delivery->ItemId = added->itemId;
      delivery->Quantity = added->quantity;
      delivery->DeliveryTime = added->deliveryTime;
      user.Stockroom->Deliveries->push_back(delivery);
    }
  }
  // Comes after the new deliveries are stored, because the free slots are counted from that list.
  RefreshDeliverySlots();
  // Moves the tutorial on from step 20 once the order has gone through; a failed order leaves it
  // where it was.
  if (user.Stats->Tutorial() && net::Auth::TutorialStep() == 20) {
    if (auto& show = store::StoreOpeners::Get().ShowStep) show("Step21");
  }
  StopOverlay();
  if (auto* controller = Controller::Instance()) controller->OnOrderClose();
  shell::ShowSystemMessage("This item is being delivered to you",
                           model::SystemMessageType::Success);
}

void Order::OnPostItemsError() {
  StopOverlay();
  shell::ShowSystemMessage("Something went wrong", model::SystemMessageType::Error);
}

}  // namespace game::collections

/*
 * Pages through a list of items, tries them on a preview avatar and offers the shown one for
 * buying, gifting or asking. Three Init methods each fix the context, go through SetUp and end in
 * InitialState, which dresses the avatar and calls RefreshView. Paging and finished purchases come
 * back to RefreshView, which collects the facts, lets ShopperViewFor decide what is visible and
 * applies the result to the widgets. The context and its ids must be set before InitialState,
 * because the buy buttons receive them there. BuildMultipleItemShopper creates the window and
 * registers the Init methods with the manager.
 */
#include "game/shell/windows/multiple_item_shopper_popup.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/sprite.h"
#include "engine/gfx/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/avatar/dressing_controller.h"
#include "game/avatar/instantiate_avatar.h"
#include "game/net/auth.h"
#include "game/net/store_floor_link.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shell/windows/buy_buttons.h"

namespace game::shell {
namespace {

// Both are compared with the item's Category. RestoreOwnHair treats the two as a pair in which the
// wig wins, while the price and ownership rules single out hair alone.
constexpr int32_t kHair = 601;
constexpr int32_t kWig = 522;
// Far from the closet's stage and from every scene's own world.
constexpr engine::Vector3 kStage{-20000, 0, 0};

// An unset reference is skipped, so the window also works when some of its widgets are absent.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}
// Switches the whole game object that carries the component, so a button disappears together with
// its caption.
template <class T>
void ShowComponent(const engine::Ref<T>& component, bool shown) {
  if (component) component->game_object().SetActive(shown);
}

}  // namespace

bool IsItemAvailableForUser(const model::Item& item, bool user_is_vip) {
  // Only the value 1 sets a flag; any other value counts as unset. With IsVipStore at 1 and the
  // other two flags unset, the result is simply user_is_vip.
  return item.IsVip != 1 && item.IsVipGift != 1 && (item.IsVipStore != 1 || user_is_vip);
}

// Decides from the item and the facts alone and touches no widget, so any situation can be tried
// by filling in ShopperFacts by hand.
ShopperView ShopperViewFor(const model::Item& item, const ShopperFacts& facts) {
  ShopperView view;
  bool available = IsItemAvailableForUser(item, facts.vip);
  bool priced = item.CostInCoins != 0 || item.CostInCredits != 0;
  // The test is for an amount other than 0, not above 0, because -1 means the units are not
  // counted. An available item with status 1 that costs 50 coins is on offer at amount -1 or 3,
  // but not at 0.
  bool offer = priced && facts.amount != 0 && available && item.Status == 1;
  view.owned_mark = facts.owned;
  view.buy = offer && !facts.owned;
  // Owning the item rules out buying it again but not buying it for a friend. Being a guest works
  // the other way round: it blocks the gift and leaves the purchase.
  view.buy_for_friend = offer && !facts.guest;
  // Price and VIP rules play no part here, so a player who may not buy a VIP item can still ask
  // friends for it.
  view.request = facts.amount != 0 && item.Status == 1 && !facts.owned && !facts.guest;
  // Both 0 and -1 leave the text empty and the label hidden; an amount of 3 gives "x3".
  view.amount_shown = facts.amount > 0;
  if (view.amount_shown) view.amount_text = "x" + std::to_string(facts.amount);
  // The buttons, owned mark and amount are already decided at this point. Only the price fields
  // keep their defaults, which leaves the tag hidden.
  if (item.Category == kHair) return view;  // no price for hair
  // Every item but hair shows its price tag again, in every context.
  view.price_tag =
      !(facts.behaviour == MultipleItemShopperBehaviour::BuyFromStore && facts.slot_machine_open);
  // Looser than the offer test above, since any status but 0 passes: an item with status 2 can
  // show its price while both buy buttons stay hidden. The two branches together ask for units and
  // for a price in coins or, failing that, in credits, so an item with neither price counts as
  // sold out.
  bool sellable = item.Status != 0 && available &&
                  ((item.CostInCoins != 0 && facts.amount != 0) ||
                   (item.CostInCoins == 0 && facts.amount != 0 && item.CostInCredits != 0));
  if (!sellable) {
    view.price_text = "Sold Out!";
    view.price_colour = kSoldOutColor;
    return view;
  }
  ShownPrice price = PriceShownFor(item, facts.level);
  if (price.in_credits) {
    view.credits_icon = true;
    view.price_text = std::to_string(price.credits);
    view.price_colour = kCreditsColor;
  } else {
    view.price_text = "$" + NumberFormatting::ToDecimal(price.dollars);
    view.price_colour = kDollarsColor;
  }
  return view;
}

int ShopperStep(const ItemList& items, int32_t selected_id, bool forward) {
  int count = static_cast<int>(items.size());
  // Keeps the remainder below from dividing by zero. Callers treat -1 as nothing to show.
  if (count == 0) return -1;
  int at = -1;
  for (int i = 0; i < count; ++i) {
    if (items[static_cast<size_t>(i)] && items[static_cast<size_t>(i)]->Id == selected_id) {
      at = i;
      break;
    }
  }
  if (at < 0) return forward ? 0 : count - 1;
  // With three items, forward from index 2 gives (2 + 1) % 3 = 0 and backward from index 0 gives
  // (0 + 3 - 1) % 3 = 2. Adding count first matters because -1 % 3 is -1 in C++, which is no valid
  // index.
  return forward ? (at + 1) % count : (at + count - 1) % count;
}

// ---- the pop-up ------------------------------------------------------------------------------

void MultipleItemShopperQuilloraPopup::OnEnable() {
  AddCloseListeners();
  if (nextItemButton)
    next_token_ = nextItemButton->on_click().AddListener([this] { OnNextItemButtonClick(); });
  if (prevItemButton)
    prev_token_ = prevItemButton->on_click().AddListener([this] { OnPrevItemButtonClick(); });
  if (undressButton)
    undress_token_ = undressButton->on_click().AddListener([this] { OnUndressButtonClick(); });
  // Both purchase buttons share this handler; the item id, not the sender, decides what happens.
  auto completed = [this](GenericBuyItemButton* sender, int32_t id) {
    BuyButtonPurchaseCompleted(sender, id);
  };
  if (buyButton) buy_token_ = buyButton->PurchaseCompleted.Subscribe(completed);
  if (buyForFriendButton)
    friend_token_ = buyForFriendButton->PurchaseCompleted.Subscribe(completed);
  // The stage is not a child of the window, so it has to be switched on and off along with it.
  // Otherwise its camera and avatar would stay active behind a closed pop-up.
  Show(stage, true);
}

void MultipleItemShopperQuilloraPopup::OnDisable() {
  RemoveCloseListeners();
  if (nextItemButton && next_token_) nextItemButton->on_click().RemoveListener(next_token_);
  if (prevItemButton && prev_token_) prevItemButton->on_click().RemoveListener(prev_token_);
  if (undressButton && undress_token_) undressButton->on_click().RemoveListener(undress_token_);
  if (buyButton && buy_token_) buyButton->PurchaseCompleted.Unsubscribe(buy_token_);
  if (buyForFriendButton && friend_token_)
    buyForFriendButton->PurchaseCompleted.Unsubscribe(friend_token_);
  // Empty tokens mark that nothing is subscribed, so another disable without an enable in between
  // removes nothing.
  next_token_ = prev_token_ = undress_token_ = buy_token_ = friend_token_ = {};
  Show(stage, false);
}

void MultipleItemShopperQuilloraPopup::SetUp(ItemList items, std::string title,
                                             std::shared_ptr<model::UserAvatar> avatar) {
  items_ = std::move(items);
  // Later loops read each entry's Id without a null test and rely on this clean-up.
  items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
  // The preview gets its own copy, separate from the avatar that was passed in. Without an avatar
  // a default one takes its place, so RestoreOwnHair and InitialState still have an object to work
  // with.
  preview_avatar_ = avatar ? avatar->Clone() : std::make_shared<model::UserAvatar>();
  // The first item is the starting choice, which InitWithStoreData may change afterwards. An empty
  // list leaves the selection null, and the methods that follow test for that.
  selected_ = items_.empty() ? nullptr : items_.front();
  if (titleLabel) titleLabel->SetText(std::move(title));
}

void MultipleItemShopperQuilloraPopup::InitWithStoreData(const ShopperForStoreData& data) {
  behaviour_ = MultipleItemShopperBehaviour::BuyFromStore;
  GameManager* manager = GameManager::Instance();
  SetUp(data.items, data.title, manager ? manager->User()->Avatar.get() : nullptr);
  // Read once at opening. ConfigureButtons passes this same pair for each item the player pages
  // to.
  store_id_ = std::to_string(net::Auth::StoreId());
  store_floor_ = net::Auth::StoreFloor();
  // If the requested id is not in the list, the first item chosen by SetUp stays selected.
  for (const auto& item : items_) {
    if (item->Id == data.selected_item_id) {
      selected_ = item;
      break;
    }
  }
  InitialState();
}

void MultipleItemShopperQuilloraPopup::InitWithFashionShowAvatarData(
    const ShopperForFashionShowAvatarData& data) {
  behaviour_ = MultipleItemShopperBehaviour::BuyFromFashionShowAvatar;
  SetUp(data.items, data.title, data.user_avatar);
  // Both ids have to be stored before InitialState, which passes them on to the buy buttons
  // straight away.
  fashion_show_id_ = data.fashion_show_id;
  participant_id_ = data.fashion_show_participant_id;
  InitialState();
}

void MultipleItemShopperQuilloraPopup::InitWithLookBookAvatarData(
    const ShopperForLookBookEntryData& data) {
  behaviour_ = MultipleItemShopperBehaviour::BuyFromLookBook;
  SetUp(data.items, data.title, data.avatar);
  // Stored before InitialState for the same reason: the buy buttons are set up with it there.
  look_book_ = data.look_book;
  InitialState();
}

// An empty list still gets its avatar dressed and its paging controls hidden, but no item view is
// filled in.
void MultipleItemShopperQuilloraPopup::InitialState() {
  if (selected_) ConfigureButtons(selected_);
  // With a single item, ShopperStep would only lead back to it, so the arrows and the counter are
  // hidden.
  bool several = items_.size() > 1;
  ShowComponent(nextItemButton, several);
  ShowComponent(prevItemButton, several);
  ShowComponent(itemsCountText, several);
  if (dressingController) {
    // The window is reused, so clothes from an earlier opening have to come off first. The full
    // outfit goes on before RefreshView, which in the store then puts the selected item over it.
    dressingController->Undress();
    dressingController->DressAll(preview_avatar_);
  }
  if (selected_) RefreshView(selected_);
}

void MultipleItemShopperQuilloraPopup::ConfigureButtons(const std::shared_ptr<model::Item>& item) {
  // The casts give both buttons their common base type, which the braced list needs to have one
  // element type.
  for (GenericBuyItemButton* button :
       {static_cast<GenericBuyItemButton*>(buyButton.get()),
        static_cast<GenericBuyItemButton*>(buyForFriendButton.get())}) {
    if (!button) continue;
    switch (behaviour_) {
      case MultipleItemShopperBehaviour::BuyFromLookBook:
        button->InitWithLookBook(item, look_book_);
        break;
      case MultipleItemShopperBehaviour::BuyFromFashionShowAvatar:
        button->InitWithFashionShow(item, fashion_show_id_, participant_id_);
        break;
      case MultipleItemShopperBehaviour::BuyFromStore:
        button->InitWithStore(item, store_id_, store_floor_);
        break;
    }
  }
  if (requestGiftButton) requestGiftButton->SetData(item);
  // Only the store tries items on over the player's outfit; in the other contexts the avatar is
  // shown as worn, so there is nothing to strip.
  ShowComponent(undressButton, behaviour_ == MultipleItemShopperBehaviour::BuyFromStore);
}

int32_t MultipleItemShopperQuilloraPopup::AmountFor(const model::Item& item) const {
  // Returns -1 for "not counted" outside the store and when no store link exists. ShopperViewFor
  // then treats the item as in stock but shows no amount.
  if (behaviour_ != MultipleItemShopperBehaviour::BuyFromStore) return -1;
  net::StoreGameObjectLink* store = net::StoreGameObjectLink::Instance();
  return store ? store->GetAmountForItem(item.Id) : -1;
}

// Removes the item that was tried on. If it was hair or a wig, the avatar's own is put back so
// that paging on does not leave the head bare.
void MultipleItemShopperQuilloraPopup::RestoreOwnHair(const model::Item& taken_off) {
  if (!dressingController) return;
  dressingController->TakeOffClothes(taken_off.Category);
  // For other categories nothing is put back: the tried item's category is simply cleared.
  if (taken_off.Category != kHair && taken_off.Category != kWig) return;
  GameManager* manager = GameManager::Instance();
  if (!manager || !manager->CatalogueController()) return;
  std::shared_ptr<model::Item> hair, wig;
  for (int32_t id : *preview_avatar_->Items) {
    auto item = manager->CatalogueController()->GetItem(id);
    if (item->Category == kHair) hair = item;
    if (item->Category == kWig) wig = item;
  }
  // The avatar's own wig goes before its own hair. If it has both and the player tries on another
  // hairstyle, the wig is what returns.
  if (auto own = wig ? wig : hair)
    dressingController->Dress(own, dressingController->GetItemClosestVersion(*own));
}

// Brings the avatar, buttons, labels and picture in line with one item. The pointer is taken by
// value because callers also pass selected_ itself, which is reassigned on the way.
void MultipleItemShopperQuilloraPopup::RefreshView(std::shared_ptr<model::Item> item) {
  if (!item) return;
  // Paging is locked until the refresh ends. The null test comes first, so the early return cannot
  // leave the arrows locked.
  if (nextItemButton) nextItemButton->SetInteractable(false);
  if (prevItemButton) prevItemButton->SetInteractable(false);
  bool store = behaviour_ == MultipleItemShopperBehaviour::BuyFromStore;
  // Has to run before the assignment below, while selected_ still names the item the avatar is
  // wearing. On a refresh of the same item it comes off here and goes on again further down.
  if (store && selected_) RestoreOwnHair(*selected_);
  selected_ = std::move(item);
  // The buttons are bound to the new item before they are shown, so a click acts on the item in
  // view.
  ConfigureButtons(selected_);
  int32_t amount = AmountFor(*selected_);
  if (store && dressingController)
    dressingController->Dress(selected_, dressingController->GetItemClosestVersion(*selected_));

  GameManager* manager = GameManager::Instance();
  // Without a game manager the defaults stand: not owned, not VIP and level 1.
  ShopperFacts facts;
  facts.behaviour = behaviour_;
  facts.amount = amount;
  facts.guest = net::Auth::IsGuest();
  facts.slot_machine_open = net::Auth::IsSlotMachineOpened() == 1;
  if (manager) {
    const model::User& user = *manager->User();
    const auto& closet = *user.Wardrobe->Closet;
    // Hair is never reported as owned, even when its id is in the closet, so the owned mark stays
    // off and the buy button can remain.
    facts.owned = selected_->Category != kHair &&
                  std::find(closet.begin(), closet.end(), selected_->Id) != closet.end();
    facts.vip = user.IsVip;
    facts.level = user.Stats->Level();
  }
  ShopperView view = ShopperViewFor(*selected_, facts);
  ShowComponent(buyButton, view.buy);
  ShowComponent(buyForFriendButton, view.buy_for_friend);
  ShowComponent(requestGiftButton, view.request);
  Show(ownLabel, view.owned_mark);
  if (itemAmountLabel) {
    itemAmountLabel->game_object().SetActive(view.amount_shown);
    itemAmountLabel->SetText(view.amount_text);
  }
  if (itemNameLabel) itemNameLabel->SetText(selected_->Name.value_or(""));
  if (itemsCountText) {
    // Counts from 1 for display, so the second of five items reads "2/5". It stays 0 if the id is
    // not in the list.
    int position = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i]->Id == selected_->Id) {
        position = static_cast<int>(i) + 1;
        break;
      }
    }
    itemsCountText->SetText(std::to_string(position) + "/" + std::to_string(items_.size()));
  }
  Show(priceTag, view.price_tag);
  // Hair has no price text in the view. Its tag is hidden above, and the icon and text are the
  // tag's children in the built window, so values left from the previous item are not seen.
  if (selected_->Category != kHair) {
    Show(creditsIcon, view.credits_icon);
    if (textPrice) {
      textPrice->SetText(view.price_text);
      textPrice->SetColor(view.price_colour);
    }
  }
  // Only an ST asset will do here; there is no second choice as in the item preview pop-up.
  std::shared_ptr<model::ItemAsset> picture;
  for (const auto& asset : *selected_->Assets()) {
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
      picture = asset;
      break;
    }
  }
  if (itemPreview) {
    // Without a picture the whole card is hidden, so the previous item's image does not stand
    // beside the new name.
    itemPreview->game_object().SetActive(picture != nullptr);
    if (picture) itemPreview->InitWithItemAndAsset(selected_->Id, picture);
  }
  if (!picture)
    engine::LogWarning("warning, unable to get ST asset for item: " +
                       std::to_string(selected_->Id));
  if (nextItemButton) nextItemButton->SetInteractable(true);
  if (prevItemButton) prevItemButton->SetInteractable(true);
}

void MultipleItemShopperQuilloraPopup::OnNextItemButtonClick() {
  if (soundManager) soundManager->PlayClickSound();
  int at = ShopperStep(items_, selected_ ? selected_->Id : 0, true);
  // The index is -1 only for an empty list, and then the view stays as it is.
  if (at >= 0) RefreshView(items_[static_cast<size_t>(at)]);
}

void MultipleItemShopperQuilloraPopup::OnPrevItemButtonClick() {
  if (soundManager) soundManager->PlayClickSound();
  int at = ShopperStep(items_, selected_ ? selected_->Id : 0, false);
  if (at >= 0) RefreshView(items_[static_cast<size_t>(at)]);
}

// Strips the avatar and puts back just the selected item. The rest of the outfit is not restored
// here; InitialState dresses it again at the next opening.
void MultipleItemShopperQuilloraPopup::OnUndressButtonClick() {
  if (soundManager) soundManager->PlaySingle(soundManager->removeClothesSound);
  if (!dressingController) return;
  dressingController->Undress();
  if (selected_)
    dressingController->Dress(selected_, dressingController->GetItemClosestVersion(*selected_));
}

void MultipleItemShopperQuilloraPopup::BuyButtonPurchaseCompleted(GenericBuyItemButton*,
                                                                  int32_t item_id) {
  // An id other than the shown item's ends the call here, before any store or view update.
  if (!selected_ || item_id != selected_->Id) return;
  if (behaviour_ == MultipleItemShopperBehaviour::BuyFromStore) {
    net::StoreGameObjectLink* store = net::StoreGameObjectLink::Instance();
    // In a neighbour's store the sold item is taken out before the sale list is refreshed, so the
    // refresh already sees it gone. The id is widened because that call expects a list of 64-bit
    // ids.
    if (store && store->ShowsNeighborStore())
      store->RemoveSoldItems(std::make_shared<model::List<int64_t>>(std::vector<int64_t>{item_id}));
    // The list behind the window shows "OWN" or the count left now.
    if (store) store->RefreshSaleList();
  }
  // The purchase's answer replaced the closet: a bought item shows as owned now.
  RefreshView(selected_);
}

// Does nothing when there is no pop-up manager. The routine runs on the manager, so it does not
// depend on the calling screen staying alive.
void MultipleItemShopperQuilloraPopup::OpenForStore(ItemList items, int32_t selected_item_id,
                                                    std::string title) {
  if (PopupsWindowManager* manager = PopupsWindowManager::Instance())
    manager->StartRoutine(manager->OpenMultipleShopperPopupForStore(
        std::move(items), selected_item_id, std::move(title)));
}

void MultipleItemShopperQuilloraPopup::OpenForFashionShowAvatar(
    ItemList items, std::string title, std::shared_ptr<model::UserAvatar> avatar,
    int32_t fashion_show_id, int64_t participant_id) {
  if (PopupsWindowManager* manager = PopupsWindowManager::Instance())
    manager->StartRoutine(manager->OpenMultipleShopperPopupForFashionShowAvatar(
        std::move(items), std::move(title), std::move(avatar), fashion_show_id, participant_id));
}

// The look book travels with the items because the buy buttons need it for a purchase made from an
// entry.
void MultipleItemShopperQuilloraPopup::OpenForLookBookEntry(
    ItemList items, std::string title, std::shared_ptr<model::UserAvatar> avatar,
    std::shared_ptr<model::JsonLookBook> look_book) {
  if (PopupsWindowManager* manager = PopupsWindowManager::Instance())
    manager->StartRoutine(manager->OpenMultipleShopperPopupForLookBookEntry(
        std::move(items), std::move(title), std::move(avatar), std::move(look_book)));
}

// ---- the window --------------------------------------------------------------------------------

MultipleItemShopperQuilloraPopup* BuildMultipleItemShopper(engine::Transform* canvas,
                                                           PopupsWindowManager* manager) {
  using ui::Anchor;
  using ui::Theme;
  // The title is left empty because SetUp writes it at each opening.
  ui::WindowParts parts = ui::BuildWindow(canvas, "MultipleItemShopperPopup", "", {1000, 620});
  auto* popup = parts.root->AddComponent<MultipleItemShopperQuilloraPopup>();
  popup->Adopt(parts);
  popup->soundManager = SoundManager::Instance();
  engine::Transform* at = parts.content;

  // The preview avatar, drawn by its own camera into the picture on the left.
  engine::GameObject* stage = engine::GameObject::Create("ShopperStage");
  stage->transform().SetPosition(kStage);
  auto* camera = engine::GameObject::Create("ShopperCamera", &stage->transform())
                     ->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(340);
  camera->SetBackgroundColor(engine::Color::FromBytes(244, 238, 248, 255));
  camera->game_object().transform().SetLocalPosition({0, 48, -10});
  // 480 by 800 has the same 3:5 shape as the 300 by 500 panel that shows it, so the picture fills
  // the panel without distortion. Changing one size means changing the other to match.
  auto texture = engine::Texture2D::Create(480, 800);
  camera->SetTargetTexture(texture);
  engine::Image* view =
      ui::Panel(at, "AvatarView", engine::Color::White(), Anchor::kLeft, {8, 0}, {300, 500});
  view->SetSprite(engine::Sprite::Create(texture));
  view->SetPreserveAspect(true);
  avatar::AvatarOptions options;
  options.name = "ShopperAvatar";
  popup->dressingController = avatar::InstantiateAvatar(&stage->transform(), options);
  popup->stage = stage;
  // Starts hidden like the window; OnEnable and OnDisable switch it through popup->stage.
  stage->SetActive(false);

  engine::Image* card =
      ui::Panel(at, "Card", engine::Color::White(), Anchor::kTop, {60, -8}, {220, 220});
  engine::Image* picture =
      ui::Icon(&card->transform(), "Picture", nullptr, Anchor::kCenter, {0, 0}, {200, 200});
  picture->SetPreserveAspect(true);
  // The component sits on the card and not on the picture, so when RefreshView hides the preview
  // the white background goes too.
  auto* preview = card->game_object().AddComponent<ItemPreview>();
  preview->itemImage = picture;
  popup->itemPreview = preview;
  popup->itemNameLabel = ui::Label(at, "ItemName", "", {Theme::kHeadingSize, Theme::Ink()},
                                   Anchor::kTop, {60, -236}, {420, 40});
  popup->itemAmountLabel = ui::Label(at, "ItemAmount", "", {Theme::kBodySize, Theme::Muted()},
                                     Anchor::kTop, {60, -276}, {200, 32});
  // Parent of the credits icon and the price text, so hiding this one node hides the whole price.
  engine::RectTransform* tag = ui::Node(at, "PriceTag", Anchor::kTop, {60, -312}, {260, 44});
  popup->priceTag = &tag->game_object();
  popup->creditsIcon =
      &ui::Panel(&tag->transform(), "CreditsIcon", kCreditsColor, Anchor::kLeft, {0, 0}, {36, 36})
           ->game_object();
  popup->textPrice = ui::Label(&tag->transform(), "Price", "", {Theme::kHeadingSize, Theme::Ink()},
                               Anchor::kRight, {0, 0}, {210, 44});
  popup->ownLabel = &ui::Label(at, "Owned", "Owned", {Theme::kBodySize, kDollarsColor},
                               Anchor::kTop, {60, -360}, {200, 32})
                         ->game_object();
  // The three buttons made with this are 200 wide and placed 210 apart, at -150, 60 and 270, which
  // leaves a gap of 10 between neighbours.
  auto action = [&](const char* name, const char* caption, ui::ButtonStyle style, float x) {
    return ui::CaptionedButton(at, name, caption, style, Anchor::kBottom, {x, 16}, {200, 60});
  };
  popup->buyButton = action("BuyButton", "Buy", ui::PrimaryButton(), -150)
                         ->game_object()
                         .AddComponent<BuyItemButton>();
  popup->buyForFriendButton = action("BuyForFriendButton", "Gift", ui::PrimaryButton(), 60)
                                  ->game_object()
                                  .AddComponent<BuyItemForFriendButton>();
  popup->requestGiftButton = action("RequestGiftButton", "Ask friends", ui::SecondaryButton(), 270)
                                 ->game_object()
                                 .AddComponent<RequestGiftButton>();
  popup->undressButton = ui::CaptionedButton(at, "UndressButton", "Undress", ui::SecondaryButton(),
                                             Anchor::kBottomLeft, {58, 16}, {200, 60});
  popup->prevItemButton = ui::CaptionedButton(at, "PrevItemButton", "<", ui::SecondaryButton(),
                                              Anchor::kCenter, {-130, 60}, {60, 80});
  popup->nextItemButton = ui::CaptionedButton(at, "NextItemButton", ">", ui::SecondaryButton(),
                                              Anchor::kRight, {-8, 60}, {60, 80});
  popup->itemsCountText = ui::Label(at, "ItemsCount", "", {Theme::kBodySize, Theme::Ink()},
                                    Anchor::kTopRight, {-8, -8}, {120, 32});
  parts.root->SetActive(false);

  // The callbacks keep the bare window pointer, so they may be called only while the window
  // exists. Without a manager the window is still built and returned, and the caller has to run an
  // Init method itself.
  if (manager) {
    manager->tryItemQuilloraPopupWindow.window = popup;
    manager->tryItemQuilloraPopupWindow.init_with_store_data =
        [popup](const ShopperForStoreData& data) { popup->InitWithStoreData(data); };
    manager->tryItemQuilloraPopupWindow.init_with_fashion_show_avatar_data =
        [popup](const ShopperForFashionShowAvatarData& data) {
          popup->InitWithFashionShowAvatarData(data);
        };
    manager->tryItemQuilloraPopupWindow.init_with_look_book_avatar_data =
        [popup](const ShopperForLookBookEntryData& data) {
          popup->InitWithLookBookAvatarData(data);
        };
  }
  return popup;
}

}  // namespace game::shell

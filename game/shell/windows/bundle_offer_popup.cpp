/*
 * Decides whether a bundle campaign may be offered, fills the popup with its prizes and price, and
 * starts the purchase. CheckIfCanBeShown filters by platform, audience, price and ownership
 * without touching the popup; SetCampaign then draws the slots and leaves the buy button on only
 * if the price can be read and each slot present accepts its prize. Purchase goes to the web page
 * on WebGL and through BundlePurchaseService elsewhere. Closet prizes are judged by FirstUnownedId
 * in both the check and the drawing, so the two agree on what is still to be won.
 */
#include "game/shell/windows/bundle_offer_popup.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/json/json.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/model/json_records.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/shell/decimal_text.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/platform/webgl_canvas_bindings.h"

namespace game::shell {

namespace {

BundlePurchaseService::Buyer& CurrentBuyer() {
  static BundlePurchaseService::Buyer buyer;
  return buyer;
}

bool Contains(const model::List<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The first id of the value that the player's closet does not hold; 0 when every one is held,
// none when the value is unreadable.
std::optional<int32_t> FirstUnownedId(std::string_view value) {
  std::optional<std::vector<int32_t>> ids = ClosetItemIds(value);
  if (!ids) return std::nullopt;
  GameManager* manager = GameManager::Instance();
  // Without a manager or a closet nothing counts as owned and the first id is returned. With 5 and
  // 7 in the closet, "[5,9,7]" gives 9; an empty list gives 0, the same as all owned.
  const model::List<int32_t>* closet =
      manager ? manager->User()->Wardrobe->Closet.get().get() : nullptr;
  for (int32_t id : *ids) {
    if (!closet || std::find(closet->begin(), closet->end(), id) == closet->end()) return id;
  }
  return 0;
}

std::optional<model::JsonCurrencyList> ReadCurrencyList(std::string_view text) {
  model::JsonCurrencyList list;
  if (!engine::json::ReadStrict(text, list)) return std::nullopt;
  return list;
}

// to_chars writes the shortest text that reads back as the same number, with no regard to locale:
// 4.99 gives "4.99" and 5.0 gives "5".
std::string GeneralNumber(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

bool IsSpecialOffer(int32_t id) { return id == 158767 || id == 160991 || id == 162510; }

}  // namespace

void BundlePurchaseService::SetBuyer(Buyer buyer) { CurrentBuyer() = std::move(buyer); }

// The buyer is plugged in through SetBuyer; until then a purchase only logs a warning.
void BundlePurchaseService::BuyProduct(const std::string& product_id) {
  if (!CurrentBuyer()) {
    engine::LogWarning("The purchase service is not available to buy " + product_id);
    return;
  }
  CurrentBuyer()(product_id);
}

std::optional<std::vector<int32_t>> ClosetItemIds(std::string_view value) {
  // A prize value is either a JSON array or one plain number. The array is wrapped in an object
  // because the record reads its list from a field: "[3,4]" is parsed as {"items":[3,4]}, while
  // "12" gives a list of one.
  if (!value.empty() && value.front() == '[') {
    model::JsonIntegersList list;
    std::string wrapped = "{\"items\":" + std::string(value) + "}";
    if (!engine::json::ReadStrict(wrapped, list) || !list.items) return std::nullopt;
    return std::vector<int32_t>(list.items->begin(), list.items->end());
  }
  std::optional<int32_t> id = ParseDecimal<int32_t>(value);
  if (!id) return std::nullopt;
  return std::vector<int32_t>{*id};
}

// ---- BundleOfferItem --------------------------------------------------------------------------

void BundleOfferItem::Awake() { game_manager_ = GameManager::Instance(); }

// Returns false when a closet prize cannot be shown, which makes SetCampaign turn the buy button
// off. Each part is switched on or off on every call, so a slot can be reused for another kind of
// prize.
bool BundleOfferItem::Init(const std::string& prize_kind, const std::string& prize_value) {
  bool closet = prize_kind == "ClosetItem";
  auto show = [](const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
  };
  show(spins, prize_kind == "Spins");
  show(credits, prize_kind == "Credits");
  show(dollars, prize_kind == "Dollars");
  show(tokens, prize_kind == "Tokens");
  if (closetItem) closetItem->game_object().SetActive(closet);
  if (prize) prize->game_object().SetActive(!closet);
  if (value) value->game_object().SetActive(!closet);
  if (!closet) {
    // A kind that matches no icon still gets its text, and the slot counts as filled.
    if (prize) prize->SetText(prize_kind + "!");
    if (value) value->SetText(prize_value);
    return true;
  }
  std::optional<int32_t> id = FirstUnownedId(prize_value);
  // None means an unreadable value and 0 means that every listed item is owned; neither leaves an
  // item to picture.
  if (!id || *id == 0 || !game_manager_) return false;
  std::shared_ptr<model::Item> item = game_manager_->CatalogueController()->GetItem(*id);
  for (const auto& asset : *item->Assets()) {
    // The first ST asset represents the item; an item that has none makes the slot fail.
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
      if (closetItem) closetItem->InitWithItemAndAsset(item->Id, asset);
      return true;
    }
  }
  return false;
}

// ---- BundleOfferQuilloraPopup -------------------------------------------------------------------

bool BundleOfferQuilloraPopup::CheckIfPrizeCanBePurchased(const std::string& prize,
                                                          const std::string& value) {
  // Only closet items are limited by what the player already owns.
  if (prize != "ClosetItem") return true;
  std::optional<int32_t> id = FirstUnownedId(value);
  // An unreadable value refuses the prize, just as a fully owned list does.
  return id && *id != 0;
}

bool BundleOfferQuilloraPopup::CheckIfCanBeShown(
    const std::shared_ptr<model::JsonBundleCampaign>& campaign) {
  GameManager* manager = GameManager::Instance();
  if (!campaign || !campaign->PrimaryAssets || !manager) return false;
  // The conditional makes a copy, whose life the reference extends to the end of the function. A
  // missing platform list thus reads as empty and fails the iOS, WebGL and Android tests.
  const model::List<std::string>& platforms =
      campaign->Platform ? *campaign->Platform : model::List<std::string>{};
  std::optional<std::string_view> platform = net::Settings::RuntimePlatform();
  // iOS and WebGL both look for the "facebook" entry. A platform named in neither branch is not
  // filtered.
  if (platform == "ios" || platform == "webgl") {
    if (!Contains(platforms, "facebook")) return false;
  } else if (platform == "android") {
    if (!Contains(platforms, "android")) return false;
  }
  const model::User& user = *manager->User();
  // A target other than these three sets no limit on the audience. The admin list holds ids as
  // text, so the user's id is converted before the search.
  if (campaign->target == "admins") {
    const auto& admins = manager->Game()->admins;
    if (!admins || !Contains(*admins, std::to_string(net::Auth::UserId()))) return false;
  } else if (campaign->target == "vip") {
    if (!user.IsVip) return false;
  } else if (campaign->target == "non_vip") {
    if (user.IsVip) return false;
  }
  const model::JsonBundlePrimaryAssets& assets = *campaign->PrimaryAssets;
  if (!ReadCurrencyList(assets.CurrencyList)) {
    engine::LogWarning("Bundle campaign " + std::to_string(campaign->id) +
                       " has an unreadable price list");
    return false;
  }
  // A single refused prize withholds the entire bundle.
  return CheckIfPrizeCanBePurchased(assets.RewardPrizeA, assets.RewardValueA) &&
         CheckIfPrizeCanBePurchased(assets.RewardPrizeB, assets.RewardValueB) &&
         CheckIfPrizeCanBePurchased(assets.RewardPrizeC, assets.RewardValueC);
}

void BundleOfferQuilloraPopup::OnEnable() {
  AddCloseListeners();
  if (buyButton) buy_token_ = buyButton->on_click().AddListener([this] { Purchase(); });
}

void BundleOfferQuilloraPopup::OnDisable() {
  RemoveCloseListeners();
  if (buyButton && buy_token_) buyButton->on_click().RemoveListener(buy_token_);
  buy_token_ = {};
}

void BundleOfferQuilloraPopup::SetCampaign(std::shared_ptr<model::JsonBundleCampaign> campaign) {
  campaign_ = std::move(campaign);
  // An earlier campaign may have switched the button off, so it is turned on again before this one
  // is judged.
  if (buyButton) buyButton->SetEnabled(true);
  if (!campaign_ || !campaign_->PrimaryAssets) {
    if (buyButton) buyButton->SetEnabled(false);
    return;
  }
  bool special = IsSpecialOffer(campaign_->id);
  if (headerText) headerText->SetText(special ? "Special Offer" : "Limited-Time Offer");
  if (subheaderText) subheaderText->SetText(special ? "One Day Only" : "AMAZING DEAL!");
  const model::JsonBundlePrimaryAssets& assets = *campaign_->PrimaryAssets;
  std::optional<model::JsonCurrencyList> prices = ReadCurrencyList(assets.CurrencyList);
  // Gathers the verdicts of the price and the slots; the button is set once, after the loop.
  bool buyable = prices.has_value();
  if (prices && prices->USD != 0 && priceText) {
    // A price of 4.99 is shown as "$4.99!".
    priceText->SetText("$" + GeneralNumber(prices->USD) + "!");
  }
  const std::pair<const engine::Ref<BundleOfferItem>*, std::pair<std::string, std::string>>
      slots[] = {{&itemA, {assets.RewardPrizeA, assets.RewardValueA}},
                 {&itemB, {assets.RewardPrizeB, assets.RewardValueB}},
                 {&itemC, {assets.RewardPrizeC, assets.RewardValueC}}};
  for (const auto& [slot, prize] : slots) {
    // The loop goes on after a failed slot so that the remaining ones are still drawn. A slot not
    // set in the scene is skipped and does not block buying.
    if (*slot && !(*slot)->Init(prize.first, prize.second)) buyable = false;
  }
  if (!buyable && buyButton) buyButton->SetEnabled(false);
}

void BundleOfferQuilloraPopup::Purchase() {
  if (!campaign_) return;
  if (net::Settings::RuntimePlatform() == "webgl") {
    // The page answers later, when the popup may already be destroyed; the Ref lets the callback
    // test for that before closing.
    engine::Ref<BundleOfferQuilloraPopup> self(this);
    WebglCanvasBindings::WebglCallFunctionWithStringParam(
        "facebookPurchaseBundle", std::to_string(campaign_->id),
        [self](const WebglBooleanResult& answer) {
          engine::Log(std::string("bundle purchase result: ") + (answer.result ? "True" : "False"));
          if (answer.result) {
            // Runs only on success and does not depend on the popup still being there.
            if (GameManager* manager = GameManager::Instance()) manager->PurchaseCallback();
          }
          if (self) self->Close();
        });
    return;
  }
  std::string product_id;
  if (GameManager* manager = GameManager::Instance()) {
    // The product id comes from the game's current campaign list, matched by id, and not from the
    // campaign held by the popup. The first match that has assets wins.
    const auto& campaigns = manager->Game()->campaigns;
    if (campaigns && campaigns->bundle) {
      for (const auto& other : *campaigns->bundle) {
        if (other && other->id == campaign_->id && other->PrimaryAssets) {
          product_id = other->PrimaryAssets->ProductId;
          break;
        }
      }
    }
  }
  // With no match the id stays empty and nothing is bought. The popup closes either way, without
  // waiting for the outcome of the purchase.
  if (!product_id.empty()) BundlePurchaseService::BuyProduct(product_id);
  Close();
}

}  // namespace game::shell

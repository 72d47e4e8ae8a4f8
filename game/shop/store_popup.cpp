/*
 * Builds the shop window and runs it: five tabs, a recycled list of packages, and the purchase of
 * the one clicked. Opening a tab copies its offers into the scroller's data and reloads the list;
 * the binder gives each row its cell, and a click travels back through the scroller's callback to
 * Buy. Credits and coins are bought by product id, while spins, tokens and energy are paid for in
 * credits through server requests. Rows keep pointers into the scroller's data, so refilling it
 * must be followed by a reload.
 */
#include "game/shop/store_popup.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "engine/assets/resources.h"
#include "engine/assets/sprite_atlas.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/gfx/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_keeper.h"
#include "game/shell/platform/system_message_seam.h"
#include "game/shell/shop_seams.h"
#include "game/shell/sound/sound_manager.h"
#include "game/shell/ui/layout.h"
#include "game/shell/ui/theme.h"
#include "game/shop/game_store_products.h"
#include "game/shop/in_app_purchase_service.h"

namespace game::shop {
namespace {

using model::GameResourceType;
using model::SystemMessageType;
using shell::ui::Anchor;
using shell::ui::Theme;

StorePopup* instance = nullptr;

constexpr float kRowSize = 112;

void PlayClick() {
  if (shell::SoundManager* sound = shell::SoundManager::Instance()) sound->PlayClickSound();
}

std::string ShortestFloat(float value) {
  char text[32];
  // Writes the shortest text that reads back as the same float, so 10 gives "10" and 2.5 gives
  // "2.5". No terminator is written, so the string is built from the end pointer.
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string PriceWithCents(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

bool CreditsDollarsSale() {
  shell::GameManager* manager = shell::GameManager::Instance();
  // Without a manager the sale counts as off, which selects the regular offers.
  return manager && manager->Game()->creditsDollarsSale;
}

std::shared_ptr<engine::Sprite> PackPicture(const std::string& name) {
  // A package's own picture, else the icon of what it holds.
  const std::shared_ptr<engine::SpriteAtlas> packs =
      engine::Resources::Load<engine::SpriteAtlas>("Sprites/Icons/InAppPurchasePacks");
  if (packs) {
    if (std::shared_ptr<engine::Sprite> own = packs->GetSprite(name)) return own;
  }
  // The ending of the name picks the icon, and a name with none of the four endings counts as
  // energy. "WatchAndEarn" is excluded because it stands for spins, tokens and energy alike, so no
  // single icon fits; the result is then null and SetData disables the image.
  const char* resource = nullptr;
  if (name.ends_with("Credits")) {
    resource = "Credit";
  } else if (name.ends_with("Coins")) {
    resource = "Coins";
  } else if (name.ends_with("Spins")) {
    resource = "Spins";
  } else if (name.ends_with("Tokens")) {
    resource = "Tokens";
  } else if (name != "WatchAndEarn") {
    resource = "Energy";
  }
  if (!resource) return nullptr;
  return engine::Resources::Load<engine::Sprite>(std::string("Sprites/Resources/") + resource);
}

}  // namespace

// ---- pure rules of a cell -------------------------------------------------------------------

namespace InAppPurchase {

// Chooses the price text and whether the credit icon goes with it. Spins at a price of 10 give
// "10" with the icon, spins at 0 give "FREE" without it, and credits at 4.99 give "$4.99". Other
// types return the label marked as unchanged, which tells SetData not to write the text.
PriceLabel PriceText(const model::JsonInGameCurrency& pack) {
  switch (pack.type) {
    case GameResourceType::Spins:
    case GameResourceType::Energy:
    case GameResourceType::Tokens:
      if (pack.price > 0) return {ShortestFloat(pack.price), true, true};
      return {"FREE", false, true};
    case GameResourceType::Credit:
    case GameResourceType::Coins:
      // The prices are dollars and cents; the text shows both places.
      return {"$" + PriceWithCents(pack.price), false, true};
    default:
      return {"", false, false};
  }
}

std::string DeterminateAmountText(const model::JsonInGameCurrency& pack) {
  // Zero takes the singular too. Energy has one form for every amount, and coins are called
  // dollars here, as on their tab.
  bool one = pack.amount <= 1;
  std::string word;
  switch (pack.type) {
    case GameResourceType::Credit:
      word = one ? "Credit" : "Credits";
      break;
    case GameResourceType::Coins:
      word = one ? "Dollar" : "Dollars";
      break;
    case GameResourceType::Spins:
      word = one ? "Spin" : "Spins";
      break;
    case GameResourceType::Tokens:
      word = one ? "Token" : "Tokens";
      break;
    case GameResourceType::Energy:
      word = "Energy";
      break;
    default:
      break;
  }
  return shell::NumberFormatting::ToDecimal(pack.amount) + " " + word;
}

float DeterminateSpriteSize(int32_t key) {
  static constexpr float sizes[31] = {250, 220, 250, 300, 250, 220, 250, 300, 250, 250, 250,
                                      250, 250, 250, 250, 250, 250, 150, 200, 220, 250, 300,
                                      400, 300, 150, 200, 220, 250, 300, 400, 300};
  // The table covers keys 0 to 30: key 17 gives 150 and key 22 gives 400. A new key beyond 30 gets
  // 300 until both the table and this bound are extended.
  if (key < 0 || key > 30) return 300;
  return sizes[key];
}

std::string SpriteNameForIAP(std::string key_name) {
  // These three share one picture; other names pass through unchanged and are looked up as they
  // are.
  if (key_name == "FistfulOfEnergy" || key_name == "FistfulOfSpins" ||
      key_name == "FistfulOfTokens") {
    return "WatchAndEarn";
  }
  return key_name;
}

// Picks at most one tag by comparing the exact amount, so changing a package's size also means
// changing its number here. For credits, 2800 is tagged in general, but on iOS outside a sale the
// tag moves to 1325. The sale flag therefore makes no difference on other platforms, and spins,
// tokens and energy ignore both flags.
DealLabel LabelFor(const model::JsonInGameCurrency& pack, bool ios, bool sale) {
  switch (pack.type) {
    case GameResourceType::Credit:
      return pack.amount == (ios && !sale ? 1325 : 2800) ? DealLabel::BestDeal : DealLabel::None;
    case GameResourceType::Coins:
      return pack.amount == (ios && !sale ? 160000 : 350000) ? DealLabel::BestDeal
                                                             : DealLabel::None;
    case GameResourceType::Spins:
      return pack.amount == 20 ? DealLabel::BestValue : DealLabel::None;
    case GameResourceType::Tokens:
      return pack.amount == 250 ? DealLabel::BestValue : DealLabel::None;
    default:
      return DealLabel::None;
  }
}

// ---- cells ----------------------------------------------------------------------------------

void RowCellView::Awake() { _actionButton = game_object().GetComponent<engine::Button>(); }

void RowCellView::OnEnable() {
  if (_actionButton) token_ = _actionButton->on_click().AddListener([this] { OnAction(); });
}

void RowCellView::OnDisable() {
  // Clears the whole click event, so a listener that other code added to this button goes as well.
  if (_actionButton) _actionButton->on_click().RemoveAllListeners();
  token_ = {};
}

// Maps 1, 2 and 4 to the user's matching list of item ids; another number, 3 included, gives an
// empty result. The ids are copied, so picture callbacks that arrive later do not depend on the
// user's list staying unchanged.
std::vector<int32_t> RowCellView::GetPddGroup(int32_t pdd) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return {};
  const model::Pdd& groups = *manager->User()->Pdd.get();
  const model::List<int32_t>* group = nullptr;
  if (pdd == 1) group = groups.OnePdd.get().get();
  if (pdd == 2) group = groups.TwoPdd.get().get();
  if (pdd == 4) group = groups.FourPdd.get().get();
  if (!group) return {};
  return std::vector<int32_t>(group->begin(), group->end());
}

// Fills a recycled row, so whatever the previous package switched on has to be reset here. A null
// cell just hides the container: the old cell pointer stays, and OnAction relies on the hidden
// container to ignore clicks.
void RowCellView::SetData(int data_index, CellCallback callback, Cell* cell) {
  if (Container) Container->SetActive(cell != nullptr);
  if (!cell || !cell->InGameCurrency) return;
  _cell = cell;
  _callback = std::move(callback);
  // Replaces the index set in StorePopup::Open with the list's row index. ScrollToIndex compares
  // against this value.
  cell->Index = data_index;
  const model::JsonInGameCurrency& pack = *cell->InGameCurrency;

  if (PriceImage) PriceImage->game_object().SetActive(false);
  PriceLabel price = InAppPurchase::PriceText(pack);
  // An unchanged label leaves the text that is already in the row.
  if (price.changed && PriceText) PriceText->SetText(price.text);
  if (price.credit_icon && PriceImage) PriceImage->game_object().SetActive(true);

  bool ios = net::Settings::RuntimePlatform() == net::Settings::IosPlatform;
  DealLabel label = LabelFor(pack, ios, CreditsDollarsSale());
  if (BestDeal) BestDeal->SetActive(label == DealLabel::BestDeal);
  if (BestValue) BestValue->SetActive(label == DealLabel::BestValue);

  if (PreviewImage) {
    // The package's key becomes a name, the name becomes a picture name, and the row's picture
    // function turns that into a sprite. BuildRow sets that function to PackPicture.
    std::string name = SpriteNameForIAP(std::string(model::EnumName(pack.key)));
    std::shared_ptr<engine::Sprite> sprite = iapSpriteAtlas ? iapSpriteAtlas(name) : nullptr;
    PreviewImage->SetSprite(sprite);
    // An image without a sprite is disabled, so the row shows no empty box.
    PreviewImage->SetEnabled(sprite != nullptr);
    // The shop's sizes are for a row of 500; this row is kRowSize tall.
    float side = DeterminateSpriteSize(static_cast<int32_t>(pack.key)) * (kRowSize - 16) / 400;
    // The factor is (112 - 16) / 400, so a table size of 400 becomes 96 and 250 becomes 60.
    PreviewImage->rect_transform()->SetSizeDelta({side, side});
  }
  if (TitleText) TitleText->SetText(pack.name);
  if (AmountText) AmountText->SetText(DeterminateAmountText(pack));
  if (BonusAmountText) {
    // A bonus below 1 hides the label as well as emptying it.
    bool bonus = pack.bonus >= 1;
    BonusAmountText->SetText(bonus ? shell::NumberFormatting::ToDecimal(pack.bonus) + " Bonus"
                                   : "");
    BonusAmountText->game_object().SetActive(bonus);
  }
  for (auto* slot : {&Pdd1, &Pdd2, &Pdd3, &Pdd4}) {
    if (*slot) (*slot)->SetActive(false);
  }
  // Must come before the new requests, which take a copy of this number. Pictures still on their
  // way for the row's previous package then no longer match and are dropped.
  ++*generation_;
  keepers_.clear();
  if (pack.pdd != 0) RequestPddPictures(GetPddGroup(pack.pdd));
}

// Requests one preview picture per item of the group. The slots were hidden by SetData and appear
// one by one as pictures arrive, so an item that is skipped or fails simply leaves its slot
// hidden.
void RowCellView::RequestPddPictures(const std::vector<int32_t>& group) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager || !manager->CatalogueController()) return;
  int generation = *generation_;
  // Lets a late callback notice that the row has been destroyed: the counter goes with the row,
  // and the lock then fails before a member is used.
  std::weak_ptr<int> alive = generation_;
  for (int32_t item_id : group) {
    auto assets = manager->CatalogueController()->GetAssets(item_id);
    if (!assets) continue;
    std::shared_ptr<model::ItemAsset> preview;
    // The first asset of the ST display type serves as the preview; an item without one is passed
    // over.
    for (const auto& asset : *assets) {
      if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::ST) {
        preview = asset;
        break;
      }
    }
    if (!preview) continue;
    // The id as text is both the name requested from the bundle and the key under which the loaded
    // sprite is found.
    std::string asset_id = std::to_string(preview->Id);
    auto keeper = std::make_shared<shell::AssetBundleKeeper>(
        item_id,
        net::UrlManager::Instance().BuildAssetBundleUrl(item_id, model::AssetBundleType::Preview),
        preview->AssetVersion, std::vector<std::string>{asset_id},
        [this, alive, generation, group, item_id, asset_id](shell::AssetBundleKeeper& loaded) {
          std::shared_ptr<int> current = alive.lock();
          if (!current || *current != generation) return;
          auto sprite = loaded.Assets.find(asset_id);
          if (sprite == loaded.Assets.end() || !sprite->second) return;
          // The slot follows the item's place in the group, not the order of arrival. In a group
          // of 11, 12 and 13 where 12 has no preview, 11 goes to Pdd1 and 13 to Pdd3. A repeated
          // id resolves to its first place, and a fifth item has no slot.
          size_t at = std::find(group.begin(), group.end(), item_id) - group.begin();
          engine::Ref<engine::GameObject>* slots[4] = {&Pdd1, &Pdd2, &Pdd3, &Pdd4};
          if (at >= 4 || !*slots[at]) return;
          engine::GameObject& slot = **slots[at];
          if (auto* image = slot.GetComponent<engine::Image>()) {
            image->SetSprite(sprite->second);
            // The slot was built as a panel in the muted color, so white is set to show the
            // picture without that tint.
            image->SetColor(engine::Color::White());
            image->SetPreserveAspect(true);
          }
          slot.SetActive(true);
        });
    // The row holds its keepers until SetData clears them for the next package.
    keepers_.push_back(keeper);
    manager->RequestAssetBundle(keeper);
  }
}

void RowCellView::OnAction() {
  // The button sits on the row itself, outside the container, so a row whose content is hidden can
  // still be clicked. This test makes such a click do nothing.
  if (!Container || !Container->active_self() || !_cell) return;
  PlayClick();
  if (_callback) _callback(*_cell);
}

// Spreads consecutive cells over the views of one row. With a start of 4 and five cells in the
// data, the first view gets the last cell and a second would get null and hide. The rows store the
// addresses passed here, so the vector must not grow or be cleared while they are in use.
void CellView::SetData(int data_index, const CellCallback& callback, std::vector<Cell>& data,
                       int start_index) {
  for (size_t i = 0; i < RowCellViews.size(); ++i) {
    if (!RowCellViews[i]) continue;
    size_t at = static_cast<size_t>(start_index) + i;
    RowCellViews[i]->SetData(data_index, callback, at < data.size() ? &data[at] : nullptr);
  }
}

}  // namespace InAppPurchase

// ---- the list -------------------------------------------------------------------------------

void Scroller::Reload() {
  if (!list) return;
  // The count is set first so that the reload works with the new size.
  list->SetItemCount(static_cast<int>(Data.size()));
  list->Reload(0);
}

// Searches by the stored Index, not by position, then divides the position by the cells per row.
// At two cells per row, position 5 would be row 2. Without a match the list returns to its first
// row.
void Scroller::ScrollToIndex(int target) {
  if (!list) return;
  for (size_t i = 0; i < Data.size(); ++i) {
    if (Data[i].Index == target) {
      list->JumpToRow(static_cast<int64_t>(i) / NumberOfCellsPerRow);
      return;
    }
  }
  list->JumpToRow(0);
}

// A sale replaces the credit and coin offers; the other three tabs have one list each. The result
// is a new vector, but its packages are shared with the product list. A value outside the enum
// gives an empty vector.
std::vector<std::shared_ptr<model::JsonInGameCurrency>> OffersForTab(
    const GameStoreProducts& products, InAppPurchaseModalWindowTab tab, bool sale) {
  switch (tab) {
    case InAppPurchaseModalWindowTab::Credits:
      return sale ? products.SaleCreditOffers : products.CreditOffers;
    case InAppPurchaseModalWindowTab::Coins:
      return sale ? products.SaleCoinOffers : products.CoinOffers;
    case InAppPurchaseModalWindowTab::Spins:
      return products.SpinOffers;
    case InAppPurchaseModalWindowTab::Tokens:
      return products.TokenOffers;
    case InAppPurchaseModalWindowTab::Energy:
      return products.EnergyOffers;
  }
  return {};
}

// ---- the window -----------------------------------------------------------------------------

StorePopup* StorePopup::Instance() { return instance; }

void StorePopup::Awake() { instance = this; }

void StorePopup::OnDestroy() {
  // Another popup may have taken over the pointer by now, so it is cleared only if it still names
  // this one.
  if (instance == this) instance = nullptr;
}

void StorePopup::OnEnable() {
  for (int tab = 0; tab < 5; ++tab) {
    if (!tabButtons[tab]) continue;
    // The loop variable is captured by value, so each button keeps its own tab number.
    tokens_.push_back(tabButtons[tab]->on_click().AddListener(
        [this, tab] { OnTabClick(static_cast<InAppPurchaseModalWindowTab>(tab)); }));
  }
  if (closeButton) closeButton->on_click().AddListener([this] { OnClose(); });
  // A click outside the window closes it silently, while the close button goes through OnClose and
  // plays the click sound.
  if (blockRaycastButton) blockRaycastButton->on_click().AddListener([this] { Close(); });
}

void StorePopup::OnDisable() {
  for (auto& button : tabButtons) {
    if (button) button->on_click().RemoveAllListeners();
  }
  if (closeButton) closeButton->on_click().RemoveAllListeners();
  if (blockRaycastButton) blockRaycastButton->on_click().RemoveAllListeners();
  tokens_.clear();
}

// Looks at the window's frame and not at this component's object, which stays active while the
// shop is closed.
bool StorePopup::IsShowing() const { return popUp && popUp->active_in_hierarchy(); }

void StorePopup::ActivateTab(InAppPurchaseModalWindowTab tab) {
  _activeTab = tab;
  // Every tab is reset to the inactive look before one is picked out, so the previous tab needs no
  // tracking. A value out of range leaves no tab highlighted.
  for (int i = 0; i < 5; ++i) {
    if (tabBackgrounds[i]) tabBackgrounds[i]->SetColor(inactiveTabBackground);
    if (tabShadows[i]) tabShadows[i]->SetActive(true);
  }
  int index = static_cast<int>(tab);
  if (index < 0 || index > 4) return;
  if (tabBackgrounds[index]) tabBackgrounds[index]->SetColor(activeTabBackground);
  if (tabShadows[index]) tabShadows[index]->SetActive(false);
}

// Serves both for opening the shop and for switching tabs. A window that is already showing is not
// opened again; only its tab and list change.
void StorePopup::Open(InAppPurchaseModalWindowTab tab) {
  ActivateTab(tab);
  if (!IsShowing()) shell::ui::OpenWindow(window);
  shell::GameManager* manager = shell::GameManager::Instance();
  std::shared_ptr<GameStoreProducts> products = manager ? manager->GameStoreProducts() : nullptr;
  // Without a manager or its product list, the offers of a newly made one are shown.
  if (!products) products = std::make_shared<GameStoreProducts>();
  std::vector<std::shared_ptr<model::JsonInGameCurrency>> packs =
      OffersForTab(*products, tab, CreditsDollarsSale());
  if (!scroller) return;
  // Rows still point into the old data from here until the reload, so nothing in between may use
  // them.
  scroller->Data.clear();
  for (size_t i = 0; i < packs.size(); ++i) {
    scroller->Data.push_back({static_cast<int>(i), packs[i]});
  }
  // Set before the reload, because the rows receive the callback when they are bound.
  scroller->Callback = [this](InAppPurchase::Cell& cell) { OnScrollerCellClick(cell); };
  scroller->Reload();
}

void StorePopup::Close() { shell::ui::CloseWindow(window); }

void StorePopup::OnTabClick(InAppPurchaseModalWindowTab tab) {
  int index = static_cast<int>(tab);
  if (index < 0 || index > 4) {
    engine::Log("unhandled tab type: " + std::to_string(index));
    return;
  }
  // Clicking the tab that is already open neither plays a sound nor reloads. A direct call to Open
  // has no such check and does refill the list.
  if (tab == _activeTab) return;
  PlayClick();
  Open(tab);
}

void StorePopup::OnClose() {
  PlayClick();
  Close();
}

void StorePopup::OnScrollerCellClick(InAppPurchase::Cell& cell) {
  // A package with a price of 0, shown as "FREE", does nothing when clicked.
  if (cell.InGameCurrency && cell.InGameCurrency->price > 0) Buy(*cell.InGameCurrency);
}

void StorePopup::WebglBuyProduct(const std::string& product_id) {
  engine::Log("calling WebglBuyProduct method in javascript, product: " + product_id);
}

// Routes a purchase by type. Balances come from the stats held locally and count as 0 when there
// are none, so a priced spins, tokens or energy package is then refused for lack of credits. A
// price equal to the balance passes: 10 credits buy a package that costs 10.
void StorePopup::Buy(const model::JsonInGameCurrency& pack) {
  shell::GameManager* manager = shell::GameManager::Instance();
  const model::Stats* stats = manager ? manager->User()->Stats.get().get() : nullptr;
  int64_t credit = stats ? stats->Credit : 0;
  int32_t energy = stats ? stats->Energy : 0;
  switch (pack.type) {
    case GameResourceType::Credit:
    case GameResourceType::Coins:
      if (net::Settings::RuntimePlatform() == net::Settings::WebGLPlatform) {
        WebglBuyProduct(pack.product);
      } else if (InAppPurchaseService* service = InAppPurchaseService::Instance()) {
        service->BuyProduct(pack.product);
      }
      return;
    case GameResourceType::Spins:
      if (pack.price > credit) {
        shell::SystemMessageSeam::Show("Not enough credits", SystemMessageType::Alert);
      } else {
        BuySpins(pack.amount);
      }
      return;
    case GameResourceType::Energy:
      // Full energy is tested before credits, so a player with 100 energy and no credits is told
      // about the energy.
      if (energy >= 100) {
        shell::SystemMessageSeam::Show("Your energy is full!", SystemMessageType::Info);
      } else if (pack.price > credit) {
        shell::SystemMessageSeam::Show("Not enough credits", SystemMessageType::Alert);
      } else {
        BuyEnergy(pack.amount);
      }
      return;
    case GameResourceType::Tokens:
      if (pack.price > credit) {
        shell::SystemMessageSeam::Show("Not enough credits", SystemMessageType::Alert);
      } else {
        BuyTokens(pack.amount);
      }
      return;
    default:
      return;
  }
}

void StorePopup::BuySpins(int32_t amount) { BuyResource(amount, "spins"); }
void StorePopup::BuyTokens(int32_t amount) { BuyResource(amount, "tokens"); }
void StorePopup::BuyEnergy(int32_t amount) { BuyResource(amount, "energy"); }

// Sends one purchase request under the loading overlay. The word selects the request and also goes
// into both messages, so it has to be the plural resource name in lower case.
void StorePopup::BuyResource(int32_t amount, const char* word) {
  shell::GameManager* manager = shell::GameManager::Instance();
  if (!manager) return;
  shell::SceneControls* controls = manager->sceneControlsManager();
  if (controls) controls->PlayLoadingAnimation("");
  std::string kind = word;
  // For one unit the last letter is cut off: "spins" gives " spin" for 1 and " spins" for 5.
  // Energy keeps its form.
  std::string unit = kind == "energy"
                         ? " energy"
                         : (amount == 1 ? " " + kind.substr(0, kind.size() - 1) : " " + kind);
  std::string message = "You have successfully purchased " + std::to_string(amount) + unit;
  // Neither callback captures the popup, so both still work after the shop is gone. The success
  // message is handed to the stats refresh as its callback instead of being shown right away.
  auto success = [manager, message] {
    // Showing the overlay again makes the read take it down however it ends.
    manager->RefreshUserStats(
        [message] { shell::SystemMessageSeam::Show(message, SystemMessageType::Success); }, true);
  };
  auto error = [manager, kind] {
    // No refresh follows a failure, so the overlay has to be taken down here.
    if (manager->sceneControlsManager()) manager->sceneControlsManager()->StopLoadingAnimation();
    shell::SystemMessageSeam::Show("Unable to buy " + kind, SystemMessageType::Alert);
  };
  net::Net& net = *manager->Net();
  // Any word other than "spins" or "tokens" ends up as an energy purchase.
  engine::Routine request = kind == "spins"    ? net.RequestBuySpins(amount, success, error)
                            : kind == "tokens" ? net.RequestBuyTokens(amount, success, error)
                                               : net.RequestBuyEnergy(amount, success, error);
  // On the run-long object: the request goes on when the shop is closed meanwhile.
  manager->StartRunLongRoutine(std::move(request));
}

void StorePopup::RestoreAppleTransactions() {
  // Captures nothing, so the service can call it after this popup is gone. The same function
  // reports the failure when there is no service to ask.
  auto show = [](bool ok) {
    if (ok) {
      shell::SystemMessageSeam::Show("Restoration process succeeded", SystemMessageType::Success);
    } else {
      shell::SystemMessageSeam::Show("Restoration failed", SystemMessageType::Alert);
    }
  };
  InAppPurchaseService* service = InAppPurchaseService::Instance();
  if (!service) {
    show(false);
    return;
  }
  service->RestoreAppleTransactions(show);
}

// ---- the scene's layout ---------------------------------------------------------------------

namespace {

// Builds one empty row for the recycling list, which uses this function as its template. Text,
// pictures and tags are filled in later by SetData, so the row only needs its parts created and
// linked here.
engine::GameObject* BuildRow(engine::Transform* parent) {
  engine::RectTransform* row = engine::RectTransform::Create("Row", parent);
  engine::GameObject& object = row->game_object();
  auto* background = object.AddComponent<engine::Image>();
  background->SetColor(Theme::Panel());
  // Added before RowCellView, whose Awake looks for the button on the same object.
  object.AddComponent<engine::Button>();
  auto* cell = object.AddComponent<InAppPurchase::RowCellView>();
  auto* view = object.AddComponent<InAppPurchase::CellView>();
  view->RowCellViews = {cell};

  // All changing content lives under this child, so hiding it empties the row while the row object
  // and its background stay.
  engine::RectTransform* container = shell::ui::FullNode(&row->transform(), "Container");
  engine::Transform* at = &container->transform();
  cell->Container = &container->game_object();
  engine::Image* edge =
      shell::ui::Panel(at, "Edge", Theme::PanelEdge(), Anchor::kBottom, {0, 0}, {1000, 3});
  // Decorations take no pointer hits, so a click anywhere on the row reaches the row's own button.
  edge->SetRaycastTarget(false);
  cell->PreviewImage = shell::ui::Icon(at, "Preview", nullptr, Anchor::kLeft, {24, 0}, {96, 96});
  cell->PreviewImage->SetPreserveAspect(true);
  cell->PreviewImage->SetRaycastTarget(false);
  shell::ui::LabelStyle title{Theme::kHeadingSize, Theme::Ink(), engine::TextAnchor::kMiddleLeft};
  cell->TitleText =
      shell::ui::Label(at, "Title", "", title, Anchor::kTopLeft, {150, -8}, {560, 44});
  shell::ui::LabelStyle body{Theme::kBodySize, Theme::Muted(), engine::TextAnchor::kMiddleLeft};
  cell->AmountText =
      shell::ui::Label(at, "Amount", "", body, Anchor::kBottomLeft, {150, 12}, {300, 36});
  shell::ui::LabelStyle bonus{Theme::kBodySize, Theme::Accent(), engine::TextAnchor::kMiddleLeft};
  cell->BonusAmountText =
      shell::ui::Label(at, "Bonus", "", bonus, Anchor::kBottomLeft, {420, 12}, {160, 36});
  engine::Image* price_box =
      shell::ui::Panel(at, "PriceBox", Theme::Accent(), Anchor::kRight, {-24, 0}, {180, 64});
  price_box->SetRaycastTarget(false);
  cell->PriceImage = shell::ui::Icon(&price_box->transform(), "CreditIcon", PackPicture("Credits"),
                                     Anchor::kLeft, {10, 0}, {40, 40});
  cell->PriceImage->SetRaycastTarget(false);
  cell->PriceText = shell::ui::Label(&price_box->transform(), "Price", "",
                                     {Theme::kButtonSize, Theme::InkOnDark()});
  // Both tags occupy the same spot. They never show together, because LabelFor returns a single
  // label.
  for (auto [name, text, slot] : {std::tuple{"BestDeal", "Best Deal", &cell->BestDeal},
                                  std::tuple{"BestValue", "Best Value", &cell->BestValue}}) {
    engine::Image* tag =
        shell::ui::Panel(at, name, Theme::Secondary(), Anchor::kTopRight, {-220, -10}, {150, 34});
    tag->SetRaycastTarget(false);
    shell::ui::Label(&tag->transform(), "Text", text, {Theme::kSmallSize, Theme::InkOnDark()});
    *slot = &tag->game_object();
  }
  int index = 0;
  for (auto* slot : {&cell->Pdd1, &cell->Pdd2, &cell->Pdd3, &cell->Pdd4}) {
    ++index;
    // Slots run leftwards in steps of 44, which is 40 of width and a gap of 4: the first is at
    // -220 and the fourth at -352.
    engine::Image* pdd =
        shell::ui::Panel(at, "Pdd" + std::to_string(index), Theme::Muted(), Anchor::kBottomRight,
                         {-176 - 44.0f * index, 8}, {40, 40});
    *slot = &pdd->game_object();
    pdd->game_object().SetActive(false);
  }
  cell->iapSpriteAtlas = PackPicture;
  return &object;
}

}  // namespace

StorePopup* BuildStorePopup(engine::Transform* canvas) {
  shell::ui::WindowParts parts = shell::ui::BuildWindow(canvas, "StorePopup", "Shop", {1040, 660});
  // Drops the handlers that BuildWindow may have attached, since StorePopup adds its own for
  // closing.
  parts.close_button->on_click().RemoveAllListeners();
  parts.blocker_button->on_click().RemoveAllListeners();
  // The window's own object stays active, so the shop is there before it first opens.
  engine::RectTransform* holder = shell::ui::FullNode(canvas, "Shop");
  parts.root->transform().SetParent(&holder->transform(), false);
  auto* popup = holder->game_object().AddComponent<StorePopup>();
  popup->window = parts;
  // IsShowing tests this frame, which lies under the window's root and so follows its visibility.
  popup->popUp = parts.frame;
  popup->blockRaycast = &parts.blocker->game_object();
  popup->blockRaycastButton = parts.blocker_button;
  popup->closeButton = parts.close_button;
  popup->activeTabBackground = Theme::Accent();
  popup->inactiveTabBackground = Theme::Muted();

  // A button's position in these arrays is cast to the tab value on a click, so the order must
  // match InAppPurchaseModalWindowTab. The coins tab carries the caption "Dollars".
  const char* names[5] = {"Credits", "Dollars", "Spins", "Tokens", "Energy"};
  const char* objects[5] = {"TabCredits", "TabCoins", "TabSpins", "TabTokens", "TabEnergy"};
  for (int i = 0; i < 5; ++i) {
    // Tabs are 188 wide and start 200 apart, which leaves 12 between them.
    engine::Button* tab =
        shell::ui::CaptionedButton(parts.content, objects[i], names[i], shell::ui::PrimaryButton(),
                                   Anchor::kTopLeft, {8 + 200.0f * i, -4}, {188, 56});
    popup->tabButtons[i] = tab;
    popup->tabBackgrounds[i] = tab->game_object().GetComponent<engine::Image>();
    engine::Image* shadow = shell::ui::Panel(&tab->transform(), "Shadow", {0, 0, 0, 0.18f},
                                             Anchor::kBottom, {0, 0}, {188, 8});
    shadow->SetRaycastTarget(false);
    popup->tabShadows[i] = &shadow->game_object();
  }

  engine::Image* viewport =
      shell::ui::Panel(parts.content, "List", Theme::Panel(), Anchor::kBottom, {0, 0}, {1000, 452});
  // Clips rows that scroll past the edge. The height of 452 holds four rows of 112, which take
  // 448.
  viewport->game_object().AddComponent<engine::RectMask>();
  engine::RectTransform* content = engine::RectTransform::Create("Content", &viewport->transform());
  auto* list = viewport->game_object().AddComponent<engine::RecyclingList>();
  list->SetContent(content);
  list->cells_per_row = Scroller::NumberOfCellsPerRow;
  list->row_size = kRowSize;
  list->AddTemplate(BuildRow);
  auto* scroller = viewport->game_object().AddComponent<Scroller>();
  scroller->list = list;
  // Reads the scroller's callback and data at each binding, so Open can replace both without
  // setting a new binder. The row number times the cells per row gives the first cell of that row.
  list->SetCellBinder([scroller](engine::GameObject& view, int data_index) {
    view.SetName("Cell " + std::to_string(data_index) + " to " + std::to_string(data_index));
    if (auto* cells = view.GetComponent<InAppPurchase::CellView>()) {
      cells->SetData(data_index, scroller->Callback, scroller->Data,
                     data_index * Scroller::NumberOfCellsPerRow);
    }
  });
  popup->scroller = scroller;

  // Lets code that does not know StorePopup open it on a given tab. The instance is looked up at
  // each call, so a destroyed shop makes the call do nothing, and a resource without a tab logs a
  // warning.
  shell::ShopSeams::SetStoreTabOpener([](model::GameResourceType type) {
    StorePopup* shop = StorePopup::Instance();
    if (!shop) return;
    switch (type) {
      case GameResourceType::Credit:
        return shop->OpenDirectlyCredits();
      case GameResourceType::Coins:
        return shop->OpenDirectlyCoins();
      case GameResourceType::Spins:
        return shop->OpenDirectlySpins();
      case GameResourceType::Tokens:
        return shop->OpenDirectlyTokens();
      case GameResourceType::Energy:
        return shop->OpenDirectlyEnergy();
      default:
        engine::LogWarning("The shop has no tab for " + std::string(model::EnumName(type)));
    }
  });
  // Only the root is hidden. The popup sits on the holder above it and can still answer the
  // opener.
  parts.root->SetActive(false);
  return popup;
}

}  // namespace game::shop

// The shop: one window of the boot scene with five tabs over one list of packs, one pack a row.
// Credits and coins are bought with real money through the purchase service, spins, tokens and
// energy with credits through the game server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/model/json_records.h"
#include "game/shell/ui/window.h"

namespace engine {
class Button;
class GameObject;
class Image;
class RecyclingList;
class Sprite;
class Text;
}  // namespace engine

namespace game::shell {
class AssetBundleKeeper;
}

namespace game::shop {

class GameStoreProducts;

enum class InAppPurchaseModalWindowTab : int32_t {
  Credits = 0,
  Coins = 1,
  Spins = 2,
  Tokens = 3,
  Energy = 4
};

namespace InAppPurchase {

struct Cell {
  int Index = 0;
  std::shared_ptr<model::JsonInGameCurrency> InGameCurrency;
};
using CellCallback = std::function<void(Cell&)>;

enum class DealLabel { None, BestDeal, BestValue };

// The texts and choices a cell shows for a pack.
struct PriceLabel {
  std::string text;
  bool credit_icon = false;
  bool changed = true;  // false: the text stays as it was
};
PriceLabel PriceText(const model::JsonInGameCurrency& pack);
std::string DeterminateAmountText(const model::JsonInGameCurrency& pack);
float DeterminateSpriteSize(int32_t key);
std::string SpriteNameForIAP(std::string key_name);
DealLabel LabelFor(const model::JsonInGameCurrency& pack, bool ios, bool sale);

class RowCellView : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Container;
  engine::Ref<engine::Text> TitleText;
  engine::Ref<engine::Text> PriceText;
  engine::Ref<engine::Text> AmountText;
  engine::Ref<engine::Text> BonusAmountText;
  engine::Ref<engine::Image> PreviewImage;
  engine::Ref<engine::Image> PriceImage;
  engine::Ref<engine::GameObject> BestDeal;
  engine::Ref<engine::GameObject> BestValue;
  engine::Ref<engine::GameObject> Pdd1, Pdd2, Pdd3, Pdd4;
  // Pack pictures by name.
  std::function<std::shared_ptr<engine::Sprite>(const std::string&)> iapSpriteAtlas;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void SetData(int data_index, CellCallback callback, Cell* cell);
  void OnAction();
  // The player's bonus-item group of a pdd count; empty for any other count.
  static std::vector<int32_t> GetPddGroup(int32_t pdd);

 private:
  engine::Button* _actionButton = nullptr;
  void RequestPddPictures(const std::vector<int32_t>& group);
  Cell* _cell = nullptr;
  CellCallback _callback;
  engine::EventToken token_;
  // Bumped for every new pack, so a picture that arrives for an earlier pack is dropped.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
  std::vector<std::shared_ptr<shell::AssetBundleKeeper>> keepers_;
};

class CellView : public engine::Component {
 public:
  std::vector<engine::Ref<RowCellView>> RowCellViews;
  void SetData(int data_index, const CellCallback& callback, std::vector<Cell>& data,
               int start_index);
};

}  // namespace InAppPurchase

// The list's data source.
class Scroller : public engine::Component {
 public:
  static constexpr int NumberOfCellsPerRow = 1;
  std::vector<InAppPurchase::Cell> Data;
  InAppPurchase::CellCallback Callback;
  engine::Ref<engine::RecyclingList> list;

  void Reload();
  void ScrollToIndex(int target);
};

// The packs of a tab: credits and coins the sale ones while the sale runs.
std::vector<std::shared_ptr<model::JsonInGameCurrency>> OffersForTab(
    const GameStoreProducts& products, InAppPurchaseModalWindowTab tab, bool sale);

class StorePopup : public engine::Component {
 public:
  static StorePopup* Instance();

  engine::Ref<engine::GameObject> blockRaycast;
  engine::Ref<engine::GameObject> popUp;
  engine::Ref<Scroller> scroller;
  engine::Ref<engine::GameObject> tabShadows[5];
  engine::Ref<engine::Button> tabButtons[5];
  engine::Ref<engine::Image> tabBackgrounds[5];
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> blockRaycastButton;
  engine::Color activeTabBackground;
  engine::Color inactiveTabBackground;
  shell::ui::WindowParts window;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Open(InAppPurchaseModalWindowTab tab);
  void OpenDirectlyCredits() { Open(InAppPurchaseModalWindowTab::Credits); }
  void OpenDirectlyCoins() { Open(InAppPurchaseModalWindowTab::Coins); }
  void OpenDirectlySpins() { Open(InAppPurchaseModalWindowTab::Spins); }
  void OpenDirectlyTokens() { Open(InAppPurchaseModalWindowTab::Tokens); }
  void OpenDirectlyEnergy() { Open(InAppPurchaseModalWindowTab::Energy); }
  void Close();
  void RestoreAppleTransactions();

  InAppPurchaseModalWindowTab active_tab() const { return _activeTab; }
  bool IsShowing() const;

  void ActivateTab(InAppPurchaseModalWindowTab tab);
  void OnTabClick(InAppPurchaseModalWindowTab tab);
  void OnClose();
  void OnScrollerCellClick(InAppPurchase::Cell& cell);
  void Buy(const model::JsonInGameCurrency& pack);
  void BuySpins(int32_t amount);
  void BuyTokens(int32_t amount);
  void BuyEnergy(int32_t amount);
  static void WebglBuyProduct(const std::string& product_id);

 private:
  void BuyResource(int32_t amount, const char* word);
  InAppPurchaseModalWindowTab _activeTab = InAppPurchaseModalWindowTab::Credits;
  std::vector<engine::EventToken> tokens_;
};

// Builds the shop into `canvas` (inactive until opened) and offers it to the counters.
StorePopup* BuildStorePopup(engine::Transform* canvas);

}  // namespace game::shop

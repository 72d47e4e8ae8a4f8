// The single controller of a store scene: draws the store record (shelves, goods, counter,
// register, trophy, wallpaper, floor, the owner's avatar), previews decorations, takes sold goods
// off, and sends the floor's edits to the server, changing record, stockroom and drawing only
// when the server accepted.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/sprite.h"
#include "engine/http/http_form.h"
#include "engine/routine/routine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/recycling_list.h"
#include "engine/ui/selectable.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/shared.h"
#include "game/model/store.h"
#include "game/model/user.h"
#include "game/net/store_floor_link.h"
#include "game/shell/store_seams.h"
#include "game/store/store_grid.h"

namespace game::avatar {
class DressingController;
}
namespace game::shell {
class AssetBundleKeeper;
}

namespace game::store {

class StoreShelf;
class StoreItem;
class IStockroomEntity;

class StoreGameObject : public engine::Component, public net::StoreGameObjectLink {
 public:
  static inline const std::set<int64_t> MallWithHangers = {900000000000505, 900000000000218,
                                                           900000000000084};

  static StoreGameObject* Instance();

  // Set in the scene.
  engine::Ref<StoreGrid> storeGrid;
  bool IsMallStore = false;
  bool IsNeighborStore = false;
  engine::Ref<avatar::DressingController> AvatarDressing;
  engine::Ref<engine::GameObject> StoreParent;
  engine::Ref<engine::Button> ButtonRemoveFurniture;
  engine::Ref<engine::Button> ButtonSellFurniture;
  engine::Ref<engine::Button> ButtonDeleteGoodFromFurniture;
  engine::Ref<engine::GameObject> GiftBoxObject;
  // Pictures of the floor's own pieces.
  std::shared_ptr<engine::Sprite> hangerSprite;
  std::shared_ptr<engine::Sprite> trophySprite;
  std::shared_ptr<engine::Sprite> cloudsSprite;
  std::shared_ptr<engine::Sprite> coinBubbleSprite;
  std::shared_ptr<engine::Sprite> coinIconSprite;

  std::vector<StoreEntity> StoreStruct;
  bool ApplyingTemporaryCustomization = false;
  model::Map<int32_t, std::shared_ptr<model::Item>> DataItems;
  engine::Ref<StoreShelf> _counter;
  engine::Ref<engine::GameObject> _trophy;
  engine::Event<bool> ChangeStoreMode;
  // Seconds the clouds stay where a good sold.
  static constexpr float kCloudsSeconds = 2.0f;

  // Saved for a purchase.
  int32_t _savedFurniturePositionX = 0;
  int32_t _savedFurniturePositionY = 0;
  std::shared_ptr<model::Item> _savedFurnitureItem;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // ---- StoreGameObjectLink
  bool EditMode() const override { return _editMode; }
  void RemoveSoldItems(const model::Shared<model::List<int64_t>>& item_ids) override;
  bool ShowsNeighborStore() const override { return IsNeighborStore; }
  void SetEditMode(bool value);

  // ---- display
  void ShowStore();
  void ShowNeighborStore();
  // Takes away everything a previous ShowStore drew.
  void ClearFloor();
  StoreShelf* InitializeShelf(int32_t x, int32_t y, std::shared_ptr<model::Item> item,
                              const std::string& identifier);
  void CustomizeCounter(int32_t item_id);
  void CustomizeRegister(int32_t item_id);
  void CustomizeWallpaper(int32_t item_id);
  void CustomizeFloor(int32_t item_id);
  void InitializeCustomization(std::shared_ptr<model::Item> item);
  void OnAssetBundleDownloaded(shell::AssetBundleKeeper& keeper);
  void Render(const std::shared_ptr<model::Item>& item, int32_t index,
              const std::shared_ptr<engine::Sprite>& picture);
  void SetCustomizationVisual(std::shared_ptr<model::Item> item, int32_t category);
  void DeleteCustomization(int32_t category, bool apply_default);
  void PlaceAvatar(float x);
  engine::Vector3 AvatarPosition() const;
  int32_t GetAmountForItem(int32_t item_id) const override;
  void RefreshSaleList() override;
  void OnShelfSelectStateChange(bool state);
  void OnStoreItemSelectStateChange(bool state);
  // The items a visited store offers, in the order its list shows them.
  const std::vector<std::shared_ptr<model::Item>>& ItemsForSale() const { return items_for_sale_; }
  bool IsMallWithHangers() const;

  // ---- used by shelves and goods
  StoreItem* MakeGood();
  void PlaceTrophy(StoreShelf& counter, const model::Item& counter_item);
  void PlaceGiftBox(engine::Vector3 counter_cell_world);
  void PlaceCoinBalanceCollector(StoreItem& register_good);
  void OpenItemPurchasePopup(int32_t item_id);

  // ---- edit operations
  void AddFurniture(std::shared_ptr<model::Item> item, int32_t grid_x, int32_t grid_y,
                    IStockroomEntity* entity);
  void BuyFurniture(std::shared_ptr<model::Item> item, int32_t x, int32_t y);
  void MoveFurniture(std::shared_ptr<model::Item> item, int32_t grid_x, int32_t grid_y,
                     IStockroomEntity* entity);
  void AddGoodOnFurniture(std::shared_ptr<model::Item> item, StoreShelf* shelf, int32_t shelf_slot);
  void MoveGood(std::shared_ptr<model::Item> item, StoreShelf* target_item, int32_t shelf_slot);
  void RemoveFurniture();
  void SellFurniture();
  void DeleteGoodFromFurniture();

  void OnAddFurnitureSuccess(std::shared_ptr<model::Item> item,
                             std::shared_ptr<model::Position> position, int32_t identifier);
  void OnAddFurnitureError();
  void OnBuyItemSuccess(model::Shared<model::User> user);
  void OnBuyItemError();
  void OnMoveFurnitureSuccess(std::shared_ptr<model::Item> item,
                              std::shared_ptr<model::Position> position, int32_t identifier,
                              IStockroomEntity* entity);
  void OnMoveFurnitureError();
  void OnAddGoodOnFurnitureSuccess(std::shared_ptr<model::Item> item, StoreShelf* shelf,
                                   int32_t shelf_slot);
  void OnAddGoodOnFurnitureError();
  void OnMoveGoodSuccess(StoreItem* store_item, StoreShelf* target_item, int32_t shelf_slot);
  void OnMoveGoodError();
  void OnRemoveFurnitureSuccess(std::shared_ptr<model::Item> item, int32_t identifier);
  void OnRemoveFurnitureError();
  void OnSellFurnitureSuccess(std::shared_ptr<model::Item> item, int32_t identifier,
                              std::shared_ptr<model::Stats> stats);
  void OnSellFurnitureError();
  void OnDeleteGoodFromFurnitureSuccess(StoreItem* store_item);
  void OnDeleteGoodFromFurnitureError();

  // The buy check: the currency the player lacks, or none.
  enum class Lack { None, Coins, Credit };
  static Lack CheckPrice(const model::Item& item, int32_t level, int64_t coins, int64_t credit);
  // ---- edit mode and its menus (store_edit_mode.cpp)
  using EventBool = engine::Event<bool>;
  EventBool OnEditModeChangedEvent;
  engine::Ref<engine::GameObject> ObjectHomeDefaultUI, ObjectHomeEditUI;
  // Further parts of the normal interface, shown and hidden with it.
  std::vector<engine::Ref<engine::GameObject>> DefaultUIParts;
  engine::Ref<engine::CanvasGroup> CGHomeDefaultUI, CGHomeEditUI, CGStaticUI;
  bool IsInTransition = false;
  engine::Ref<engine::Button> ButtonEnterEditMode, ButtonExitEditMode;
  engine::Ref<engine::RecyclingList> itemsList;
  engine::Ref<engine::GameObject> menuButtonsGroup, tabsAndListGroup, TabsObject, ReflactionObject;
  engine::Ref<engine::Button> StockroomButton, FurnitureButton, DecorationsButton, BackButton;
  engine::Ref<engine::Text> EmptyItemsPoolText;
  // The cell and tab templates.
  engine::Prefab categoryTabTemplate, itemCellTemplate, decorationsCellTemplate;
  model::HomeSceneCategory ActiveMenuElement = model::HomeSceneCategory::None;
  // The selected tab (a category number); NONE while no menu is open.
  int32_t ActiveCategory = 0;
  model::Map<int32_t, std::shared_ptr<model::Item>> CachedItemsData;
  std::map<int32_t, std::shared_ptr<model::Map<int32_t, int32_t>>> CachedItems;
  std::vector<int32_t> _itemsAll, _quantitiesAll;
  // When the server was last told about received deliveries (local clock, seconds).
  static double _lastTimeDeliveriesCalled;
  static constexpr float kCrossFadeSeconds = 0.5f;
  static constexpr double kDeliveriesReportSeconds = 5.0;

  void OnStockroomClick();
  void OnFurnitureClick();
  void OnDecorationsClick();
  void OnBackClick();
  void OnCategoryClick(int32_t category);
  void InitializeCategoryTab(model::HomeSceneCategory menu);
  void TerminateCategoryTab();
  engine::GameObject* InstantiateCategoryTab(int32_t category);
  void CloseEditMenu();
  void RefreshCategory(int32_t category);
  std::shared_ptr<model::Map<int32_t, int32_t>> GetCachedItems(int32_t category);
  engine::Routine PrepareEnumerator(int32_t category, bool need_refill);
  void PrepareCallback(int32_t category, const model::Map<int32_t, int32_t>& data, bool refill);
  std::shared_ptr<model::Item> GetItemForCellIndex(int index) const;
  int32_t GetItemQuantity(int32_t item_id) const;
  // Moves due deliveries into the inventory; true when the server was told.
  bool ReceiveDeliveriesIfReady();
  void OnEditModeChanged(bool state);
  void OnEditModeStateChanged(bool state);
  engine::Routine CrossFade(bool to_edit_mode);

 private:
  // The selected shelf, when it may go (no goods, not the counter), with its form; the
  // overlay is on then.
  StoreShelf* ShelfToTakeOff(engine::HttpForm* form);
  void OverlayOn();
  void OverlayOff();
  void SomethingWentWrong();
  bool InTutorial() const;
  std::shared_ptr<model::Item> CatalogueItem(int32_t item_id);
  void LoadDataItems(const model::Store& store);
  void DrawShelves(const model::Store& store, bool collect_for_sale);
  // Clears the preview mark when the decoration's bundle fails or never comes.
  engine::Routine WatchDecorationDownload(std::weak_ptr<shell::AssetBundleKeeper> watched);
  engine::Routine DestroyCloudsLater(engine::Ref<engine::GameObject> clouds);
  std::string GoodsAddress(const std::string& shelf_identifier) const;
  model::Store& StoreRecord() const;
  model::Stockroom& Stockroom() const;

  bool _editMode = false;
  void SetEditModeValue(bool value);
  void WireEditMode();
  void UnwireEditMode();
  std::vector<std::pair<engine::Button*, engine::EventToken>> edit_listeners_;
  engine::EventToken edit_changed_token_{}, edit_state_token_{};
  // The list preparations: a tab tap stops only these (never the clouds or a request).
  std::vector<engine::RoutineHandle> preparations_;
  std::vector<std::shared_ptr<model::Item>> items_for_sale_;
  std::vector<std::shared_ptr<shell::AssetBundleKeeper>> keepers_;
  std::vector<engine::EventToken> tokens_;
  std::shared_ptr<StoreGameObject*> self_;
};

}  // namespace game::store

// Edit mode on a store floor over the fake transport: the cross-fade, the stockroom lists built
// from the live records, deliveries received with the throttled report, and a tab tap that
// stops only the list preparations.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/core/engine.h"
#include "engine/gfx/camera.h"
#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "game/store/home_camera_drag.h"
#include "game/store/stockroom_draggable_object.h"
#include "game/store/store_list_rules.h"
#include "tests/game/store/store_test_support.h"

namespace game::store {
namespace {

using testing::StoreWorld;

// The time is in Unix seconds, the unit Now() returns, so tests write due times as offsets such as
// Now() + 3600 for one hour ahead.
std::shared_ptr<model::Delivery> Delivery(int32_t item, int32_t quantity, int64_t at) {
  auto d = std::make_shared<model::Delivery>();
  d->ItemId = item;
  d->Quantity = quantity;
  d->DeliveryTime = at;
  return d;
}

// Reads the engine's wall clock instead of the system's. The tests call it only after creating
// their StoreWorld, which holds the engine.
int64_t Now() { return engine::Engine::Current().wall_clock().UnixSeconds(); }

// Counts over all requests recorded since the world was made. The number never falls, so an
// unchanged count between two checks means that nothing was reported in between.
int Reports(StoreWorld& world) {
  int n = 0;
  for (const auto& r : world.Requests()) n += r.url.find("/deliveries") != std::string::npos;
  return n;
}

TEST(StoreEditMode, CrossFadeTakesHalfASecondAndDropsChangesMeanwhile) {
  StoreWorld world;
  engine::GameObject* normal = engine::GameObject::Create("Normal");
  engine::GameObject* edit = engine::GameObject::Create("Edit");
  world.store->ObjectHomeDefaultUI = normal;
  world.store->ObjectHomeEditUI = edit;
  world.store->CGHomeDefaultUI = normal->AddComponent<engine::CanvasGroup>();
  world.store->CGHomeEditUI = edit->AddComponent<engine::CanvasGroup>();
  // The edit interface starts inactive, so the check after SetEditMode shows that it is switched
  // on at the start of the fade and not at its end.
  edit->SetActive(false);
  std::vector<bool> changes;
  // Collects each announced mode change; the last check of the test compares the whole list.
  world.store->ChangeStoreMode.Subscribe([&](bool v) { changes.push_back(v); });

  world.store->SetEditMode(true);
  EXPECT_TRUE(world.store->EditMode());
  EXPECT_TRUE(world.store->IsInTransition);
  EXPECT_TRUE(edit->active_self());
  // Dropped, not queued: the mode is still true here and also after the fade has ended.
  world.store->SetEditMode(false);  // ignored while the fade runs
  EXPECT_TRUE(world.store->EditMode());
  for (int i = 0; i < 8; ++i) world.Tick();  // 0.25 s
  // Eight ticks of 1/32 s make 0.25 s, the middle of the half-second fade, where both groups pass
  // 0.5 in opposite directions.
  EXPECT_NEAR(world.store->CGHomeDefaultUI->alpha(), 0.5f, 0.05f);
  EXPECT_NEAR(world.store->CGHomeEditUI->alpha(), 0.5f, 0.05f);
  // The incoming interface takes no input until the fade is done, although it is already half
  // visible.
  EXPECT_FALSE(world.store->CGHomeEditUI->interactable());
  // 8 + 12 ticks are 0.625 s, safely past the 0.5 s fade.
  for (int i = 0; i < 12; ++i) world.Tick();
  EXPECT_FALSE(world.store->IsInTransition);
  EXPECT_FLOAT_EQ(world.store->CGHomeDefaultUI->alpha(), 0);
  EXPECT_FALSE(world.store->CGHomeDefaultUI->blocks_raycasts());
  EXPECT_FLOAT_EQ(world.store->CGHomeEditUI->alpha(), 1);
  EXPECT_TRUE(world.store->CGHomeEditUI->interactable());
  // The outgoing object is switched off as well as faded out; its alpha alone would leave it
  // active.
  EXPECT_FALSE(normal->active_self());
  EXPECT_TRUE(edit->active_self());
  // Exactly one announcement: the ignored SetEditMode(false) must not reach the subscribers.
  EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST(StoreEditMode, StockroomListsAreTheLiveRecordsShownNewestFirst) {
  StoreWorld world;
  model::Stockroom& stock = world.Stock();
  // Starts from an empty inventory, so that the exact lists below hold only the three items added
  // here.
  stock.Inventory->clear();
  (*stock.Inventory)[2001] = 5;
  (*stock.Inventory)[2002] = 1;
  (*stock.Inventory)[2003] = 7;
  auto inventory = world.store->GetCachedItems(category::INVENTORY);
  EXPECT_EQ(inventory.get(), stock.Inventory.get().get()) << "the live map, not a copy";
  world.store->PrepareCallback(category::INVENTORY, *inventory, true);
  // The order is the reverse of insertion, not sorted by quantity. _itemsAll and _quantitiesAll
  // run in parallel: index 1 holds item 2002 in one and its quantity 1 in the other.
  EXPECT_EQ(world.store->_itemsAll, (std::vector<int32_t>{2003, 2002, 2001}));
  EXPECT_EQ(world.store->_quantitiesAll, (std::vector<int32_t>{7, 1, 5}));
  EXPECT_EQ(world.store->GetItemQuantity(2002), 1);
  // Three items give valid indices 0 to 2. An index on either side of that range yields null, so
  // callers have to check the result.
  EXPECT_EQ(world.store->GetItemForCellIndex(-1), nullptr);
  EXPECT_EQ(world.store->GetItemForCellIndex(3), nullptr);

  // Two deliveries of one item: one cell with the first quantity.
  stock.Deliveries->push_back(Delivery(2005, 5, Now() + 3600));
  stock.Deliveries->push_back(Delivery(2005, 10, Now() + 7200));
  auto deliveries = world.store->GetCachedItems(995);
  ASSERT_EQ(deliveries->size(), 1u);
  // The quantities are not added up: 5 and 10 give 5, the amount of the delivery that comes first
  // in the list.
  EXPECT_EQ(*deliveries->get(2005), 5);
  // Categories outside the tables list nothing and keep no entry.
  EXPECT_TRUE(world.store->GetCachedItems(107)->empty());
  // Asking for an unknown category must not leave an empty entry behind in CachedItems.
  EXPECT_FALSE(world.store->CachedItems.contains(107));
}

TEST(StoreEditMode, DueDeliveriesMoveIntoTheInventoryAndASecondReceiptSoonIsNotReported) {
  StoreWorld world;
  world.transport->Route("/deliveries", engine::FakeHttpAnswer::Ok("{}"));
  model::Stockroom& stock = world.Stock();
  stock.Inventory->clear();
  stock.Deliveries->clear();
  // Tests the boundary: a delivery whose time equals the current second already counts as due.
  stock.Deliveries->push_back(Delivery(2001, 5, Now()));  // due this very second
  stock.Deliveries->push_back(Delivery(2002, 10, Now() + 3600));
  // This time is static and outlives a StoreWorld. Without the reset, a receipt in an earlier test
  // could hold back the report expected here.
  StoreGameObject::_lastTimeDeliveriesCalled = 0;  // long ago

  // True means that the receipt is also reported to the server. The move into the inventory has
  // already happened when the call returns, as the next checks run before any tick.
  EXPECT_TRUE(world.store->ReceiveDeliveriesIfReady());
  EXPECT_EQ(*stock.Inventory->get(2001), 5);
  ASSERT_EQ(stock.Deliveries->size(), 1u);
  EXPECT_EQ(stock.Deliveries->front()->ItemId, 2002);
  // The report goes out over the transport, so a few ticks pass before it is counted.
  for (int i = 0; i < 3; ++i) world.Tick();
  EXPECT_EQ(Reports(world), 1);

  // Within 5 seconds: moved here, not reported.
  stock.Deliveries->front()->DeliveryTime = Now() - 1;
  // False does not mean that nothing moved: the delivery of 10 reaches the inventory, and only the
  // report is held back.
  EXPECT_FALSE(world.store->ReceiveDeliveriesIfReady());
  EXPECT_EQ(*stock.Inventory->get(2002), 10);
  EXPECT_TRUE(stock.Deliveries->empty());
  for (int i = 0; i < 3; ++i) world.Tick();
  // Still the one report from the first receipt.
  EXPECT_EQ(Reports(world), 1);
  // Nothing due: nothing happens.
  EXPECT_FALSE(world.store->ReceiveDeliveriesIfReady());
}

TEST(StoreEditMode, ATabTapStopsOnlyTheListPreparations) {
  StoreWorld world;
  auto shelf_item = testing::MakeItem(3001, category::SHELVES, 2, 1, 3);
  auto good = testing::MakeItem(2001, 501);
  world.Know(shelf_item);
  world.Know(good);
  model::Store& store = world.Record();
  (*store.Identifiers)["1"] = 3001;
  auto position = std::make_shared<model::Position>();
  position->GridX = 3;
  position->GridY = 2;
  (*store.Positions)["1"] = position;
  auto slots = std::make_shared<model::Map<std::string, int32_t>>();
  (*slots)["1"] = 2001;
  (*store.Goods)["1"] = slots;
  (*store.Merchandise)["2001"] = 1;
  // The record's GridY of 2 corresponds to grid row 3, which is what InitializeShelf takes.
  world.store->InitializeShelf(3, 3, shelf_item, "1");
  world.Tick();
  // Makes sure that the good is really drawn; otherwise the sale below would have nothing to turn
  // into clouds.
  ASSERT_NE(engine::GameObject::Find("StoreGood2001"), nullptr);

  auto sold = std::make_shared<model::List<int64_t>>();
  sold->push_back(2001);
  // The recorded amount is 1, so this sale takes the last piece and the good leaves with clouds.
  world.store->RemoveSoldItems(sold);
  ASSERT_NE(engine::GameObject::Find("Clouds"), nullptr);
  // Starting on a different tab makes the tap below a real change of category.
  world.store->ActiveCategory = category::INVENTORY;
  // The tap stops list preparations that are still running. If it stopped everything the store has
  // under way, the timed removal of the clouds would be lost and they would stay on the floor.
  world.store->OnCategoryClick(category::STORAGE);  // a tab tap mid-clouds
  for (int i = 0; i < 80; ++i) world.Tick();        // 2.5 s
  EXPECT_EQ(engine::GameObject::Find("Clouds"), nullptr) << "the clouds' removal went on";
}

}  // namespace
}  // namespace game::store

namespace game::store {
namespace {

// The drop state is static in StoreCell, so the values of one drag survive into the next unless
// Spawn clears them.
TEST(StoreDrag, ANewDragStartsFromAClearedDropState) {
  testing::StoreWorld world;
  // What an earlier drag left behind.
  StoreCell::DropAllowed = true;
  StoreCell::DropGridX = 4;
  StoreCell::DropGridY = 2;
  // Spawn alone resets the state, before Init has given the new object an item.
  StockroomDraggableObject* first = StockroomDraggableObject::Spawn();
  EXPECT_FALSE(StoreCell::DropAllowed);
  EXPECT_EQ(StoreCell::DropGridX, -1);
  first->Init(testing::MakeItem(3001, category::SHELVES, 2, 1, 3));
  ASSERT_TRUE(StoreCell::Dragged);
  // Init copies the item's size into Dragged, which the cells read when the pointer enters them.
  EXPECT_EQ(StoreCell::Dragged->gridSlotsWidth, 2);
  EXPECT_EQ(first->game_object().name(), "Draggable: 3001");
  // A second drag replaces the leftover one.
  StockroomDraggableObject::RemoveDraggedObject();
  StockroomDraggableObject* second = StockroomDraggableObject::Spawn();
  world.Tick();
  // The static reference has to name the second object even after the tick in which the first one
  // disappears. Otherwise the running drag would be lost together with the old one.
  EXPECT_EQ(StockroomDraggableObject::DraggableObject.get(), &second->game_object());
  EXPECT_EQ(engine::GameObject::Find("Draggable: 3001"), nullptr);
}

// SetDraggingSr is static and reaches the current store's canvas groups itself; the test sets up
// only the two groups it checks. A group is hidden through alpha and raycast blocking, and both
// come back when dragging ends.
TEST(StoreDrag, DraggingHidesTheEditInterface) {
  testing::StoreWorld world;
  engine::GameObject* edit = engine::GameObject::Create("Edit");
  engine::GameObject* counters = engine::GameObject::Create("Counters");
  world.store->CGHomeEditUI = edit->AddComponent<engine::CanvasGroup>();
  world.store->CGStaticUI = counters->AddComponent<engine::CanvasGroup>();
  std::vector<bool> raised;
  auto token =
      StockroomDraggableObject::OnDraggingSr().Subscribe([&](bool v) { raised.push_back(v); });
  StockroomDraggableObject::SetDraggingSr(true);
  EXPECT_FLOAT_EQ(world.store->CGHomeEditUI->alpha(), 0);
  EXPECT_FALSE(world.store->CGStaticUI->blocks_raycasts());
  StockroomDraggableObject::SetDraggingSr(false);
  EXPECT_FLOAT_EQ(world.store->CGStaticUI->alpha(), 1);
  EXPECT_TRUE(world.store->CGHomeEditUI->interactable());
  EXPECT_EQ(raised, (std::vector<bool>{true, false}));
  // The event is reached through the class and not through this world, while the handler refers to
  // the local list raised. It must therefore be removed before the test returns.
  StockroomDraggableObject::OnDraggingSr().Unsubscribe(token);
}

}  // namespace
}  // namespace game::store

namespace game::store {
namespace {

TEST(StoreDrag, ThePointerAtAnEdgeScrollsTheCamera) {
  testing::StoreWorld world;
  engine::Screen::Set(1280, 720, 100);
  engine::GameObject* camera_object = engine::GameObject::Create("CAMERA_MAIN");
  auto* camera = camera_object->AddComponent<engine::Camera>();
  camera->SetOrthographic(true);
  // A size of 3 makes the view 6 units high and, at 1280 x 720, about 10.7 wide.
  camera->SetOrthographicSize(3);
  camera_object->transform().SetPosition({7.5f, -2.4f, -10});
  engine::GameObject* background = engine::GameObject::Create("Background");
  auto* drag = background->AddComponent<QLHomeCameraDrag>();
  drag->MainCamera = camera;
  // The bounds are centred on the camera and far larger than its view, so the limits do not cut
  // any of the steps measured below.
  drag->boundsBox = engine::Bounds({7.5f, -2.4f, 0}, {100, 100, 1});
  world.Tick();
  StockroomDraggableObject* dragged = StockroomDraggableObject::Spawn();
  // The distance for one tick of 1/32 s: the drag speed scaled to world units.
  const float step = StockroomDraggableObject::Speed * StoreGrid::WorldScale / 32.0f;
  // The edge zone is 5 % of each screen side: 64 pixels across and 36 up and down. The pointer at
  // 0.03 * 1280 = 38.4 is inside it, and at exactly 64 it is not. Screen y grows upwards, so 0.98
  // of the height moves the camera up.
  struct Case {
    engine::Vector2 at;
    float dx, dy;
  } cases[] = {
      {{0.03f * 1280, 360}, -step, 0},  // 3 % from the left edge
      {{0.05f * 1280, 360}, 0, 0},      // exactly 5 %: still
      {{640, 360}, 0, 0},
      {{0.97f * 1280, 0.98f * 720}, step, step},  // a corner: both axes
      {{640, 0.01f * 720}, 0, -step},
  };
  for (const Case& c : cases) {
    dragged->_newScreenPosition = c.at;
    // The camera is not put back between cases, so each case measures the change from where the
    // last one ended.
    engine::Vector3 before = camera_object->transform().position();
    world.engine_.Tick(1.0f / 32.0f);
    engine::Vector3 after = camera_object->transform().position();
    EXPECT_NEAR(after.x - before.x, c.dx, 1e-4f) << c.at.x << ", " << c.at.y;
    EXPECT_NEAR(after.y - before.y, c.dy, 1e-4f) << c.at.x << ", " << c.at.y;
  }
}

}  // namespace
}  // namespace game::store

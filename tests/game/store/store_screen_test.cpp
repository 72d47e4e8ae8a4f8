// The store played through its screens against the stand-in server in this process: edit mode
// with each menu, a shelf dragged from the furniture menu onto the floor, a good dragged onto
// it, the shelf moved and sold; a mall and a neighbour visited; a hair colour bought in the
// salon. The server's store equals the drawing after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/gfx/camera.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/store/hair_order_modal.h"
#include "game/store/home_camera_drag.h"
#include "game/store/home_store.h"
#include "game/store/mall_store.h"
#include "game/store/stockroom_draggable_object.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"
#include "game/store/store_list_rules.h"
#include "game/store/store_openers.h"
#include "game/store/store_shelf.h"
#include "server/lib/server.h"
#include "tests/support/store_grid_on_screen.h"
#include "tests/support/store_visit_screen_test.h"

namespace game::store {
namespace {

using ::tests::CellOnScreen;
using ::tests::DropCellFor;
using ::tests::ScreenOf;

// Walks from the object up to its root and puts each parent's name in front, which gives the
// slash-separated path that Tap and TextAt take. Siblings with the same name would share one path,
// so it suits objects whose names differ.
std::string PathOf(const engine::GameObject& object) {
  std::string path = object.name();
  for (engine::Transform* parent = object.transform().parent(); parent; parent = parent->parent()) {
    path = parent->game_object().name() + "/" + path;
  }
  return path;
}

// The common form into which the server's store, the client's store and the drawn shelves are all
// brought, so that they can be compared with a plain equality check.
struct FloorPiece {
  int32_t item = 0;
  int32_t x = 0, y = 0;
  std::vector<int32_t> goods;
  // The comparison is member by member and includes the order of the goods. A field added here
  // joins every floor comparison, so FloorOf and DrawnFloor both have to fill it.
  bool operator==(const FloorPiece&) const = default;
};
using Floor = std::map<std::string, FloorPiece>;

Floor FloorOf(const model::Store& store) {
  Floor floor;
  for (const auto& [identifier, item] : *store.Identifiers) {
    FloorPiece piece;
    piece.item = item;
    // An entry can be absent or present but null, and both are checked. A piece without a position
    // stays at 0, 0.
    if (const auto* p = store.Positions->get(identifier); p && *p) {
      piece.x = (*p)->GridX;
      piece.y = (*p)->GridY;
    }
    if (const auto* slots = store.Goods->get(identifier); slots && *slots) {
      // The slot number is dropped and just the order of the goods is kept, because DrawnFloor
      // also leaves out empty slots.
      for (const auto& [slot, good] : **slots) piece.goods.push_back(good);
    }
    floor[identifier] = piece;
  }
  return floor;
}

// Each test drives the real screens and then compares three views of the same floor: the server's
// record, the client's record and what is drawn. Edits travel from the screen to the server and
// back, so WaitForServer has to come before such a comparison.
class StoreScreenTest : public tests::StoreVisitScreenTest {
 protected:
  explicit StoreScreenTest(server::ServerOptions options = StandInOptions())
      : StoreVisitScreenTest(std::move(options)) {}

  void SetUp() override {
    // A fatal assertion only leaves the function it stands in. The wrapper makes this SetUp stop
    // too when the base one failed, instead of going on with a client that did not start.
    ASSERT_NO_FATAL_FAILURE(StoreVisitScreenTest::SetUp());
    ASSERT_TRUE(
        player_.StepUntil([&] { return OnScene("Home", "HomeCanvas/Buttons"); }, 3000, "Home"));
    // Past the tutorial, so the menus list the whole catalogue.
    int64_t id = net::Auth::UserId();
    // The step is set on the server and again in the client's user, which was loaded by now.
    // Setting just one side would leave the two disagreeing about the tutorial.
    server_.WithWorld([id](server::World& world) {
      world.FindUser(id)->Stats->TutorialStep = 31;
      return 0;
    });
    shell::GameManager::Instance()->User()->Stats->TutorialStep = 31;
    // System messages are collected here so that the tests can read them. The function holds this
    // fixture, which is why TearDown resets the openers.
    StoreOpeners::Get().ShowSystemMessage = [this](std::string_view m, model::SystemMessageType) {
      messages_.emplace_back(m);
    };
    player_.Step(40);
  }
  void TearDown() override {
    StoreVisitScreenTest::TearDown();
    StoreOpeners::Reset();
  }

  using ClientScreenTest::OnScene;
  // True once the scene is the active one, the object is shown and no scene change is running.
  // There may be no active scene for a while, hence the null check. Declaring this overload would
  // hide the inherited ones, so the using line above brings them back.
  bool OnScene(std::string_view name, std::string_view shown) {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene && scene->name() == name && player_.IsShown(shown) && !engine_.scenes().busy();
  }
  Floor ServerFloor() {
    int64_t id = net::Auth::UserId();
    // The floor is copied inside the callback and returned by value, so the test holds no pointer
    // into the server's world afterwards. A missing store gives an empty floor.
    return server_.WithWorld([id](server::World& world) {
      server::StoreFloorState* floor = world.FindStore(id, 1);
      return floor ? FloorOf(*floor->store) : Floor{};
    });
  }
  int32_t ServerMerchandise(int32_t item) {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([&](server::World& world) {
      // Merchandise is keyed by the item id as text. An item that is not on sale has no entry and
      // counts as 0. The store itself has to exist here, unlike in ServerFloor.
      const int32_t* count = world.FindStore(id, 1)->store->Merchandise->get(std::to_string(item));
      return count ? *count : 0;
    });
  }
  Floor ClientFloor() { return FloorOf(*shell::GameManager::Instance()->Store()); }
  // The floor drawn: shelves by identifier, with their anchor and goods.
  Floor DrawnFloor() {
    Floor floor;
    StoreGrid* grid = StoreGrid::Instance();
    for (StoreShelf* shelf : grid->game_object().GetComponentsInChildren<StoreShelf>()) {
      // A shelf counts as part of the floor once it has an identifier, a cell and an item. Others
      // found under the grid are passed over, since they have no counterpart in the records.
      if (shelf->storeIdentifier.empty() || !shelf->cell || !shelf->shelfItem) continue;
      FloorPiece piece;
      piece.item = shelf->shelfItem->Id;
      piece.x = shelf->cell->column;
      // The record keeps the row one lower than the cell the shelf is anchored to: a shelf drawn
      // at row 6 has GridY 5. The test below adds the 1 back when it aims at a cell.
      piece.y = shelf->cell->row - 1;
      for (const auto& good : shelf->_items) {
        if (good && good->item) piece.goods.push_back(good->item->Id);
      }
      floor[shelf->storeIdentifier] = piece;
    }
    return floor;
  }
  ::testing::AssertionResult WaitForServer(const std::function<bool(const Floor&)>& done,
                                           std::string_view what) {
    // The condition is asked of the server's floor, so it turns true when the edit has really
    // arrived and not when the client merely shows it. On a timeout the failed result is passed
    // back with the name of the awaited step.
    auto ok = player_.StepUntil([&] { return done(ServerFloor()); }, 900, what);
    if (!ok) return ok;
    player_.Step(30);  // the answer is drawn and the overlay goes
    return ::testing::AssertionSuccess();
  }

  std::string ListCell(int32_t item_id) {
    return "HomeCanvas/EditUI/TabsAndList/Items/Content/ItemCell " + std::to_string(item_id);
  }

  // Messages since the last clear. The tests clear it before a tap, so whatever is found
  // afterwards belongs to that tap.
  std::vector<std::string> messages_;
};

// One long session in which each step builds on the one before: a shelf is bought, a good is put
// on it and restocked, the shelf is moved, then emptied and sold. The steps cannot be reordered,
// because they share the shelf's identifier and the counts of the good.
TEST_F(StoreScreenTest, EditModeDragAShelfAndAGoodMoveAndSell) {
  StoreGameObject* store = StoreGameObject::Instance();
  ASSERT_NE(store, nullptr);
  // All three views have to agree before the first edit. Otherwise a later mismatch could not be
  // put down to the step before it.
  EXPECT_EQ(ClientFloor(), ServerFloor());
  EXPECT_EQ(DrawnFloor(), ServerFloor());

  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/EnterEditModeButton"));
  player_.Step(24);
  ASSERT_TRUE(store->EditMode());
  ASSERT_TRUE(player_.IsShown("HomeCanvas/EditUI/MenuButtons/FurnitureButton"));
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Buttons"));
  player_.Screenshot("edit_mode");

  // The furniture menu: seven tabs, Shelves selected and listed.
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/FurnitureButton"));
  player_.Step(3);
  std::vector<std::string> tabs;
  // The captions are read from the drawn tab objects in their order under the parent, so this
  // covers what the player sees and not just the table behind it.
  for (engine::Transform* tab : store->TabsObject->transform().children()) {
    tabs.push_back(player_.TextAt(PathOf(tab->game_object())));
  }
  EXPECT_EQ(tabs, (std::vector<std::string>{"Shelves", "Racks", "Lighting", "Displays",
                                            "Wall Decor", "Floor Decor", "Plants"}));
  EXPECT_EQ(store->ActiveCategory, category::SHELVES);
  ASSERT_FALSE(store->_itemsAll.empty());
  player_.Screenshot("edit_mode_furniture");

  // Drag the first shelf up out of the list onto a free spot: bought and placed.
  int32_t shelf_id = store->_itemsAll.front();
  auto shelf_item = store->CachedItemsData[shelf_id];
  engine::Vector2 from;
  ASSERT_TRUE(player_.CentreOf(ListCell(shelf_id), &from));
  // The target depends on the item as well as on where the finger starts, because the drag has to
  // lead up out of the list. A sideways one scrolls it.
  auto target = DropCellFor(*shelf_item, from);
  ASSERT_TRUE(target) << "no free spot above the list";
  Floor before = ServerFloor();
  int frame = 0;
  bool saw_grid = false;
  // Runs while the drag is in progress. Frame 20 of 24 is late enough for the dragged object to
  // exist and still before the release.
  on_frame_ = [&] {
    if (++frame == 20 && StockroomDraggableObject::DraggableObject) {
      saw_grid = StockroomDraggableObject::DraggingSr();
      player_.Screenshot("drag_in_progress_allowed");
    }
  };
  player_.DragBetween(from, CellOnScreen(target->first, target->second), 24);
  // The callback refers to local variables and counts frames, so it is removed as soon as the drag
  // is over.
  on_frame_ = nullptr;
  EXPECT_TRUE(saw_grid);
  ASSERT_TRUE(WaitForServer([&](const Floor& f) { return f.size() == before.size() + 1; },
                            "the bought shelf on the server's floor"));
  EXPECT_EQ(ClientFloor(), ServerFloor());
  EXPECT_EQ(DrawnFloor(), ServerFloor());
  std::string placed;
  // The test does not know the new identifier beforehand. It is the one that was not on the floor
  // before the drag.
  for (const auto& [identifier, piece] : ServerFloor()) {
    if (!before.contains(identifier)) placed = identifier;
  }
  ASSERT_FALSE(placed.empty());
  EXPECT_EQ(ServerFloor()[placed].item, shelf_id);

  // A good from the inventory onto the new shelf: one the player got and does not sell yet.
  auto* manager = shell::GameManager::Instance();
  int32_t good_id = -1;
  for (const auto& [id, item] : *manager->CatalogueController()->GetAllItems()) {
    // The good must be neither on sale nor in stock, so both counts start at zero. The 4 put into
    // the inventory below can then be expected exactly, first as "x4" in the list and later as 4
    // on sale.
    if (item && item->Type == model::Item::ItemType::PlayerGoods && item->Status != 0 &&
        !StoreGrid::IsHangerItem(item->Category) &&
        !manager->Store()->Merchandise->contains(std::to_string(id)) &&
        !manager->User()->Stockroom->Inventory->contains(id)) {
      good_id = id;
      break;
    }
  }
  ASSERT_NE(good_id, -1);
  int64_t user_id = net::Auth::UserId();
  server_.WithWorld([&](server::World& world) {
    (*world.FindUser(user_id)->Stockroom->Inventory)[good_id] = 4;
    return 0;
  });
  bool read = false;
  // The inventory was changed in the server's world behind the client's back, so the client has to
  // fetch it before the stockroom menu is opened. The answer comes some frames later, and the flag
  // tells when the callback has run.
  manager->StartRoutine(
      net::Net::RequestUserWithWardrobeAndStockroom([&](model::Shared<model::User> user) {
        manager->User()->Stockroom = user->Stockroom.get();
        read = true;
      }));
  ASSERT_TRUE(player_.StepUntil([&] { return read; }, 600, "the stockroom read again"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/BackButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/StockroomButton"));
  player_.Step(3);
  EXPECT_EQ(store->ActiveCategory, category::INVENTORY);
  ASSERT_FALSE(store->_itemsAll.empty());
  EXPECT_EQ(store->_itemsAll.front(), good_id) << "the newest first";
  EXPECT_EQ(player_.TextAt(ListCell(good_id) + "/Body/Quantity"), "x4");
  player_.Screenshot("edit_mode_stockroom");
  // A tap on a draggable cell says how to place it; a sideways drag that ends over the same
  // cell is a scroll, never a tap.
  messages_.clear();
  ASSERT_TRUE(player_.Tap(ListCell(good_id)));
  EXPECT_EQ(messages_, std::vector<std::string>{"Drag items to place them"});
  messages_.clear();
  ASSERT_TRUE(player_.Drag(ListCell(good_id), {40, 0}, 6));
  player_.Step(10);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  // The sideways drag may have scrolled the list. It is put back, and the cell's centre is
  // measured again before the next drag starts from it.
  store->itemsList->SetScrollOffset(0);
  player_.Step(2);
  ASSERT_TRUE(player_.CentreOf(ListCell(good_id), &from));
  // Turns the recorded position back into a cell, the reverse of the step in DrawnFloor. Both
  // values are kept, because they later serve as the old position when the shelf is moved.
  int32_t shelf_row = ServerFloor()[placed].y + 1;
  int32_t shelf_column = ServerFloor()[placed].x;
  player_.DragBetween(from, CellOnScreen(shelf_row, shelf_column), 24);
  ASSERT_TRUE(WaitForServer(
      [&](const Floor& f) {
        auto it = f.find(placed);
        return it != f.end() && !it->second.goods.empty();
      },
      "the good on the server's shelf"));
  EXPECT_EQ(ServerFloor()[placed].goods, std::vector<int32_t>{good_id});
  EXPECT_EQ(ClientFloor(), ServerFloor());
  EXPECT_EQ(DrawnFloor(), ServerFloor());
  // All four in stock went on sale, on the server and in the client's record.
  const int32_t on_sale = ServerMerchandise(good_id);
  EXPECT_EQ(on_sale, 4);
  ASSERT_TRUE(manager->Store()->Merchandise->contains(std::to_string(good_id)));
  const int32_t shown_on_sale = *manager->Store()->Merchandise->get(std::to_string(good_id));
  EXPECT_EQ(shown_on_sale, on_sale);
  EXPECT_EQ(ServerFloor(), ClientFloor());

  // More of it arrives: the cell is now a restock button. The server has 2, the client is
  // told 2: restocked. Then the client believes 3 more that the server does not have: refused.
  server_.WithWorld([&](server::World& world) {
    (*world.FindUser(user_id)->Stockroom->Inventory)[good_id] = 2;
    return 0;
  });
  (*manager->User()->Stockroom->Inventory)[good_id] = 2;
  // The inventory was written directly, with no purchase to announce it, so the list has to be
  // rebuilt before the cell can show the new stock and be tapped.
  store->RefreshCategory(category::INVENTORY);
  player_.Step(3);
  messages_.clear();
  ASSERT_TRUE(player_.Tap(ListCell(good_id)));
  ASSERT_TRUE(player_.StepUntil([&] { return !messages_.empty(); }, 600, "the restock's answer"));
  EXPECT_EQ(messages_.front(),
            store->CachedItemsData[good_id]->Name.value_or("") + " was restocked on a shelf");
  // 4 were on sale and 2 are added, so both sides now say 6. The good then leaves the client's
  // inventory altogether instead of staying there with a count of 0.
  EXPECT_EQ(ServerMerchandise(good_id), on_sale + 2);
  EXPECT_EQ(*manager->Store()->Merchandise->get(std::to_string(good_id)), shown_on_sale + 2);
  EXPECT_FALSE(manager->User()->Stockroom->Inventory->contains(good_id));
  (*manager->User()->Stockroom->Inventory)[good_id] = 3;
  store->RefreshCategory(category::INVENTORY);
  player_.Step(3);
  messages_.clear();
  ASSERT_TRUE(player_.Tap(ListCell(good_id)));
  ASSERT_TRUE(player_.StepUntil([&] { return !messages_.empty(); }, 600, "the refusal"));
  EXPECT_EQ(messages_.front(), "Ops, something went wrong");
  // The refusal must leave no trace: still 6 on sale on both sides, and the client keeps the 3 it
  // believed in. Those 3 never existed on the server and are taken out again below, so that they
  // do not disturb the following steps.
  EXPECT_EQ(ServerMerchandise(good_id), on_sale + 2);
  EXPECT_EQ(*manager->Store()->Merchandise->get(std::to_string(good_id)), shown_on_sale + 2);
  EXPECT_EQ(*manager->User()->Stockroom->Inventory->get(good_id), 3);
  manager->User()->Stockroom->Inventory->erase(good_id);

  // Back to the menu buttons, then move the shelf: select it, drag it elsewhere.
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/BackButton"));
  player_.Step(2);
  StoreShelf* placed_shelf = nullptr;
  for (StoreShelf* s : StoreGrid::Instance()->game_object().GetComponentsInChildren<StoreShelf>()) {
    if (s->storeIdentifier == placed) placed_shelf = s;
  }
  ASSERT_NE(placed_shelf, nullptr);
  // Its upper left part, clear of the goods standing on it.
  engine::Bounds shelf_box = placed_shelf->picture->bounds();
  // Taps and drags take screen points while the picture's bounds are in world units. The point
  // lies 15% of the width in from the left edge and 12% of the height down from the top.
  engine::Vector2 shelf_at = ScreenOf({shelf_box.min().x + 0.15f * shelf_box.size.x,
                                       shelf_box.max().y - 0.12f * shelf_box.size.y, 0});
  player_.TapAt(shelf_at);
  player_.Step(2);
  // With nothing selected this compares an empty string with the identifier and fails with a
  // readable message instead of following a null pointer. The selection has to be there before the
  // drag that moves the shelf.
  ASSERT_EQ(StoreShelf::SelectedShelf.get() ? StoreShelf::SelectedShelf->storeIdentifier : "",
            placed);
  // Any free place: the shelf's own cells are taken, so it is elsewhere.
  auto move_to = DropCellFor(*shelf_item, {640, -2000});
  ASSERT_TRUE(move_to);
  player_.DragBetween(shelf_at, CellOnScreen(move_to->first, move_to->second), 16);
  ASSERT_TRUE(WaitForServer(
      [&](const Floor& f) {
        auto it = f.find(placed);
        // A change in either coordinate is enough. shelf_row is a cell row, so 1 is taken off to
        // compare it with the recorded y.
        return it != f.end() && (it->second.x != shelf_column || it->second.y != shelf_row - 1);
      },
      "the moved shelf on the server"));
  EXPECT_EQ(ClientFloor(), ServerFloor());
  EXPECT_EQ(DrawnFloor(), ServerFloor());

  // The good back to stock, then the empty shelf sold.
  StoreShelf* shelf = nullptr;
  // The shelf is looked up again by its identifier, so nothing relies on the earlier pointer still
  // being good after the move was answered and drawn.
  for (StoreShelf* s : StoreGrid::Instance()->game_object().GetComponentsInChildren<StoreShelf>()) {
    if (s->storeIdentifier == placed) shelf = s;
  }
  ASSERT_NE(shelf, nullptr);
  ASSERT_FALSE(shelf->_items.empty());
  StoreItem* good = shelf->_items.front().get();
  player_.TapAt(ScreenOf(good->picture->bounds().center));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("HomeCanvas/ButtonDeleteGoodFromFurniture"));
  // The shelf is sold only after the server has taken the good back, since this step is meant to
  // sell an empty one.
  ASSERT_TRUE(WaitForServer(
      [&](const Floor& f) {
        auto it = f.find(placed);
        return it != f.end() && it->second.goods.empty();
      },
      "the good back in stock"));
  int64_t coins_before = shell::GameManager::Instance()->User()->Stats->Coins;
  // With the good gone, the middle of the shelf is free, so a tap there selects the shelf itself
  // and brings up its sell button.
  player_.TapAt(ScreenOf(shelf->picture->bounds().center));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("HomeCanvas/ButtonSellFurniture"));
  ASSERT_TRUE(WaitForServer([&](const Floor& f) { return !f.contains(placed); }, "the sale"));
  EXPECT_EQ(ClientFloor(), ServerFloor());
  EXPECT_EQ(DrawnFloor(), ServerFloor());
  EXPECT_GT(shell::GameManager::Instance()->User()->Stats->Coins, coins_before);

  // A drop over a taken place: nothing is sent and the dragged object goes.
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/FurnitureButton"));
  player_.Step(3);
  ASSERT_TRUE(player_.CentreOf(ListCell(shelf_id), &from));
  Floor now = ServerFloor();
  // The anchor of a shelf that stands on the wall, above the list: a taken place.
  std::optional<std::pair<int32_t, int32_t>> taken;
  for (StoreShelf* s : StoreGrid::Instance()->game_object().GetComponentsInChildren<StoreShelf>()) {
    if (!s->cell || s->cell->storeCellType != StoreCell::StoreCellType::Wall) continue;
    engine::Vector2 at = CellOnScreen(s->cell->row, s->cell->column);
    // The target has to lie steeply above the start, or the drag would scroll the list. A place
    // 200 above the start may be up to 120 to the side. If several shelves fit, the last one is
    // used.
    if (at.y > 300 && at.y < 600 && std::fabs(at.x - from.x) < 0.6f * (at.y - from.y)) {
      taken = std::pair{s->cell->row, s->cell->column};
    }
  }
  ASSERT_TRUE(taken) << "a shelf above the list";
  frame = 0;
  bool blocked_seen = false;
  // Each frame with a dragged object overwrites the flag, so what remains is the state right
  // before the release. Once the object is gone the early return keeps that last value.
  on_frame_ = [&] {
    ++frame;
    if (!StockroomDraggableObject::DraggableObject) return;
    // Over the taken place, just before the release.
    blocked_seen = !StoreCell::DropAllowed;
    if (frame == 23) player_.Screenshot("drag_in_progress_blocked");
  };
  player_.DragBetween(from, CellOnScreen(taken->first, taken->second), 24);
  on_frame_ = nullptr;
  EXPECT_TRUE(blocked_seen) << "the drag reached the taken place";
  player_.Step(30);
  // The frames stepped just before leave time for a wrongly sent edit to arrive, so an unchanged
  // floor means that the drop started nothing.
  EXPECT_EQ(ServerFloor(), now);
  EXPECT_FALSE(StockroomDraggableObject::DraggableObject);
  EXPECT_FALSE(StockroomDraggableObject::DraggingSr());
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/BackButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/DecorationsButton"));
  player_.Step(3);
  EXPECT_EQ(store->ActiveCategory, category::WALLPAPER);
  player_.Screenshot("edit_mode_decorations");
}

TEST_F(StoreScreenTest, VisitAMallAndANeighbour) {
  auto* manager = shell::GameManager::Instance();
  auto malls = manager->CatalogueController()->GetRegularMalls();
  ASSERT_FALSE(malls.empty());
  // The catalogue keeps the mall's id as optional text, while VisitMall takes a number.
  int64_t mall_id = std::stoll(*malls.front()->Id);
  StoreOpeners::Get().VisitMall(mall_id);
  ASSERT_TRUE(ReachSaleList("MallStore", "the mall's store with its list"));
  player_.Step(30);
  MallStoreUI* ui = MallStoreUI::Instance();
  ASSERT_FALSE(ui->allStoreItems.empty());
  EXPECT_FALSE(MallStore::Instance()->DenyAccess);
  auto first = ui->allStoreItems.front();
  std::string cell = "MallStoreCanvas/Items/Content/StoreItemButton " + std::to_string(first->Id);
  ASSERT_TRUE(player_.IsShown(cell));
  EXPECT_EQ(player_.TextAt(cell + "/PriceTag/Price").empty(), false);
  player_.Step(60);  // the pictures arrive
  player_.Screenshot("mall_store");

  // The expander: wider, hidden, back.
  auto* expander = ui->game_object().GetComponent<StoreExpandButtonUI>();
  ASSERT_TRUE(player_.Tap("MallStoreCanvas/ExpandButton"));
  player_.Step(20);
  // The taps follow the cycle of GetNextExpanderState. Expanded has two columns or more, Hidden
  // falls back to one, and the third tap ends where the first began.
  EXPECT_EQ(expander->state(), ExpanderState::Expanded);
  EXPECT_GE(expander->columns(), 2);
  ASSERT_TRUE(player_.Tap("MallStoreCanvas/ExpandButton"));
  player_.Step(20);
  EXPECT_EQ(expander->state(), ExpanderState::Hidden);
  EXPECT_EQ(expander->columns(), 1);
  ASSERT_TRUE(player_.Tap("MallStoreCanvas/ExpandButton"));
  player_.Step(20);
  EXPECT_EQ(expander->state(), ExpanderState::Normal);

  // A neighbour.
  ASSERT_FALSE(manager->User()->friends->empty());
  int64_t neighbour = std::stoll(manager->User()->friends->front()->id);
  // Two floors: the elevator is shown in the friend's store.
  server_.WithWorld([&](server::World& world) {
    // The second floor is set before the visit, so that it is already in the store the client is
    // about to load.
    world.FindUser(neighbour)->Floors = 2;
    return 0;
  });
  StoreOpeners::Get().VisitNeighbor(neighbour);
  ASSERT_TRUE(ReachSaleList("NeighborStore", "the neighbour's store with its list"));
  player_.Step(30);
  // The neighbour's store is another scene, so the list's UI is fetched again instead of using the
  // pointer from the mall.
  ui = MallStoreUI::Instance();
  ASSERT_FALSE(ui->allStoreItems.empty());
  EXPECT_EQ(MallStoreUI::PurchaseWindowTitle(),
            manager->User()->friends->front()->name + "'s Store");
  auto offered = ui->allStoreItems.front();
  std::string offered_cell =
      "NeighborStoreCanvas/Items/Content/StoreItemButton " + std::to_string(offered->Id);
  // The count comes from the store being visited. An item with none on sale keeps an empty label
  // rather than "x0".
  int32_t on_sale = StoreGameObject::Instance()->GetAmountForItem(offered->Id);
  EXPECT_EQ(player_.TextAt(offered_cell + "/Amount"),
            on_sale > 0 ? "x" + std::to_string(on_sale) : "");
  player_.Step(60);
  player_.Screenshot("neighbor_store");

  // The elevator stands clear of the sale list: left of it, and the cell at its height answers
  // a tap at its right edge by opening the shopper.
  engine::Vector2 lift, list_at;
  ASSERT_TRUE(player_.CentreOf("NeighborStoreCanvas/Elevator/ExpandButton", &lift));
  ASSERT_TRUE(player_.CentreOf("NeighborStoreCanvas/Items", &list_at));
  EXPECT_LT(lift.x + 56, list_at.x - 194) << "the elevator is over the sale list";
  std::string level;
  float nearest = 1e9f;
  // Finds the listed item whose cell is nearest in height to the elevator's button, where an
  // overlap would show first. Cells without a position on screen are skipped.
  for (const auto& item : ui->allStoreItems) {
    std::string cell =
        "NeighborStoreCanvas/Items/Content/StoreItemButton " + std::to_string(item->Id);
    engine::Vector2 at;
    if (player_.CentreOf(cell, &at) && std::fabs(at.y - lift.y) < nearest) {
      nearest = std::fabs(at.y - lift.y);
      level = cell;
    }
  }
  ASSERT_FALSE(level.empty());
  ASSERT_TRUE(player_.Tap(level, {150, 0}));
  // The shopper opening is the proof that the tap reached the cell and was not taken by the
  // elevator beside it.
  ASSERT_TRUE(
      player_.StepUntilShown("PopupsCanvas/MultipleItemShopperPopup/Frame/CloseButton", 120));
  player_.Step(20);
  ASSERT_TRUE(player_.Tap("PopupsCanvas/MultipleItemShopperPopup/Frame/CloseButton"));
  ASSERT_TRUE(
      player_.StepUntil([&] { return !player_.IsShown("PopupsCanvas/MultipleItemShopperPopup"); },
                        120, "the shopper closed"));
  ASSERT_TRUE(player_.Tap("NeighborStoreCanvas/Elevator/ExpandButton"));
  EXPECT_TRUE(player_.StepUntilShown("NeighborStoreCanvas/Elevator/Rotator", 60));
  player_.Screenshot("neighbor_store_elevator");
}

// A player of the social network (a guest has no neighbours button).
constexpr int64_t kSocialPlayer = 100000000900LL;
// The server and the client's SDK settings have to carry the same token and user id, or the login
// would not lead to this player. Both sides are filled from these constants.
constexpr char kSocialToken[] = "store-screen-social-token";

server::ServerOptions SocialOptions() {
  server::ServerOptions options = tests::ClientScreenTest::StandInOptions();
  options.social_demo_token = kSocialToken;
  options.social_demo_user = kSocialPlayer;
  return options;
}

class StoreScreenSocialTest : public StoreScreenTest {
 protected:
  // The SDK is set up in the constructor, which runs before SetUp, so the player is already logged
  // in when the base class starts the client.
  StoreScreenSocialTest() : StoreScreenTest(SocialOptions()) {
    sdk_.config().logged_in = true;
    sdk_.config().access_token = kSocialToken;
    sdk_.config().user_id = std::to_string(kSocialPlayer);
  }
  void SetUp() override {
    // The friends cache is reached without an instance and can outlive a test. It is dropped
    // before the client starts, so this player does not get the friends of an earlier one.
    shell::FacebookManager::DropFriendsCache();
    StoreScreenTest::SetUp();
  }
};

// From "Home" through the malls panel into a mall, and through the neighbours panel into a
// friend's store, as a player goes; one item bought in each through the shopper.
TEST_F(StoreScreenSocialTest, FromThePanelsBuyInAMallAndAtANeighbour) {
  ASSERT_NO_FATAL_FAILURE(VisitFromAPanel(
      "HomeCanvas/Buttons/MallsButton",
      "MallsCanvas/MallsPanel/Frame/Content/List/Content/Cell 0 to 2/Mall 0", "MallStore"));
  ASSERT_NO_FATAL_FAILURE(BuyFromTheSaleList("MallStoreCanvas", "mall_store_purchase"));

  ASSERT_TRUE(player_.Tap("MallStoreCanvas/HomeButton"));
  // The second visit starts from a button on the home screen, so the test waits until the scene
  // change is finished and not just until the screen appears.
  ASSERT_TRUE(
      player_.StepUntil([&] { return OnHome() && !engine_.scenes().busy(); }, 1200, "Home again"));
  player_.Step(40);
  ASSERT_NO_FATAL_FAILURE(VisitFromAPanel(
      "HomeCanvas/Buttons/NeighborsButton",
      "NeighborsCanvas/NeighborsPanel/Frame/Content/List/Content/Cell 0 to 2/Friend 0",
      "NeighborStore"));
  ASSERT_NO_FATAL_FAILURE(BuyFromTheSaleList("NeighborStoreCanvas", "neighbor_store_purchase"));
}

TEST_F(StoreScreenTest, HairSalonChooseAVersionAndBuyIt) {
  StoreOpeners::Get().VisitMall(58);
  ASSERT_TRUE(ReachSaleList("MallStore", "the hair salon"));
  player_.Step(30);
  MallStoreUI* ui = MallStoreUI::Instance();
  std::shared_ptr<model::Item> hair;
  // Takes the first hair in the list. The check below on the very first item also makes sure that
  // the salon puts hair ahead of its other goods.
  for (const auto& item : ui->allStoreItems) {
    if (item->Category == category::HAIR) {
      hair = item;
      break;
    }
  }
  ASSERT_NE(hair, nullptr) << "the salon lists hair";
  ASSERT_TRUE(ui->allStoreItems.front()->Category == category::HAIR);
  ASSERT_TRUE(
      player_.Tap("MallStoreCanvas/Items/Content/StoreItemButton " + std::to_string(hair->Id)));
  player_.Step(20);
  HairOrderModal* modal = ui->hairOrderModal.get();
  ASSERT_TRUE(modal->game_object().active_in_hierarchy());
  auto cells = modal->Cells();
  ASSERT_EQ(cells.size(), hair->HairVersionInfo->size());
  // The window opens with the first version chosen. That one is owned already, so there is nothing
  // to buy and the button stays off until another colour is picked.
  EXPECT_EQ(modal->_activatedHairVersionCell.get(), cells.front()) << "the first is chosen";
  EXPECT_TRUE(cells.front()->own) << "the free colour is owned";
  EXPECT_FALSE(modal->buyButton->interactable());

  // Choose a priced colour the player can pay for.
  HairVersionCell* chosen = nullptr;
  auto* manager = shell::GameManager::Instance();
  // Each colour has its own currency, and it is held against the matching balance. The loop does
  // not stop at a hit, so the last colour the player can pay for is used.
  for (HairVersionCell* cell : cells) {
    bool affordable = cell->currency == "Credit" ? manager->User()->Stats->Credit >= cell->price
                                                 : manager->User()->Stats->Coins >= cell->price;
    if (!cell->own && affordable) chosen = cell;
  }
  ASSERT_NE(chosen, nullptr);
  ASSERT_TRUE(player_.Tap(PathOf(chosen->game_object())));
  player_.Step(2);
  EXPECT_EQ(modal->_activatedHairVersionCell.get(), chosen);
  EXPECT_TRUE(modal->buyButton->interactable());
  player_.Step(30);
  player_.Screenshot("hair_salon");

  auto cached = manager->CachedWardrobeItems;
  const auto counters_before = ServerCounters();
  // Price, currency and version are copied before the purchase, so the checks afterwards do not
  // depend on a cell of a window that has closed by then.
  const int32_t price = chosen->price;
  const bool in_credits = chosen->currency == "Credit";
  int32_t version = chosen->version;
  ASSERT_TRUE(player_.Tap(PathOf(modal->buyButton->game_object())));
  ASSERT_TRUE(player_.StepUntil([&] { return !modal->game_object().active_self(); }, 900,
                                "the window closed after the purchase"));
  int64_t id = net::Auth::UserId();
  bool on_server = server_.WithWorld([&](server::World& world) {
    const auto& owned = *world.FindUser(id)->Wardrobe->Makeup->ItemMakeup;
    const auto* versions = owned.get(std::to_string(hair->Id));
    // Owned colours are stored per hair, under the item id as text. The entry may be missing or
    // null, and both are ruled out before the list is searched.
    return versions && *versions &&
           std::find((*versions)->begin(), (*versions)->end(), version) != (*versions)->end();
  });
  EXPECT_TRUE(on_server);
  const auto* mine = manager->User()->Wardrobe->Makeup->ItemMakeup->get(std::to_string(hair->Id));
  ASSERT_TRUE(mine && *mine) << "the closet read again holds the colour";
  EXPECT_NE(std::find((*mine)->begin(), (*mine)->end(), version), (*mine)->end());
  // The colour's own price, in its own currency; what the client shows is the server's.
  ASSERT_GT(price, 0);
  const auto counters_after = ServerCounters();
  // Just one of the two counters may move. A colour for 5 credits leaves the first as it was and
  // lowers the second by 5. The price was checked to be above zero, or this would also hold if
  // nothing had been charged.
  EXPECT_EQ(counters_after.first, counters_before.first - (in_credits ? 0 : price));
  EXPECT_EQ(counters_after.second, counters_before.second - (in_credits ? price : 0));
  EXPECT_TRUE(CountersMatch("MallStoreCanvas"));
  // The list kept from before the purchase has to be replaced by another one, which is empty, so
  // the closet cannot go on showing items without the new colour.
  EXPECT_NE(manager->CachedWardrobeItems, cached) << "the closet's cached list was emptied";
  EXPECT_TRUE(manager->CachedWardrobeItems->empty());
}

}  // namespace
}  // namespace game::store

namespace game::store {
namespace {

// The first SR picture settles the answer and later ones are not looked at. Null entries are
// skipped, and an item without such a picture gives false.
bool FirstStorePictureIs(model::Item& item, int32_t version) {
  for (const auto& asset : *item.Assets()) {
    if (asset && asset->DisplayType == model::ItemAsset::ItemAssetDisplayType::SR) {
      return asset->Version == version;
    }
  }
  return false;
}

TEST_F(StoreScreenTest, MenusListWhatTheyShould) {
  StoreGameObject* store = StoreGameObject::Instance();
  // The elevator stands at the right edge, where edit mode has its last tab and selection
  // buttons: it is there outside edit mode only.
  ASSERT_TRUE(player_.IsShown("HomeCanvas/Elevator/ExpandButton"));
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/EnterEditModeButton"));
  player_.Step(24);
  EXPECT_FALSE(player_.IsShown("HomeCanvas/Elevator"));
  // Every furniture tab lists only available items of its category.
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/FurnitureButton"));
  player_.Step(3);
  for (int32_t c : MenuCategories(model::HomeSceneCategory::FURNITURE)) {
    // The menu opens with a tab already selected, and tapping that one would close the menu. It is
    // therefore checked without a tap.
    if (c != store->ActiveCategory) {
      ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/Tabs/Tab " + std::to_string(c)));
      player_.Step(3);
    }
    EXPECT_EQ(store->ActiveCategory, c);
    for (int32_t id : store->_itemsAll) {
      auto item = store->CachedItemsData[id];
      ASSERT_NE(item, nullptr) << id;
      EXPECT_EQ(item->Category, c) << id;
      EXPECT_TRUE(IsItemAvailable(*item)) << id;
    }
  }
  player_.Screenshot("edit_mode_last_tab");
  // Tapping the selected tab closes the menu.
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/Tabs/Tab " +
                          std::to_string(store->ActiveCategory)));
  player_.Step(2);
  // Closing the menu this way also clears the category, and the menu buttons come back, so the
  // decorations menu can be opened next.
  EXPECT_EQ(store->ActiveCategory, category::NONE);
  EXPECT_TRUE(player_.IsShown("HomeCanvas/EditUI/MenuButtons/FurnitureButton"));

  // Wallpapers with a version 1 store picture, scenes with version 3.
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/DecorationsButton"));
  player_.Step(3);
  EXPECT_EQ(store->ActiveCategory, category::WALLPAPER);
  // An empty list would let the loop below pass without checking anything, so it is ruled out
  // first.
  ASSERT_FALSE(store->_itemsAll.empty());
  for (int32_t id : store->_itemsAll)
    EXPECT_TRUE(FirstStorePictureIs(*store->CachedItemsData[id], 1));
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/Tabs/Tab 994"));
  player_.Step(3);
  EXPECT_EQ(store->ActiveCategory, category::SCENES);
  ASSERT_FALSE(store->_itemsAll.empty()) << "the content has scenes";
  for (int32_t id : store->_itemsAll)
    EXPECT_TRUE(FirstStorePictureIs(*store->CachedItemsData[id], 3));
  // A decoration tapped: previewed, with its Buy or Apply button.
  int32_t scene_id = store->_itemsAll.front();
  std::string cell =
      "HomeCanvas/EditUI/TabsAndList/Items/Content/DecorationCell " + std::to_string(scene_id);
  ASSERT_TRUE(player_.Tap(cell));
  player_.Step(40);
  // The button belongs to the tapped cell, so its path is built from that cell. It has the text
  // "Buy" here, as opposed to applying a decoration.
  EXPECT_TRUE(player_.IsShown(cell + "/Body/BuyOrApplyButton"));
  EXPECT_EQ(player_.TextAt(cell + "/Body/BuyOrApplyButton"), "Buy");
  player_.Screenshot("edit_mode_scene_preview");

  // Out of edit mode the elevator is back and answers a tap.
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/TabsAndList/BackButton"));
  player_.Step(2);
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/ExitEditModeButton"));
  player_.Step(24);
  ASSERT_FALSE(store->EditMode());
  ASSERT_TRUE(player_.Tap("HomeCanvas/Elevator/ExpandButton"));
  EXPECT_TRUE(player_.StepUntilShown("HomeCanvas/Elevator/Rotator", 60));
}

// SetUp has put the player past the tutorial, so both step counters are set back to 0 in the
// client's user before edit mode is opened. The check on Tutorial() makes sure that this was
// enough.
TEST_F(StoreScreenTest, DuringTheTutorialTheShelvesTabListsTheTutorialShelfOnly) {
  shell::GameManager::Instance()->User()->Stats->TutorialStep = 0;
  shell::GameManager::Instance()->User()->Stats->MobileTutorialStep = 0;
  ASSERT_TRUE(shell::GameManager::Instance()->User()->Stats->Tutorial());
  StoreGameObject* store = StoreGameObject::Instance();
  ASSERT_TRUE(player_.Tap("HomeCanvas/Buttons/EnterEditModeButton"));
  player_.Step(24);
  ASSERT_TRUE(player_.Tap("HomeCanvas/EditUI/MenuButtons/FurnitureButton"));
  player_.Step(3);
  EXPECT_EQ(store->_itemsAll, std::vector<int32_t>{34});
  // The quantities run in parallel with the item list, one for each entry, so a single shelf has a
  // single 0.
  EXPECT_EQ(store->_quantitiesAll, std::vector<int32_t>{0});
}

TEST_F(StoreScreenTest, AVipMallRefusesAPlayerOutsideTheClub) {
  auto* manager = shell::GameManager::Instance();
  ASSERT_FALSE(manager->User()->IsVip);
  std::shared_ptr<model::Mall> vip;
  // Needs a VIP mall that has an Overlay. The last one found is used, and the test fails right
  // away if the catalogue has none.
  for (const auto& mall : manager->CatalogueController()->GetVipMalls()) {
    if (mall->Overlay) vip = mall;
  }
  ASSERT_NE(vip, nullptr);
  StoreOpeners::Get().VisitMall(std::stoll(*vip->Id));
  // Waits for the scene and its list panel to be shown. It does not ask for the sale list to be
  // reached, as the other visits do.
  ASSERT_TRUE(player_.StepUntil([&] { return OnScene("MallStore", "MallStoreCanvas/Items"); }, 1200,
                                "the VIP mall"));
  player_.Step(20);
  EXPECT_TRUE(MallStore::Instance()->DenyAccess);
  EXPECT_TRUE(player_.IsShown("MallStoreCanvas/NonVipBlocker"));
  // The refusal covers the screen with the blocker, and the camera is held as well, so the store
  // behind it cannot be zoomed.
  EXPECT_FALSE(QLHomeCameraDrag::Instance()->AllowZoom());
  player_.Screenshot("mall_store_vip_refused");
}

}  // namespace
}  // namespace game::store

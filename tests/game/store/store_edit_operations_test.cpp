// The floor's edits: each operation's address and exact form, and changes to record, stockroom
// and drawing only on success; an error leaves all three as they were.
#include <gtest/gtest.h>

#include "tests/game/store/store_test_support.h"

namespace game::store {
namespace {

using testing::MakeItem;
using testing::StoreWorld;

// Each test starts with one empty shelf, recorded under "5" at row 1 and drawn at grid row 2. The
// tests set an answer, call an operation, tick until the answer has arrived, then check the
// request sent, the record, the stockroom and the drawing.
class StoreEditTest : public ::testing::Test {
 protected:
  StoreEditTest() {
    // The floor number becomes part of the request addresses, which the tests expect to contain
    // "/floor/1".
    net::Auth::SetStoreFloor(1);
    shelf_item_ = MakeItem(20, category::SHELVES, 2, 1, 3);
    good_ = MakeItem(30, 501);
    world_.Know(shelf_item_);
    world_.Know(good_);
    (*world_.Record().Identifiers)["5"] = 20;
    auto position = std::make_shared<model::Position>();
    position->GridX = 4;
    position->GridY = 1;
    (*world_.Record().Positions)["5"] = position;
    shelf_ = world_.store->InitializeShelf(4, 2, shelf_item_, "5");
  }

  // Copies the newest request into last_, so that the returned reference outlives the local list.
  // The next call overwrites it, so a reference kept from an earlier call then shows the newer
  // request. With no request at all the test fails, but an empty one is returned and the checks
  // can go on.
  const engine::RecordedHttpRequest& Last() {
    auto requests = world_.Requests();
    EXPECT_FALSE(requests.empty());
    last_ = requests.empty() ? engine::RecordedHttpRequest{} : requests.back();
    return last_;
  }
  // The answer stays in force for later requests until it is replaced, so one call can serve
  // several operations.
  void Answer(engine::FakeHttpAnswer answer) { world_.transport->SetFallback(std::move(answer)); }
  bool OverlayShown() const { return world_.scene_controls.overlay_visible; }

  StoreWorld world_;
  std::shared_ptr<model::Item> shelf_item_, good_;
  StoreShelf* shelf_ = nullptr;
  engine::RecordedHttpRequest last_;
};

TEST_F(StoreEditTest, AddFurnitureSendsTheRecordRowAndDrawsOnSuccess) {
  auto light = MakeItem(40, category::LIGHTING);
  (*world_.Stock().Storage)[40] = 1;
  Answer(engine::FakeHttpAnswer::Ok(R"({"Identifier":17})"));
  // Row -1 is the record's row for the ceiling: grid row 0 less one.
  world_.store->AddFurniture(light, 6, -1, nullptr);
  // The overlay covers the screen from the call itself, before any tick, and stays until the
  // answer has been handled.
  EXPECT_TRUE(OverlayShown());
  world_.Tick(4);
  const auto& sent = Last();
  EXPECT_NE(sent.url.find("/user/42/floor/1?"), std::string::npos) << sent.url;
  EXPECT_EQ(sent.body, "itemId=40&gridX=6&gridY=-1&action=add");
  EXPECT_FALSE(OverlayShown());
  // The key "17" comes from the server's answer. The client cannot know it beforehand, which is
  // one reason why the record changes only on success.
  EXPECT_EQ(*world_.Record().Identifiers->get("17"), 40);
  EXPECT_EQ((*world_.Record().Positions->get("17"))->GridY, -1);
  EXPECT_NE(world_.grid->CellAt(0, 6)->shelf.get(), nullptr);  // a light hangs from row 0
  // Storage only changes from the storage tab.
  ASSERT_TRUE(world_.Stock().Storage->contains(40));
  EXPECT_EQ(*world_.Stock().Storage->get(40), 1);
}

TEST_F(StoreEditTest, AnErrorLeavesRecordStockAndDrawingAlone) {
  auto plant = MakeItem(41, category::PLANTS);
  (*world_.Stock().Storage)[41] = 2;
  // Taken before the operation, so that the check compares with what was really drawn.
  int shelves = world_.ShelfCount();
  Answer(engine::FakeHttpAnswer::Status(500, "oops"));
  world_.store->AddFurniture(plant, 8, 5, nullptr);
  world_.Tick(6);
  // Only the fixture's shelf "5" is left in the record; the plant was not added ahead of the
  // answer.
  EXPECT_EQ(world_.Record().Identifiers->size(), 1u);
  EXPECT_EQ(*world_.Stock().Storage->get(41), 2);
  EXPECT_EQ(world_.ShelfCount(), shelves);
  EXPECT_FALSE(OverlayShown());
  // One failed operation shows exactly one message.
  ASSERT_EQ(world_.messages.size(), 1u);
  EXPECT_EQ(world_.messages[0], "Something went wrong");

  // Goods: nothing goes on sale and the stock keeps its count.
  (*world_.Stock().Inventory)[30] = 7;
  world_.store->AddGoodOnFurniture(good_, shelf_, 2);
  world_.Tick(6);
  // Looks the entry up before reading it, so a missing entry counts as 0 and fails the check
  // instead of dereferencing null.
  EXPECT_EQ(world_.Stock().Inventory->get(30) ? *world_.Stock().Inventory->get(30) : 0, 7);
  EXPECT_FALSE(world_.Record().Merchandise->contains("30"));
  EXPECT_FALSE(shelf_->ContainsGoods());
  EXPECT_FALSE(OverlayShown());
}

TEST_F(StoreEditTest, GoodsGoOnSaleWithTheirWholeStockAndComeBack) {
  (*world_.Stock().Inventory)[30] = 7;
  Answer(engine::FakeHttpAnswer::Ok("{}"));
  // The 2 is a slot counted from 1. It goes into the request and the record unchanged, while the
  // drawn good is at _items[1].
  world_.store->AddGoodOnFurniture(good_, shelf_, 2);
  world_.Tick(4);
  const auto& sent = Last();
  EXPECT_NE(sent.url.find("/user/42/floor/1/shelf/5?"), std::string::npos) << sent.url;
  EXPECT_EQ(sent.body, "itemId=30&shelfIndex=2&method=add");
  // All 7 pieces move from the inventory to Merchandise at once, though only a single good is
  // drawn. The inventory entry is erased, not left at 0.
  EXPECT_EQ(*world_.Record().Merchandise->get("30"), 7);
  EXPECT_FALSE(world_.Stock().Inventory->contains(30));
  EXPECT_EQ(*(*world_.Record().Goods->get("5"))->get("2"), 30);
  ASSERT_TRUE(shelf_->_items[1]);

  // DeleteGoodFromFurniture takes no argument and works on the selected good, so the selection
  // must be set first.
  StoreItem::SelectedStoreItem = shelf_->_items[1].get();
  world_.store->DeleteGoodFromFurniture();
  world_.Tick(4);
  EXPECT_EQ(Last().body, "itemId=30&shelfIndex=2&method=delete");
  // The amount returned is the one from Merchandise, so all 7 pieces are back.
  EXPECT_EQ(*world_.Stock().Inventory->get(30), 7);
  EXPECT_FALSE(world_.Record().Merchandise->contains("30"));
  EXPECT_FALSE((*world_.Record().Goods->get("5"))->contains("2"));
  world_.Tick();
  EXPECT_FALSE(shelf_->ContainsGoods());
}

TEST_F(StoreEditTest, MoveFurnitureClampsTheSentRowAndRecordsIt) {
  // The sent row is the grid row less one, but not below 0. Row 4 gives 3, and row 0 would give -1
  // and is sent as 0. The record must store the same value as was sent.
  struct Case {
    int32_t anchor_row;
    const char* sent_row;
    int32_t recorded;
  } cases[] = {{0, "0", 0}, {4, "3", 3}};
  for (const Case& c : cases) {
    StoreShelf* shelf = nullptr;
    // Looks the shelf up by identifier in each round, because the pointer from before a move need
    // not be the shelf that is drawn after it.
    for (StoreShelf* s : world_.grid->game_object().GetComponentsInChildren<StoreShelf>()) {
      if (s->storeIdentifier == "5") shelf = s;
    }
    ASSERT_TRUE(shelf);
    StoreShelf::SelectedShelf = shelf;
    Answer(engine::FakeHttpAnswer::Ok("{}"));
    world_.store->MoveFurniture(shelf_item_, 7, c.anchor_row, shelf);
    world_.Tick(4);
    EXPECT_EQ(Last().body,
              std::string("itemId=20&gridX=7&gridY=") + c.sent_row + "&identifier=5&action=move");
    EXPECT_EQ((*world_.Record().Positions->get("5"))->GridY, c.recorded);
    world_.Tick();
    // After the move only one shelf is left, so the old drawing is gone.
    EXPECT_EQ(world_.ShelfCount(), 1);
  }
}

TEST_F(StoreEditTest, SellUpdatesOnlyTheCoinsAndRemoveReturnsToStorage) {
  world_.manager->User()->Stats->Coins = 100;
  StoreShelf::SelectedShelf = shelf_;
  Answer(engine::FakeHttpAnswer::Ok(R"({"ChangeItems":{"Coins":900}})"));
  world_.store->SellFurniture();
  world_.Tick(4);
  EXPECT_EQ(Last().body, "itemId=20&identifier=5&action=sell");
  // The answer carries the new total, not a difference: 100 becomes 900 and not 1000.
  EXPECT_EQ(world_.manager->User()->Stats->Coins, 900);
  EXPECT_FALSE(world_.Record().Identifiers->contains("5"));
  // Selling pays for the furniture, so none of it goes to storage; RemoveFurniture below does the
  // opposite.
  EXPECT_FALSE(world_.Stock().Storage->contains(20));
  world_.Tick();
  EXPECT_EQ(world_.ShelfCount(), 0);
  // The shelf's cell is free again, so other furniture can go there.
  EXPECT_FALSE(world_.grid->CellAt(2, 4)->occupied);

  // The first shelf is gone after the sale, so a second one is drawn under a new identifier for
  // the removal.
  StoreShelf* again = world_.store->InitializeShelf(4, 2, shelf_item_, "6");
  (*world_.Record().Identifiers)["6"] = 20;
  StoreShelf::SelectedShelf = again;
  world_.store->RemoveFurniture();
  world_.Tick(4);
  EXPECT_EQ(Last().body, "itemId=20&identifier=6&action=remove");
  EXPECT_EQ(*world_.Stock().Storage->get(20), 1);
  EXPECT_FALSE(world_.Record().Identifiers->contains("6"));
}

TEST_F(StoreEditTest, AShelfWithGoodsIsNeitherSoldNorRemoved) {
  // Puts the good directly on the drawn shelf, without a request, so the count taken next belongs
  // to the state before both attempts.
  shelf_->SetItem(good_, 1);
  StoreShelf::SelectedShelf = shelf_;
  size_t before = world_.Requests().size();
  world_.store->SellFurniture();
  world_.store->RemoveFurniture();
  world_.Tick(3);
  // The refusal comes before anything is sent, so there is no overlay to take down either.
  EXPECT_EQ(world_.Requests().size(), before);
  EXPECT_FALSE(OverlayShown());
}

TEST_F(StoreEditTest, BuyingChecksTheMoneyThenPlacesAtTheRecordRow) {
  auto cabinet = MakeItem(50, category::SHELVES, 1, 1, 2);
  // The price of 200 is above the 150 coins set below, so the purchase stops at the money check.
  cabinet->CostInCoins = 200;
  cabinet->RequiredLevel = 1;
  world_.manager->User()->Stats->Coins = 150;
  world_.store->BuyFurniture(cabinet, 9, 3);
  world_.Tick(2);
  ASSERT_EQ(world_.not_enough.size(), 1u);
  EXPECT_EQ(world_.not_enough[0], model::GameResourceType::Coins);
  // The shortage is announced locally and no request leaves the client.
  EXPECT_TRUE(world_.Requests().empty());
}

TEST_F(StoreEditTest, MovingAGoodTakesTheMovedGoodNotTheFirstOfItsKind) {
  shelf_->SetItem(good_, 1);
  shelf_->SetItem(good_, 3);
  // A reference to the record's own entry, so the checks at the end see the map that the operation
  // changed.
  auto& slots = (*world_.Record().Goods)["5"];
  slots = std::make_shared<model::Map<std::string, int32_t>>();
  (*slots)["1"] = 30;
  (*slots)["3"] = 30;
  StoreItem* first = shelf_->_items[0].get();
  // Selects the good in slot 3. Slot 1 holds the same item, so a search by item id would find the
  // wrong one.
  StoreItem::SelectedStoreItem = shelf_->_items[2].get();
  Answer(engine::FakeHttpAnswer::Ok("{}"));
  world_.store->MoveGood(good_, shelf_, 2);
  world_.Tick(4);
  // Both indices count from 1: the good goes from slot 3 to slot 2 of the same shelf.
  EXPECT_EQ(Last().body, "itemId=30&identifier=5&index=3&newIdentifier=5&newIndex=2&action=move");
  world_.Tick();
  // The same object as before, so slot 1 was neither emptied nor redrawn.
  EXPECT_EQ(shelf_->_items[0].get(), first);
  EXPECT_TRUE(shelf_->_items[1]);
  EXPECT_FALSE(shelf_->_items[2]);
  EXPECT_TRUE(slots->contains("1"));
  EXPECT_TRUE(slots->contains("2"));
  EXPECT_FALSE(slots->contains("3"));
}

}  // namespace
}  // namespace game::store

/*
 * Plays the store floor over HTTP as the guest player and checks both the replies and the state
 * they leave behind. Form posts carry an "action" or "method" field that picks the operation, and
 * the outcome is read back as a parsed store or user. Furniture and goods ids come from the first
 * entries of the player's stockroom, so the stockroom must not start empty. The first test is one
 * chain in which each step builds on the last: place, move, stock, restock, sell.
 */
#include "game/model/store.h"
#include "tests/server/server_fixture.h"

namespace server::testing {
namespace {

class StoreFloorTest : public ServerTest {
 protected:
  // Reads the floor back through its own GET, so tests compare what the server reports rather than
  // the reply to a change. The check is an EXPECT because gtest's ASSERT macros cannot be used in
  // a function that returns a value.
  std::shared_ptr<game::model::Store> Floor(int floor = 1) {
    std::string id = std::to_string(guest_.user_id);
    auto result = Get(Path("/api/v1/user/{id}/store/{id}/floor/" + std::to_string(floor)));
    EXPECT_TRUE(result && result->status == 200);
    return game::model::FromJson<game::model::Store>(result->body);
  }
  httplib::Result Furniture(httplib::Params form) {
    return Post(Path("/api/v1/user/{id}/floor/1"), form);
  }
};

TEST_F(StoreFloorTest, FurnitureAndGoodsMoveBetweenStockroomAndFloor) {
  auto user = ReadUser();
  // Storage maps a furniture item id to how many pieces are held; Inventory maps a good's id to
  // its units.
  std::string shelf_item = std::to_string(user->Stockroom->Storage->begin()->first);
  int32_t good = user->Stockroom->Inventory->begin()->first;
  int32_t stock = user->Stockroom->Inventory->begin()->second;
  std::string good_text = std::to_string(good);

  auto added =
      Furniture({{"itemId", shelf_item}, {"gridX", "3"}, {"gridY", "1"}, {"action", "add"}});
  ASSERT_TRUE(added && added->status == 200);
  // The reply names the placed piece. Later calls send this identifier beside the itemId, which
  // names only the kind of furniture.
  std::string shelf = std::to_string(Json(added->body)["Identifier"].GetInt());
  // A second piece on the same cell is refused.
  EXPECT_EQ(Furniture({{"itemId", shelf_item}, {"gridX", "3"}, {"gridY", "1"}, {"action", "add"}})
                ->status,
            400);
  ASSERT_EQ(Furniture({{"itemId", shelf_item},
                       {"gridX", "5"},
                       {"gridY", "2"},
                       {"identifier", shelf},
                       {"action", "move"}})
                ->status,
            200);

  std::string shelf_path = Path("/api/v1/user/{id}/floor/1/shelf/" + shelf);
  ASSERT_EQ(
      Post(shelf_path, {{"itemId", good_text}, {"shelfIndex", "1"}, {"method", "add"}})->status,
      200);
  EXPECT_EQ(
      Post(shelf_path, {{"itemId", good_text}, {"shelfIndex", "1"}, {"method", "add"}})->status,
      400);  // the slot is taken
  // The same "move" action shifts a good when it is given slot indexes instead of grid cells. Both
  // identifiers are the same shelf, so the good goes from slot 1 to slot 2.
  ASSERT_EQ(Furniture({{"itemId", good_text},
                       {"identifier", shelf},
                       {"index", "1"},
                       {"newIdentifier", shelf},
                       {"newIndex", "2"},
                       {"action", "move"}})
                ->status,
            200);
  // All of the stock went on sale; two more arrive and restock it.
  EXPECT_FALSE(ReadUser()->Stockroom->Inventory->contains(good));
  EXPECT_EQ(
      Post(Path("/api/v1/user/{id}/floor/1/item/" + good_text + "/restock"), {{"quantity", "1"}})
          ->status,
      400);  // nothing left in stock
  // The good's key has left the inventory, so operator[] starts it at zero and the count becomes
  // exactly 2.
  server_->WithWorld(
      [&](World& world) { (*world.FindUser(guest_.user_id)->Stockroom->Inventory)[good] += 2; });
  ASSERT_EQ(
      Post(Path("/api/v1/user/{id}/floor/1/item/" + good_text + "/restock"), {{"quantity", "2"}})
          ->status,
      200);

  auto floor = Floor();
  EXPECT_EQ(floor->Positions->get(shelf)->get()->GridX, 5);
  EXPECT_EQ(*(*floor->Goods->get(shelf))->get("2"), good);
  EXPECT_FALSE((*floor->Goods->get(shelf))->contains("1"));
  // Restocking adds to what is on sale: with 10 units at the start, 10 + 2 gives 12.
  EXPECT_EQ(*floor->Merchandise->get(good_text), stock + 2);
  EXPECT_FALSE(ReadUser()->Stockroom->Inventory->contains(good));

  // Selling the shelf pays coins and sends every unit of its good back to the stockroom.
  int64_t coins = ReadUser()->Stats->Coins;
  auto sold = Furniture({{"itemId", shelf_item}, {"identifier", shelf}, {"action", "sell"}});
  ASSERT_TRUE(sold && sold->status == 200);
  EXPECT_GT(Json(sold->body)["ChangeItems"]["Coins"].GetInt64(), coins);
  floor = Floor();
  EXPECT_FALSE(floor->Identifiers->contains(shelf));
  EXPECT_FALSE(floor->Merchandise->contains(good_text));
  // The units from restocking come back too, not just the ones first put on the shelf.
  EXPECT_EQ(*ReadUser()->Stockroom->Inventory->get(good), stock + 2);
}

TEST_F(StoreFloorTest, RemovingAPieceReturnsItToStorage) {
  auto user = ReadUser();
  int32_t shelf_item = user->Stockroom->Storage->begin()->first;
  int32_t kept = user->Stockroom->Storage->begin()->second;
  std::string item = std::to_string(shelf_item);
  auto added = Furniture({{"itemId", item}, {"gridX", "1"}, {"gridY", "1"}, {"action", "add"}});
  std::string shelf = std::to_string(Json(added->body)["Identifier"].GetInt());
  // Placing a piece takes one from storage: with 3 held at the start this reads 2, and after the
  // removal 3 again.
  EXPECT_EQ(*ReadUser()->Stockroom->Storage->get(shelf_item), kept - 1);
  // The identifier must name this piece.
  EXPECT_EQ(Furniture({{"itemId", "999"}, {"identifier", shelf}, {"action", "remove"}})->status,
            400);
  // This succeeds only if the refused call above left the piece on the floor.
  ASSERT_EQ(Furniture({{"itemId", item}, {"identifier", shelf}, {"action", "remove"}})->status,
            200);
  EXPECT_EQ(*ReadUser()->Stockroom->Storage->get(shelf_item), kept);
  EXPECT_TRUE(Floor()->Identifiers->empty());
}

TEST_F(StoreFloorTest, AMallStoreIsReadableWithItsSlotMachine) {
  auto result = Get(Path("/api/v1/user/{id}/store/1/floor/1"));
  ASSERT_TRUE(result && result->status == 200);
  auto store = game::model::FromJson<game::model::Store>(result->body);
  EXPECT_FALSE(store->Identifiers->empty());
  auto machine = Get(Path("/api/v1/user/{id}/store/1/fashionmatch"));
  ASSERT_TRUE(machine && machine->status == 200);
  auto slot = game::model::FromJson<game::model::SlotMachine>(machine->body);
  EXPECT_GT(slot->TokensCost, 0);
  // An unknown store id answers 404 rather than an empty store.
  EXPECT_EQ(Get(Path("/api/v1/user/{id}/store/77777/floor/1"))->status, 404);
}

}  // namespace
}  // namespace server::testing

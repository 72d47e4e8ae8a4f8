// Drawing a store record: record rows to grid rows, skipped slots, merchandise entries made, a
// second drawing that replaces the first, sold goods with their clouds, the amounts on sale and
// the decoration placements.
#include <gtest/gtest.h>

#include "game/shell/pictures/asset_bundle_keeper.h"
#include "tests/game/store/store_test_support.h"

namespace game::store {
namespace {

using testing::MakeItem;
using testing::Picture;
using testing::StoreWorld;

// The constructor only fills the record and the known items; nothing is drawn until a test calls
// InitializeShelf or ShowStore. The shelf, item 20, is 2 cells wide, 1 high and has 3 slots. Its
// identifier "5" is the key that joins its entries in Identifiers, Positions and Goods.
class StoreDisplayTest : public ::testing::Test {
 protected:
  StoreDisplayTest() {
    model::Store& store = world_.Record();
    shelf_item_ = MakeItem(20, category::SHELVES, 2, 1, 3);
    good_ = MakeItem(30, 501);
    world_.Know(shelf_item_);
    world_.Know(good_);
    (*store.Identifiers)["5"] = 20;
    auto position = std::make_shared<model::Position>();
    position->GridX = 4;
    // Record rows count one less than grid rows, so GridY 2 is grid row 3. That is why the tests
    // pass 3 to InitializeShelf for this shelf and look for it in cell (3, 4).
    position->GridY = 2;
    (*store.Positions)["5"] = position;
    auto slots = std::make_shared<model::Map<std::string, int32_t>>();
    (*slots)["0"] = 30;  // not a slot
    (*slots)["1"] = 30;
    (*slots)["4"] = 30;  // past the slot count
    (*store.Goods)["5"] = slots;
  }
  void Show() {
    // The catalogue is the test's: the controller looks items up in what it knows.
    auto known = world_.store->DataItems;
    world_.store->ShowStore();
    for (auto& [id, item] : known) world_.store->DataItems[id] = item;
  }

  StoreWorld world_;
  std::shared_ptr<model::Item> shelf_item_, good_;
};

// Passing identifier "5" lets InitializeShelf find the shelf's goods in the record as well as draw
// the shelf. Of the three recorded slots only "1" yields a good, as valid slots run from 1 to 3.
TEST_F(StoreDisplayTest, RecordRowsSlotsAndMerchandise) {
  StoreShelf* shelf = world_.store->InitializeShelf(4, 3, shelf_item_, "5");
  ASSERT_TRUE(shelf);
  EXPECT_EQ(shelf->cell->row, 3);
  EXPECT_EQ(world_.GoodCount(), 1);
  // Slots count from 1 in the record but _items counts from 0, so slot "1" is found at index 0.
  EXPECT_TRUE(shelf->_items[0]);
  // The fixture adds no Merchandise entry, so this one was made while drawing, with an amount of
  // 1.
  EXPECT_EQ(*world_.Record().Merchandise->get("30"), 1);
  EXPECT_EQ(world_.store->GetAmountForItem(30), 1);
  EXPECT_EQ(world_.store->GetAmountForItem(31), 0);
  world_.store->IsMallStore = true;
  // In a mall store the amount is -1 even though the Merchandise entry of 1 from above is still
  // there.
  EXPECT_EQ(world_.store->GetAmountForItem(30), -1);
}

TEST_F(StoreDisplayTest, ASecondDrawingReplacesTheFirst) {
  world_.store->InitializeShelf(4, 3, shelf_item_, "5");
  world_.store->ClearFloor();
  world_.store->InitializeShelf(4, 3, shelf_item_, "5");
  // A tick passes between a removal and the object count, here as in the other tests.
  world_.Tick();
  EXPECT_EQ(world_.ShelfCount(), 1);
  EXPECT_EQ(world_.GoodCount(), 1);
  int occupied = 0;
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 21; ++c) occupied += world_.grid->CellAt(r, c)->occupied ? 1 : 0;
  }
  // One 2 x 1 shelf takes cells (3, 4) and (3, 5). Both drawings use the same two cells, so the
  // count also shows that clearing the first did not leave the cells of the second marked free.
  EXPECT_EQ(occupied, 2);
}

TEST_F(StoreDisplayTest, ShowStoreTwiceDrawsOnce) {
  // Without catalogue items ShowStore draws nothing of its own; what InitializeShelf drew before
  // goes with the first call.
  world_.store->InitializeShelf(4, 3, shelf_item_, "5");
  // An entry without a renderer: ShowStore has to empty the list without relying on each entry
  // having one.
  world_.store->StoreStruct.push_back({99, category::WALLPAPER, nullptr});
  world_.store->ShowStore();
  world_.Tick();
  EXPECT_EQ(world_.ShelfCount(), 0);
  EXPECT_TRUE(world_.store->StoreStruct.empty());
  // The cell must be given back along with the shelf, or the place would stay blocked with nothing
  // drawn on it.
  EXPECT_FALSE(world_.grid->CellAt(3, 4)->occupied);
}

TEST_F(StoreDisplayTest, SoldGoodsLowerTheCountThenLeaveWithClouds) {
  StoreShelf* shelf = world_.store->InitializeShelf(4, 3, shelf_item_, "5");
  ASSERT_TRUE(shelf);
  (*world_.Record().Merchandise)["30"] = 2;
  // Item 77 has no Merchandise entry. It stands for a sale of something that is not on this floor
  // and must not disturb the handling of 30.
  auto sold = std::make_shared<model::List<int64_t>>(model::List<int64_t>{30, 77});
  world_.store->RemoveSoldItems(sold);
  EXPECT_EQ(*world_.Record().Merchandise->get("30"), 1);
  // The amount went from 2 to 1, so the good stays on the shelf; it goes only when the last piece
  // is sold.
  EXPECT_EQ(world_.GoodCount(), 1);
  world_.store->RemoveSoldItems(sold);
  world_.Tick();
  // At the last piece the entry is erased, not kept at 0.
  EXPECT_FALSE(world_.Record().Merchandise->contains("30"));
  EXPECT_EQ(world_.GoodCount(), 0);
  // The first slot holding the item goes, and only that one.
  EXPECT_FALSE((*world_.Record().Goods->get("5"))->contains("0"));
  EXPECT_TRUE((*world_.Record().Goods->get("5"))->contains("1"));
  EXPECT_NE(engine::GameObject::Find("Clouds"), nullptr);
  // The test world runs 32 ticks to the second, so this waits the clouds' whole lifetime plus 4
  // spare ticks.
  world_.Tick(static_cast<int>(StoreGameObject::kCloudsSeconds * 32) + 4);
  EXPECT_EQ(engine::GameObject::Find("Clouds"), nullptr);
  world_.store->RemoveSoldItems(nullptr);  // nothing to do
}

TEST_F(StoreDisplayTest, DecorationPlacements) {
  // Version and index both affect the placement. With the 5.12 x 2.56 picture used below, the
  // version 3 floor at index 1 sits at y = 1.28 - 4.6 = -3.32, where 1.28 is half the picture's
  // height. Only the version 1 wallpaper is tiled.
  struct Case {
    int32_t category, version, index;
    engine::Vector3 position;
    int32_t order;
    bool tiled;
  } cases[] = {
      {category::FLOOR, 1, 0, {0, -3.87f, 0}, sorting::Floor, false},
      {category::WALLPAPER, 1, 0, {0, 0, 0}, sorting::Wall, true},
      {category::FLOOR, 3, 1, {10.24f, 1.28f - 4.6f, 0}, sorting::Floor, false},
      {category::WALLPAPER, 3, 1, {10.24f, 0, 0}, sorting::Wall, false},
  };
  for (const Case& c : cases) {
    auto item = MakeItem(60 + c.version, c.category);
    auto asset = std::make_shared<model::ItemAsset>();
    asset->DisplayType = model::ItemAsset::ItemAssetDisplayType::SR;
    asset->Version = c.version;
    item->Assets()->push_back(asset);
    // Each case starts from an empty list, so that entry 0 below is the one Render has just added.
    world_.store->StoreStruct.clear();
    world_.store->Render(item, c.index, Picture(5.12f, 2.56f));
    ASSERT_EQ(world_.store->StoreStruct.size(), 1u);
    engine::SpriteRenderer* r = world_.store->StoreStruct[0].Renderer.get();
    ASSERT_TRUE(r);
    engine::Vector3 p = r->transform().local_position();
    EXPECT_NEAR(p.x, c.position.x, 1e-4) << c.category << "/" << c.version;
    EXPECT_NEAR(p.y, c.position.y, 1e-4) << c.category << "/" << c.version;
    EXPECT_EQ(r->sorting_order(), c.order);
    EXPECT_EQ(r->draw_mode() == engine::SpriteDrawMode::kTiled, c.tiled);
    if (c.category == category::FLOOR && c.version == 1) {
      // The version 1 floor is stretched to a fixed size whatever the picture measures: 14.65 /
      // 5.12 gives a scale of about 2.861 across, and 4.6 / 2.56 about 1.797 up.
      EXPECT_NEAR(r->transform().local_scale().x * 5.12f, 14.65f, 1e-3);
      EXPECT_NEAR(r->transform().local_scale().y * 2.56f, 4.6f, 1e-3);
    }
  }
}

TEST_F(StoreDisplayTest, PreviewsWaitForTheLastOneAndAFailedDownloadFreesThem) {
  auto wall = MakeItem(70, category::WALLPAPER);
  auto asset = std::make_shared<model::ItemAsset>();
  asset->Id = 700;
  asset->DisplayType = model::ItemAsset::ItemAssetDisplayType::SR;
  asset->Version = 1;
  wall->Assets()->push_back(asset);
  // The connection error is what ends the loading here, so the test covers the path on which no
  // picture arrives.
  world_.transport->SetFallback(engine::FakeHttpAnswer::ConnectionError());
  world_.store->SetCustomizationVisual(wall, category::WALLPAPER);
  // The flag goes up within the call, before any tick, so a second preview in the same frame
  // already finds it set.
  EXPECT_TRUE(world_.store->ApplyingTemporaryCustomization);
  world_.store->SetCustomizationVisual(wall, category::FLOOR);  // ignored while loading
  world_.Tick(20);
  // If a failed download left the flag up, each later preview would be ignored like the FLOOR one
  // above.
  EXPECT_FALSE(world_.store->ApplyingTemporaryCustomization);
}

TEST_F(StoreDisplayTest, ACounterWithoutAnAnchorCellIsGuarded) {
  // The grid has 21 columns, so no column can hold an item 30 wide and the counter gets no anchor
  // cell.
  auto counter = MakeItem(80, category::COUNTER, 30, 1);  // wider than the floor
  auto till = MakeItem(81, category::REGISTER);
  world_.Know(counter);
  world_.Know(till);
  world_.Record().Customization->Counter = 80;
  world_.Record().Customization->Register = 81;
  world_.store->CustomizeCounter(80);
  // The register is customized after the counter failed to appear, so this call also has to cope
  // with having no drawn counter.
  world_.store->CustomizeRegister(81);
  world_.Tick();
  EXPECT_EQ(world_.ShelfCount(), 0);
  EXPECT_EQ(world_.GoodCount(), 0);
}

}  // namespace
}  // namespace game::store

// The grid: anchor clamps (and the explicit bounds check), cell positions, occupancy, the
// highlight rules for furniture and goods, slots, the goods layout and the exact good removed.
#include <gtest/gtest.h>

#include <optional>

#include "engine/input/pointer_event_data.h"
#include "tests/game/store/store_test_support.h"

namespace game::store {
namespace {

using testing::MakeItem;
using testing::Picture;
using testing::StoreWorld;

// The grid has rows 0 to 6 and columns 0 to 20. An item that runs past the far end is pulled back:
// 4 wide at column 19 would end at 22, so it starts at 21 - 4 = 17. A negative start whose end is
// inside is not pulled in but fails. At column -1 and 3 wide the end is column 1, so there is no
// anchor.
TEST(StoreGridAnchor, ClampsIntoTheGridOrFails) {
  struct Case {
    const char* what;
    int32_t x, y, category, w, h;
    // Mind the order: the input is x, y but the anchor is row, column. Floor items keep their row
    // whatever their height, which is why the 2 x 3 rug may stay in row 6.
    std::optional<std::pair<int32_t, int32_t>> anchor;  // row, column
  } cases[] = {
      {"four wide at column 19 ends at 20", 19, 2, category::SHELVES, 4, 1, {{2, 17}}},
      {"three high wall item at row 5 moves to row 4", 3, 5, category::SHELVES, 1, 3, {{4, 3}}},
      {"ceiling item keeps its row", 5, 0, category::LIGHTING, 1, 1, {{0, 5}}},
      {"floor item 2 x 3 keeps row 6", 3, 6, category::RUGS, 2, 3, {{6, 3}}},
      {"negative column still inside at its end", -1, 2, category::SHELVES, 3, 1, std::nullopt},
      {"row below the grid for a one-high item", 2, 9, category::SHELVES, 1, 1, {{6, 2}}},
      {"negative row whose end is inside", 2, -1, category::SHELVES, 1, 2, std::nullopt},
  };
  for (const Case& c : cases) {
    auto item = MakeItem(1, c.category, c.w, c.h);
    EXPECT_EQ(StoreGrid::AnchorFor(c.x, c.y, *item, c.category), c.anchor) << c.what;
  }
}

TEST(StoreGridAnchor, AFailureGivesNoCellAndOneRemoteLogPost) {
  StoreWorld world;
  world.transport->Route("/app/log", engine::FakeHttpAnswer::Ok());
  auto item = MakeItem(77, category::SHELVES, 3, 1);
  // Uses the failing case from the anchor table, a negative column whose end is inside. The caller
  // gets null and has to check for it.
  EXPECT_EQ(world.grid->GetCell(-1, 2, *item, item->Category), nullptr);
  world.Tick(3);
  auto posts = world.RemoteLog();
  // Exactly one post, so a failed lookup is not reported again by other steps.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "StoreGrid.GetCell");
  EXPECT_NE(posts[0].text.find(". Details storeId:"), std::string::npos) << posts[0].text;
  EXPECT_NE(posts[0].text.find(", gridX: -1, gridY: 2, item: 77 (Method: GetCell"),
            std::string::npos)
      << posts[0].text;
}

TEST(StoreCellPosition, FollowsTheFormulaThenTheTypeOffset) {
  // x is 62 * column + 80 and y is -62 * (row + 1). Cell (3, 5) therefore lies at 390, -248.
  EXPECT_EQ(StoreCell::GetPosition(0, 0), (engine::Vector3{80, -62, 1}));
  EXPECT_EQ(StoreCell::GetPosition(3, 5), (engine::Vector3{62 * 5 + 80, -62 * 4, 1}));
  StoreWorld world;
  StoreCell* wall = world.grid->CellAt(2, 4);
  StoreCell* floor = world.grid->CellAt(6, 4);
  ASSERT_TRUE(wall && floor);
  // The type adds a small offset to the formula: the wall cell in row 2 lies at -186 + 0.61 =
  // -185.39 and the floor cell in row 6 at -434 + 0.47 = -433.53.
  EXPECT_NEAR(wall->transform().local_position().y, -62 * 3 + 0.61f, 1e-4);
  EXPECT_NEAR(floor->transform().local_position().y, -62 * 7 + 0.47f, 1e-4);
  EXPECT_EQ(wall->game_object().name(), "[2, 4] : Wall");
  EXPECT_EQ(world.grid->CellAt(0, 0)->storeCellType, StoreCell::StoreCellType::Ceiling);
  // Row 7 and column 21 are the first ones outside the grid; they give null.
  EXPECT_EQ(world.grid->CellAt(7, 0), nullptr);
  EXPECT_EQ(world.grid->CellAt(0, 21), nullptr);
}

TEST(StoreGridOccupancy, FloorItemsTakeOnlyTheFloorRowAndCountersNothing) {
  StoreWorld world;
  auto rug = MakeItem(10, category::RUGS, 2, 3);
  auto counter = MakeItem(11, category::COUNTER, 3, 1);
  world.Know(rug);
  world.Know(counter);
  // The rug is asked for at row 2 but takes cells in row 6, the floor row. Its height of 3 does
  // not count, so it occupies just columns 3 and 4.
  ASSERT_TRUE(world.store->InitializeShelf(3, 2, rug, "1"));
  ASSERT_TRUE(world.store->InitializeShelf(8, 6, counter, ""));
  int occupied = 0;
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 21; ++c) occupied += world.grid->CellAt(r, c)->occupied ? 1 : 0;
  }
  EXPECT_EQ(occupied, 2);
  EXPECT_TRUE(world.grid->CellAt(6, 3)->occupied);
  EXPECT_TRUE(world.grid->CellAt(6, 4)->occupied);
  // A counter may be dropped over taken cells.
  EXPECT_TRUE(world.grid->TryHighlightStoreItem(6, 3, 1, 3, category::COUNTER));
  // The same cells refuse a plant, because the rug holds them; only the counter may ignore that.
  // Note that this method takes row before column and height before width, while InitializeShelf
  // takes the column first.
  EXPECT_FALSE(world.grid->TryHighlightStoreItem(6, 3, 1, 2, category::PLANTS));
  EXPECT_EQ(world.grid->CellAt(6, 3)->sRenderer->color().g, 0.0f);  // blocked: red
}

TEST(StoreGridHighlight, GoodsTargetsByShelfKindAndRoom) {
  const engine::Color allowed = ToColor(StoreGrid::ColorAllowed);
  const engine::Color blocked = ToColor(StoreGrid::ColorBlocked);
  const engine::Color plain = ToColor(StoreGrid::ColorDefault);
  const engine::Color occupied = ToColor(StoreGrid::ColorOccupied);
  // target says whether the shelf is returned as a place to drop, and tint is the colour of the
  // cell under the pointer. A shelf of the wrong kind stays plain, while one of the right kind
  // without room turns to the blocked colour.
  struct Case {
    const char* what;
    int32_t shelf_category;
    int32_t good_category;
    bool fill;
    bool target;
    engine::Color tint;
  } cases[] = {
      {"hanging good over a standing shelf", category::SHELVES, 506, false, false, plain},
      {"hanging good over a rack with room", category::RACKS, 506, false, true, allowed},
      {"hanging good over a full rack", category::RACKS, 506, true, false, blocked},
      {"standing good over a shelf with room", category::SHELVES, 501, false, true, allowed},
  };
  for (const Case& c : cases) {
    StoreWorld world;
    auto shelf_item = MakeItem(20, c.shelf_category, 2, 1, 2);
    auto good = MakeItem(30, c.good_category);
    world.Know(shelf_item);
    world.Know(good);
    StoreShelf* shelf = world.store->InitializeShelf(4, 2, shelf_item, "1");
    ASSERT_TRUE(shelf) << c.what;
    // Two goods fill both slots of the shelf, so there is no room left.
    if (c.fill) {
      shelf->SetItem(good, 1);
      shelf->SetItem(good, 2);
    }
    // Column 5 is the right half of a shelf anchored at column 4, so the lookup must work from
    // each cell the shelf covers and not only from its anchor.
    StoreShelf* found = world.grid->TryHighlightStoreGood(2, 5, c.good_category);
    EXPECT_EQ(found == shelf, c.target) << c.what;
    EXPECT_EQ(world.grid->CellAt(2, 5)->sRenderer->color(), c.tint) << c.what;
    // An empty cell under the pointer is the only one lit elsewhere.
    world.grid->TryHighlightStoreGood(4, 10, c.good_category);
    EXPECT_EQ(world.grid->CellAt(4, 10)->sRenderer->color(), occupied) << c.what;
    EXPECT_EQ(world.grid->CellAt(4, 11)->sRenderer->color(), plain) << c.what;
  }
}

TEST(StoreGridDrop, TheLastEnteredCellDecides) {
  StoreWorld world;
  // The drop state is static, so it is reset here and again at the end to keep this test and
  // others apart.
  StoreCell::ResetDropState();
  StoreCell::Dragged = DraggedThing{model::Item::ItemType::StoreItem, category::SHELVES, 2, 1};
  engine::PointerEventData data;
  world.grid->CellAt(3, 6)->OnPointerEnter(data);
  EXPECT_TRUE(StoreCell::DropAllowed);
  // With a width of 2 the anchor lies one column to the left of the pointer: 6 becomes 5.
  EXPECT_EQ(StoreCell::DropGridX, 5);  // centred on the pointer's cell
  EXPECT_EQ(StoreCell::DropGridY, 3);
  world.grid->CellAt(0, 6)->OnPointerEnter(data);  // the ceiling is no place for a shelf
  // Entering a forbidden cell has to undo the earlier permission. Otherwise a release here would
  // still drop the shelf at the last good place.
  EXPECT_FALSE(StoreCell::DropAllowed);
  EXPECT_EQ(StoreCell::DropGridX, -1);
  // A good over an empty cell clears the drop.
  StoreCell::Dragged = DraggedThing{model::Item::ItemType::PlayerGoods, 501, 1, 1};
  StoreCell::DropAllowed = true;
  world.grid->CellAt(4, 4)->OnPointerEnter(data);
  EXPECT_FALSE(StoreCell::DropAllowed);
  StoreCell::ResetDropState();
}

TEST(StoreShelfSlots, FreeSpotIndexAndRemovingTheGivenGood) {
  StoreWorld world;
  auto shelf_item = MakeItem(20, category::SHELVES, 2, 1, 3);
  auto good = MakeItem(30, 501);
  world.Know(shelf_item);
  StoreShelf* shelf = world.store->InitializeShelf(4, 2, shelf_item, "1");
  ASSERT_TRUE(shelf);
  // Slot numbers count from 1, and 0 asks for no particular slot.
  EXPECT_EQ(shelf->GetFreeSpotIndex(0), 1);
  shelf->SetItem(good, 1);
  shelf->SetItem(good, 3);
  // With slots 1 and 3 taken, asking for the free slot 2 gives 2. Asking for the taken slot 3 also
  // gives 2, the first free one.
  EXPECT_EQ(shelf->GetFreeSpotIndex(2), 2);
  EXPECT_EQ(shelf->GetFreeSpotIndex(0), 2);
  EXPECT_EQ(shelf->GetFreeSpotIndex(3), 2);
  shelf->SetItem(good, 2);
  // A full shelf gives -1, so callers must check before using the result as a slot.
  EXPECT_EQ(shelf->GetFreeSpotIndex(0), -1);
  shelf->SetItem(good, 0);  // below 1: reported, ignored
  shelf->SetItem(good, 4);  // above the slot count: ignored
  // The same item in slots 1 and 3: removing the good of slot 3 leaves slot 1 alone.
  StoreItem* third = shelf->_items[2].get();
  StoreItem* first = shelf->_items[0].get();
  // Takes the object itself, as slots 1 and 3 hold the same item and its id could not tell them
  // apart.
  shelf->RemoveItem(third);
  world.Tick();
  EXPECT_EQ(shelf->_items[0].get(), first);
  EXPECT_EQ(shelf->_items[2].get(), nullptr);
  EXPECT_EQ(shelf->GetFreeSpotIndex(0), 3);

  // A slot count of 0 is treated as one slot. The item width is then the whole container, 90 / 1 =
  // 90, and there is no division by zero.
  auto single = MakeItem(21, category::SHELVES, 1, 1, 0);
  single->GoodsContainerWidth = 90;
  world.Know(single);
  StoreShelf* one = world.store->InitializeShelf(10, 2, single, "2");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->MaxGoods(), 1);
  EXPECT_EQ(one->IndividualItemWidth(), 90);
}

TEST(StoreGoodsLayout, FitsTheSlotAndStepsOneSlotAlong) {
  constexpr float kToCell = 1.0f / StoreGrid::WorldScale;
  StoreWorld world;
  auto shelf_item = MakeItem(20, category::SHELVES, 2, 1, 3);
  // 300 over 3 slots gives each good a width of 100, which is one unit before the scaling into the
  // cell.
  shelf_item->GoodsContainerWidth = 300;
  auto good = MakeItem(30, 501);
  auto asset = std::make_shared<model::ItemAsset>();
  asset->Id = 5;
  good->Assets()->push_back(asset);
  world.Know(shelf_item);
  StoreShelf* shelf = world.store->InitializeShelf(4, 2, shelf_item, "1");
  ASSERT_TRUE(shelf);
  shelf->SetItem(good, 1);
  shelf->SetItem(good, 2);
  StoreItem* a = shelf->_items[0].get();
  StoreItem* b = shelf->_items[1].get();
  // The picture is set by hand and OnPictureReady called directly, because nothing is downloaded
  // in this test.
  for (StoreItem* g : {a, b}) {
    g->picture->SetSprite(Picture(6, 6));  // 200 at one third
    g->OnPictureReady();
  }
  // At one third the picture would be 200 wide, twice the slot's 100. It is shrunk to one unit
  // instead, a scale of 1/6 for a picture 6 units wide.
  EXPECT_NEAR(a->transform().local_scale().x, kToCell / 6, 1e-3);
  EXPECT_NEAR(b->transform().local_position().x - a->transform().local_position().x, kToCell, 1e-3);

  // A rack keeps one third, and a hanging good's small offsets fall back to the hanger's.
  auto rack_item = MakeItem(22, category::RACKS, 2, 1, 3);
  rack_item->GoodsContainerWidth = 300;
  world.Know(rack_item);
  StoreShelf* rack = world.store->InitializeShelf(10, 2, rack_item, "2");
  ASSERT_TRUE(rack);
  // The two values lie on either side of 0.5. 0.4 is too small and is replaced by the hanger's own
  // offsets, while 0.6 is used and divided by 100, with y negated.
  for (float offset : {0.4f, 0.6f}) {
    auto dress = MakeItem(31, 506);
    auto dress_asset = std::make_shared<model::ItemAsset>();
    dress_asset->OffsetX = offset;
    dress_asset->OffsetY = offset;
    dress->Assets()->push_back(dress_asset);
    rack->SetItem(dress, 1);
    StoreItem* hung = rack->_items[0].get();
    hung->picture->SetSprite(Picture(2, 3));
    hung->OnPictureReady();
    EXPECT_NEAR(hung->transform().local_scale().x, StoreGrid::GraphicsScale.x * kToCell, 1e-3);
    if (offset < 0.5f) {
      EXPECT_NEAR(hung->_v3AssetOffsets.y, -0.2f, 1e-5);
      // For the picture 200 wide this is -33.33 + 25 = -8.33, divided by 100 about -0.083.
      EXPECT_NEAR(hung->_v3AssetOffsets.x, (200 * -0.5f / 3 + 25) / 100, 1e-4);
    } else {
      EXPECT_NEAR(hung->_v3AssetOffsets.x, 0.006f, 1e-5);
      EXPECT_NEAR(hung->_v3AssetOffsets.y, -0.006f, 1e-5);
    }
  }
  // One hanger for each of the rack's 3 slots, although only slot 1 got a good. Setting that slot
  // twice adds no more.
  EXPECT_EQ(rack->_hangers.size(), 3u);
}

// The values fit a swing that repeats each second, from 0.5 up to 1 at the half second and back.
// 3.25 is then a quarter into a swing, halfway up, at 0.75.
TEST(StorePulse, SwingsBetweenHalfAndFull) {
  EXPECT_FLOAT_EQ(PulseAlpha(0.0f), 0.5f);
  EXPECT_FLOAT_EQ(PulseAlpha(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(PulseAlpha(3.25f), 0.75f);
}

}  // namespace
}  // namespace game::store

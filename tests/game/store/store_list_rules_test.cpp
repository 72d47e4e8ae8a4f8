// The tables behind the edit menus, the list cells, the drop and the visited stores' list.
#include "game/store/store_list_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/store/store_grid.h"

namespace game::store {
namespace {

using Menu = model::HomeSceneCategory;

// The vectors are compared element by element, so the order of the tabs counts as well as their
// captions. A category without a caption shows up as "?" in the failure output, because the empty
// optional is replaced before it reaches the list.
TEST(EditMenus, TabsInOrderWithTheirCaptions) {
  std::vector<std::string> furniture;
  for (int32_t c : MenuCategories(Menu::FURNITURE)) {
    furniture.emplace_back(CategoryTabLabel(c).value_or("?"));
  }
  EXPECT_EQ(furniture, (std::vector<std::string>{"Shelves", "Racks", "Lighting", "Displays",
                                                 "Wall Decor", "Floor Decor", "Plants"}));
  auto stockroom = MenuCategories(Menu::STOCKROOM);
  EXPECT_EQ(std::vector<int32_t>(stockroom.begin(), stockroom.end()),
            (std::vector<int32_t>{992, 993, 995}));
  auto decorations = MenuCategories(Menu::DECORATIONS);
  EXPECT_EQ(std::vector<int32_t>(decorations.begin(), decorations.end()),
            (std::vector<int32_t>{202, 994, 201, 103, 104}));
  // No open menu means no tabs at all, so a caller has to cope with an empty list here and cannot
  // take its first element.
  EXPECT_TRUE(MenuCategories(Menu::None).empty());
  // Rugs and tables keep the template's caption.
  EXPECT_FALSE(CategoryTabLabel(107));
  EXPECT_FALSE(CategoryTabLabel(109));
  EXPECT_EQ(CategoryTabLabel(995).value_or(""), "Deliveries");
}

// A category without a message of its own gives an empty string rather than some general text. 994
// is one of the decoration tabs and 101 is in none of the menu lists checked above, and both take
// that path.
TEST(EditMenus, EmptyListMessages) {
  EXPECT_EQ(GetMessageForEmptyItemsPool(992),
            "You have nothing to stock in your Store at the moment! Hurry to the Catalog to order "
            "fashionable clothes and sell them to customers for a profit.");
  EXPECT_EQ(GetMessageForEmptyItemsPool(995),
            "All delivery slots are currently free. Order more items in the Catalog and stock "
            "your Store faster!");
  EXPECT_EQ(GetMessageForEmptyItemsPool(994), "");
  EXPECT_EQ(GetMessageForEmptyItemsPool(101), "");
}

// Two independent conditions are checked. The four ids carry Status 1, so it is the id alone that
// rules them out. Item 3001 is then available with Status 1 and not with Status 0, so for an
// ordinary id the status decides.
TEST(EditMenus, IgnoredAndRetiredItemsAreNotAvailable) {
  model::Item item;
  item.Status = 1;
  for (int32_t id : {15506, 15507, 15508, 8515}) {
    item.Id = id;
    EXPECT_FALSE(IsItemAvailable(item)) << id;
  }
  item.Id = 3001;
  EXPECT_TRUE(IsItemAvailable(item));
  item.Status = 0;
  EXPECT_FALSE(IsItemAvailable(item));
}

// The one price rule of the labels and the buy check.
TEST(ItemCellPrice, ByLevelRequiredLevelAndBalance) {
  // The level picks the currency first, then the balance in that currency alone decides the red
  // flag. At level 3 with 5 required, the price is 4 credits: 10 credits cover it, 3 do not, and
  // the 1000 coins play no part. A price of zero in the picked currency means it is not sold that
  // way, and the other currency is used.
  struct Case {
    int32_t level, required, coins_price, credits_price;
    int64_t coins, credit;
    int64_t amount;
    bool in_coins, red;
  } cases[] = {
      {10, 5, 300, 4, 1000, 10, 300, true, false},
      {10, 5, 300, 4, 250, 10, 300, true, true},
      // No required level counts as reached: the coin price, as the server charges it.
      {10, 0, 300, 4, 1000, 10, 300, true, false},
      {3, 5, 300, 4, 1000, 10, 4, false, false},
      {3, 5, 300, 4, 1000, 3, 4, false, true},
      {3, 5, 300, 0, 100, 0, 300, true, true},   // no credit price: the coin price
      {10, 5, 0, 4, 1000, 10, 4, false, false},  // no coin price: the credit price
  };
  for (const Case& c : cases) {
    model::Item item;
    item.RequiredLevel = c.required;
    item.CostInCoins = c.coins_price;
    item.CostInCredits = c.credits_price;
    ShownPrice price = PriceForPlayer(item, c.level, c.coins, c.credit);
    EXPECT_EQ(price.amount, c.amount) << c.level << " " << c.required;
    EXPECT_EQ(price.coins, c.in_coins) << c.level << " " << c.required;
    EXPECT_EQ(price.short_of, c.red) << c.level << " " << c.required;
  }
}

// Groups of three are counted from the right and the minus sign is not counted as a digit, so
// -1234 becomes "-1 234". Numbers below 1000 get no blank.
TEST(ItemCellPrice, ChangeTextFormatGroupsWithABlank) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},         {12, "12"},        {999, "999"},
               {1000, "1 000"},  {12345, "12 345"}, {1234567, "1 234 567"},
               {-1234, "-1 234"}};
  for (const Case& c : cases) EXPECT_EQ(ChangeTextFormat(c.value), c.text) << c.value;
}

// At most two units are shown. 3599 seconds is still minutes and seconds, while from 3600 on it is
// hours and minutes with the seconds dropped: 3700 is 1 hour, 1 minute and 40 seconds and reads
// "1h 1m". Zero reads "delivered" and a negative time gives no text.
TEST(DeliveryBarText, TimeFormatting) {
  struct Case {
    int32_t seconds;
    const char* text;
  } cases[] = {{-1, ""},        {0, "delivered"}, {1, "1s"},        {30, "30s"},
               {59, "59s"},     {60, "1m 0s"},    {1800, "30m 0s"}, {3599, "59m 59s"},
               {3600, "1h 0m"}, {3700, "1h 1m"}};
  for (const Case& c : cases) EXPECT_EQ(TimeFormatting(c.seconds), c.text) << c.seconds;
}

// The larger component wins and a tie goes to the vertical one, so {5, 5} is Up and {-5, -5} is
// Down. A vector of practically no length counts as zero and gives Down, even when its x is the
// larger part. {-0.5, 0.1} is already long enough to be Left.
TEST(ItemCellDrag, GetDragDirection) {
  using D = model::DraggedDirection;
  struct Case {
    engine::Vector2 v;
    D direction;
  } cases[] = {
      {{10, 2}, D::Right}, {{-10, 2}, D::Left},       {{2, 10}, D::Up},
      {{2, -10}, D::Down}, {{5, 5}, D::Up},           {{-5, -5}, D::Down},
      {{0, 0}, D::Down},   {{0.000001f, 0}, D::Down}, {{-0.5f, 0.1f}, D::Left},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDragDirection(c.v), c.direction) << c.v.x << ", " << c.v.y;
  }
}

// Records which edit a drop started.
class FakeDrops : public DropController {
 public:
  // Every override goes through Note, so one set of fields serves all five edits. Edits on a shelf
  // record the slot in a and leave b at 0. Edits on the grid record x and y and leave the shelf
  // null.
  void DropMoveGood(StoreShelf* shelf, int32_t slot) override { Note("MoveGood", shelf, slot, 0); }
  void DropMoveFurniture(int32_t x, int32_t y) override { Note("MoveFurniture", nullptr, x, y); }
  void DropBuyFurniture(int32_t x, int32_t y) override { Note("BuyFurniture", nullptr, x, y); }
  void DropAddGood(StoreShelf* shelf, int32_t slot) override { Note("AddGood", shelf, slot, 0); }
  void DropAddFurniture(int32_t x, int32_t y) override { Note("AddFurniture", nullptr, x, y); }
  std::string call;
  StoreShelf* shelf = nullptr;
  int32_t a = 0, b = 0;

 private:
  // Each call overwrites the one before it, so a FakeDrops serves a single dispatch and the tests
  // below make a new one each time. An empty call means that no edit was started.
  void Note(std::string name, StoreShelf* s, int32_t x, int32_t y) {
    call = std::move(name);
    shelf = s;
    a = x;
    b = y;
  }
};

TEST(DropDispatcher, PicksTheEditBySourceMenuAndType) {
  using Source = model::StockroomDragSource;
  using Type = model::Item::ItemType;
  auto* shelf = reinterpret_cast<StoreShelf*>(0x1);  // only compared
  DropState drop;
  drop.allowed = true;
  drop.grid_x = 4;
  drop.grid_y = 3;
  drop.shelf = shelf;
  drop.shelf_column = 6;
  drop.good_x = 7;  // over the shelf's own column: slot 1
  // For goods, a is the slot, the column under the good less the shelf's own: 7 - 6 = 1. For
  // furniture, a and b are the grid position. Moving and buying pass row 3 on as it is, while
  // adding from stock passes 3 - 1 = 2. In drags from the store the item's type decides. From the
  // furniture menu even a PlayerGoods item is bought.
  struct Case {
    Source source;
    Menu menu;
    Type type;
    const char* call;
    int32_t a, b;
  } cases[] = {
      {Source::Store, Menu::STOCKROOM, Type::PlayerGoods, "MoveGood", 1, 0},
      {Source::Store, Menu::None, Type::StoreItem, "MoveFurniture", 4, 3},
      {Source::Store, Menu::FURNITURE, Type::AvatarPart, "", 0, 0},
      {Source::UI, Menu::FURNITURE, Type::StoreItem, "BuyFurniture", 4, 3},
      {Source::UI, Menu::FURNITURE, Type::PlayerGoods, "BuyFurniture", 4, 3},
      {Source::UI, Menu::STOCKROOM, Type::PlayerGoods, "AddGood", 1, 0},
      {Source::UI, Menu::STOCKROOM, Type::StoreItem, "AddFurniture", 4, 2},  // the record row
      {Source::UI, Menu::STOCKROOM, Type::AvatarPart, "", 0, 0},
      {Source::UI, Menu::DECORATIONS, Type::StoreItem, "", 0, 0},
      {Source::None, Menu::FURNITURE, Type::StoreItem, "", 0, 0},
  };
  for (const Case& c : cases) {
    FakeDrops fake;
    bool started = DispatchDrop(c.source, c.menu, c.type, drop, fake);
    // The return value has to agree with the recording: true exactly when one of the edits was
    // called.
    EXPECT_EQ(started, std::string(c.call) != "") << c.call;
    EXPECT_EQ(fake.call, c.call);
    EXPECT_EQ(fake.a, c.a) << c.call;
    EXPECT_EQ(fake.b, c.b) << c.call;
    if (fake.call == "MoveGood" || fake.call == "AddGood") {
      EXPECT_EQ(fake.shelf, shelf);
    }
  }
  // A release the grid did not accept starts nothing.
  drop.allowed = false;
  // Source, menu, type and position are those of a row that bought furniture above. Only the
  // allowed flag differs, so it is what stops the edit.
  FakeDrops fake;
  EXPECT_FALSE(DispatchDrop(Source::UI, Menu::FURNITURE, Type::StoreItem, drop, fake));
  EXPECT_EQ(fake.call, "");
}

// The price is the coins times the rate, rounded to a whole number. With a rate of 1.2, 7 coins
// make 8.4 and show 8, 1 coin makes 1.2 and shows 1, and 300 coins make exactly 360.
TEST(SaleList, DollarPriceRoundsHalfToEven) {
  struct Case {
    int32_t coins, dollars;
  } cases[] = {{0, 0}, {1, 1}, {5, 6}, {7, 8}, {10, 12}, {20, 24}, {300, 360}};
  for (const Case& c : cases) EXPECT_EQ(MallDollarPrice(c.coins, 1.2f), c.dollars) << c.coins;
}

TEST(SaleList, CellTable) {
  struct Case {
    const char* what;
    SaleCellInput in;
    std::string amount, price;
    bool tag, credit_icon;
    engine::Color32 colour;
  };
  // The arguments are positional and mostly plain numbers, so their order has to match the rows of
  // the table below. Hair comes last with a default because just one call sets it.
  auto input = [](int32_t amount, bool owned, int32_t status, int32_t credits, int32_t coins,
                  int32_t required, int32_t level, bool slots, bool hair = false) {
    SaleCellInput in;
    in.amount = amount;
    in.owned = owned;
    in.status = status;
    in.cost_credits = credits;
    in.cost_coins = coins;
    in.required_level = required;
    in.player_level = level;
    in.slot_machine_open = slots;
    in.hair = hair;
    return in;
  };
  // An amount of -1 means no count applies, 0 is sold out and a positive one is shown as "x3".
  // With both prices set, a reached level gives the coin price times the rate, 20 * 1.2 = "$24",
  // and a level not reached gives the 10 credits. A required level of 0 also gives credits here,
  // unlike in PriceForPlayer, where it counts as reached.
  const Case cases[] = {
      {"mall, coins only", input(-1, false, 1, 0, 7, 0, 1, false), "", "$8", true, false,
       kColorDollars},
      {"mall, both prices", input(-1, false, 1, 10, 20, 0, 1, false), "", "10", true, true,
       kColorCredits},
      {"mall, level reached", input(-1, false, 1, 10, 20, 3, 3, false), "", "$24", true, false,
       kColorDollars},
      {"mall, level not reached", input(-1, false, 1, 10, 20, 3, 2, false), "", "10", true, true,
       kColorCredits},
      {"friend, on sale 3 times", input(3, false, 1, 10, 0, 0, 1, false), "x3", "10", true, true,
       kColorCredits},
      {"owned", input(3, true, 1, 10, 0, 0, 1, false), "x3", "OWN", true, false, kColorCredits},
      {"friend, not on sale", input(0, false, 1, 10, 0, 0, 1, false), "", "Sold Out!", true, false,
       kSoldOutColor},
      {"retired", input(-1, false, 0, 10, 0, 0, 1, false), "", "Sold Out!", true, false,
       kSoldOutColor},
      {"slot machine open", input(-1, false, 1, 10, 0, 0, 1, true), "", "10", false, true,
       kColorCredits},
  };
  for (const Case& c : cases) {
    SaleCellLook look = SaleCell(c.in);
    EXPECT_EQ(look.amount_text, c.amount) << c.what;
    EXPECT_EQ(look.price, c.price) << c.what;
    EXPECT_EQ(look.price_tag, c.tag) << c.what;
    EXPECT_EQ(look.credit_icon, c.credit_icon) << c.what;
    EXPECT_EQ(look.colour.r, c.colour.r) << c.what;
    EXPECT_EQ(look.colour.g, c.colour.g) << c.what;
  }
  // These are the values of a plain credit item with the slot machine closed, so the hair flag
  // alone takes the price tag away.
  SaleCellLook hair = SaleCell(input(-1, false, 1, 10, 0, 0, 1, false, true));
  EXPECT_FALSE(hair.price_tag);
}

// "Store" is added only when the name does not hold the word yet. The case of the letters does not
// matter and part of a longer word is enough, so "Bookstore" stays as it is. A friend without a
// name gets a general title.
TEST(SaleList, WindowTitles) {
  EXPECT_EQ(MallWindowTitle("Corner Store"), "Corner Store");
  EXPECT_EQ(MallWindowTitle("CORNER STORE"), "CORNER STORE");
  EXPECT_EQ(MallWindowTitle("Velvet Club"), "Velvet Club Store");
  EXPECT_EQ(MallWindowTitle("Bookstore"), "Bookstore");
  EXPECT_EQ(FriendWindowTitle(std::string("Mia")), "Mia's Store");
  EXPECT_EQ(FriendWindowTitle(std::nullopt), "Facebook Friend's Store");
}

// The button runs Normal, Expanded, Hidden and back to Normal. None and values outside the enum
// both lead to Hidden, so an unexpected state still enters the cycle.
TEST(SaleList, ExpanderCycle) {
  EXPECT_EQ(GetNextExpanderState(ExpanderState::Normal), ExpanderState::Expanded);
  EXPECT_EQ(GetNextExpanderState(ExpanderState::Expanded), ExpanderState::Hidden);
  EXPECT_EQ(GetNextExpanderState(ExpanderState::Hidden), ExpanderState::Normal);
  EXPECT_EQ(GetNextExpanderState(ExpanderState::None), ExpanderState::Hidden);
  EXPECT_EQ(GetNextExpanderState(static_cast<ExpanderState>(9)), ExpanderState::Hidden);
}

}  // namespace
}  // namespace game::store

namespace game::store {
namespace {

TEST(Trophy, WholeYearsSinceTheOwnerJoined) {
  // 2026-06-15 12:00:00 UTC.
  const int64_t now = 1781524800;
  // The time is passed in, so the results do not change with the clock. A year counts once its
  // very second is reached: joining at 12:00:00 on the same day gives one year, and a second later
  // gives none. A date in 2024 makes two full years. An empty date or one in another layout gives
  // no picture instead of an error.
  struct Case {
    const char* date;
    std::optional<std::string> picture;
  } cases[] = {
      {"2025-06-15 12:00:00", "Sprites/Trophy/trophy-1"},
      {"2025-06-15 12:00:01", std::nullopt},  // a second short of a year
      {"2024-01-01 00:00:00", "Sprites/Trophy/trophy-2"},
      {"2012-06-15 11:00:00", "Sprites/Trophy/trophy-14"},
      {"2011-06-15 11:00:00", std::nullopt},  // 15 years: no picture of its own
      {"2026-01-01 00:00:00", std::nullopt},
      {"", std::nullopt},
      {"15/06/2020", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(TrophyPictureFor(c.date, now), c.picture) << c.date;
}

}  // namespace
}  // namespace game::store

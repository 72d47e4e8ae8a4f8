// Whose look book opens, paging, the goods rows, the date line and the author query.
#include "game/games/look_book/look_book_rules.h"

#include <gtest/gtest.h>

#include <memory>

namespace game::games::look_book {
namespace {

// Checks the look book's rules as plain functions, with no scene, server or clock. Owner choice
// and paging run through tables of inputs and expected results, while the text builders are
// compared with exact strings. The calls share no state, so the tests can run in any order.
TEST(LookBookRulesTest, OwnerChoice) {
  model::List<model::Shared<model::JsonFriend>> friends;
  auto ann = std::make_shared<model::JsonFriend>();
  ann->id = "77";
  ann->name = "Ann";
  friends.push_back(ann);
  struct Case {
    int64_t launch, store;
    const model::List<model::Shared<model::JsonFriend>>* friends;
    LookBookControllerBehaviour behaviour;
    int64_t owner;
    std::string title;
  };
  // The player's own id is 5 in every row. Launch id 0 and launch id 5 both open the player's own
  // book, while another id opens a friend's.
  const Case cases[] = {
      {0, 5, &friends, LookBookControllerBehaviour::OwnLookBook, 5, "My Look Book"},
      {5, 5, &friends, LookBookControllerBehaviour::OwnLookBook, 5, "My Look Book"},
      {77, 77, &friends, LookBookControllerBehaviour::FriendsLookBook, 77, "Ann's Look Book"},
      {78, 78, &friends, LookBookControllerBehaviour::FriendsLookBook, 78, "Friend's Look Book"},
      {77, 77, nullptr, LookBookControllerBehaviour::FriendsLookBook, 77, "Friend's Look Book"},
  };
  // The title is streamed into the failure message to tell which row failed.
  for (const Case& c : cases) {
    OwnerChoice choice = ChooseOwner(c.launch, 5, c.store, c.friends);
    EXPECT_EQ(choice.behaviour, c.behaviour) << c.title;
    EXPECT_EQ(choice.owner, c.owner) << c.title;
    EXPECT_EQ(choice.title, c.title);
  }
}

TEST(LookBookRulesTest, PagingHoldsTheIndexAndStopsTheArrowsAtTheEnds) {
  struct Case {
    int asked;
    size_t looks;
    int index;
    bool prev, next;
    std::string counter;
  };
  // Requests outside the book are held to its ends: 5 of 3 looks gives index 2 and "3/3", -1 gives
  // index 0 and "1/3". A single look leaves both arrows off.
  const Case cases[] = {
      {0, 3, 0, false, true, "1/3"}, {1, 3, 1, true, true, "2/3"},   {2, 3, 2, true, false, "3/3"},
      {5, 3, 2, true, false, "3/3"}, {-1, 3, 0, false, true, "1/3"}, {0, 1, 0, false, false, "1/1"},
  };
  for (const Case& c : cases) {
    PageView page = PageFor(c.asked, c.looks);
    EXPECT_EQ(page.index, c.index) << c.asked;
    EXPECT_EQ(page.prev, c.prev) << c.asked;
    EXPECT_EQ(page.next, c.next) << c.asked;
    EXPECT_EQ(page.counter, c.counter);
  }
  model::List<model::Shared<model::JsonLookBook>> looks;
  for (int64_t id : {11, 12, 13}) {
    looks.push_back(std::make_shared<model::JsonLookBook>());
    looks.back()->lookBookId = id;
  }
  EXPECT_EQ(IndexOfLook(looks, 13), 2);
  // An id that is not in the book gives 0, the same result as the first look, so a caller cannot
  // tell the two apart.
  EXPECT_EQ(IndexOfLook(looks, 99), 0);
}

TEST(LookBookRulesTest, GoodsRowsNameTheCategory) {
  EXPECT_EQ(GoodsRowText(506, "Silk Dress"), "<color=yellow>Dress:</color> Silk Dress");
  EXPECT_EQ(GetItemCategoryName(515), "Outwear");
  EXPECT_EQ(GetItemCategoryName(606), "Skin");
  EXPECT_EQ(GetItemCategoryName(901), "Puppy Skin");
  // Categories without a name of their own, such as 507 and 508, fall back to "Item".
  EXPECT_EQ(GetItemCategoryName(507), "Item");
  EXPECT_EQ(GetItemCategoryName(508), "Item");
}

TEST(LookBookRulesTest, DateIsTheShortPatternInLocalTime) {
  EXPECT_EQ(FormatShortDateTime(0, 0), "1/1/1970 12:00 AM");
  // The second argument is the offset from UTC in minutes: -300 is five hours back, which turns
  // midnight into 7 PM of the day before.
  EXPECT_EQ(FormatShortDateTime(0, -300), "12/31/1969 7:00 PM");
  EXPECT_EQ(FormatShortDateTime(1800000000, 60), "1/15/2027 9:00 AM");
}

TEST(LookBookRulesTest, OnlyADecimalAuthorIdGoesIntoTheGraphQuery) {
  EXPECT_EQ(AuthorQuery("100000000002"), "100000000002?fields=name,picture.type(normal)");
  // Zero, signs and a leading space are refused as well as foreign text. The last value is all
  // digits but too large for 64 bits.
  for (const char* bad : {"", "me/friends", "12?fields=email&x=", " 12", "+12", "-5", "0",
                          "12/picture", "99999999999999999999"}) {
    EXPECT_EQ(AuthorQuery(bad), std::nullopt) << bad;
  }
}

TEST(LookBookRulesTest, NewLookDataMembersInOrder) {
  // Compared as text, so the order of the members counts, and so does the referrer being a quoted
  // string while the look id is a number.
  EXPECT_EQ(NewLookDataJson(31, 456),
            R"({"qlrefcat":"lookbookentry","giftType":"","lookBookId":31,"referrer":"456"})");
}

}  // namespace
}  // namespace game::games::look_book

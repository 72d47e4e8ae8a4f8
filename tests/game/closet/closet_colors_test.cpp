// The closet's colour tables: hair versions, eye colours, makeup rows, names and buy checks.
#include "game/closet/closet_colors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game::closet {
namespace {

using Key = model::MakeupCatalogKey;
using Resource = model::GameResourceType;

// Appends one catalogue column. A value's index is its row, and rows of different columns belong
// together by that index alone, so gaps have to be filled with empty strings.
void Column(model::JsonGame& game, Key key, std::vector<std::string> values) {
  auto entry = std::make_shared<model::JsonMakeup>();
  entry->key = std::string(model::JsonGame::MakeupCatalogKeyText(key));
  entry->value = std::make_shared<model::List<std::string>>(values.begin(), values.end());
  game.makeup->push_back(entry);
}

std::shared_ptr<model::HairVersion> Version(int32_t version, int32_t cost, std::string type) {
  auto entry = std::make_shared<model::HairVersion>();
  entry->Version = version;
  entry->Cost = cost;
  entry->Type = std::move(type);
  entry->Name = "HAIR_" + std::to_string(version);
  return entry;
}

// The words MAKEUP, LIPSTICK and EYESHADOW go in either case as the samples show, underscores
// become single spaces, and stray ones at the ends are trimmed. An empty name stays empty.
TEST(CleanUpNameTest, DropsTheMakeupWordsAndTitleCases) {
  const std::pair<const char*, const char*> cases[] = {
      {"MAKEUP_SUGAR_PLUM_LIPSTICK", "Sugar Plum"},
      {"eyeshadow_smoky_grey", "Smoky Grey"},
      {"  _Deep_Red_ ", "Deep Red"},
      {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(CleanUpName(in), out) << in;
}

TEST(HairColorsTest, OwnedOrFreeVersionsCostNothingAndTheWornOneIsSelected) {
  model::Item hair;
  hair.Id = 601001;
  hair.Category = 601;
  hair.HairVersionInfo = std::make_shared<model::HairVersionList>();
  hair.HairVersionInfo->push_back(Version(1, 0, "Credit"));
  hair.HairVersionInfo->push_back(Version(2, 5, "Credit"));
  hair.HairVersionInfo->push_back(Version(3, 300, "Dollar"));
  hair.HairVersionInfo->push_back(Version(7, 4, "Other"));
  // Ownership is stored under the item's id as text, with a list of version numbers. Listing 3
  // here brings that version's cost down from 300 to 0 while its currency stays Coins.
  model::Wardrobe wardrobe;
  (*wardrobe.Makeup->ItemMakeup)["601001"] =
      std::make_shared<model::List<int32_t>>(std::vector<int32_t>{3});
  auto choices = HairColors(601, hair, 7, wardrobe);
  ASSERT_EQ(choices.size(), 4u);
  struct Row {
    int32_t version, cost;
    Resource currency;
    bool selected;
  } expected[] = {{1, 0, Resource::Credit, false},
                  {2, 5, Resource::Credit, false},
                  {3, 0, Resource::Coins, false},  // owned
                  {7, 4, Resource::Coins, true}};
  for (size_t i = 0; i < choices.size(); ++i) {
    EXPECT_EQ(choices[i].Version, expected[i].version) << i;
    EXPECT_EQ(choices[i].Cost, expected[i].cost) << i;
    EXPECT_EQ(choices[i].Currency, expected[i].currency) << i;
    EXPECT_EQ(choices[i].Selected(), expected[i].selected) << i;
    EXPECT_EQ(choices[i].Category, 601);
  }
  // An item whose version list was never set gives an empty result, so callers need no check of
  // their own beforehand.
  model::Item plain;
  EXPECT_TRUE(HairColors(601, plain, 1, wardrobe).empty()) << "no versions";
}

class MakeupTableTest : public ::testing::Test {
 protected:
  // A version is its row plus one: "RUBY" in row 4 is version 5, the key marked as owned below.
  // The columns differ in length on purpose, since HEX_COLOR_101 ends after row 1 while its names
  // run to row 4.
  MakeupTableTest() {
    Column(game_, Key::NAME_101, {"BARE", "MAKEUP_SUGAR_PLUM_LIPSTICK", "", "CORAL", "RUBY"});
    Column(game_, Key::MC_101, {"", "3", "", "", "2"});
    Column(game_, Key::MD_101, {"", "200", "", "150", ""});
    Column(game_, Key::HEX_COLOR_101, {"000000", "8e4585"});
    Column(game_, Key::NAME_103, {"BROWN", "", "GREEN"});
    Column(game_, Key::HEX_COLOR_103, {"6b4423", "", "00aa00"});
    auto owned = std::make_shared<model::Map<std::string, int32_t>>();
    (*owned)["5"] = 2;
    (*wardrobe_.Makeup->Makeup)["101"] = owned;
  }
  model::JsonGame game_;
  model::Wardrobe wardrobe_;
};

TEST_F(MakeupTableTest, LipsticksFromTheSecondRowSplitIntoOwnedAndForSale) {
  // Category 1606 reads the 101 columns. Row 1 has 3 in MC_101 and 200 in MD_101, and the credit
  // price is the one listed; row 3 has only 150 in MD_101, so it is listed in coins.
  auto for_sale = MakeupColors(1606, false, game_, wardrobe_);
  ASSERT_EQ(for_sale.size(), 2u);  // row 0 never, the empty name skipped, ruby owned
  EXPECT_EQ(for_sale[0].Version, 2);
  EXPECT_EQ(for_sale[0].Cost, 3);
  EXPECT_EQ(for_sale[0].Currency, Resource::Credit);
  EXPECT_EQ(for_sale[0].Hex, "8e4585");
  EXPECT_EQ(for_sale[1].Version, 4);
  EXPECT_EQ(for_sale[1].Cost, 150);
  EXPECT_EQ(for_sale[1].Currency, Resource::Coins);
  EXPECT_EQ(for_sale[1].Hex, "") << "a short column reads as empty";
  // The flag turns the same table round to the owned rows. Ruby has a 2 in MC_101, but owning it
  // makes the cost 0.
  auto owned = MakeupColors(1606, true, game_, wardrobe_);
  ASSERT_EQ(owned.size(), 1u);
  EXPECT_EQ(owned[0].Version, 5);
  EXPECT_EQ(owned[0].Cost, 0);
  // MakeupPurchaseForm below pairs 1607 with piece 110, for which the fixture adds no columns. 601
  // is a hair category and gives nothing either.
  EXPECT_TRUE(MakeupColors(1607, false, game_, wardrobe_).empty()) << "no eye shadow rows";
  EXPECT_TRUE(MakeupColors(601, false, game_, wardrobe_).empty());
}

TEST_F(MakeupTableTest, EyeColoursFromTheFirstRowAllFree) {
  // Unlike lipsticks, eye colours count row 0, so brown is version 1. The nameless row 1 is
  // skipped without renumbering the rest: green in row 2 remains version 3, which the second
  // argument marks as worn.
  auto eyes = EyesColors(602, 3, game_);
  ASSERT_EQ(eyes.size(), 2u);
  EXPECT_EQ(eyes[0].Version, 1);
  EXPECT_FALSE(eyes[0].Selected());
  EXPECT_EQ(eyes[1].Version, 3);
  EXPECT_EQ(eyes[1].Hex, "00aa00");
  EXPECT_TRUE(eyes[1].Selected());
  EXPECT_EQ(eyes[1].Cost, 0);
}

TEST_F(MakeupTableTest, BuyChecksBeforeAnyRequest) {
  model::Item hair;
  hair.HairVersionInfo = std::make_shared<model::HairVersionList>();
  hair.HairVersionInfo->push_back(Version(1, 0, "Credit"));
  hair.HairVersionInfo->push_back(Version(2, 5, "Credit"));
  hair.HairVersionInfo->push_back(Version(3, 300, "Dollar"));
  hair.HairVersionInfo->push_back(Version(4, 5, "Other"));
  struct HairCase {
    int32_t version, credits;
    int64_t coins;
    BuyCheck outcome;
  } hair_cases[] = {
      {1, 100, 1000, BuyCheck::kNothing},  // free
      {9, 100, 1000, BuyCheck::kNothing},  // no such version
      {2, 4, 1000, BuyCheck::kNotEnoughCredits},
      {2, 5, 0, BuyCheck::kSend},
      {3, 100, 299, BuyCheck::kNotEnoughCoins},  // "Dollar": coins
      {3, 0, 300, BuyCheck::kSend},
      {4, 4, 1000, BuyCheck::kNotEnoughCredits},  // any other type: credits
  };
  // Each case gets fresh stats, so no balance carries over. A balance equal to the price is
  // enough: 5 credits buy version 2 and 300 coins buy version 3, while 4 and 299 fall short.
  for (const HairCase& c : hair_cases) {
    model::Stats stats;
    stats.Credit = c.credits;
    stats.Coins = c.coins;
    EXPECT_EQ(CheckHairPurchase(hair, c.version, stats), c.outcome) << "hair " << c.version;
  }
  // Version 2 costs 3 credits and 200 coins together, though MakeupColors lists only the credits.
  // Version 4 has no credit price, so 0 credits do not stop it. Version 3 is the nameless row 2
  // with both prices empty, which ends as nothing to buy.
  struct MakeupCase {
    int32_t version, credits;
    int64_t coins;
    BuyCheck outcome;
  } makeup_cases[] = {
      {2, 3, 200, BuyCheck::kSend},  // both prices must be covered
      {2, 3, 199, BuyCheck::kNotEnoughCoins}, {2, 2, 500, BuyCheck::kNotEnoughCredits},
      {4, 0, 150, BuyCheck::kSend},           {4, 0, 149, BuyCheck::kNotEnoughCoins},
      {3, 0, 0, BuyCheck::kNothing},  // no price
  };
  for (const MakeupCase& c : makeup_cases) {
    model::Stats stats;
    stats.Credit = c.credits;
    stats.Coins = c.coins;
    EXPECT_EQ(CheckMakeupPurchase(1606, c.version, game_, stats), c.outcome)
        << "lipstick " << c.version << " with " << c.credits << "/" << c.coins;
  }
}

// Whole encoded strings are compared, so the order of the fields is fixed as well. Hair sends its
// item id, whereas makeup turns the category into a piece id: 1607 into 110 and 1606 into 101.
TEST(ColourFormsTest, FieldsInOrder) {
  EXPECT_EQ(HairVersionForm(601001, 3).Encode(), "itemId=601001&version=3");
  EXPECT_EQ(MakeupPurchaseForm(1607, 4).Encode(), "assetId=110&version=4");
  EXPECT_EQ(MakeupPurchaseForm(1606, 2).Encode(), "assetId=101&version=2");
}

}  // namespace
}  // namespace game::closet

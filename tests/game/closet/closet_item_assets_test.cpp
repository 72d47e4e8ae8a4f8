/*
 * Checks the text shown for a piece and its offset, and how a fetched item enters the catalogue.
 * The labels are pure formatting. The merge works on shared records: fetched pieces are put into
 * the record the catalogue already holds, or a new record is stored if there is none, and a
 * separate check tells whether an answer belongs to the item asked for.
 */
#include "game/closet/closet_item_assets.h"

#include <gtest/gtest.h>

#include <string>

#include "game/model/catalogue/catalogue_controller.h"

namespace game::closet {
namespace {

TEST(ClosetItemAssetsTest, LabelsShowTheDraggedValueOnlyWhenItDiffers) {
  struct Case {
    float origin, changed;
    const char* expected;
  } cases[] = {{1.5f, 1.5f, "x: 1.5"},
               {1.5f, 2.25f, "x: 1.5(2.25)"},
               {1.5f, 1.5005f, "x: 1.5"},  // within 0.001
               {0, 0.3f, "x: 0(0.3)"}};
  for (const Case& c : cases) EXPECT_EQ(OffsetLabel("x", c.origin, c.changed), c.expected);
}

TEST(ClosetItemAssetsTest, PieceNamesAreWrittenInTitleCase) {
  using Piece = model::ItemAsset::ItemAssetPieceId;
  EXPECT_EQ(PieceLabel(static_cast<Piece>(197)), "197 - Right Sleeve Top Block Mod");
  EXPECT_EQ(PieceLabel(static_cast<Piece>(101)), "101 - Mouth");
  // A number without a known piece name stands in for the name itself.
  EXPECT_EQ(PieceLabel(static_cast<Piece>(987654)), "987654 - 987654");
}

TEST(ClosetItemAssetsTest, OnlyTheFetchedPiecesJoinTheCataloguesRecord) {
  model::CatalogueController catalogue({});
  auto record = std::make_shared<model::Item>();
  record->Id = 42;
  record->Category = 506;
  record->CostInCoins = 700;
  record->Status = 1;
  catalogue.SetItem(record);
  model::JsonItem answer;
  answer.item_id = 42;
  answer.item_name = "Server name";
  auto piece = std::make_shared<model::JsonItemAsset>();
  piece->item_asset_id = 421;
  piece->display_type = "AP";
  piece->x_pos = 1.5f;
  piece->y_pos = -2;
  answer.assets->push_back(piece);
  std::shared_ptr<model::Item> worn = MergeFetchedItem(catalogue, answer);
  // Comparing pointers shows that the record is changed in place, so whoever already holds it sees
  // the new pieces too.
  EXPECT_EQ(worn, record) << "the catalogue's record, not a stripped copy";
  EXPECT_EQ(catalogue.GetItem(42), record);
  EXPECT_EQ(record->CostInCoins, 700) << "prices stay";
  EXPECT_EQ(record->Status, 1);
  EXPECT_EQ(record->Category, 506);
  ASSERT_EQ(record->Assets()->size(), 1u);
  EXPECT_FLOAT_EQ(record->Assets()->front()->OffsetX, 1.5f);
  // An item the catalogue does not hold is stored as fetched.
  answer.item_id = 43;
  std::shared_ptr<model::Item> added = MergeFetchedItem(catalogue, answer);
  EXPECT_EQ(catalogue.GetItem(43), added);
  EXPECT_EQ(added->Id, 43);
  // An answer for another item is not used.
  EXPECT_FALSE(IsAskedItem(answer, 42));
  // The answer's id was changed to 43 above, so 42 no longer matches it.
  EXPECT_TRUE(IsAskedItem(answer, 43));
}

}  // namespace
}  // namespace game::closet

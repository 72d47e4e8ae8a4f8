// Answer records through the two readers.
#include "game/net/answers.h"

#include <gtest/gtest.h>

#include "game/net/net.h"
#include "tests/support/net_world.h"

namespace game::net {
namespace {

// SoldItems is created empty on read, while ChangeItems stays null when the answer lacks it, so
// callers must check it. The world is set up first so that the closing line can confirm nothing
// was reported.
TEST(AnswerRecords, ChangeResponseListsAreNeverAbsent) {
  testing::NetWorld world;
  auto without_lists = Net::ReadGeneral<ChangeResponse>(R"({"Other":1})");
  ASSERT_TRUE(without_lists);
  EXPECT_EQ(without_lists->ChangeItems, nullptr);
  ASSERT_TRUE(without_lists->SoldItems.get());
  EXPECT_TRUE(without_lists->SoldItems->empty());

  // The general reader ignores letter case. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so the exact match shows that integers do not pass through floating point.
  auto lower_case = Net::ReadGeneral<ChangeResponse>(
      R"({"changeitems":{"coins":12,"Experience":3},"solditems":[5,9007199254740993]})");
  ASSERT_TRUE(lower_case && lower_case->ChangeItems);
  EXPECT_EQ(lower_case->ChangeItems->Coins, 12);
  EXPECT_EQ(lower_case->ChangeItems->Experience, 3);
  EXPECT_EQ(*lower_case->SoldItems, (std::vector<int64_t>{5, 9007199254740993LL}));

  auto boxes = Net::ReadGeneral<MysteryBoxResponse>(R"({"Avatar":null})");
  ASSERT_TRUE(boxes);
  EXPECT_TRUE(boxes->Boxes->empty());
  EXPECT_EQ(boxes->Avatar, nullptr);
  EXPECT_TRUE(world.RemoteLog().empty());
}

// "Success" differs from "success" by one letter's case and is skipped, leaving false. A wrong
// type throws to the caller instead.
TEST(AnswerRecords, StrictRecordsTakeExactNamesOnly) {
  auto vote =
      Net::ReadStrict<JsonFashionShowVoteResponse>(R"({"Success":true,"energy":4,"experience":9})");
  EXPECT_FALSE(vote->success);
  EXPECT_EQ(vote->energy, 4);
  EXPECT_EQ(vote->experience, 9);
  EXPECT_THROW(Net::ReadStrict<JsonFashionShowVoteResponse>(R"({"energy":"4"})"),
               engine::json::JsonError);

  auto order = Net::ReadStrict<JsonCatalogueOrderResponse>(
      R"({"success":true,"credit":1,"coins":2,"experience":3,)"
      R"("addedDeliveries":[{"itemId":7,"quantity":2,"deliveryTime":1700000000000}],)"
      R"("addedStoreGoods":[{"itemId":8,"quantity":1}]})");
  ASSERT_EQ(order->addedDeliveries->size(), 1u);
  EXPECT_EQ((*order->addedDeliveries)[0]->deliveryTime, 1700000000000LL);
  EXPECT_EQ((*order->addedStoreGoods)[0]->itemId, 8);

  // The parts are JSON text inside JSON strings: one level of escaping is removed, and the result
  // stays text for a later decode. A missing part reads as an empty string.
  auto encoded = Net::ReadStrict<EncodedBatchResponse>(R"({"user":"{\"Id\":1}","game":"{}"})");
  EXPECT_EQ(encoded->user, R"({"Id":1})");
  EXPECT_EQ(encoded->slotMachine, "");
}

TEST(AnswerRecords, PlainBatchCarriesEachPartsErrorRecord) {
  testing::NetWorld world;
  // The error code is accepted both as a number, 2002 for Maintenance, and as a name. An error in
  // one part does not stop the other parts from being read.
  auto batch = Net::ReadGeneral<BatchResponse>(
      R"({"user":{"Stats":{"Coins":4},"Error":{"Message":"m","Code":2002}},)"
      R"("BuyItem":{"Error":{"Code":"NotEnoughCoins"}},"FashionShow":{"Id":3}})");
  ASSERT_TRUE(batch && batch->User && batch->BuyItem && batch->FashionShow);
  EXPECT_EQ(batch->User->Stats->Coins, 4);
  ASSERT_TRUE(batch->User->Error);
  EXPECT_EQ(batch->User->Error->Code, model::ServerResponseErrorCode::Maintenance);
  ASSERT_TRUE(batch->BuyItem->Error);
  EXPECT_EQ(batch->BuyItem->Error->Code, model::ServerResponseErrorCode::NotEnoughCoins);
  EXPECT_EQ(batch->FashionShow->Error, nullptr);
  EXPECT_EQ(batch->Store, nullptr);
}

TEST(AnswerRecords, BatchSubRequestsAreWrittenInMemberOrder) {
  BatchRequest request{"GET", "api/v1/user/1?buildVersion=1.2", "user"};
  // The comparison is on exact text, so reordering the members of BatchRequest would break it.
  EXPECT_EQ(engine::json::Write(std::vector<BatchRequest>{request}),
            R"([{"method":"GET","relative_url":"api/v1/user/1?buildVersion=1.2",)"
            R"("request_id":"user"}])");
}

}  // namespace
}  // namespace game::net

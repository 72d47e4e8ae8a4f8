/*
 * Checks the player record: members created on first read, decoding from JSON, error reports,
 * cloning and writing. Many members hold nothing until read, then create an empty value and keep
 * it, so tests must watch the order of reads and of holds_value checks. The tolerant reader
 * ignores letter case, skips a bad member and sends a report to the current reporter, which
 * UserReaderTest replaces with a capturing one. The strict reader takes exact names and throws, or
 * returns an error text through its Try form.
 */
#include "game/model/user.h"

#include <gtest/gtest.h>

#include "game/model/json.h"
#include "tests/game/model/fixture.h"

namespace game::model {
namespace {

using testing_support::Fixture;

// Captures the reader's error reports for the length of a test, so that the tests can count them
// and inspect their text.
class UserReaderTest : public ::testing::Test {
 protected:
  std::shared_ptr<CapturingJsonErrorReporter> reports_ =
      std::make_shared<CapturingJsonErrorReporter>();
  // Must stay declared after reports_: members are initialised in declaration order, and this one
  // takes the reporter as its argument.
  ScopedJsonErrorReporter scope_{reports_};
};

TEST(User, FreshRecordAnswersEveryFirstReadMemberEmpty) {
  User user;
  EXPECT_TRUE(user.friends && user.friends->empty());
  EXPECT_FALSE(user.IsVip);
  EXPECT_EQ(user.Floors, 0);
  // Error and Subscriptions are not created by a read, so absence stays visible to the caller.
  EXPECT_FALSE(user.Error);
  EXPECT_FALSE(user.Subscriptions);
  EXPECT_EQ(user.Info->user_id, 0);
  EXPECT_EQ(user.Info->Personalized_Ads, PersonalizedAds::Yes);
  EXPECT_EQ(user.Stats->Credit, 0);
  EXPECT_TRUE(user.Collections->empty());
  EXPECT_TRUE(user.Avatar->Items->empty());
  EXPECT_TRUE(user.Avatar->Makeup->empty());
  EXPECT_TRUE(user.Pdd->OnePdd->empty());
  EXPECT_TRUE(user.OwnedStoreItems->empty());
  EXPECT_TRUE(user.ReceivedGifts->empty());
  EXPECT_TRUE(user.UsersReceivedFreeGiftsToday->empty());
  EXPECT_TRUE(user.Wardrobe->Closet->empty());
  EXPECT_TRUE(user.Wardrobe->Makeup->ItemMakeup->empty());
  EXPECT_TRUE(user.Stockroom->Inventory->empty());
  EXPECT_TRUE(user.Stockroom->Deliveries->empty());
  EXPECT_TRUE(user.FiveDayGiftsData->Claimed->empty());
  // A first read is stored: later reads give the same object.
  EXPECT_EQ(user.Stats.get(), user.Stats.get());
}

TEST(User, CopiesOfAFirstReadMemberShareOneValue) {
  User user;
  auto stats = user.Stats;  // a copy is a read
  stats->Credit = 3;
  EXPECT_EQ(user.Stats->Credit, 3);
  // The local handle and the member refer to one list, so the 8 pushed here shows through the user
  // as well.
  Shared<List<int32_t>> closet = user.Wardrobe->Closet;
  closet->push_back(8);
  EXPECT_EQ(*user.Wardrobe->Closet, (List<int32_t>{8}));
  EXPECT_EQ(Enums::GameScene::Home, GameScene::Home);
}

TEST(User, WritingAbsentMeansTheNextReadCreatesANewEmptyOne) {
  User user;
  // Holding the old record across the assignment also makes the address comparison meaningful,
  // since freed memory could be handed out again at the same address.
  auto old_stockroom = user.Stockroom.get();
  old_stockroom->Decorations->push_back(3);
  user.Stockroom = nullptr;
  ASSERT_TRUE(user.Stockroom.get());
  EXPECT_NE(user.Stockroom.get(), old_stockroom);
  EXPECT_TRUE(user.Stockroom->Decorations->empty());
  EXPECT_EQ(old_stockroom->Decorations->size(), 1u);  // other holders keep the old object
}

TEST_F(UserReaderTest, PlayerAnswerFixture) {
  auto user = FromJson<User>(Fixture("user.json"));
  ASSERT_TRUE(user);
  EXPECT_TRUE(reports_->messages().empty());
  EXPECT_EQ(user->Info->user_id, 1234567890123);
  EXPECT_EQ(user->Info->create_date, "2024-03-01 10:00:00");
  EXPECT_EQ(user->Info->Personalized_Ads, PersonalizedAds::Na);
  // 3000000000 is above the 32-bit limit of 2147483647, so this counter has to be 64 bits wide;
  // the ids and store items here go beyond it too.
  EXPECT_EQ(user->Stats->Coins, 3000000000);
  EXPECT_EQ(user->Stats->Level(), 10);
  EXPECT_FALSE(user->Stats->Tutorial());
  EXPECT_EQ(user->Collections->size(), 2u);
  EXPECT_TRUE(user->Collections->contains("40"));
  EXPECT_EQ(*user->Avatar->Items, (List<int32_t>{101, 102}));
  EXPECT_TRUE(user->Avatar->KittyItems.get()->empty());
  EXPECT_TRUE(user->Avatar->PuppyItems.get()->empty());
  ASSERT_TRUE(user->Avatar->Makeup->get("101"));
  // The outer dereference chain is needed because get yields an optional-like result holding a
  // shared inner map, whose own get yields another.
  EXPECT_EQ(*(*user->Avatar->Makeup->get("101"))->get("expires"), 1700000000);
  EXPECT_EQ(*user->Pdd->TwoPdd, (List<int32_t>{8, 9}));
  EXPECT_EQ(*user->Pdd->ForCount(1), (List<int32_t>{7}));
  // A count with no entries answers an empty list, not null, so callers can use the result
  // directly.
  EXPECT_TRUE(user->Pdd->ForCount(3)->empty());
  EXPECT_EQ(user->OwnedStoreItems->at(0), 5000000000);
  ASSERT_EQ(user->ReceivedGifts->size(), 1u);
  EXPECT_EQ(user->ReceivedGifts->at(0)->SenderId, 77);
  EXPECT_EQ(*user->UsersReceivedFreeGiftsToday, (List<std::string>{"77", "78"}));
  EXPECT_TRUE(user->IsVip);
  EXPECT_EQ(user->Floors, 2);
  EXPECT_EQ(user->Wardrobe->Closet->size(), 3u);
  EXPECT_EQ(*(*user->Wardrobe->Makeup->Makeup->get("110"))->get("3"), 1);
  EXPECT_EQ(**user->Wardrobe->Makeup->ItemMakeup->get("601"), (List<int32_t>{1, 2}));
  EXPECT_EQ(*user->Stockroom->Inventory->get(500), 4);
  EXPECT_EQ(user->Stockroom->Inventory->begin()->first, 500);  // answer order kept
  EXPECT_EQ(*user->Stockroom->Storage->get(20), 2);
  ASSERT_EQ(user->Stockroom->Deliveries->size(), 1u);
  EXPECT_EQ(user->Stockroom->Deliveries->at(0)->DeliveryTime, 1709287200);
  ASSERT_EQ(user->friends->size(), 1u);
  EXPECT_EQ(user->friends->at(0)->type, "Neighbor");
  EXPECT_EQ(user->FiveDayGiftsData->Streak, 3);
  EXPECT_TRUE(user->FreeDailySpins);
  EXPECT_FALSE(user->Error);
  EXPECT_FALSE(user->Subscriptions);
}

TEST_F(UserReaderTest, NamesMatchWithoutCaseAndNullsKeepFirstReadMembers) {
  auto upper = FromJson<User>(R"({"Stats": {"Credit": 5}})");
  auto lower = FromJson<User>(R"({"stats": {"credit": 5}})");
  ASSERT_TRUE(upper && lower);
  EXPECT_EQ(upper->Stats->Credit, 5);
  EXPECT_EQ(lower->Stats->Credit, 5);

  auto nulls = FromJson<User>(R"({"stats": null, "avatar": null, "floors": null})");
  ASSERT_TRUE(nulls);
  // holds_value looks without creating. It has to come before the Credit read on the next line,
  // which would itself fill the member.
  EXPECT_FALSE(nulls->Stats.holds_value());
  EXPECT_EQ(nulls->Stats->Credit, 0);
  EXPECT_TRUE(reports_->messages().empty());
}

// The pet lists accept input without an error but read as empty. Each get hands out a list
// detached from the record, so pushing 4 into one does not show in the next read.
TEST_F(UserReaderTest, PetListsReadEmptyWhateverWasDecoded) {
  auto user = FromJson<User>(R"({"avatar": {"items": [1, 2], "kittyItems": [3]}})");
  ASSERT_TRUE(user);
  EXPECT_EQ(*user->Avatar->Items, (List<int32_t>{1, 2}));
  EXPECT_TRUE(user->Avatar->KittyItems.get()->empty());
  auto kitty = user->Avatar->KittyItems.get();
  kitty->push_back(4);
  EXPECT_TRUE(user->Avatar->KittyItems.get()->empty());
}

// One wrong member costs only itself: coins and floors after it are still read. The report names
// the path and the expected type but leaves out the offending text, which may be a secret.
TEST_F(UserReaderTest, CounterHoldingTextKeepsDefaultAndIsReportedOnceWithoutItsValue) {
  auto user =
      FromJson<User>(R"({"stats": {"credit": "apiToken=s3cr3t", "coins": 12}, "floors": 3})");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->Stats->Credit, 0);
  EXPECT_EQ(user->Stats->Coins, 12);
  EXPECT_EQ(user->Floors, 3);
  auto messages = reports_->messages();
  ASSERT_EQ(messages.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the message begins
  // with the prefix.
  EXPECT_EQ(messages[0].rfind(kJsonErrorPrefix, 0), 0u);
  EXPECT_NE(messages[0].find("stats.credit"), std::string::npos);
  EXPECT_NE(messages[0].find("32-bit integer"), std::string::npos);
  EXPECT_EQ(messages[0].find("s3cr3t"), std::string::npos);
}

// Broken syntax and a root that is not an object each give an absent record and one report, again
// without quoting the input. A bare null is also absent but is no error, so the count stays at 2.
TEST_F(UserReaderTest, WhollyUnreadableTextGivesAbsentRecordAfterOneReport) {
  EXPECT_FALSE(FromJson<User>(R"({"info": {"email": "password=hunter2")"));
  EXPECT_FALSE(FromJson<User>(R"(["not", "a", "user"])"));
  auto messages = reports_->messages();
  ASSERT_EQ(messages.size(), 2u);
  for (const auto& message : messages) {
    EXPECT_EQ(message.rfind(kJsonErrorPrefix, 0), 0u);
    EXPECT_EQ(message.find("hunter2"), std::string::npos);
  }
  EXPECT_FALSE(FromJson<User>("null"));
  EXPECT_EQ(reports_->messages().size(), 2u);
}

TEST_F(UserReaderTest, DecodingFillsAFirstReadMemberThatWasAlreadyCreated) {
  User user;
  // Both pointers are taken before decoding to prove that the reader fills existing objects in
  // place; code already holding them sees the new values.
  auto stats = user.Stats.get();
  auto closet = user.Wardrobe->Closet.get();
  ASSERT_TRUE(PopulateFromJson(R"({"stats": {"spins": 4}, "wardrobe": {"closet": [9]}})", user));
  EXPECT_EQ(user.Stats.get(), stats);
  EXPECT_EQ(stats->Spins, 4);
  EXPECT_EQ(user.Wardrobe->Closet.get(), closet);
  EXPECT_EQ(*closet, (List<int32_t>{9}));
}

TEST_F(UserReaderTest, AMemberThatFailsKeepsTheListMapOrRecordItHeld) {
  // Each text has one bad member plus valid decorations. In the first, 3 decodes before "x" fails,
  // yet the closet must stay {1, 2}: a list or map is replaced whole or not at all. The others
  // cover a bad map value, a key that is no number, and the wrong JSON kind for a record.
  const char* cases[] = {
      R"({"wardrobe": {"closet": [3, "x"]}, "stockroom": {"decorations": [4]}})",
      R"({"stockroom": {"inventory": {"5": 6, "7": [1]}, "decorations": [4]}})",
      R"({"stockroom": {"inventory": {"five": 6}, "decorations": [4]}})",
      R"({"stats": [1], "stockroom": {"decorations": [4]}})",
      R"({"wardrobe": 5, "stockroom": {"decorations": [4]}})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    User user;
    *user.Wardrobe->Closet = {1, 2};
    *user.Stockroom->Inventory = {{8, 9}};
    user.Stats->Spins = 3;
    auto stats = user.Stats.get();
    ASSERT_TRUE(PopulateFromJson(text, user));
    EXPECT_EQ(*user.Stockroom->Decorations, (List<int32_t>{4}));  // the rest is read
    EXPECT_EQ(*user.Wardrobe->Closet, (List<int32_t>{1, 2}));
    EXPECT_EQ(*user.Stockroom->Inventory, (Map<int32_t, int32_t>{{8, 9}}));
    EXPECT_EQ(user.Stats.get(), stats);
    EXPECT_EQ(stats->Spins, 3);
    EXPECT_EQ(reports_->messages().size(), 1u);
    // The reporter outlives the round; without clearing, the second text would count 2 messages.
    reports_->Clear();
  }
}

TEST(UserAvatar, CloneIsDeepAndKeepsOnlyCompleteMakeupEntries) {
  // Entry 101 has both version and expires; 110 lacks expires and 120 is null. Of the three, Clone
  // keeps 101, and drops its "extra" key.
  auto avatar = FromJson<UserAvatar>(
      R"({"Items": [5, 6], "Makeup": {"101": {"version": 2, "expires": 5, "extra": 1},
                                      "110": {"version": 1}, "120": null}})");
  ASSERT_TRUE(avatar);
  auto copy = avatar->Clone();
  EXPECT_EQ(*copy->Items, (List<int32_t>{5, 6}));
  EXPECT_NE(copy->Items.get(), avatar->Items.get());
  ASSERT_EQ(copy->Makeup->size(), 1u);
  auto entry = *copy->Makeup->get("101");
  EXPECT_NE(entry, *avatar->Makeup->get("101"));
  EXPECT_EQ(ToJson(*entry), R"({"version":2,"expires":5})");
  // Changing the copy's list and its inner map, then reading the source, proves that both levels
  // were duplicated rather than shared.
  copy->Items->push_back(7);
  entry->insert_or_assign("version", 9);
  EXPECT_EQ(avatar->Items->size(), 2u);
  EXPECT_EQ(*(*avatar->Makeup->get("101"))->get("version"), 2);

  UserAvatar empty;
  auto empty_copy = empty.Clone();
  EXPECT_TRUE(empty.Items.holds_value());  // the source's list is created first
  EXPECT_TRUE(empty_copy->Items->empty());
}

// Members are written in a fixed order, and map keys in insertion order, so "version" precedes
// "expires". The 3 put into KittyItems is not written, because the pet lists read as empty; an
// untouched record writes empty lists and an empty map, never null.
TEST(UserAvatar, WriterOutputByteForByte) {
  UserAvatar avatar;
  avatar.Items = MakeList<int32_t>({101, 205});
  avatar.KittyItems = MakeList<int32_t>({3});
  auto makeup = std::make_shared<AvatarMakeup>();
  auto lips = std::make_shared<Map<std::string, int64_t>>();
  lips->insert_or_assign("version", 2);
  lips->insert_or_assign("expires", 1700000000);
  makeup->insert_or_assign("101", lips);
  avatar.Makeup = makeup;
  EXPECT_EQ(ToJson(avatar), R"({"Items":[101,205],"KittyItems":[],"PuppyItems":[],)"
                            R"("Makeup":{"101":{"version":2,"expires":1700000000}}})");
  EXPECT_EQ(ToJson(UserAvatar{}), R"({"Items":[],"KittyItems":[],"PuppyItems":[],"Makeup":{}})");
}

TEST(StrictReader, RejectsWrongCaseValuesAndWrongTypes) {
  // Names in the wrong case are treated as unknown and skipped without an exception, so isVip
  // keeps its default.
  auto subscriptions = FromJsonStrict<Subscriptions>(R"({"IsVip": true, "isvip": true})");
  EXPECT_FALSE(subscriptions->isVip);
  EXPECT_THROW(FromJsonStrict<Subscriptions>(R"({"isVip": "true"})"), engine::json::JsonError);
  EXPECT_THROW(FromJsonStrict<Subscriptions>(R"({"apple": {"auto_renewing": "1"}})"),
               engine::json::JsonError);
  EXPECT_THROW(FromJsonStrict<Subscriptions>("{"), engine::json::JsonError);
  // The Try form reports failure through an absent result and an error text that names the member.
  std::string error;
  EXPECT_FALSE(TryFromJsonStrict<Subscriptions>(R"({"google": []})", &error));
  EXPECT_NE(error.find("google"), std::string::npos);
}

}  // namespace
}  // namespace game::model

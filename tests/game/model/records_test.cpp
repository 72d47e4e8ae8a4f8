/*
 * Pins how JSON text becomes the game's records and what those records derive from their fields.
 * Tests pass fixture files or short inline texts to FromJsonStrict, FromJson, PopulateFromJson or
 * CreateFromJson, then check fields, absent members and computed answers; the last test goes the
 * other way with ToJson and reads the result back. Tests based on RecordReaderTest also capture
 * the reader's messages, so an empty list shows that the text was read without complaint. Other
 * tests build records by hand and check their rules at the boundaries.
 */
#include <gtest/gtest.h>

#include "engine/io/json/date_time.h"
#include "game/model/error.h"
#include "game/model/fashion_show.h"
#include "game/model/json.h"
#include "game/model/json_game.h"
#include "game/model/json_social.h"
#include "game/model/side_game.h"
#include "game/model/stats.h"
#include "game/model/store.h"
#include "tests/game/model/fixture.h"

namespace game::model {
namespace {

using testing_support::Fixture;

// Captures reader messages for the length of one test. The test framework builds a new object for
// each test, so messages from one can't show up in another.
class RecordReaderTest : public ::testing::Test {
 protected:
  std::shared_ptr<CapturingJsonErrorReporter> reports_ =
      std::make_shared<CapturingJsonErrorReporter>();
  // Must be declared after reports_, since members are initialised in order of declaration and
  // this one takes the pointer. Destruction runs in reverse, so the scope ends first.
  ScopedJsonErrorReporter scope_{reports_};
};

TEST(JsonGame, StrictConfigurationFixture) {
  auto game = FromJsonStrict<JsonGame>(Fixture("game.json"));
  ASSERT_EQ(game->deliveryTimes->size(), 1u);
  // 0.1 has no exact binary form, so the comparison allows for rounding.
  EXPECT_FLOAT_EQ(game->deliveryTimes->at(0)->discount, 0.1f);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(*game->returnGifts, (List<int32_t>{1, 2}));
  EXPECT_TRUE(game->creditsDollarsSale);
  EXPECT_EQ(game->v2CatalogPath, "/catalog/v2/catalogue.bin.gz");
  ASSERT_TRUE(game->wheel && game->wheel->avatar);
  EXPECT_EQ(game->wheel->data->at(0)->Value, "500");
  // The id is larger than 32 bits can hold, so the field has to be 64 bits wide.
  EXPECT_EQ(game->slotMachineMallId, 8000000001);
  EXPECT_EQ(game->fiveDayRewards->at(1)->value, 500);
  EXPECT_EQ(game->dailyStories->at(0)->Id, JsonDailyStory::NavSelectIdPaySubscription);
  ASSERT_TRUE(game->campaigns);
  auto campaign = game->campaigns->bundle->at(0);
  EXPECT_EQ(campaign->Priority, 2);
  // CurrencyList is itself JSON text held inside the JSON, so it needs a second pass through the
  // reader.
  auto prices = FromJsonStrict<JsonCurrencyList>(campaign->PrimaryAssets->CurrencyList);
  EXPECT_DOUBLE_EQ(prices->USD, 1.99);
  EXPECT_EQ(*game->admins, (List<std::string>{"1234"}));
  ASSERT_TRUE(game->error);
  EXPECT_EQ(game->error->code, 0);
  EXPECT_FLOAT_EQ(JsonGame::Markup, 1.2f);  // the answer's "Markup" changes nothing
}

TEST(JsonGame, MakeupCatalogueLookups) {
  auto game = FromJsonStrict<JsonGame>(Fixture("game.json"));
  auto names = game->GetMakeupCatalogValues(MakeupCatalogKey::NAME_110);
  EXPECT_EQ(*names, (List<std::string>{"", "Smoky", "Gold"}));  // the first of two entries
  // Compares pointers, not contents. A caller that edits the returned list edits the catalogue.
  EXPECT_EQ(names, game->makeup->at(0)->value);                 // the list itself
  EXPECT_TRUE(game->GetMakeupCatalogValues(MakeupCatalogKey::NAME_103)->empty());
  // 77 lies beyond the last key, 31. It is answered like a key without values, with an empty list
  // and not with null, so callers can use the result directly.
  EXPECT_TRUE(game->GetMakeupCatalogValues(static_cast<MakeupCatalogKey>(77))->empty());

  struct PriceCase {
    int32_t index;
    int32_t price;
    const char* value;
  };
  // A price is the number in the text at that index: "250" at index 2 gives 250, while an empty
  // value gives 0. Index -1 is answered in the same way instead of throwing.
  const PriceCase cases[] = {{0, 0, ""}, {1, 0, ""}, {2, 250, "250"}, {3, 0, ""}, {-1, 0, ""}};
  for (const PriceCase& c : cases) {
    EXPECT_EQ(game->GetMakeupPrice(MakeupCatalogKey::MC_110, c.index), c.price) << c.index;
    EXPECT_EQ(game->GetMakeupCatalogValue(MakeupCatalogKey::MC_110, c.index), c.value);
  }
  EXPECT_EQ(game->GetMakeupCatalogValue(MakeupCatalogKey::NAME_101, 4), "");
  // The number moves to the front, but the rest follows no single pattern: ALLOWED_PLATFORMS loses
  // its underscore and changes case, while ST_URL gets a hyphen. The text can't be computed from
  // the enumerator's name.
  EXPECT_EQ(JsonGame::MakeupCatalogKeyText(MakeupCatalogKey::ALLOWED_PLATFORMS_104),
            "104-AllowedPlatforms");
  EXPECT_EQ(JsonGame::MakeupCatalogKeyText(MakeupCatalogKey::ST_URL_101), "101-ST-URL");
}

// The currency may be a resource name in either case or its number as text, so "6" means Tokens.
// Unknown and empty text give None.
TEST(JsonFashionShowReward, ResourceFromCurrencyIsKept) {
  const std::pair<const char*, GameResourceType> cases[] = {
      {"coins", GameResourceType::Coins},   {"credit", GameResourceType::Credit},
      {"tokens", GameResourceType::Tokens}, {"Spins", GameResourceType::Spins},
      {"6", GameResourceType::Tokens},      {"gems", GameResourceType::None},
      {"", GameResourceType::None},
  };
  for (const auto& [currency, type] : cases) {
    // A new reward for each row, because the object remembers its first answer other than None.
    JsonFashionShowReward reward;
    reward.currency = currency;
    EXPECT_EQ(reward.ResourceType(), type) << currency;
    reward.currency = "credit";
    // After "coins" the answer stays Coins although the currency now says "credit". After "gems"
    // the answer was None, which isn't kept, so the new currency is looked up and gives Credit.
    EXPECT_EQ(reward.ResourceType(),
              type == GameResourceType::None ? GameResourceType::Credit : type);
  }
}

TEST(JsonAvatar, AsAvatarSharesItemListsAndDropsMakeup) {
  auto game = FromJsonStrict<JsonGame>(Fixture("game.json"));
  auto& json_avatar = *game->wheel->avatar;
  auto avatar = json_avatar.asAvatar();
  // Both avatars hold the same list object, so a change made through one is seen through the
  // other.
  EXPECT_EQ(avatar->Items.get(), json_avatar.Items);
  EXPECT_TRUE(avatar->KittyItems.get()->empty());
  EXPECT_TRUE(avatar->Makeup->empty());
  // The makeup that asAvatar leaves out can still be read here, as a map of maps with text keys:
  // "101", then "2", leads to 99.
  auto old_format = json_avatar.MakeupInOldFormat();
  ASSERT_TRUE(old_format.get("101"));
  EXPECT_EQ(*old_format.get("101")->get("2"), 99);
}

TEST(FbUser, IdAsNumberOrDecimalText) {
  auto friends = FromJsonStrict<FbUserFriendsData>(Fixture("fb_friends.json"));
  ASSERT_EQ(friends->data->size(), 2u);
  auto ann = friends->data->at(0);
  // This id is above 2^53, so passing it through a double on the way would round it to a
  // neighbouring number.
  EXPECT_EQ(ann->id, 10223344556677889);
  EXPECT_TRUE(ann->installed);
  ASSERT_TRUE(ann->picture && ann->picture->data);
  EXPECT_EQ(ann->picture->data->url, "https://img.example.com/a.jpg");
  EXPECT_EQ(friends->data->at(1)->id, 42);
  EXPECT_FALSE(friends->data->at(1)->picture);

  EXPECT_EQ(FbUser::CreateFromJson(R"({"id": "77", "name": "Bo"})")->id, 77);
  // In order: a letter after the digits, a number beyond 64 bits, a fraction, a name that isn't
  // text, and text that isn't JSON. All of them throw, so a caller can't receive a half-filled
  // user.
  for (const char* bad : {R"({"id": "7x"})", R"({"id": "99999999999999999999"})", R"({"id": 1.5})",
                          R"({"name": 5})", "not json"}) {
    EXPECT_THROW(FbUser::CreateFromJson(bad), engine::json::JsonError) << bad;
  }
}

TEST_F(RecordReaderTest, StoreFixture) {
  auto store = FromJson<Store>(Fixture("store.json"));
  ASSERT_TRUE(store);
  EXPECT_TRUE(reports_->messages().empty());
  EXPECT_EQ(*store->Identifiers->get("s-2"), 211);
  // Two steps: the outer * opens the answer of the lookup, and the arrow then follows the stored
  // pointer to the position.
  EXPECT_EQ((*store->Positions->get("s-1"))->GridY, 3);
  EXPECT_EQ((*store->Positions->get("s-2"))->GridX, 5);
  auto slots = *store->Goods->get("s-1");
  EXPECT_EQ(slots->size(), 3u);
  EXPECT_EQ(*slots->get("0"), 502);  // kept; not a slot for the floor
  // A key with a null value differs from a missing key. "s-2" is contained but holds null, so
  // finding the key isn't enough before using the inner map.
  ASSERT_TRUE(store->Goods->contains("s-2"));
  EXPECT_FALSE(*store->Goods->get("s-2"));  // an inner map may be absent
  EXPECT_EQ(store->Customization->CounterX, 6);
  EXPECT_EQ(*store->Merchandise->get("500"), 12);
  EXPECT_EQ(store->SlotMachine->TokensCost, 5);
  EXPECT_EQ(*store->SlotMachine->RewardItems, (List<int32_t>{600, 601}));

  // With one member given, the others keep their defaults: Goods is an empty map that can be used
  // at once, while Error stays null and needs a test.
  auto bare = FromJson<Store>(R"({"identifiers": {}})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->Goods->empty());
  EXPECT_FALSE(bare->Error);
}

TEST(Floor, TableAndNextFloorPrice) {
  auto floors = Floor::Floors();
  ASSERT_EQ(floors.size(), 7u);
  // The columns are Id, Cost, CreditCost and LevelReq.
  const int32_t expected[7][4] = {
      {1, 0, 0, 0},          {2, 0, 5, 20},           {3, 20000, 10, 35},     {4, 100000, 15, 75},
      {5, 1000000, 100, 99}, {6, 10000000, 200, 250}, {7, 20000000, 300, 350}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(floors[i].Id, expected[i][0]);
    EXPECT_EQ(floors[i].Cost, expected[i][1]);
    EXPECT_EQ(floors[i].CreditCost, expected[i][2]);
    EXPECT_EQ(floors[i].LevelReq, expected[i][3]);
  }
  const Floor* next = Floor::Next(1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Id, 2);
  // The argument is a level, compared with the floor's LevelReq. Floor 2 requires 20, so at 19 the
  // price is its CreditCost, 5, and from 20 on it is its Cost, 0.
  EXPECT_FALSE(next->PaidInCoins(19));
  EXPECT_EQ(next->Price(19), 5);
  EXPECT_TRUE(next->PaidInCoins(20));
  EXPECT_EQ(next->Price(20), 0);
  // Null means there is no next floor, whether the given one is the last, 7, or isn't a floor at
  // all. Callers must test the pointer.
  EXPECT_FALSE(Floor::Next(7));
  EXPECT_FALSE(Floor::Next(-1));
}

TEST_F(RecordReaderTest, FashionShowLobbyFixture) {
  AllFashionShows lobby;
  // The pointers are taken before reading, to show afterwards that the lists were filled and not
  // replaced. Code that already holds one of these lists therefore sees the new shows.
  auto neighbor = lobby.Neighbor;
  auto popular = lobby.Popular;
  ASSERT_TRUE(PopulateFromJson(Fixture("fashion_shows.json"), lobby));
  EXPECT_EQ(lobby.Popular, popular);  // filled in place
  EXPECT_EQ(lobby.Neighbor, neighbor);
  EXPECT_TRUE(lobby.Neighbor->empty());
  ASSERT_EQ(lobby.Popular->size(), 1u);
  auto show = lobby.Popular->at(0);
  EXPECT_EQ(show->Status, DictionaryFashionShow::StatusActive);
  ASSERT_TRUE(show->Participants);
  auto entry = show->Participants->at(0);
  EXPECT_EQ(entry->UserId, 5000000001);
  EXPECT_TRUE(entry->isMobileGuest());
  EXPECT_EQ(*entry->Avatar->Items, (List<int32_t>{1, 2}));
  // A show read without participants has a null list, unlike the lobby's own lists, which exist
  // even when empty.
  EXPECT_FALSE(lobby.Latest->at(0)->Participants);
  EXPECT_TRUE(reports_->messages().empty());
}

TEST(DictionaryFashionShow, ExpiryAndTimeLeft) {
  DictionaryFashionShow show;
  show.ActivatedAt = "2024-03-01 10:00:00";
  auto expire = show.ExpireDate();
  ASSERT_TRUE(expire);
  // A show lasts one day from its activation. The start has no time zone in its text and is taken
  // as UTC, as the Z shows.
  EXPECT_EQ(engine::json::FormatRoundTripDate(*expire), "2024-03-02T10:00:00.0000000Z");
  // The clock is set by hand, so the result doesn't depend on when the test runs.
  engine::ManualWallClock clock(*expire - std::chrono::hours(1));
  EXPECT_EQ(show.TimeLeft(clock), std::chrono::hours(1));
  EXPECT_FALSE(show.HasEnded(clock));
  clock.Set(*expire + std::chrono::hours(1));
  EXPECT_EQ(show.TimeLeft(clock), -std::chrono::hours(1));
  EXPECT_TRUE(show.HasEnded(clock));

  // The start must have a blank between date and time; the form with T isn't accepted. Without a
  // readable start there is no expiry date, yet the show counts as ended and its time left is
  // negative.
  for (const char* start : {"", "2024-03-01T10:00:00", "yesterday"}) {
    DictionaryFashionShow unstarted;
    unstarted.ActivatedAt = start;
    EXPECT_FALSE(unstarted.ExpireDate()) << start;
    EXPECT_TRUE(unstarted.HasEnded(clock)) << start;
    EXPECT_LT(unstarted.TimeLeft(clock), std::chrono::system_clock::duration::zero());
  }
  // The expected names agree with the Id modulo 21: 20 stays 20, 21 and 42 give 0, and 22 gives 1.
  const std::pair<int32_t, const char*> names[] = {{42, "0"}, {20, "20"}, {21, "0"}, {22, "1"}};
  for (const auto& [id, name] : names) {
    show.Id = id;
    EXPECT_EQ(show.BackgroundSpriteName(), name);
  }
}

// Both ends are excluded: an id is a guest's when it lies above 5000000000 and below 5500000000.
// The negative case shows that the sign counts.
TEST(DictionaryFashionShowEntry, GuestIdRange) {
  const std::pair<int64_t, bool> cases[] = {{5000000000, false}, {5000000001, true},
                                            {5499999999, true},  {5500000000, false},
                                            {0, false},          {-5000000001, false}};
  for (const auto& [id, guest] : cases) {
    DictionaryFashionShowEntry entry;
    entry.UserId = id;
    EXPECT_EQ(entry.isMobileGuest(), guest) << id;
  }
}

// Exists for this test, so that one fixture can carry three kinds of side-game record under
// separate keys.
struct SideGameAnswer {
  Shared<WheelOfFashion::Reward> reward;
  Shared<SlotMachine::Reward> slotReward;
  Shared<List<Shared<MysteryBox>>> boxes;
  // Pairs each JSON key with the member that it fills.
  static constexpr auto JsonMembers() {
    using engine::json::Member;
    return std::tuple{Member("reward", &SideGameAnswer::reward),
                      Member("slotReward", &SideGameAnswer::slotReward),
                      Member("boxes", &SideGameAnswer::boxes)};
  }
};

TEST_F(RecordReaderTest, SideGameFixture) {
  auto answer = FromJson<SideGameAnswer>(Fixture("side_games.json"));
  ASSERT_TRUE(answer && answer->reward && answer->slotReward && answer->boxes);
  EXPECT_EQ(answer->reward->Choice, 3);
  EXPECT_EQ(answer->reward->Type, WheelOfFashion::Reward::RewardTypeStockroom);
  EXPECT_FLOAT_EQ(answer->reward->Mojo, 0.5f);
  EXPECT_EQ(answer->slotReward->RewardType, FashionMatchRewardData::MallItem);
  EXPECT_EQ(*answer->slotReward->ItemsRewarded, (List<int32_t>{600}));
  ASSERT_EQ(answer->boxes->size(), 3u);
  EXPECT_TRUE(reports_->messages().empty());
}

// The Type text decides how Value is read. The two currency kinds read it as a number, and the two
// item kinds read it as a JSON list of ids. Type is matched with regard to case, so "mallDollars"
// is Undefined.
TEST(MysteryBox, DerivedValuesByKind) {
  struct Case {
    const char* type;
    const char* value;
    MBRewardType reward;
    int32_t value_int;
    // nullopt stands for a null pointer, an empty list for a list that exists without items. A
    // StockroomItem with "12", which isn't a list, gives the latter.
    std::optional<List<int32_t>> stock;
    std::optional<List<int32_t>> collection;
  };
  const Case cases[] = {
      {"MallDollars", "500", MBRewardType::MallDollars, 500, std::nullopt, std::nullopt},
      {"MallCredits", "7", MBRewardType::MallCredits, 7, std::nullopt, std::nullopt},
      {"StockroomItem", "[12, 15]", MBRewardType::StockroomItem, 1, List<int32_t>{12, 15},
       std::nullopt},
      {"CollectionItem", "[3]", MBRewardType::CollectionItem, 1, std::nullopt, List<int32_t>{3}},
      {"mallDollars", "500", MBRewardType::Undefined, 1, std::nullopt, std::nullopt},
      {"", "", MBRewardType::Undefined, 1, std::nullopt, std::nullopt},
      {"MallDollars", "lots", MBRewardType::MallDollars, 0, std::nullopt, std::nullopt},
      {"StockroomItem", "12", MBRewardType::StockroomItem, 1, List<int32_t>{}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    MysteryBox box;
    box.Type = c.type;
    box.Value = c.value;
    EXPECT_EQ(box.RewardType(), c.reward);
    // ValueInt is 1 for kinds that aren't a currency. A currency whose text is no number, such as
    // "lots", gives 0.
    EXPECT_EQ(box.ValueInt(), c.value_int);
    auto stock = box.ValueStockItem();
    auto collection = box.ValueCollectionItem();
    EXPECT_EQ(stock != nullptr, c.stock.has_value());
    // The line above has already compared presence, so contents are compared just when both sides
    // have a list, and a null pointer isn't followed.
    if (stock && c.stock) {
      EXPECT_EQ(*stock, *c.stock);
    }
    EXPECT_EQ(collection != nullptr, c.collection.has_value());
    if (collection && c.collection) {
      EXPECT_EQ(*collection, *c.collection);
    }
  }
  MysteryBox box{"StockroomItem", "[1]", false};
  EXPECT_NE(box.ValueStockItem(), box.ValueStockItem());  // decoded anew each read
}

TEST(SmallRecords, DeliveryColorPickerAndClosetArguments) {
  Delivery delivery;
  delivery.DeliveryTime = 1709287200;
  // The delivery second itself counts as arrived; one second earlier doesn't.
  EXPECT_TRUE(delivery.HasArrived(1709287200));
  EXPECT_FALSE(delivery.HasArrived(1709287199));
  EXPECT_TRUE(delivery.HasArrived(*engine::ManualWallClock::AtUnixSeconds(1709287200)));

  ColorPicker picker;
  EXPECT_EQ(picker.Amount, 1);
  // The callback runs on a change, not on each call: setting true, true, false reports true and
  // false.
  std::vector<bool> changes;
  picker.SelectedChanged = [&](bool value) { changes.push_back(value); };
  picker.SetSelected(true);
  picker.SetSelected(true);
  picker.SetSelected(false);
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  // Without a callback the selection must still change.
  picker.SelectedChanged = nullptr;
  picker.SetSelected(true);
  EXPECT_TRUE(picker.Selected());

  ClosetArgumentHandler arguments;
  EXPECT_EQ(arguments.ActionButtonText(), "Save");
  EXPECT_EQ(arguments.CancelButtonText(), "Exit");
  arguments.SetActionButtonText("Buy");
  EXPECT_EQ(arguments.ActionButtonText(), "Buy");
  // Empty text doesn't blank the button; the default is shown.
  arguments.SetCancelButtonText("");
  EXPECT_EQ(arguments.CancelButtonText(), "Exit");
  // A callback is available, and can be called, without having been set. Asking again returns the
  // same object, so its identity can be relied on.
  auto open = arguments.OpenCallback();
  ASSERT_TRUE(open && *open);
  (*open)();
  EXPECT_EQ(arguments.OpenCallback(), open);
  EXPECT_FALSE(arguments.ActionCallback);
}

TEST_F(RecordReaderTest, LookBookAndErrorBodies) {
  auto look_book = FromJson<JsonLookBookData>(Fixture("look_book.json"));
  ASSERT_TRUE(look_book);
  ASSERT_EQ(look_book->data->size(), 1u);
  auto entry = look_book->data->at(0);
  EXPECT_EQ(entry->lookBookId, 5);
  ASSERT_TRUE(entry->avatar);
  EXPECT_EQ(*entry->avatar->Items, (List<int32_t>{1, 2}));
  EXPECT_TRUE(entry->avatar->asAvatar()->KittyItems.get()->empty());

  // Keys match whatever their case, "error" as well as "Error". The code may be a number or an
  // enumerator's name, and that name also matches without regard to case.
  auto error = FromJson<ErrorResponse>(R"({"error": {"message": "Low", "code": 1003}})");
  ASSERT_TRUE(error && error->Error);
  EXPECT_EQ(error->Error->Code, ServerResponseErrorCode::NotEnoughCoins);
  auto named = FromJson<ErrorResponse>(R"({"Error": {"Code": "maintenance"}})");
  ASSERT_TRUE(named && named->Error);
  EXPECT_EQ(named->Error->Code, ServerResponseErrorCode::Maintenance);
  EXPECT_FALSE(FromJson<ErrorResponse>("{}")->Error);
  EXPECT_TRUE(reports_->messages().empty());
}

TEST(Writer, RecordsRoundTripThroughTheStrictReader) {
  JsonInGameCurrency package;
  package.name = "Bag";
  package.key = JsonInGameCurrency::PackageKey::BagOfCoins;
  package.type = GameResourceType::Coins;
  package.price = 4.99f;
  package.pdd = 2;
  std::string text = ToJson(package);
  // The exact text pins the order of the members, enumerations written as numbers, and defaults
  // written out instead of omitted. The price must be printed with float precision: 4.99f widened
  // to double would show extra digits.
  EXPECT_EQ(text, R"({"name":"Bag","key":28,"type":2,"amount":0,"bonus":0,"price":4.99,)"
                  R"("currency":"","pdd":2,"product":""})");
  auto back = FromJsonStrict<JsonInGameCurrency>(text);
  EXPECT_EQ(back->key, JsonInGameCurrency::PackageKey::BagOfCoins);
  EXPECT_EQ(EnumName(back->key), "BagOfCoins");

  JsonFbAppRequest request;
  // An unset maxRecipients is written as null, while empty lists and texts keep their own empty
  // forms.
  EXPECT_EQ(ToJson(request), R"({"message":"","to":[],"filterName":"","excludeIds":[],)"
                             R"("maxRecipients":null,"data":"","title":""})");
  EXPECT_EQ(ToJson(FashionShowAppRequestData{}), R"({"qlrefcat":"fashionShow","showId":""})");
}

}  // namespace
}  // namespace game::model

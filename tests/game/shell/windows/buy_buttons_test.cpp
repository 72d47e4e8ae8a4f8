// The buy buttons on a test screen, tapped by the player, against the fake transport: the money
// check, where each sale context sends its purchase, the answer applied, the friend road.
#include "game/shell/windows/buy_buttons.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/http/fake_http_transport.h"
#include "tests/game/shell/windows/windows_test_support.h"

namespace game::shell {
namespace {

using engine::FakeHttpAnswer;

using testing::kBought;

// Puts three buttons on a test screen (buy, buy for a friend, ask friends) and taps them while a
// fake transport answers. A test gives a button its item and sale context through an Init call,
// prepares the answer, taps, and steps some frames so that the request goes out and its answer is
// applied. Results are read from the batches sent, the player's stats, the toast, the dialog and
// completed_, which the PurchaseCompleted subscriptions fill. The buttons share item_ with the
// test, so a change to its costs or type counts at the next tap.
class BuyButtonsTest : public ::testing::Test {
 protected:
  BuyButtonsTest() {
    item_ = testing::WindowsWorld::MakeItem(1234, "Velvet Coat", 10);
    buy_ = AddButton<BuyItemButton>("Buy", 0);
    for_friend_ = AddButton<BuyItemForFriendButton>("BuyForFriend", 1);
    engine::Button* request =
        ui::CaptionedButton(&world_.screen->transform(), "Request", "Request",
                            ui::SecondaryButton(), ui::Anchor::kTopLeft, {20, -180}, {260, 64});
    request_ = request->game_object().AddComponent<RequestGiftButton>();
    request_->SetData(item_);
    // Besides the item id, the handler notes how many app requests had gone out by the time of the
    // event. That count lets a test check the order of the two, which the total at the end could
    // not show.
    buy_->PurchaseCompleted.Subscribe([this](GenericBuyItemButton*, int32_t id) {
      completed_.push_back(id);
      app_requests_at_completion_ = Sent("/apprequest");
    });
    for_friend_->PurchaseCompleted.Subscribe([this](GenericBuyItemButton*, int32_t id) {
      completed_.push_back(id);
      app_requests_at_completion_ = Sent("/apprequest");
    });
    // Enough of both currencies for a purchase to pass the money check unless a test lowers them.
    model::Stats& stats = *world_.manager->User()->Stats;
    stats.SetCoins(1000);
    stats.SetCredits(1000);
    world_.transport->Route("/apprequest", FakeHttpAnswer::Ok(R"({"success":true})"));
  }

  // Rows are 80 apart and a button is 64 high, which leaves a gap of 16. Row 0 sits at -20 and row
  // 1 at -100, so the request button placed at -180 takes the third row.
  template <class T>
  T* AddButton(const char* name, int row) {
    engine::Button* button = ui::CaptionedButton(
        &world_.screen->transform(), name, name, ui::PrimaryButton(), ui::Anchor::kTopLeft,
        {20, -20 - 80.0f * static_cast<float>(row)}, {260, 64});
    return button->game_object().AddComponent<T>();
  }
  // Each comparison adds 1 or 0, so the sum is the number of requests whose address contains the
  // part.
  size_t Sent(std::string_view part) const {
    size_t count = 0;
    for (const auto& request : world_.transport->sent())
      count += request.url.find(part) != std::string::npos;
    return count;
  }
  // The relative addresses of the purchase batches sent.
  std::vector<std::string> Purchases() const {
    std::vector<std::string> out;
    for (const auto& request : world_.GameRequests()) {
      // A purchase travels in the form field "batch"; game requests without that field are passed
      // over.
      for (const auto& [name, value] : request.Form()) {
        if (name == "batch") out.push_back(value);
      }
    }
    return out;
  }
  std::string Toast() { return world_.player.TextAt("InfoWindowCanvas/SystemMessage/Text"); }
  // Without a dialog the title reads as empty, which matches the "" that the money table uses for
  // a purchase that goes through.
  std::string DialogTitle() {
    return world_.windows.dialogs->IsShown() ? world_.windows.dialogs->Label->text() : "";
  }

  testing::WindowsWorld world_;
  std::shared_ptr<model::Item> item_;
  BuyItemButton* buy_ = nullptr;
  BuyItemForFriendButton* for_friend_ = nullptr;
  RequestGiftButton* request_ = nullptr;
  std::vector<int32_t> completed_;
  size_t app_requests_at_completion_ = 0;
};

TEST(PriceShownTest, MarkUpRoundingAndTheCurrencyShown) {
  struct Case {
    int32_t coins, credits, required_level, level;
    int64_t dollars;
    bool in_credits;
  };
  // The figures fit a mark-up of a fifth, rounded to the nearest whole: 3 gives 3.6 and shows 4,
  // 11 gives 13.2 and shows 13, 999 gives 1198.8 and shows 1199. Credits are shown when there is
  // no coin cost, or when the level is too low and a credit price exists. Level 1 against a
  // required 50 shows credits, level 60 shows 12 dollars; the dollar figure is worked out in both
  // cases.
  const Case cases[] = {
      {1, 0, 0, 1, 1, false},    {3, 0, 0, 1, 4, false},    {4, 0, 0, 1, 5, false},
      {10, 0, 0, 1, 12, false},  {11, 0, 0, 1, 13, false},  {999, 0, 0, 1, 1199, false},
      {0, 5, 0, 1, 0, true},     {10, 20, 50, 1, 12, true}, {10, 20, 50, 60, 12, false},
      {10, 0, 50, 1, 12, false},  // below the level but no credit price: dollars
      {0, 0, 0, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.coins << " coins, " << c.credits << " credits");
    model::Item item;
    item.CostInCoins = c.coins;
    item.CostInCredits = c.credits;
    item.RequiredLevel = c.required_level;
    ShownPrice price = PriceShownFor(item, c.level);
    EXPECT_EQ(price.dollars, c.dollars);
    EXPECT_EQ(price.in_credits, c.in_credits);
  }
}

TEST_F(BuyButtonsTest, TheMoneyCheckAgreesWithThePriceShown) {
  struct Case {
    const char* name;
    int32_t coins_cost, credits_cost, required_level;
    int64_t coins;
    int32_t credits;
    const char* dialog;  // "" when the purchase is sent
  };
  // The check has to use the marked-up price: an item of 10 coins costs 12, so 11 coins are too
  // few and 12 are just enough. Below the required level it is the credit price that counts, so 19
  // credits fail against 20 while 1000 coins do not help, and 20 credits pass with no coins at
  // all.
  const Case cases[] = {
      {"10 coins cost 12, 11 held", 10, 0, 0, 11, 1000, "Not enough coins"},
      {"10 coins cost 12, 12 held", 10, 0, 0, 12, 0, ""},
      {"both costs 0", 0, 0, 0, 0, 0, ""},
      {"credits only, too few", 0, 5, 0, 1000, 4, "Not enough credits"},
      {"below the level: credits shown, too few", 10, 20, 50, 1000, 19, "Not enough credits"},
      {"below the level: credits shown, enough", 10, 20, 50, 0, 20, ""},
  };
  // One Init call serves the whole table. The costs are changed on the shared item afterwards, and
  // the button must go by the values it finds when tapped.
  buy_->InitWithStore(item_, "7", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued even for rows that stop at the dialog. The answers are identical, so one left over
    // does no harm to a later row.
    world_.transport->Enqueue(FakeHttpAnswer::Ok(kBought));
    item_->CostInCoins = c.coins_cost;
    item_->CostInCredits = c.credits_cost;
    item_->RequiredLevel = c.required_level;
    model::Stats& stats = *world_.manager->User()->Stats;
    // The answer to a purchase overwrites experience, coins and credits, so they are set anew for
    // each row. Zero experience keeps the player below the required level of 50.
    stats.SetExperience(0);
    stats.SetCoins(c.coins);
    stats.SetCredits(c.credits);
    size_t sent_before = Purchases().size();
    ASSERT_TRUE(world_.player.Tap("TestScreen/Buy"));
    world_.player.Step(12);
    EXPECT_EQ(DialogTitle(), c.dialog);
    // The first character of the expected title decides: a title means no new batch, an empty text
    // means exactly one more.
    EXPECT_EQ(Purchases().size(), sent_before + (*c.dialog ? 0 : 1));
    if (std::string(c.dialog) == "Not enough coins")
      world_.player.Screenshot("not_enough_from_buy");
    // An open dialog takes the taps meant for the screen behind it, so it must be closed before
    // the next row.
    if (world_.windows.dialogs->IsShown()) {
      world_.windows.dialogs->Close();
      world_.player.Step(12);
    }
  }
}

TEST_F(BuyButtonsTest, EachSaleContextSendsItsOwnPurchase) {
  // The look book belongs to user 61, and its purchase must go to that user's address rather than
  // to the player's.
  auto look = std::make_shared<model::JsonLookBook>();
  look->userId = "61";
  look->lookBookId = 5;
  struct Case {
    const char* name;
    std::function<void()> init;
    const char* address;
  };
  // The last two rows give the button two contexts one after the other. The later one must replace
  // the earlier, or the purchase would go to the wrong address.
  const Case cases[] = {
      {"store", [&] { buy_->InitWithStore(item_, "7", 2); }, "api/v1/user/42/store/7/item/1234"},
      {"fashion show", [&] { buy_->InitWithFashionShow(item_, 8, 900); }, "/fashionshow/8"},
      {"look book after a store",
       [&] {
         buy_->InitWithStore(item_, "7", 2);
         buy_->InitWithLookBook(item_, look);
       },
       "api/v2/user/61/lookbook/5"},
      {"store after a show",
       [&] {
         buy_->InitWithFashionShow(item_, 8, 900);
         buy_->InitWithStore(item_, "9", 3);
       },
       "/store/9/item/1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_.transport->Enqueue(FakeHttpAnswer::Ok(kBought));
    c.init();
    ASSERT_TRUE(world_.player.Tap("TestScreen/Buy"));
    // The overlay is up right after the tap, before a frame is stepped, so it covers the wait for
    // the answer.
    EXPECT_TRUE(world_.scene_controls.overlay_visible);
    world_.player.Step(8);
    ASSERT_FALSE(Purchases().empty());
    // The list grows from row to row, so the newest purchase is the last entry.
    EXPECT_NE(Purchases().back().find(c.address), std::string::npos) << Purchases().back();
    EXPECT_FALSE(world_.scene_controls.overlay_visible);
  }
  // The first entry comes from the first row, whose last argument to InitWithStore was 2.
  EXPECT_NE(Purchases().front().find("floor=2"), std::string::npos);
}

TEST_F(BuyButtonsTest, AButtonWithoutASaleContextSaysSoInsteadOfBlockingTheScreen) {
  // Setting the item alone gives the button something to sell but no place to send the purchase
  // to.
  buy_->Item = item_;
  ASSERT_TRUE(world_.player.Tap("TestScreen/Buy"));
  world_.player.Step(4);
  EXPECT_TRUE(world_.scene_controls.shown.empty()) << "no overlay";
  EXPECT_TRUE(Purchases().empty());
  EXPECT_EQ(Toast(), "Ops, something went wrong!");
  ASSERT_TRUE(world_.player.Tap("TestScreen/Buy")) << "the screen still takes taps";
}

TEST_F(BuyButtonsTest, APurchaseForThePlayerAppliesTheAnswer) {
  // Starts with an entry in it, so that finding it empty after the first purchase proves it was
  // cleared.
  world_.manager->CachedWardrobeItems =
      std::make_shared<model::List<int32_t>>(model::List<int32_t>{9});
  struct Case {
    model::Item::ItemType type;
    const char* message;
  };
  const Case cases[] = {
      {model::Item::ItemType::AvatarPart, "This item has been delivered to your closet"},
      {model::Item::ItemType::StoreItem, "This item has been delivered to your stockroom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Spins and tokens get values the test can recognise afterwards; the other figures checked
    // below come from the answer.
    model::Stats& stats = *world_.manager->User()->Stats;
    stats.SetSpins(5);
    stats.SetTokens(6);
    item_->Type = c.type;
    buy_->InitWithStore(item_, "7", 1);
    world_.transport->Enqueue(FakeHttpAnswer::Ok(kBought));
    ASSERT_TRUE(world_.player.Tap("TestScreen/Buy"));
    world_.player.Step(8);
    EXPECT_EQ(Toast(), c.message);
    EXPECT_EQ(stats.Credit, 50);
    EXPECT_EQ(stats.Coins, 88);
    EXPECT_EQ(stats.CoinBalance, 3);
    EXPECT_EQ(stats.Energy, 9);
    EXPECT_EQ(stats.Experience, 300);
    EXPECT_EQ(stats.Spins, 5) << "spins and tokens are not part of the answer applied";
    EXPECT_EQ(stats.Tokens, 6);
    // The closet becomes the list from the answer, with the bought id 1234 in it, for both item
    // types.
    EXPECT_EQ(*world_.manager->User()->Wardrobe->Closet.get(), (model::List<int32_t>{1, 2, 1234}));
    EXPECT_TRUE(world_.manager->CachedWardrobeItems->empty());
  }
  EXPECT_EQ(completed_, (std::vector<int32_t>{1234, 1234}));
  EXPECT_EQ(Sent("/apprequest"), 0u) << "the player is not told by app request";
}

TEST_F(BuyButtonsTest, ErrorsAreShownAndALogOutTakesTheOverlayDown) {
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    const char* toast;
    bool logs_out;
  };
  // Code 1101 has a message of its own; another error code, a lost connection and an unreadable
  // body share the general one. An error with code 2002 in the "User" part ends in the login scene
  // instead, without a toast.
  const Case cases[] = {
      {"duplicate", FakeHttpAnswer::Ok(R"({"BuyItem":{"Error":{"Code":1101}}})"),
       "Can't buy. Recipient already have the item", false},
      {"not enough coins on the server",
       FakeHttpAnswer::Ok(R"({"BuyItem":{"Error":{"Code":1003}}})"), "Ops, something went wrong!",
       false},
      {"transport", FakeHttpAnswer::ConnectionError(), "Ops, something went wrong!", false},
      {"unreadable", FakeHttpAnswer::Ok("<html/>"), "Ops, something went wrong!", false},
      {"maintenance",
       FakeHttpAnswer::Ok(R"({"BuyItem":{},"User":{"Error":{"Message":"m","Code":2002}}})"), "",
       true},
  };
  buy_->InitWithStore(item_, "7", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Scene loads and the toast text are cleared for each row. Without that, the maintenance row,
    // which expects no toast, would find the message of the row before it.
    world_.scene_controls.loads.clear();
    world_.windows.messages->ShowSystemMessage("", model::SystemMessageType::Info);
    world_.transport->Enqueue(c.answer);
    ASSERT_TRUE(world_.player.Tap("TestScreen/Buy"));
    EXPECT_TRUE(world_.scene_controls.overlay_visible);
    world_.player.Step(8);
    EXPECT_FALSE(world_.scene_controls.overlay_visible);
    EXPECT_EQ(Toast(), c.toast);
    EXPECT_EQ(world_.scene_controls.LoadedScenes(),
              c.logs_out ? std::vector<std::string>{"Login"} : std::vector<std::string>{});
  }
  // None of the failures may report a completed purchase.
  EXPECT_TRUE(completed_.empty());
}

TEST_F(BuyButtonsTest, ThePresentForAFriendRoad) {
  testing::TestFriendSelector* selector = world_.AddFriendSelector();
  // The look-up names friend 5 as already having the item, and that friend must then be left out
  // of the selector.
  world_.transport->Route("findfriendswithitem?itemId=1234",
                          FakeHttpAnswer::Ok(R"({"success":true,"data":["5"]})"));
  for_friend_->InitWithStore(item_, "7", 1);
  ASSERT_TRUE(world_.player.Tap("TestScreen/BuyForFriend"));
  // The button goes off with the tap and comes back once the selector has given a result, so a
  // second tap cannot start the same road twice.
  EXPECT_FALSE(for_friend_->button()->interactable());
  ASSERT_TRUE(world_.player.StepUntil([&] { return selector->animator->IsInState("Shown"); }, 40,
                                      "selector open"));
  EXPECT_EQ(selector->data.message,
            "Buy this <color=#ff00ffff>Velvet Coat</color> for your friend");
  EXPECT_EQ(selector->data.title, "Up for grabs!");
  EXPECT_EQ(selector->data.excluded_friends, std::vector<std::string>{"5"});
  EXPECT_FALSE(world_.scene_controls.overlay_visible);

  // Queued only now, when the look-up is done and the selector is open.
  world_.transport->Enqueue(FakeHttpAnswer::Ok(kBought));
  ASSERT_TRUE(world_.player.Tap("PopupsCanvas/FriendSelector/Frame/Content/Pick"));
  world_.player.Step(10);
  ASSERT_FALSE(Purchases().empty());
  // The chosen friend, 77, stands in the address as the one who receives the item, not player 42.
  EXPECT_NE(Purchases().back().find("api/v1/user/77/store/7/item/1234"), std::string::npos);
  EXPECT_EQ(Toast(), "This item has been delivered to your friend's closet");
  EXPECT_EQ(completed_, std::vector<int32_t>{1234});
  EXPECT_EQ(app_requests_at_completion_, 1u) << "the friend is told before the event";
  EXPECT_TRUE(for_friend_->button()->interactable());

  // Closing the selector without a choice gives the button back too.
  ASSERT_TRUE(world_.StepUntilClosed(&selector->game_object()));
  ASSERT_TRUE(world_.player.Tap("TestScreen/BuyForFriend"));
  ASSERT_TRUE(world_.player.StepUntil([&] { return selector->animator->IsInState("Shown"); }, 40,
                                      "selector open again"));
  // Leaving without a choice must not buy anything, so completed_ still holds the one purchase
  // from before.
  ASSERT_TRUE(world_.player.Tap("PopupsCanvas/FriendSelector/Frame/Content/None"));
  world_.player.Step(10);
  EXPECT_TRUE(for_friend_->button()->interactable());
  EXPECT_EQ(completed_.size(), 1u);
}

TEST_F(BuyButtonsTest, AFailedFriendsLookUpLeavesTheButtonOff) {
  world_.AddFriendSelector();
  // The server error reaches the player as a toast. No selector opens, and the button stays off
  // afterwards.
  world_.transport->Route("findfriendswithitem", FakeHttpAnswer::Status(500, "{}"));
  for_friend_->InitWithStore(item_, "7", 1);
  ASSERT_TRUE(world_.player.Tap("TestScreen/BuyForFriend"));
  world_.player.Step(6);
  EXPECT_EQ(Toast(), "Unable to get friends without the item. Please try again later.");
  EXPECT_FALSE(world_.scene_controls.overlay_visible);
  EXPECT_FALSE(for_friend_->button()->interactable());
}

TEST_F(BuyButtonsTest, AskingFriendsIsComingSoon) {
  // The tap is expected to leave only a log line and a toast; the check at the end makes sure that
  // nothing was sent to the game.
  engine::LogCapture log;
  ASSERT_TRUE(world_.player.Tap("TestScreen/Request"));
  world_.player.Step(2);
  EXPECT_EQ(Toast(), "Requesting from friends is coming soon");
  EXPECT_TRUE(log.Contains("requesting item: 1234"));
  EXPECT_TRUE(world_.GameRequests().empty());
}

}  // namespace
}  // namespace game::shell

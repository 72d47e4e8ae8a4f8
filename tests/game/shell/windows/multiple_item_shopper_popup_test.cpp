// The shopper pop-up: what it shows for an item as a table over the facts it depends on, the
// next and previous steps, and the pop-up played through its buttons in its three contexts.
#include "game/shell/windows/multiple_item_shopper_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/fake_http_transport.h"
#include "game/avatar/dressing_controller.h"
#include "game/net/auth.h"
#include "game/shell/windows/buy_buttons.h"
#include "tests/game/shell/windows/windows_test_support.h"

namespace game::shell {
namespace {

using Behaviour = MultipleItemShopperBehaviour;

// Checks the shopper in two layers. First ShopperViewFor and ShopperStep are called as plain
// functions: they take an item, a list or some facts and return what to show or which index comes
// next, with no window built. Then the real pop-up is opened and tapped inside a WindowsWorld,
// where a purchase in one context changes what a later one shows. Item makes the goods for both
// layers, except for the table, which fills its own. Status 1 makes an item count as offered; the
// table's row with status 0 shows Sold Out and no buttons.
std::shared_ptr<model::Item> Item(int32_t id, int32_t category, int32_t coins, int32_t credits) {
  auto item = testing::WindowsWorld::MakeItem(id, "Item " + std::to_string(id), coins, credits);
  item->Category = category;
  item->Status = 1;
  return item;
}

// The rows are filled by position. Moving a field of Case, or adding one in the middle, shifts the
// values behind it, and since many neighbours are numbers or flags the result may still compile.
TEST(ShopperViewTest, ButtonsMarksAndPriceFollowTheItemAndThePlayer) {
  struct Case {
    const char* name;
    Behaviour behaviour;
    int32_t category, coins, credits, status, required_level;
    int32_t is_vip, is_vip_gift, is_vip_store;
    // -1 means that no stock limit applies and the amount stays hidden, 3 shows as x3, and 0 means
    // sold out, with the amount hidden again.
    int32_t amount;
    bool owned, guest, vip;
    int32_t level;
    // What shows.
    bool buy, for_friend, request, owned_mark;
    const char* amount_text;  // "" when hidden
    bool price_tag;
    const char* price;
    engine::Color colour;
    bool credits_icon;
  };
  // White is the colour the view carries when it has no price to show, as in the hair row.
  const engine::Color none = engine::Color::White();
  // Read the rows against the first, an item for 10 coins that shows all three buttons. Ownership
  // removes buy and request but keeps the gift; amount 0 removes all three; a club-store item
  // keeps just the request for a non-member. A player at level 5, below the required 30, gets the
  // price of 20 credits in place of coins. Coins are not shown raw, as 10 reads $12, while 7
  // credits read 7.
  const Case cases[] = {
      {"a mall item for coins",
       Behaviour::BuyFromStore,
       506,
       10,
       0,
       1,
       0,
       0,
       0,
       0,
       -1,
       false,
       false,
       false,
       5,
       true,
       true,
       true,
       false,
       "",
       true,
       "$12",
       kDollarsColor,
       false},
      {"owned: no buy, still a gift",
       Behaviour::BuyFromStore,
       506,
       10,
       0,
       1,
       0,
       0,
       0,
       0,
       -1,
       true,
       false,
       false,
       5,
       false,
       true,
       false,
       true,
       "",
       true,
       "$12",
       kDollarsColor,
       false},
      {"a neighbour's last units",
       Behaviour::BuyFromStore,
       506,
       10,
       0,
       1,
       0,
       0,
       0,
       0,
       3,
       false,
       false,
       false,
       5,
       true,
       true,
       true,
       false,
       "x3",
       true,
       "$12",
       kDollarsColor,
       false},
      {"a neighbour's item sold out",
       Behaviour::BuyFromStore,
       506,
       10,
       0,
       1,
       0,
       0,
       0,
       0,
       0,
       false,
       false,
       false,
       5,
       false,
       false,
       false,
       false,
       "",
       true,
       "Sold Out!",
       kSoldOutColor,
       false},
      {"a club-store item to a non-member",
       Behaviour::BuyFromFashionShowAvatar,
       506,
       10,
       0,
       1,
       0,
       0,
       0,
       1,
       -1,
       false,
       false,
       false,
       5,
       false,
       false,
       true,
       false,
       "",
       true,
       "Sold Out!",
       kSoldOutColor,
       false},
      {"a club-store item to a member",
       Behaviour::BuyFromLookBook,
       506,
       10,
       0,
       1,
       0,
       0,
       0,
       1,
       -1,
       false,
       false,
       true,
       5,
       true,
       true,
       true,
       false,
       "",
       true,
       "$12",
       kDollarsColor,
       false},
      {"a club item is never sold",
       Behaviour::BuyFromLookBook,
       506,
       10,
       0,
       1,
       0,
       1,
       0,
       0,
       -1,
       false,
       false,
       true,
       5,
       false,
       false,
       true,
       false,
       "",
       true,
       "Sold Out!",
       kSoldOutColor,
       false},
      {"below the item's level: credits",
       Behaviour::BuyFromStore,
       506,
       10,
       20,
       1,
       30,
       0,
       0,
       0,
       -1,
       false,
       false,
       false,
       5,
       true,
       true,
       true,
       false,
       "",
       true,
       "20",
       kCreditsColor,
       true},
      {"credits only",
       Behaviour::BuyFromFashionShowAvatar,
       506,
       0,
       7,
       1,
       0,
       0,
       0,
       0,
       -1,
       false,
       false,
       false,
       5,
       true,
       true,
       true,
       false,
       "",
       true,
       "7",
       kCreditsColor,
       true},
      {"a guest: no gift, no request",
       Behaviour::BuyFromStore,
       506,
       10,
       0,
       1,
       0,
       0,
       0,
       0,
       -1,
       false,
       true,
       false,
       5,
       true,
       false,
       false,
       false,
       "",
       true,
       "$12",
       kDollarsColor,
       false},
      {"hair: no price, never owned",
       Behaviour::BuyFromLookBook,
       601,
       10,
       0,
       1,
       0,
       0,
       0,
       0,
       -1,
       false,
       false,
       false,
       5,
       true,
       true,
       true,
       false,
       "",
       false,
       "",
       none,
       false},
      {"not offered any more",
       Behaviour::BuyFromStore,
       506,
       10,
       0,
       0,
       0,
       0,
       0,
       0,
       -1,
       false,
       false,
       false,
       5,
       false,
       false,
       false,
       false,
       "",
       true,
       "Sold Out!",
       kSoldOutColor,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh item and fresh facts for each row, so nothing set for one case can leak into the
    // next.
    model::Item item;
    item.Category = c.category;
    item.CostInCoins = c.coins;
    item.CostInCredits = c.credits;
    item.Status = c.status;
    item.RequiredLevel = c.required_level;
    item.IsVip = c.is_vip;
    item.IsVipGift = c.is_vip_gift;
    item.IsVipStore = c.is_vip_store;
    ShopperFacts facts;
    facts.behaviour = c.behaviour;
    facts.amount = c.amount;
    facts.owned = c.owned;
    facts.guest = c.guest;
    facts.vip = c.vip;
    facts.level = c.level;
    ShopperView view = ShopperViewFor(item, facts);
    EXPECT_EQ(view.buy, c.buy);
    EXPECT_EQ(view.buy_for_friend, c.for_friend);
    EXPECT_EQ(view.request, c.request);
    EXPECT_EQ(view.owned_mark, c.owned_mark);
    // One column serves two checks: an empty amount_text means the amount is hidden, and the
    // view's text must then be empty too.
    EXPECT_EQ(view.amount_shown, std::string(c.amount_text) != "");
    EXPECT_EQ(view.amount_text, c.amount_text);
    EXPECT_EQ(view.price_tag, c.price_tag);
    EXPECT_EQ(view.price_text, c.price);
    EXPECT_EQ(view.price_colour, c.colour);
    EXPECT_EQ(view.credits_icon, c.credits_icon);
  }
}

// The slot machine is open in both checks and only the behaviour changes between them, so the tag
// comes back because of the context alone.
TEST(ShopperViewTest, TheSlotMachineHidesTheStoresPriceTagOnly) {
  model::Item item = *Item(1, 506, 10, 0);
  ShopperFacts facts;
  facts.slot_machine_open = true;
  EXPECT_FALSE(ShopperViewFor(item, facts).price_tag);
  facts.behaviour = Behaviour::BuyFromLookBook;
  EXPECT_TRUE(ShopperViewFor(item, facts).price_tag);
}

// ShopperStep takes the selected item's id but returns an index into the list. From id 3, at index
// 2, next wraps to 0; from id 1, previous wraps to 2. An id that is no longer listed starts from
// an end: next gives the first index, previous the last.
TEST(ShopperViewTest, NextAndPreviousWrap) {
  ItemList items = {Item(1, 506, 1, 0), Item(2, 506, 1, 0), Item(3, 506, 1, 0)};
  struct Case {
    int32_t selected;
    bool forward;
    int expected;
  } cases[] = {{1, true, 1},  {3, true, 0},  {1, false, 2},
               {2, false, 0}, {99, true, 0}, {99, false, 2}};  // 99: no longer listed
  for (const Case& c : cases) {
    EXPECT_EQ(ShopperStep(items, c.selected, c.forward), c.expected)
        << c.selected << (c.forward ? " next" : " previous");
  }
  // An empty list has no index to give, so the result is -1, which a caller must not use to index
  // the list.
  EXPECT_EQ(ShopperStep({}, 1, true), -1);
}

using testing::kBought;

// The avatar's rig, mounted before the windows (and the shopper's avatar) are built.
struct RigMount {
  RigMount() { engine::Resources::Mount(Path()); }
  ~RigMount() { engine::ResourceLibrary::Current().Unmount(Path()); }
  // Mounting and unmounting both build the path here, so they name the same directory.
  // QUILLORA_SOURCE_DIR has to be defined by the build.
  static std::filesystem::path Path() {
    return std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets";
  }
};

// Sets up one item list, one other player's avatar and a screen button for each context, so that a
// test just picks a button and taps through the window. The tests share no state with each other,
// but inside one test the player's closet and money carry over from context to context.
class ShopperPopupTest : public ::testing::Test {
 protected:
  ShopperPopupTest() {
    // The cast is unchecked and relies on the registered window being this pop-up type. If no
    // window is registered the pointer stays null, which is why the tests assert on it before
    // anything else.
    popup_ = world_.windows.popups->tryItemQuilloraPopupWindow.window.get()
                 ? static_cast<MultipleItemShopperQuilloraPopup*>(
                       world_.windows.popups->tryItemQuilloraPopupWindow.window.get())
                 : nullptr;
    // The order matters to the stepping tests: an item for coins, then hair (category 601) without
    // a price, then one for 8 credits. Stepping forward from 1234 therefore hides the price tag
    // and shows it again one step later.
    items_ = {Item(1234, 506, 10, 0), Item(1235, 601, 0, 0), Item(1236, 502, 0, 8)};
    auto avatar = std::make_shared<model::UserAvatar>();
    // The other avatar wears just item 1234, which is the list the fashion-show preview is later
    // compared with.
    avatar->Items = std::make_shared<model::List<int32_t>>(std::vector<int32_t>{1234});
    other_avatar_ = avatar;
    model::Stats& stats = *world_.manager->User()->Stats;
    // 1000 of each currency covers the prices used here, so the purchase does not fail for lack of
    // money.
    stats.SetCoins(1000);
    stats.SetCredits(1000);
    // The button lambdas capture the fixture and read items_ when they are tapped, so a test may
    // replace the list after construction and before opening.
    world_.AddScreenButton("Store", [this] {
      // 1236 asks for the last item of the list, so the store test starts at the end and can check
      // the wrap to the front with a single tap.
      world_.StartOnScreen(
          world_.windows.popups->OpenMultipleShopperPopupForStore(items_, 1236, "Mall store"));
    });
    world_.AddScreenButton("FashionShow", [this] {
      world_.StartOnScreen(world_.windows.popups->OpenMultipleShopperPopupForFashionShowAvatar(
          items_, "Her outfit", other_avatar_, 7, 70));
    });
    world_.AddScreenButton("LookBook", [this] {
      // This shortcut is called directly, whereas the other two contexts hand an open routine to
      // StartOnScreen.
      MultipleItemShopperQuilloraPopup::OpenForLookBookEntry(
          items_, "The look", other_avatar_, std::make_shared<model::JsonLookBook>());
    });
    world_.player.Step();
  }
  static std::string Path(const std::string& control) {
    return "PopupsCanvas/MultipleItemShopperPopup/Frame/Content/" + control;
  }
  ::testing::AssertionResult Open(const char* button) {
    // The result is returned instead of asserted, so the caller's ASSERT_TRUE stops the test
    // itself. A failed tap is passed on at once, without waiting for a window that cannot open.
    auto tapped = world_.player.Tap(std::string("TestScreen/") + button);
    if (!tapped) return tapped;
    return world_.StepUntilOpen(popup_->animator.get());
  }
  ::testing::AssertionResult CloseIt() {
    auto tapped = world_.player.Tap("PopupsCanvas/MultipleItemShopperPopup/Frame/CloseButton");
    if (!tapped) return tapped;
    return world_.StepUntilClosed(&popup_->game_object());
  }

  // Must stay the first member. Members are built in the order they are declared and destroyed in
  // reverse, so the assets are mounted before world_ builds its windows and unmounted after those
  // are gone.
  RigMount rig_;
  testing::WindowsWorld world_;
  MultipleItemShopperQuilloraPopup* popup_ = nullptr;
  ItemList items_;
  std::shared_ptr<model::UserAvatar> other_avatar_;
};

// The stages depend on each other and cannot be reordered: item 1234 is bought in the fashion-show
// part, and the look-book part then expects to find it owned.
TEST_F(ShopperPopupTest, ThreeContextsNextPreviousAndAPurchase) {
  ASSERT_NE(popup_, nullptr) << "the shopper registers with the pop-up manager";
  // The store: the asked item first, tried on the player's own avatar.
  ASSERT_TRUE(Open("Store"));
  EXPECT_EQ(popup_->behaviour(), Behaviour::BuyFromStore);
  ASSERT_EQ(popup_->selected_item()->Id, 1236);
  // The counter is one-based: item 1236 sits at index 2 of three and reads 3/3.
  EXPECT_EQ(popup_->itemsCountText->text(), "3/3");
  EXPECT_EQ(popup_->textPrice->text(), "8");
  EXPECT_TRUE(popup_->undressButton->game_object().active_self());
  world_.player.Step(4);
  world_.player.Screenshot("shopper_store");
  ASSERT_TRUE(world_.player.Tap(Path("NextItemButton")));
  world_.player.Step(2);
  EXPECT_EQ(popup_->selected_item()->Id, 1234) << "next on the last shows the first";
  EXPECT_EQ(popup_->itemsCountText->text(), "1/3");
  EXPECT_EQ(popup_->textPrice->text(), "$12");
  ASSERT_TRUE(world_.player.Tap(Path("PrevItemButton")));
  world_.player.Step(2);
  EXPECT_EQ(popup_->selected_item()->Id, 1236) << "previous on the first shows the last";
  ASSERT_TRUE(CloseIt());

  // A fashion-show outfit: the hair hides the price tag, the next item shows it again.
  ASSERT_TRUE(Open("FashionShow"));
  EXPECT_EQ(popup_->behaviour(), Behaviour::BuyFromFashionShowAvatar);
  EXPECT_EQ(popup_->selected_item()->Id, 1234);
  // The undress button, shown in the store where the player's own avatar is dressed, is hidden for
  // someone else's outfit.
  EXPECT_FALSE(popup_->undressButton->game_object().active_self());
  // Compares the pointers, not the clothes: the preview works on its own object, so trying items
  // on leaves the participant's avatar as it was.
  EXPECT_NE(popup_->preview_avatar(), other_avatar_) << "a copy is dressed";
  ASSERT_NE(popup_->dressingController, nullptr) << "the preview avatar was built";
  auto dressed = popup_->dressingController->GetAvatar();
  // Both sides are plain vectors, so the items are compared by value and in order.
  EXPECT_EQ(std::vector<int32_t>(dressed->Items->begin(), dressed->Items->end()),
            std::vector<int32_t>{1234})
      << "dressed as the participant wore it";
  world_.player.Step(4);
  world_.player.Screenshot("shopper_fashion_show");
  ASSERT_TRUE(world_.player.Tap(Path("NextItemButton")));
  world_.player.Step(2);
  EXPECT_EQ(popup_->selected_item()->Id, 1235);
  EXPECT_FALSE(popup_->priceTag->active_self()) << "hair has no price";
  EXPECT_FALSE(popup_->ownLabel->active_self());
  ASSERT_TRUE(world_.player.Tap(Path("NextItemButton")));
  world_.player.Step(2);
  EXPECT_TRUE(popup_->priceTag->active_self()) << "the tag is back for the next item";
  EXPECT_EQ(popup_->textPrice->text(), "8");

  // Bought from the outfit: the answer's closet holds it, the view marks it owned.
  ASSERT_TRUE(world_.player.Tap(Path("PrevItemButton")));
  // Two steps back lead from 1236 past the hair to 1234, the item about to be bought.
  ASSERT_TRUE(world_.player.Tap(Path("PrevItemButton")));
  world_.player.Step(2);
  ASSERT_EQ(popup_->selected_item()->Id, 1234);
  // The mark must be off beforehand, otherwise the wait after the purchase would end at once and
  // prove nothing.
  EXPECT_FALSE(popup_->ownLabel->active_self());
  // Queued before the tap, so the purchase request finds its answer waiting.
  world_.transport->Enqueue(engine::FakeHttpAnswer::Ok(kBought));
  ASSERT_TRUE(world_.player.Tap(Path("BuyButton")));
  // Waits for the visible result instead of a fixed number of steps, because the purchase needs an
  // answer before the view can change.
  ASSERT_TRUE(world_.player.StepUntil([&] { return popup_->ownLabel->active_self(); }, 120,
                                      "the owned mark after the purchase"));
  EXPECT_FALSE(popup_->buyButton->game_object().active_self());
  world_.player.Step(40);
  ASSERT_TRUE(CloseIt());

  // A look-book entry, opened through the shortcut.
  ASSERT_TRUE(Open("LookBook"));
  EXPECT_EQ(popup_->behaviour(), Behaviour::BuyFromLookBook);
  EXPECT_EQ(popup_->selected_item()->Id, 1234);
  EXPECT_TRUE(popup_->ownLabel->active_self()) << "now owned";
  world_.player.Step(4);
  world_.player.Screenshot("shopper_look_book");
  ASSERT_TRUE(CloseIt());
}

TEST_F(ShopperPopupTest, OneItemHidesTheStepsAndAGuestSeesNoFriendButtons) {
  ASSERT_NE(popup_, nullptr);
  // The token is static state that outlives the fixture, so the old one is kept and put back at
  // the end. Otherwise later tests in the same process would run as a guest.
  std::string token = net::Auth::AccessToken();
  // The token decides whether the player counts as a guest, so it has to be in place before the
  // window opens and works out its buttons.
  net::Auth::SetAccessToken("mobileguest-test");
  items_ = {Item(1234, 506, 10, 0)};
  ASSERT_TRUE(Open("LookBook"));
  // With a single item there is nowhere to step, so both arrows and the counter are hidden.
  EXPECT_FALSE(popup_->nextItemButton->game_object().active_self());
  EXPECT_FALSE(popup_->prevItemButton->game_object().active_self());
  EXPECT_FALSE(popup_->itemsCountText->game_object().active_self());
  // A guest can still buy; just the gift and request buttons go, as in the guest row of the table.
  EXPECT_TRUE(popup_->buyButton->game_object().active_self());
  EXPECT_FALSE(popup_->buyForFriendButton->game_object().active_self());
  EXPECT_FALSE(popup_->requestGiftButton->game_object().active_self());
  ASSERT_TRUE(CloseIt());
  net::Auth::SetAccessToken(token);
}

}  // namespace
}  // namespace game::shell

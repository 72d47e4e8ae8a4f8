// The collections and the mystery boxes played through their screens against the stand-in
// server in this process: from "Home" into the scene, unlock a collection and order from it,
// play a mystery box; after each the server's counters are the ones the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/selectable.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/collections/order_panel.h"
#include "game/games/mystery_boxes/mystery_boxes_main.h"
#include "game/games/mystery_boxes/mystery_boxes_stage.h"
#include "game/net/auth.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"

namespace game {
namespace {

// Plays the collections and the mystery boxes by tapping through the client while the server runs
// in the same process. Each test waits for "Home", sets the player's money directly in the
// server's world, and then moves by taps and bounded waits. Checks are made on three sides: the
// text on the screen, the client's own objects and the server's data. An action is followed by a
// wait for its answer before the counters are compared, since the client and the server agree only
// after that.
class SideGamesScreenTest : public tests::ClientScreenTest {
 protected:
  // The name of the active scene is not enough, since the object to be tapped may not be shown
  // yet; both must hold. With no active scene the answer is false.
  bool InScene(const char* name, const char* shown) {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene && scene->name() == name && player_.IsShown(shown);
  }
  // Runs f on the logged-in player's own record inside WithWorld and hands back its result. The
  // record is dereferenced unchecked, so call this only once the player has logged in, as the wait
  // for "Home" ensures.
  template <class F>
  auto OnServer(F f) {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([&](server::World& world) { return f(*world.FindUser(id), world); });
  }
};

constexpr const char* kDialogAction = "ModalWindowCanvas/Dialog/Frame/Content/ActionButton";

TEST_F(SideGamesScreenTest, UnlockACollectionAndOrderFromIt) {
  ASSERT_TRUE(player_.StepUntil([&] { return InScene("Home", "HomeCanvas/Buttons/ClosetButton"); },
                                3000, "Home"));
  OnServer([](model::User& user, server::World&) {
    // Enough coins for five of each item in the outfit and enough credits for the instant
    // delivery, so that the order is not turned down for lack of money.
    user.Stats->Coins = 50000;
    user.Stats->Credit = 40;
    return 0;
  });
  player_.Step(4);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/CollectionsButton"));
  ASSERT_TRUE(player_.StepUntil(
      [&] { return InScene("Collection", "CollectionCanvas/List/Content/Collection 0"); }, 600,
      "the collections"));
  auto* controller = collections::Controller::Instance();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->ActiveGroup->Type, model::CollectionSceneCategory::Regular);
  EXPECT_EQ(player_.TextAt("CollectionCanvas/FilterButton"), "Lowest");
  EXPECT_LE(controller->CurrentPool.size(), 3u);
  player_.Step(20);
  player_.Screenshot("collections_regular");

  // Two filter taps: the locked ones, first of them the one to unlock.
  ASSERT_TRUE(player_.Tap("CollectionCanvas/FilterButton"));
  // The filter steps on with each tap: it starts at "Lowest", and the second tap reaches "Locked".
  ASSERT_TRUE(player_.Tap("CollectionCanvas/FilterButton"));
  player_.Step(2);
  EXPECT_EQ(player_.TextAt("CollectionCanvas/FilterButton"), "Locked");
  ASSERT_FALSE(controller->ActiveGroup->Collections.empty()) << "a locked regular collection";
  // The first collection of the filtered list is the one in row "Collection 0". The object is
  // kept, so the same collection can be followed after its unlock.
  auto locked = controller->ActiveGroup->Collections.front();
  const char* row = "CollectionCanvas/List/Content/Collection 0";
  ASSERT_TRUE(player_.StepUntilShown(std::string(row) + "/LockBlock", 30));
  // One free unlock is left here, and the unlock below uses it, which is why RegularUnlocks is
  // expected to be 0 afterwards.
  EXPECT_EQ(player_.TextAt(std::string(row) + "/LockBlock/FreeUnlockBody"), "1 Remaining");
  ASSERT_TRUE(player_.Tap(std::string(row) + "/Background"));
  ASSERT_TRUE(player_.StepUntilShown(kDialogAction, 60));
  EXPECT_EQ(player_.TextAt("ModalWindowCanvas/Dialog/Frame/Content/Question"),
            "Are you sure you want to unlock '" + locked->Name.value_or("") + "' collection?");
  player_.Screenshot("collections_unlock_dialog");
  ASSERT_TRUE(player_.Tap(kDialogAction));
  // The server keeps the player's collections under the id written as text, so the number is
  // converted for the lookup.
  std::string key = std::to_string(locked->Id);
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return OnServer(
            [&](model::User& user, server::World&) { return user.Collections->contains(key); });
      },
      600, "the server's unlock"));
  // The server records the unlock before the client has its answer, so the client's flag needs a
  // wait of its own. Checking the lock block straight after the server's change could come too
  // early.
  ASSERT_TRUE(player_.StepUntil([&] { return locked->ForceUnlock; }, 600, "the unlock's answer"));
  EXPECT_FALSE(player_.IsShown(std::string(row) + "/LockBlock"));
  EXPECT_EQ(shell::GameManager::Instance()->User()->Stats->RegularUnlocks, 0);
  player_.Step(40);
  ASSERT_TRUE(CountersMatch("CollectionCanvas"));

  // The order panel of the unlocked collection.
  ASSERT_TRUE(player_.Tap(std::string(row) + "/Background"));
  // The same tap that asked for the unlock before now opens the order panel, because the
  // collection is no longer locked.
  ASSERT_TRUE(player_.StepUntilShown("CollectionCanvas/Order/OrderButton", 60));
  collections::Order* order = controller->order;
  std::vector<collections::Item*> rows = order->Rows();
  ASSERT_FALSE(rows.empty()) << "the outfit has goods with a coin price";
  // The panel opens with just the first row chosen and a multiplier of 1, so the two taps below
  // have a known starting point.
  EXPECT_EQ(order->ActiveItems, std::vector<int32_t>{rows.front()->Id});
  EXPECT_EQ(order->ActiveMultiplier, 1);
  ASSERT_TRUE(player_.Tap("CollectionCanvas/Order/SelectAllButton"));
  ASSERT_TRUE(player_.Tap("CollectionCanvas/Order/Multipliers/Multiplier x5"));
  player_.Step(2);
  EXPECT_EQ(order->ActiveMultiplier, 5);
  EXPECT_EQ(order->ActiveItems.size(), rows.size());
  EXPECT_EQ(player_.TextAt("CollectionCanvas/Order/Multipliers/Multiplier x5/Offer"), "10%");
  EXPECT_EQ(player_.TextAt("CollectionCanvas/Order/Summary/DeliveryIn/Value"), "2h");
  ASSERT_TRUE(player_.Tap("CollectionCanvas/Order/Summary/DeliveryInstant/DeliveryInstantToggle"));
  player_.Step(2);
  EXPECT_TRUE(order->IsDeliveryInstant);
  // Instant delivery costs one for each chosen row and is not multiplied by the x5: three rows
  // would cost 3, not 15.
  EXPECT_EQ(order->DeliveryPrice, static_cast<int32_t>(rows.size()));
  // The price is read while the panel is open, to be compared later with the coins that were
  // really taken.
  int32_t price = order->TotalPrice;
  EXPECT_EQ(player_.TextAt("CollectionCanvas/Order/Summary/YouPay/Value"),
            shell::NumberFormatting::ToPriceFormat(price));
  player_.Screenshot("collections_order_panel");
  int64_t coins_before = shell::GameManager::Instance()->User()->Stats->Coins;
  ASSERT_TRUE(player_.Tap("CollectionCanvas/Order/OrderButton"));
  // The panel going away is the sign that the order was answered; the coins and the stock are
  // compared only after it.
  ASSERT_TRUE(player_.StepUntil([&] { return !player_.IsShown("CollectionCanvas/Order"); }, 600,
                                "the order's answer"));
  EXPECT_EQ(player_.TextAt("InfoWindowCanvas/SystemMessage/Text"),
            "This item is being delivered to you");
  EXPECT_EQ(shell::GameManager::Instance()->User()->Stats->Coins, coins_before - price)
      << "the server charged what the panel showed";
  int32_t first = rows.front()->Id;
  // At least 5 rather than exactly 5, since the player may have owned some of this item already.
  // An item missing from the inventory counts as 0 and fails the check instead of dereferencing
  // null.
  EXPECT_GE(OnServer([&](model::User& user, server::World&) {
              const int32_t* count = user.Stockroom->Inventory->get(first);
              return count ? *count : 0;
            }),
            5);
  ASSERT_TRUE(CountersMatch("CollectionCanvas"));
  player_.Step(20);
  player_.Screenshot("collections_ordered");
}

TEST_F(SideGamesScreenTest, PlayAMysteryBox) {
  ASSERT_TRUE(player_.StepUntil([&] { return InScene("Home", "HomeCanvas/Buttons/ClosetButton"); },
                                3000, "Home"));
  OnServer([](model::User& user, server::World&) {
    // A guess costs 4, so 30 credits must show as 26 after the tap.
    user.Stats->Credit = 30;
    return 0;
  });
  player_.Step(4);
  ASSERT_TRUE(player_.Tap("HomeCanvas/SubMenu/MysteryBoxButton"));
  ASSERT_TRUE(player_.StepUntil([&] { return InScene("MysteryBox", "MysteryBoxCanvas/Boxes/Box"); },
                                600, "the boxes"));
  engine::GameObject* root = player_.Find("MysteryBoxCanvas/MysteryBox");
  ASSERT_NE(root, nullptr);
  auto* main = root->GetComponent<mystery_boxes::MysteryBoxesMain>();
  auto* stage = main->boxesController;
  ASSERT_EQ(stage->boxes().size(), 6u);
  // The prizes shown before the shuffle: every box opened, the last one's prize up 20.
  auto* last_prize = &stage->boxes()[5]->reward->transform();
  // The resting height must be read before the prizes rise. Taken later, it would include part of
  // the 20, and the target of 19 above it might never be reached.
  float closed_y = last_prize->local_position().y;
  // The boxes open one after another, so the last prize being up means the others are open too.
  // Waiting for 19 of the 20 avoids depending on the very end of the movement.
  ASSERT_TRUE(player_.StepUntil([&] { return last_prize->local_position().y >= closed_y + 19; },
                                600, "the boxes opened"));
  player_.Step(4);
  player_.Screenshot("mystery_boxes_before_shuffle");
  // The start of the shuffle has to be seen first; otherwise the wait for its end would be
  // satisfied at once by a shuffle that had not begun.
  ASSERT_TRUE(player_.StepUntil([&] { return stage->shuffling(); }, 600, "the shuffle"));
  player_.Step(2);
  for (auto* box : stage->boxes()) EXPECT_FALSE(box->interactable()) << "no taps while shuffling";
  player_.Screenshot("mystery_boxes_during_shuffle");
  ASSERT_TRUE(
      player_.StepUntil([&] { return !stage->shuffling(); }, 600, "the end of the shuffle"));
  player_.Step(2);
  player_.Screenshot("mystery_boxes_after_shuffle");
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(stage->boxes()[i]->interactable());
  }

  ASSERT_TRUE(player_.Tap("MysteryBoxCanvas/Boxes/Box/Back"));
  // No step lies between the tap's return and this check, and the prize is awaited only below: the
  // client takes the 4 credits itself, ahead of the answer.
  EXPECT_EQ(shell::GameManager::Instance()->User()->Stats->Credit, 26) << "taken at the tap";
  ASSERT_TRUE(
      player_.StepUntil([&] { return main->last_reward() != nullptr; }, 600, "the server's prize"));
  // The prize arrives before its box has finished opening, so the reveal is a second wait after
  // the answer.
  EXPECT_TRUE(player_.StepUntil([&] { return main->reveals() == 1; }, 600, "the reveal"));
  player_.Step(12);
  player_.Screenshot("mystery_boxes_revealed");
  // The server picks the prize, so the test cannot know its kind beforehand; the kind is added to
  // the failure messages and decides which ending is checked.
  std::string type = main->last_reward()->Type;
  ASSERT_TRUE(CountersMatch("MysteryBoxCanvas")) << type;
  EXPECT_FALSE(player_.TextAt("InfoWindowCanvas/SystemMessage/Text").empty()) << type;
  if (type == "CollectionItem") {
    // A collection piece ends the round, so the count of started games goes from 1 to 2 without
    // another tap.
    ASSERT_TRUE(player_.StepUntil([&] { return main->games_started() == 2; }, 600, "a new game"));
  } else {
    int free = 0;
    for (auto* box : stage->boxes()) free += box->interactable() ? 1 : 0;
    // With other prizes the round goes on: only the opened box stops taking taps, which leaves 6 −
    // 1 = 5.
    EXPECT_EQ(free, 5) << "the other boxes stay in play";
  }
}

}  // namespace
}  // namespace game

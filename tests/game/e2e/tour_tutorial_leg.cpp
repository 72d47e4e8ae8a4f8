// The tutorial from the coins to its end, through the step objects and the controls they point
// at: the coins collected, a collection ordered, the store's edit mode with a good and a shelf
// placed, and the log-out that ends it, then the finished player back on "Home".
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/event_system.h"
#include "engine/input/pointer_event_data.h"
#include "game/games/collections/collections_controller.h"
#include "game/games/collections/order_panel.h"
#include "game/shell/tutorial/tutorial.h"
#include "game/store/coin_balance_collector.h"
#include "game/store/store_shelf.h"
#include "tests/game/e2e/game_tour.h"

namespace game::e2e {
namespace tour {

void GameTourTest::TutorialToTheEnd() {
  const int64_t me = net::Auth::UserId();
  auto list_cell = [](int32_t item) {
    return "HomeCanvas/EditUI/TabsAndList/Items/Content/ItemCell " + std::to_string(item);
  };
  // The goods on the shelves of the server's floor.
  auto server_goods = [&] {
    return server_.WithWorld([me](server::World& world) {
      size_t goods = 0;
      for (const auto& [shelf, slots] : *world.FindStore(me, 1)->store->Goods) {
        goods += slots ? slots->size() : 0;
      }
      return goods;
    });
  };
  // Drags the edit list's cell of `item` up onto the floor: a good onto a slot of a shelf, a
  // piece of furniture onto a free place.
  auto drag_onto_the_floor = [&](int32_t item, bool good) {
    store::StoreGameObject* store = store::StoreGameObject::Instance();
    player_.Step(3);
    engine::Vector2 from;
    ASSERT_TRUE(player_.CentreOf(list_cell(item), &from)) << item;
    const model::Item& data = *store->CachedItemsData[item];
    std::optional<std::pair<int32_t, int32_t>> target;
    if (good) {
      store::StoreGrid* grid = store::StoreGrid::Instance();
      for (int32_t r = 1; r < store::StoreGrid::GridRows - 1 && !target; ++r) {
        for (int32_t c = 1; c < store::StoreGrid::GridColumns - 1 && !target; ++c) {
          engine::Vector2 at = CellOnScreen(r, c);
          if (at.y < 200 || at.y > 600 || at.x < 100 || at.x > 1180 ||
              std::fabs(at.x - from.x) > 0.9f * (at.y - from.y)) {
            continue;
          }
          store::StoreShelf* shelf = grid->TryHighlightStoreGood(r, c, data.Category);
          grid->ResetColors();
          if (!shelf || !shelf->shelfItem || shelf->shelfItem->MaxGoods == 0 || !shelf->cell) {
            continue;
          }
          target = std::pair{r, c};
        }
      }
    } else {
      target = DropCellFor(data, from);
    }
    ASSERT_TRUE(target) << "no place on the floor for " << item;
    player_.DragBetween(from, CellOnScreen(target->first, target->second), 24);
  };
  auto server_stats = [&] {
    return World([](const model::User& u) {
      return std::pair{u.Stats->Coins, u.Stats->CoinBalance};
    });
  };
  // 15: the coins are collected; the server moves the balance into the coins.
  const auto [coins, balance] = server_stats();
  ASSERT_GT(balance, 0) << "coins earned while the player was away";
  auto* bubble = engine::GameObject::Find("CoinBalanceCollector");
  ASSERT_NE(bubble, nullptr);
  auto* collector = bubble->GetComponent<store::CoinBalanceCollector>();
  EXPECT_TRUE(collector->shown()) << "the bubble over the counter at 15";
  ASSERT_TRUE(TapStep("Step15"));
  ASSERT_TRUE(ReachShown("tutorial_step16_coins_collected", "TutorialCanvas/Step16", 3000));
  EXPECT_FALSE(collector->shown());
  EXPECT_EQ(net::Auth::TutorialStep(), 16);
  EXPECT_EQ(server_stats(), std::pair(coins + balance, int64_t{0}));
  EXPECT_EQ(Stats().Coins, coins + balance);

  // 16-20: a collection ordered with instant delivery.
  ASSERT_TRUE(TapStep("Step16"));
  ASSERT_TRUE(Reach(
      "tutorial_step17_collection",
      [&] {
        return OnScene("Collection") && Uncovered() && player_.IsShown("TutorialCanvas/Step17");
      },
      3000));
  ASSERT_TRUE(TapStep("Step17"));
  ASSERT_TRUE(Reach("tutorial_step18_order", [&] {
    return player_.IsShown("CollectionCanvas/Order") && player_.IsShown("TutorialCanvas/Step18");
  }));
  collections::Order* order = collections::Controller::Instance()->order;
  ASSERT_NE(order->Collection, nullptr);
  EXPECT_TRUE(order->Collection->ForceUnlock) << "the tutorial's collection";
  ASSERT_TRUE(TapStep("Step18"));
  ASSERT_TRUE(ReachShown("tutorial_step19_quantity", "TutorialCanvas/Step19", 120));
  ASSERT_TRUE(TapStep("Step19"));
  ASSERT_TRUE(ReachShown("tutorial_step20_third_quantity", "TutorialCanvas/Step20", 120));
  ASSERT_GE(order->Multipliers->child_count(), 3u);
  EXPECT_TRUE(order->Multipliers->GetChild(2)
                  ->game_object()
                  .GetComponent<collections::Multiplier>()
                  ->Active)
      << "the third quantity chosen";
  ASSERT_TRUE(TapStep("Step20"));
  ASSERT_TRUE(ReachShown("tutorial_step21_ordered", "TutorialCanvas/Step21", 3000));
  EXPECT_EQ(net::Auth::TutorialStep(), 20);

  // 21-22: back home, into edit mode; the server hears the tutorial is over.
  ASSERT_TRUE(TapStep("Step21"));
  ASSERT_TRUE(Reach(
      "tutorial_step22_home",
      [&] { return HomeSettled() && player_.IsShown("TutorialCanvas/Step22"); }, 3000));
  ASSERT_TRUE(TapStep("Step22"));
  ASSERT_TRUE(player_.StepUntilShown("TutorialCanvas/Step23", 120));
  player_.Step(24);  // the edit menus fade in
  Shot("tutorial_step23_edit_mode");
  EXPECT_TRUE(store::StoreGameObject::Instance()->EditMode());
  EXPECT_TRUE(player_.StepUntil(
      [&] { return World([](const model::User& u) { return !u.Stats->Tutorial(); }); }, 3000,
      "the tutorial's end on the server"));

  // 23-25: the stockroom; a good dragged up onto a shelf.
  store::StoreGameObject* store = store::StoreGameObject::Instance();
  ASSERT_TRUE(TapStep("Step23"));
  ASSERT_TRUE(Reach("tutorial_step25_stockroom", [&] {
    return player_.IsShown("TutorialCanvas/Step25") && !store->_itemsAll.empty() &&
           player_.IsShown(list_cell(store->_itemsAll.front()));
  }));
  // A good not on sale yet: one on sale is restocked with a tap instead.
  int32_t good = 0;
  for (int32_t each : store->_itemsAll) {
    if (!Manager().Store()->Merchandise->contains(std::to_string(each))) {
      good = each;
      break;
    }
  }
  ASSERT_NE(good, 0) << "a good to put on show";
  const size_t goods = server_goods();
  ASSERT_NO_FATAL_FAILURE(drag_onto_the_floor(good, /*good=*/true));
  ASSERT_TRUE(Reach(
      "tutorial_step26_good_placed",
      [&] { return player_.IsShown("TutorialCanvas/Step26") && Uncovered("LoadingAnimation"); },
      3000));
  EXPECT_EQ(server_goods(), goods + 1) << "the good on the server's shelf";

  // 26-29: the list closed, the furniture list opened; a shelf dragged onto the floor.
  ASSERT_TRUE(TapStep("Step26"));
  ASSERT_TRUE(ReachShown("tutorial_step27_furniture", "TutorialCanvas/Step27", 120));
  ASSERT_TRUE(TapStep("Step27"));
  ASSERT_TRUE(Reach("tutorial_step29_furniture_list", [&] {
    return player_.IsShown("TutorialCanvas/Step29") && !store->_itemsAll.empty() &&
           player_.IsShown(list_cell(store->_itemsAll.front()));
  }));
  const size_t pieces = ServerPieces();
  ASSERT_NO_FATAL_FAILURE(drag_onto_the_floor(store->_itemsAll.front(), /*good=*/false));

  // 31-32: edit mode ends by itself; the last step logs out.
  ASSERT_TRUE(player_.StepUntil(
      [&] {
        return player_.IsShown("TutorialCanvas/Step32") && !store->EditMode() &&
               Uncovered("LoadingAnimation");
      },
      3000, "tutorial_step32_done"));
  player_.Step(24);  // Home's buttons fade back in
  Shot("tutorial_step32_done");
  EXPECT_EQ(ServerPieces(), pieces + 1) << "the shelf on the server's floor";
  ASSERT_TRUE(TapStep("Step32"));
  ASSERT_NO_FATAL_FAILURE(LogInAgain("tutorial_done", me));
  EXPECT_FALSE(Stats().Tutorial()) << "the finished player loaded again";
  EXPECT_EQ(net::Auth::TutorialStep(), 32);
  for (engine::Ref<engine::GameObject>* step : shell::Tutorial::Instance()->AllSteps()) {
    EXPECT_FALSE((*step)->active_self()) << (*step)->name();
  }
}

}  // namespace tour
}  // namespace game::e2e

// The whole-client fixture with a visited store's sale list played as a player plays it: the
// store reached from a panel, an item bought through the shopper, "OWN" on its cell and the
// counters checked against the server.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "game/model/catalogue/catalogue.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shell/windows/buy_buttons.h"
#include "game/shell/windows/multiple_item_shopper_popup.h"
#include "game/store/mall_store.h"
#include "game/store/store_game_object.h"
#include "game/store/store_grid.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"

namespace tests {

class StoreVisitScreenTest : public ClientScreenTest {
 protected:
  explicit StoreVisitScreenTest(server::ServerOptions options = StandInOptions())
      : ClientScreenTest(std::move(options)) {}

  // Where a purchase's screenshots go; a test numbering its screens says so.
  virtual void Picture(const std::string& name) { player_.Screenshot(name); }

  // The visited store's scene ("MallStore", "NeighborStore") is up with its sale list.
  ::testing::AssertionResult ReachSaleList(const std::string& scene, std::string_view what) {
    return player_.StepUntil(
        [&] {
          return OnScene(scene) && player_.IsShown(scene + "Canvas/Items") &&
                 !engine_.scenes().busy() && game::store::MallStoreUI::Instance() &&
                 game::store::MallStoreUI::Instance()->list->active_cell_count() > 0;
        },
        1200, what);
  }
  // Home's panel `button`, then the panel's `cell`: the visited store with its list.
  void VisitFromAPanel(const std::string& button, const std::string& cell,
                       const std::string& scene) {
    ASSERT_TRUE(player_.Tap(button));
    ASSERT_TRUE(player_.StepUntilShown(cell + "/Container", 120));
    player_.Step(20);
    ASSERT_TRUE(player_.Tap(cell));
    ASSERT_TRUE(ReachSaleList(scene, scene + " with its list"));
    player_.Step(60);  // the fade and the pictures
    EXPECT_TRUE(CountersMatch(scene + "Canvas"));
  }
  // What the visited store offers of an item on the server.
  int32_t ServerOnSale(int32_t item) {
    int64_t store = game::net::Auth::StoreId();
    int32_t floor = game::net::Auth::StoreFloor();
    return server_.WithWorld([&](server::World& world) {
      server::StoreFloorState* state = world.FindStore(store, floor);
      const int32_t* count = state ? state->store->Merchandise->get(std::to_string(item)) : nullptr;
      return count ? *count : 0;
    });
  }
  bool ServerClosetHas(int32_t item) {
    int64_t id = game::net::Auth::UserId();
    return server_.WithWorld([&](server::World& world) {
      const auto& closet = *world.FindUser(id)->Wardrobe->Closet;
      return std::find(closet.begin(), closet.end(), item) != closet.end();
    });
  }
  // The cell of the sale list on `canvas` a player would buy to wear: shown, priced, not owned,
  // offered to this player, affordable, and (in a friend's store) with more than one unit left.
  // (Furniture and decorations go to the stockroom and never show "OWN".)
  std::string CellToBuy(const std::string& canvas, std::shared_ptr<game::model::Item>* chosen) {
    auto* manager = game::shell::GameManager::Instance();
    const game::model::User& user = *manager->User();
    for (const auto& item : game::store::MallStoreUI::Instance()->allStoreItems) {
      std::string cell = canvas + "/Items/Content/StoreItemButton " + std::to_string(item->Id);
      if (!player_.IsShown(cell + "/PriceTag") || item->Category == game::store::category::HAIR ||
          item->Type == game::model::Item::ItemType::StoreItem ||
          item->Type == game::model::Item::ItemType::Miscellaneous ||
          !game::shell::IsItemAvailableForUser(*item, user.IsVip) || item->Status != 1) {
        continue;
      }
      const std::string price = player_.TextAt(cell + "/PriceTag/Price");
      if (price == "OWN" || price == "Sold Out!" || price.empty()) continue;
      int32_t amount = game::store::StoreGameObject::Instance()->GetAmountForItem(item->Id);
      if (amount == 0 || amount == 1) continue;
      game::shell::ShownPrice cost = game::shell::PriceShownFor(*item, user.Stats->Level());
      if (cost.in_credits ? cost.credits > user.Stats->Credit : cost.dollars > user.Stats->Coins) {
        continue;
      }
      *chosen = item;
      return cell;
    }
    return "";
  }
  // A purchase as a player makes it: the cell tapped, the shopper's buy button, the shopper
  // closed. The item is in both closets, the cell shows "OWN" and the counters went down.
  void BuyFromTheSaleList(const std::string& canvas, const std::string& shot) {
    const std::string shopper = "PopupsCanvas/MultipleItemShopperPopup/Frame/";
    std::shared_ptr<game::model::Item> item;
    const std::string cell = CellToBuy(canvas, &item);
    ASSERT_FALSE(cell.empty()) << "nothing on the list to buy";
    const bool in_credits = player_.IsShown(cell + "/PriceTag/CreditsIcon");
    const auto before = ServerCounters();
    const int32_t on_sale = game::store::StoreGameObject::Instance()->GetAmountForItem(item->Id);
    const int32_t server_on_sale = ServerOnSale(item->Id);
    ASSERT_TRUE(player_.Tap(cell));
    ASSERT_TRUE(player_.StepUntilShown(shopper + "Content/BuyButton", 120));
    player_.Step(20);
    EXPECT_EQ(player_.TextAt(shopper + "Title"), game::store::MallStoreUI::PurchaseWindowTitle());
    EXPECT_EQ(player_.TextAt(shopper + "Content/ItemName"), item->Name.value_or(""));
    EXPECT_FALSE(player_.IsShown(shopper + "Content/Owned"));
    Picture(shot + "_shopper");
    ASSERT_TRUE(player_.Tap(shopper + "Content/BuyButton"));
    ASSERT_TRUE(player_.StepUntil(
        [&] {
          const auto& closet = *game::shell::GameManager::Instance()->User()->Wardrobe->Closet;
          return std::find(closet.begin(), closet.end(), item->Id) != closet.end();
        },
        600, "the bought item in the held closet"));
    EXPECT_TRUE(ServerClosetHas(item->Id));
    player_.Step(30);  // the overlay goes
    EXPECT_TRUE(player_.IsShown(shopper + "Content/Owned"));
    EXPECT_FALSE(player_.IsShown(shopper + "Content/BuyButton"));
    const auto after = ServerCounters();
    // Paid in the currency the cell showed, and only in that one.
    if (in_credits) {
      EXPECT_LT(after.second, before.second);
      EXPECT_EQ(after.first, before.first);
    } else {
      EXPECT_LT(after.first, before.first);
      EXPECT_EQ(after.second, before.second);
    }
    EXPECT_TRUE(CountersMatch(canvas));
    if (on_sale > 0) {
      EXPECT_EQ(game::store::StoreGameObject::Instance()->GetAmountForItem(item->Id), on_sale - 1);
      EXPECT_EQ(ServerOnSale(item->Id), server_on_sale - 1) << "the friend sold one";
    }
    ASSERT_TRUE(player_.Tap(shopper + "CloseButton"));
    ASSERT_TRUE(
        player_.StepUntil([&] { return !player_.IsShown(shopper); }, 120, "the shopper closed"));
    // The cell behind it says so now.
    EXPECT_EQ(player_.TextAt(cell + "/PriceTag/Price"), "OWN");
    EXPECT_FALSE(player_.IsShown(cell + "/PriceTag/CreditsIcon"));
    if (on_sale > 0) {
      EXPECT_EQ(player_.TextAt(cell + "/Amount"), "x" + std::to_string(on_sale - 1));
    }
    Picture(shot + "_owned");
  }
};

}  // namespace tests

// The visits leg: a mall reached through the malls panel with one item bought there through the
// shopper, then a friend's store reached through a link the friend shared (a guest has no
// neighbours panel), and back "Home".
#include <string>

#include "game/net/auth.h"
#include "platform/deep_links/deep_link_source.h"
#include "tests/game/e2e/game_tour.h"

namespace game::e2e {
namespace tour {

void GameTourTest::VisitsWithAPurchase() {
  ASSERT_TRUE(player_.StepUntil([&] { return HomeSettled(); }, 300, "Home before the visits"));
  ASSERT_NO_FATAL_FAILURE(VisitFromAPanel(
      "HomeCanvas/Buttons/MallsButton",
      "MallsCanvas/MallsPanel/Frame/Content/List/Content/Cell 0 to 2/Mall 0", "MallStore"));
  Shot("mall_store");
  ASSERT_NO_FATAL_FAILURE(BuyFromTheSaleList("MallStoreCanvas", "mall_store_purchase"));
  ASSERT_TRUE(player_.Tap("MallStoreCanvas/HomeButton"));
  ASSERT_TRUE(Reach(
      "home_after_mall", [&] { return HomeSettled(); }, 1200));

  // A neighbour's store, from the link of a store the friend shared.
  const auto& relations = *Manager().User()->friends;
  ASSERT_FALSE(relations.empty()) << "the player has no neighbour to visit";
  std::string neighbour = relations.front()->id;
  for (const auto& relation : relations) {
    if (relation->type == "Neighbor") {
      neighbour = relation->id;
      break;
    }
  }
  platform::LocalDeepLinks().Activate("quillora://open?storeId=" + neighbour);
  ASSERT_TRUE(ReachSaleList("NeighborStore", "the neighbour's store with its list"));
  player_.Step(60);  // the fade and the pictures
  EXPECT_EQ(std::to_string(net::Auth::StoreId()), neighbour);
  EXPECT_TRUE(CountersMatch("NeighborStoreCanvas"));
  Shot("neighbor_store");
  ASSERT_TRUE(player_.Tap("NeighborStoreCanvas/HomeButton"));
  ASSERT_TRUE(Reach(
      "home_after_visits", [&] { return HomeSettled(); }, 1200));
}

}  // namespace tour
}  // namespace game::e2e

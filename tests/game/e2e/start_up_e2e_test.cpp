// A new guest against the stand-in server in this process: registration, log-in, the start-up
// batch, the progress poll and a maintenance switch, over the real HTTP client on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/progress/progress_checker.h"
#include "game/net/store_floor_link.h"
#include "game/shell/game_manager.h"
#include "server/lib/server.h"
#include "tests/game/e2e/e2e_world.h"

namespace game {
namespace {

using net::Auth;

class RecordingStoreFloor : public net::StoreGameObjectLink {
 public:
  RecordingStoreFloor() { SetInstance(this); }
  ~RecordingStoreFloor() override { SetInstance(nullptr); }
  bool EditMode() const override { return false; }
  void RemoveSoldItems(const model::Shared<model::List<int64_t>>& ids) override {
    if (ids) sold.insert(sold.end(), ids->begin(), ids->end());
    ++calls;
  }
  std::vector<int64_t> sold;
  int calls = 0;
};

using StartUpEndToEndTest = e2e::EndToEndTest;

TEST_F(StartUpEndToEndTest, GuestRegistersLogsInLoadsPollsAndMeetsMaintenance) {
  int registered = 0, logged_in = 0, loaded = 0, failed = 0;
  ASSERT_TRUE(Run(net::Net::RequestUserRegister([&] { ++registered; })));
  ASSERT_EQ(registered, 1);
  EXPECT_FALSE(Auth::Email().empty());
  EXPECT_FALSE(Auth::Password().empty());
  ASSERT_TRUE(Run(net::Net::RequestUserLogin([&] { ++logged_in; })));
  ASSERT_EQ(logged_in, 1);
  const int64_t user_id = Auth::UserId();
  ASSERT_NE(user_id, 0);
  EXPECT_TRUE(Auth::IsGuest());

  // Something to sell, and a player the progress poll asks for.
  int32_t good = 0;
  server_.WithWorld([&](server::World& world) {
    world.FindUser(user_id)->Stats->Experience = 20;
    for (auto& floor : world.state().stores) {
      if (floor.owner != user_id || floor.floor != 1) continue;
      good = 2001;
      (*floor.store->Merchandise)[std::to_string(good)] = 2;
    }
    return 0;
  });
  ASSERT_NE(good, 0);

  ASSERT_TRUE(Run(net::Net::RequestGameAndUserAndStore([&] { ++loaded; }, [&] { ++failed; })));
  ASSERT_EQ(failed, 0);
  ASSERT_EQ(loaded, 1);
  EXPECT_EQ(manager_->User()->Info->user_id, user_id);
  EXPECT_EQ(manager_->User()->Stats->Experience, 20);
  EXPECT_EQ(manager_->Store()->Merchandise->count(std::to_string(good)), 1u);
  EXPECT_EQ(manager_->Game()->v2CatalogPath.empty(), false);
  EXPECT_NE(manager_->FashionShow(), nullptr);
  EXPECT_EQ(Auth::StoreId(), user_id);
  EXPECT_EQ(manager_->game_object().scene()->name(), "Persistent");

  // The progress poll in the home scene brings the goods sold meanwhile.
  auto home = engine_.scenes().LoadSceneAsync("Home");
  ASSERT_TRUE(TickUntil([&] { return home->is_done(); }));
  RecordingStoreFloor store_floor;
  server_.AdvanceClock(std::chrono::minutes(3));
  int64_t balance_before = manager_->User()->Stats->CoinBalance;
  manager_->game_object().AddComponent<net::ProgressChecker>();
  ASSERT_TRUE(TickUntil([&] { return store_floor.calls > 0; }));
  EXPECT_EQ(store_floor.sold, (std::vector<int64_t>{good, good}));
  EXPECT_GT(manager_->User()->Stats->CoinBalance, balance_before);

  // A maintenance switch on the server sets the flag and logs the player out.
  server_.SetMaintenance(true);
  manager_->RefreshUserStats(nullptr, false);
  ASSERT_TRUE(TickUntil([&] { return !scene_controls_.loads.empty(); }));
  EXPECT_TRUE(manager_->Maintenance());
  EXPECT_EQ(scene_controls_.LoadedScenes(), std::vector<std::string>{"Login"});
  EXPECT_EQ(Auth::UserId(), 0);
  EXPECT_FALSE(Auth::Email().empty());
}

}  // namespace
}  // namespace game

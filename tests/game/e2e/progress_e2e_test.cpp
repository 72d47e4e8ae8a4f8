// The progress poll and the maintenance switch against the stand-in server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "game/net/progress/progress_checker.h"
#include "game/net/store_floor_link.h"
#include "tests/game/e2e/e2e_world.h"

namespace game::e2e {
namespace {

using net::Auth;

class SoldItemsRecorder : public net::StoreGameObjectLink {
 public:
  SoldItemsRecorder() { SetInstance(this); }
  ~SoldItemsRecorder() override { SetInstance(nullptr); }
  bool EditMode() const override { return false; }
  void RemoveSoldItems(const model::Shared<model::List<int64_t>>& ids) override {
    if (ids) sold.insert(sold.end(), ids->begin(), ids->end());
    ++calls;
  }
  std::vector<int64_t> sold;
  int calls = 0;
};

class ProgressEndToEndTest : public EndToEndTest {
 protected:
  // Offers `count` of each good on the player's first floor; returns the goods offered.
  std::vector<int64_t> Offer(std::vector<int32_t> goods, int32_t count) {
    server_.WithWorld([&](server::World& world) {
      model::Store& store = *world.FindStore(me_.user_id, 1)->store;
      for (int32_t good : goods) (*store.Merchandise)[std::to_string(good)] = count;
      return 0;
    });
    return {goods.begin(), goods.end()};
  }
  // Units of each good still offered in the world.
  int32_t Offered(int32_t good) {
    return server_.WithWorld([&](server::World& world) {
      const int32_t* left =
          world.FindStore(me_.user_id, 1)->store->Merchandise->get(std::to_string(good));
      return left ? *left : 0;
    });
  }
};

TEST_F(ProgressEndToEndTest, ProgressReadBringsTheSalesTheWorldMade) {
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  Offer({2001, 2002}, 2);
  server_.AdvanceClock(std::chrono::minutes(30));

  model::Shared<net::ChangeResponse> answer;
  int failed = 0;
  ASSERT_TRUE(Run(net::Net::RequestUserProgress(
      [&](model::Shared<net::ChangeResponse> a) { answer = std::move(a); }, [&] { ++failed; })));
  ASSERT_EQ(failed, 0);
  ASSERT_NE(answer, nullptr);
  // Every unit offered was sold, once, and the world no longer offers it.
  std::vector<int64_t> sold = *answer->SoldItems;
  std::sort(sold.begin(), sold.end());
  EXPECT_EQ(sold, (std::vector<int64_t>{2001, 2001, 2002, 2002}));
  EXPECT_EQ(Offered(2001), 0);
  EXPECT_EQ(Offered(2002), 0);
  ASSERT_NE(answer->ChangeItems, nullptr);
  EXPECT_GT(answer->ChangeItems->CoinBalance, 0);
  EXPECT_EQ(Counters::Of(*answer->ChangeItems), WorldCounters(me_.user_id));

  // A second read reports nothing twice.
  answer = nullptr;
  ASSERT_TRUE(Run(net::Net::RequestUserProgress(
      [&](model::Shared<net::ChangeResponse> a) { answer = std::move(a); }, [&] { ++failed; })));
  ASSERT_NE(answer, nullptr);
  EXPECT_TRUE(answer->SoldItems->empty());
}

TEST_F(ProgressEndToEndTest, CheckerWritesTheSalesIntoTheHeldPlayer) {
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  server_.WithWorld([&](server::World& world) {
    world.FindUser(me_.user_id)->Stats->Experience = 40;
    return 0;
  });
  ASSERT_NO_FATAL_FAILURE(Refresh());
  Offer({2003}, 3);
  ASSERT_NO_FATAL_FAILURE(EnterHome());
  server_.AdvanceClock(std::chrono::minutes(30));

  SoldItemsRecorder store_floor;
  manager_->game_object().AddComponent<net::ProgressChecker>();
  ASSERT_TRUE(TickUntil([&] { return store_floor.calls > 0; }));
  EXPECT_EQ(store_floor.sold, (std::vector<int64_t>{2003, 2003, 2003}));
  // The held counters are the world's after the sales, set in place on the held record.
  ExpectCountersAgree("the progress poll");
  EXPECT_GT(manager_->User()->Stats->CoinBalance, 0);
}

// Operations of different failure handling meet the switch. Those that react to the server's code
// raise the flag and log out; the progress poll only reports its failure and keeps the player in.
struct MaintenanceCase {
  const char* name;
  std::function<engine::Routine(net::Net&, int& answered, int& failed)> start;
  bool reacts;
};

TEST_F(ProgressEndToEndTest, MaintenanceSwitchMeetsOperationsOfEachFailureHandling) {
  const MaintenanceCase cases[] = {
      {"progress poll",
       [](net::Net&, int& answered, int& failed) {
         return net::Net::RequestUserProgress([&](auto) { ++answered; }, [&] { ++failed; });
       },
       false},
      {"wheel spin",
       [](net::Net& ops, int& answered, int& failed) {
         return ops.RequestSpinWheel([&](auto, auto) { ++answered; }, [&] { ++failed; });
       },
       true},
      {"mystery boxes",
       [](net::Net&, int& answered, int&) {
         return net::Net::RequestMysteryBox([&](auto, auto) { ++answered; });
       },
       true},
      {"fashion-show lobby",
       [](net::Net& ops, int& answered, int&) {
         return ops.RequestFashionShows([&](auto) { ++answered; });
       },
       true},
      {"player read",
       [](net::Net&, int& answered, int&) {
         return net::Net::RequestUser([&](auto) { ++answered; });
       },
       true},
  };
  ASSERT_NO_FATAL_FAILURE(StartAsGuest());
  for (const MaintenanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Back in, as the log-in scene does once maintenance is over.
    server_.SetMaintenance(false);
    manager_->SetMaintenance(false);
    scene_controls_.loads.clear();
    if (Auth::UserId() == 0) {
      int logged_in = 0;
      ASSERT_TRUE(Run(net::Net::RequestUserLogin([&] { ++logged_in; })));
      ASSERT_EQ(logged_in, 1);
    }
    ASSERT_EQ(Auth::UserId(), me_.user_id);

    server_.SetMaintenance(true);
    int answered = 0, failed = 0;
    ASSERT_TRUE(Run(c.start(Ops(), answered, failed)));
    EXPECT_EQ(answered, 0);
    if (c.reacts) {
      EXPECT_TRUE(manager_->Maintenance());
      EXPECT_EQ(scene_controls_.LoadedScenes(), std::vector<std::string>{"Login"});
      EXPECT_EQ(Auth::UserId(), 0);
      // The guest's account stays for the next log-in.
      EXPECT_FALSE(Auth::Email().empty());
    } else {
      EXPECT_EQ(failed, 1);
      EXPECT_FALSE(manager_->Maintenance());
      EXPECT_TRUE(scene_controls_.loads.empty());
      EXPECT_EQ(Auth::UserId(), me_.user_id);
    }
  }
}

}  // namespace
}  // namespace game::e2e

// The side games' screen tests against the stand-in server in this process: the whole client
// logs in as a guest and reaches "Home"; the counters of the server and of the screen's record.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/store/store_openers.h"
#include "tests/support/client_screen_test.h"

namespace game::games::testing {

class StandInScreenTest : public tests::ClientScreenTest {
 protected:
  void SetUp() override {
    store::StoreOpeners::Reset();
    tests::ClientScreenTest::SetUp();
  }
  void TearDown() override {
    tests::ClientScreenTest::TearDown();
    store::StoreOpeners::Reset();
  }

  ::testing::AssertionResult ReachHome() {
    return player_.StepUntil([&] { return OnHome(); }, 3000, "Home");
  }
  struct Counters {
    int32_t energy = 0;
    int32_t experience = 0;
    int32_t credit = 0;
    int64_t coins = 0;
    bool operator==(const Counters&) const = default;
  };
  static Counters Of(const model::Stats& stats) {
    return {stats.Energy, stats.Experience, stats.Credit, stats.Coins};
  }
  Counters ServerCounters() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) { return Of(*world.FindUser(id)->Stats); });
  }
  static Counters ClientCounters() { return Of(*Manager().User()->Stats); }
  static shell::GameManager& Manager() { return *shell::GameManager::Instance(); }
};

}  // namespace game::games::testing

// The social panels played against the stand-in server in this process, as a player of the
// social network (not a guest: guests have no gifts or neighbours buttons).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/shell/game_manager.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/store/store_openers.h"
#include "server/lib/server.h"
#include "tests/support/client_screen_test.h"

namespace game::social::testing {

inline constexpr int64_t kPlayerId = 100000000900LL;
// The seeded neighbours are 100000000001 to 100000000005.
inline constexpr int64_t kFirstNeighbour = 100000000001LL;

class SocialScreenTest : public tests::ClientScreenTest {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options = StandInOptions();
    // The stand-in makes the player and takes its token when it starts.
    options.social_demo_token = "sn-social-screen-test";
    options.social_demo_user = kPlayerId;
    return options;
  }
  SocialScreenTest() : ClientScreenTest(Options()) {
    platform::LocalSocialNetworkConfig& sdk = sdk_.config();
    sdk.logged_in = true;
    sdk.access_token = server_.options().social_demo_token;
    sdk.user_id = std::to_string(kPlayerId);
  }

  void SetUp() override {
    shell::FacebookManager::DropFriendsCache();
    // The visits are recorded here; opening the store scenes is the store's own test.
    store::StoreOpeners::Reset();
    store::StoreOpeners::Get().VisitMall = [this](int64_t id) { visited_malls_.push_back(id); };
    store::StoreOpeners::Get().VisitNeighbor = [this](int64_t id) {
      visited_neighbours_.push_back(id);
    };
    ASSERT_NO_FATAL_FAILURE(ClientScreenTest::SetUp());
    ASSERT_TRUE(player_.StepUntil(
        [&] { return OnHome() && player_.IsShown("HomeCanvas/Buttons/GiftsButton"); }, 3000,
        "Home with the social buttons"));
    player_.Step(8);
  }
  void TearDown() override {
    ClientScreenTest::TearDown();
    store::StoreOpeners::Reset();
  }

  shell::GameManager* Manager() { return shell::GameManager::Instance(); }
  template <class F>
  auto World(F&& f) {
    return server_.WithWorld(std::forward<F>(f));
  }

  std::vector<int64_t> visited_malls_;
  std::vector<int64_t> visited_neighbours_;
};

}  // namespace game::social::testing

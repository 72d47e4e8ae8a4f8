// The side games' screen tests against the stand-in server in this process: the whole client
// logs in as a guest (or as a player of the social network) and reaches "Home"; the counters of
// the server and of the screen's record.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "game/net/auth.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/store/store_openers.h"
#include "tests/support/client_screen_test.h"

namespace game::games::testing {

class StandInScreenTest : public tests::ClientScreenTest {
 protected:
  void SetUp() override {
    store::StoreOpeners::Reset();
    if (social_player_ != 0) shell::FacebookManager::DropFriendsCache();
    tests::ClientScreenTest::SetUp();
    if (social_player_ != 0) {
      // The stand-in's world is made when it starts; the log-in runs on the first frames.
      platform::LocalSocialNetworkConfig& sdk = sdk_.config();
      sdk.logged_in = true;
      sdk.access_token = server_.IssueSocialToken(social_player_);
      sdk.user_id = std::to_string(social_player_);
    }
  }
  void TearDown() override {
    tests::ClientScreenTest::TearDown();
    store::StoreOpeners::Reset();
  }

  // "Home" with no scene fade over it, so that its buttons take taps.
  ::testing::AssertionResult ReachHome() {
    return player_.StepUntil([&] { return OnHome() && Uncovered(); }, 3000, "Home");
  }
  bool Uncovered() {
    engine::GameObject* fader = player_.Find("Fader");
    auto* group = fader ? fader->GetComponent<engine::CanvasGroup>() : nullptr;
    return !group || (group->alpha() == 0 && !group->blocks_raycasts());
  }
  // The toast's text.
  std::string Toast() { return player_.TextAt("InfoWindowCanvas/SystemMessage/Text"); }
  struct Counters {
    int32_t energy = 0;
    int32_t experience = 0;
    int32_t credit = 0;
    int64_t coins = 0;
    int32_t spins = 0;
    int32_t tokens = 0;
    bool operator==(const Counters&) const = default;
    friend void PrintTo(const Counters& c, std::ostream* out) {
      *out << "energy " << c.energy << ", experience " << c.experience << ", credit " << c.credit
           << ", coins " << c.coins << ", spins " << c.spins << ", tokens " << c.tokens;
    }
  };
  static Counters Of(const model::Stats& stats) {
    return {stats.Energy, stats.Experience, stats.Credit, stats.Coins, stats.Spins, stats.Tokens};
  }
  Counters ServerCounters() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) { return Of(*world.FindUser(id)->Stats); });
  }
  static Counters ClientCounters() { return Of(*Manager().User()->Stats); }
  static shell::GameManager& Manager() { return *shell::GameManager::Instance(); }

  // Set before SetUp: the player logs in through the social network with this id instead of as
  // a guest.
  int64_t social_player_ = 0;
};

}  // namespace game::games::testing

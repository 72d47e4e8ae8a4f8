// The client against the stand-in server in this process, over the real HTTP client on loopback:
// a booted GameManager, a fresh guest and helpers that compare the server's world with the
// client's records.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "game/net/auth.h"
#include "game/net/net.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "platform/social/social_network_sdk.h"
#include "server/identity/apple_identity.h"
#include "server/lib/server.h"
#include "tests/game/net/net_test_support.h"
#include "tests/game/shell/shell_test_support.h"

namespace game::e2e {

inline constexpr char kReceiptKey[] = "loopback-receipt-key";
inline constexpr char kToolToken[] = "tool42";
inline constexpr const char* kAppleSeed =
    "0f1e2d3c4b5a69788796a5b4c3d2e1f00112233445566778899aabbccddeeff0";

// The counters a player carries, for comparing the world with the client.
struct Counters {
  int32_t credit = 0;
  int64_t coins = 0;
  int64_t coin_balance = 0;
  int32_t spins = 0;
  int32_t tokens = 0;
  int32_t energy = 0;
  int32_t experience = 0;

  static Counters Of(const model::Stats& stats) {
    return {stats.Credit, stats.Coins,  stats.CoinBalance, stats.Spins,
            stats.Tokens, stats.Energy, stats.Experience};
  }
  bool operator==(const Counters&) const = default;
  friend void PrintTo(const Counters& c, std::ostream* out) {
    *out << "{credit " << c.credit << ", coins " << c.coins << ", balance " << c.coin_balance
         << ", spins " << c.spins << ", tokens " << c.tokens << ", energy " << c.energy
         << ", experience " << c.experience << "}";
  }
};

// Who the client speaks for.
struct Identity {
  int64_t user_id = 0;
  std::string token;
  int64_t store_id = 0;

  static Identity Current() {
    return {net::Auth::UserId(), net::Auth::AccessToken(), net::Auth::StoreId()};
  }
  void Become() const {
    net::Auth::SetUserId(user_id);
    net::Auth::SetAccessToken(token);
    net::Auth::SetStoreId(store_id);
  }
};

class EndToEndTest : public ::testing::Test {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.seed = 11;
    options.fast_password_hashing = true;
    options.receipt_key = kReceiptKey;
    options.tool_token = kToolToken;
    options.apple_public_key = server::identity::ApplePublicKeyFromSeed(kAppleSeed);
    return options;
  }
  // An identity token as the sign-in stand-in would hand it to the game.
  std::string AppleToken(const std::string& apple_user) {
    return server::identity::SignAppleIdentityToken(
        kAppleSeed, apple_user, server_.options().apple_audience, server_.NowUnix() + 3600);
  }

  EndToEndTest()
      : server_(Options()),
        client_(std::make_unique<engine::HttpClient>(
            engine_, std::make_shared<engine::CurlHttpTransport>())),
        sdk_scope_(&sdk_) {}

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server_.Start(0, &error)) << error;
    host_ = "http://127.0.0.1:" + std::to_string(server_.port());
    net::ClientConfig config = net::testing::TestConfig();
    config.default_api_host = host_;
    config.default_cdn_host = host_;
    config.graph_api_base = host_ + "/v15.0/";
    config.item_tool_access_token = kToolToken;
    config_ = std::make_unique<net::ScopedClientConfig>(config);
    sdk_.SetAppId("111");
    net::UrlManager::ResetInstance();
    engine_.scenes().Register("Persistent", [this](engine::Scene&) {
      engine::GameObject* object = engine::GameObject::Create("GameManager");
      manager_ = object->AddComponent<shell::GameManager>();
      manager_->SetSceneControlsManager(&scene_controls_);
    });
    engine_.scenes().Register("Home", [](engine::Scene&) {});
    engine_.scenes().LoadBoot("Persistent");
  }

  void TearDown() override {
    net::UrlManager::ResetInstance();
    // Closes the client's kept-alive connections first, so the server stops at once.
    client_.reset();
    server_.Stop();
  }

  // Frames until `done`; the real transport needs wall time between them.
  bool TickUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      engine_.Tick(net::testing::kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  bool Run(engine::Routine routine) {
    engine::RoutineHandle handle = manager_->StartRoutine(std::move(routine));
    return TickUntil([&] { return !handle.is_running(); });
  }
  net::Net& Ops() { return *manager_->Net(); }
  void EnterHome() {
    auto home = engine_.scenes().LoadSceneAsync("Home");
    ASSERT_TRUE(TickUntil([&] { return home->is_done(); }));
  }

  // A new guest registered, logged in and loaded as the log-in scene does it.
  void StartAsGuest() {
    int registered = 0, logged_in = 0, loaded = 0;
    ASSERT_TRUE(Run(net::Net::RequestUserRegister([&] { ++registered; })));
    ASSERT_TRUE(Run(net::Net::RequestUserLogin([&] { ++logged_in; })));
    ASSERT_TRUE(Run(net::Net::RequestGameAndUserAndStore([&] { ++loaded; })));
    ASSERT_EQ(registered + logged_in + loaded, 3);
    me_ = Identity::Current();
    ASSERT_NE(me_.user_id, 0);
  }

  // Another player of the world, speaking through the same client when it becomes current.
  Identity OtherGuest() {
    server::Server::Credentials credentials = server_.CreateGuest();
    return {credentials.user_id, credentials.token, credentials.user_id};
  }
  Identity SocialPlayer(int64_t user_id) {
    return {user_id, server_.IssueSocialToken(user_id), user_id};
  }

  Counters WorldCounters(int64_t user_id) {
    return server_.WithWorld(
        [&](server::World& world) { return Counters::Of(*world.FindUser(user_id)->Stats); });
  }
  Counters ClientCounters() const { return Counters::Of(*manager_->User()->Stats); }

  // What a caller does with the counters an answer carries.
  void Apply(const std::shared_ptr<model::Stats>& stats) {
    ASSERT_NE(stats, nullptr);
    model::Stats& held = *manager_->User()->Stats;
    held.SetCredits(stats->Credit);
    held.SetCoins(stats->Coins);
    held.SetCoinBalance(stats->CoinBalance);
    held.SetSpins(stats->Spins);
    held.SetTokens(stats->Tokens);
    held.SetEnergy(stats->Energy);
    held.SetExperience(stats->Experience);
  }
  // What a caller does after an operation whose answer carries no counters.
  void Refresh() {
    bool refreshed = false;
    manager_->RefreshUserStats([&] { refreshed = true; }, false);
    ASSERT_TRUE(TickUntil([&] { return refreshed; }));
  }
  // The player's closet and stockroom read again into the held player.
  void ReloadBelongings() { ASSERT_TRUE(Run(net::Net::RequestUserWithWardrobeAndStockroom())); }

  void ExpectCountersAgree(const std::string& step) {
    EXPECT_EQ(ClientCounters(), WorldCounters(me_.user_id)) << "after " << step;
  }
  void ExpectBelongingsAgree(const std::string& step) {
    const model::User& held = *manager_->User();
    server_.WithWorld([&](server::World& world) {
      const model::User& user = *world.FindUser(me_.user_id);
      EXPECT_EQ(*held.Wardrobe->Closet, *user.Wardrobe->Closet) << "closet after " << step;
      EXPECT_EQ(*held.Stockroom->Inventory, *user.Stockroom->Inventory)
          << "inventory after " << step;
      EXPECT_EQ(*held.Stockroom->Storage, *user.Stockroom->Storage) << "storage after " << step;
      EXPECT_EQ(held.Stockroom->Deliveries->size(), user.Stockroom->Deliveries->size())
          << "deliveries after " << step;
      return 0;
    });
    ExpectCountersAgree(step);
  }

  server::Server server_;
  engine::Engine engine_;
  std::unique_ptr<engine::HttpClient> client_;
  net::testing::AuthStores stores_;
  platform::LocalSocialNetworkSdk sdk_;
  platform::ScopedSocialNetworkSdk sdk_scope_;
  std::unique_ptr<net::ScopedClientConfig> config_;
  shell::testing::FakeSceneControls scene_controls_;
  shell::GameManager* manager_ = nullptr;
  std::string host_;
  Identity me_;
};

}  // namespace game::e2e

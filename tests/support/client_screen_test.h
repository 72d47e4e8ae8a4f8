// The whole client (every subsystem's scenes, as the app registers them) against the stand-in
// server in this process, with a scripted player: the fixture screen tests start from.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "game/client/client_scenes.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/model/stats.h"
#include "game/model/user.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/format/number_formatting.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "platform/social/social_network_sdk.h"
#include "server/lib/server.h"
#include "tests/support/net_world.h"
#include "tests/support/scripted_player.h"
#include "tests/support/shell_world.h"
#include "tests/support/stand_in_client.h"

namespace tests {

class ClientScreenTest : public ::testing::Test {
 public:
  // New players start with the tutorial done unless a test says otherwise.
  static server::ServerOptions StandInOptions(bool tutorial = false) {
    server::ServerOptions options;
    options.seed = 5;
    options.fast_password_hashing = true;
    options.content_dir = std::filesystem::path(QUILLORA_BINARY_DIR) / "content";
    options.new_players_skip_tutorial = !tutorial;
    return options;
  }
  static platform::LocalSocialNetworkConfig InitializedSdk() {
    platform::LocalSocialNetworkConfig config;
    config.initialized = true;
    return config;
  }

 protected:
  explicit ClientScreenTest(server::ServerOptions options = StandInOptions())
      : library_(std::vector<std::filesystem::path>{
            std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets",
            std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client"}),
        server_(std::move(options)),
        graphics_(engine_, game::shell::testing::ReferenceScreen()),
        sdk_(InitializedSdk()),
        sdk_scope_(&sdk_),
        player_(engine_, &graphics_, {1.0f / 32.0f, [this] {
                                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                        if (on_frame_) on_frame_();
                                      }}) {
    // The stand-in answers on threads of its own, slower on a loaded machine.
    player_.SetServerBusy([this] { return client_ && client_->transport().in_flight() > 0; });
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartStandInForClient(server_, config_, platform_));
    client_ = std::make_unique<engine::HttpClient>(engine_,
                                                   std::make_shared<engine::CurlHttpTransport>());
    engine::Screen::Set(1280, 720, 100);
    sdk_.SetAppId(game::net::Settings::Config().default_app_id);
    game::shell::LoginController::ResetRunState();
    game::net::UrlManager::ResetInstance();
    game::shell::ShellSceneOptions options;
    options.catalogue_cache_folder =
        game::model::CatalogueController::DefaultCacheFolder(stores_.folder.path());
    options.starting_scene = starting_scene_;
    game::client::RegisterClientScenes(engine_.scenes(), options);
    engine_.scenes().LoadBoot("Persistent");
    // The calendar greets a player past the tutorial on the run's first "Home"; only a test that
    // wants it sees it.
    if (auto* manager = game::shell::GameManager::Instance(); manager && !greet_with_calendar_) {
      manager->FiveDayGiftsPopupShowed = true;
    }
  }
  void TearDown() override {
    on_frame_ = nullptr;
    // The picture bundles go now, while the engine's own tables are still there.
    if (auto* manager = game::shell::GameManager::Instance()) {
      manager->StartRoutine(game::shell::AssetBundleManager::UnloadAll());
      player_.Step(3);
    }
    engine_.scenes().UnloadAllNow();
    game::net::UrlManager::ResetInstance();
    client_.reset();
    server_.Stop();
  }

  // "Home" is up with its buttons.
  bool OnHome() {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene && scene->name() == "Home" && player_.IsShown("HomeCanvas/Buttons/ClosetButton");
  }
  bool OnScene(std::string_view name) {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene && scene->name() == name;
  }
  // The player's coins and credits on the server.
  std::pair<int64_t, int32_t> ServerCounters() {
    int64_t id = game::net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) {
      const game::model::Stats& stats = *world.FindUser(id)->Stats;
      return std::pair<int64_t, int32_t>(stats.Coins, stats.Credit);
    });
  }
  // The client's counters, the server's and the head-up display under `canvas` agree.
  ::testing::AssertionResult CountersMatch(const std::string& canvas) {
    const game::model::Stats& held = *game::shell::GameManager::Instance()->User()->Stats;
    auto [coins, credits] = ServerCounters();
    if (held.Coins != coins || held.Credit != credits) {
      return ::testing::AssertionFailure() << "client " << held.Coins << " coins, " << held.Credit
                                           << " credits; server " << coins << ", " << credits;
    }
    std::string coins_text = game::shell::NumberFormatting::ToDecimal(coins, " ");
    std::string credits_text = game::shell::NumberFormatting::ToDecimal(credits, " ");
    return player_.StepUntil(
        [&] {
          return player_.TextAt(canvas + "/ResourceCounters/Coins/Value") == coins_text &&
                 player_.TextAt(canvas + "/ResourceCounters/Credit/Value") == credits_text;
        },
        300, "the counters on the screen");
  }

  // What Settings.RuntimePlatform reports; set before SetUp.
  std::string platform_ = "android";
  // The scene the run starts on instead of the usual ("" for the usual); set before SetUp.
  std::string starting_scene_;
  // Whether the first "Home" opens the calendar; set before SetUp.
  bool greet_with_calendar_ = false;
  engine::ResourceLibrary library_;
  server::Server server_;
  game::net::testing::AuthStores stores_;
  std::unique_ptr<game::net::ScopedClientConfig> config_;
  engine::Engine engine_;
  engine::Graphics graphics_;
  std::unique_ptr<engine::HttpClient> client_;
  platform::LocalSocialNetworkSdk sdk_;
  platform::ScopedSocialNetworkSdk sdk_scope_;
  // Runs after every frame: a test watching something in progress (a drag) sets it.
  std::function<void()> on_frame_;
  ScriptedPlayer player_;
};

}  // namespace tests

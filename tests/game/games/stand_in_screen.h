// The side games' screen tests against the stand-in server in this process: the whole client
// (every scene and run-long screen) logs in as a guest and reaches "Home".
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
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
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/shell_scenes.h"
#include "game/store/store_openers.h"
#include "platform/social/social_network_sdk.h"
#include "server/lib/server.h"
#include "tests/support/net_world.h"
#include "tests/support/scripted_player.h"
#include "tests/support/stand_in_client.h"

namespace game::games::testing {

inline engine::GraphicsOptions ScreenOptions() {
  engine::GraphicsOptions options;
  options.screen_width = 1280;
  options.screen_height = 720;
  return options;
}

inline platform::LocalSocialNetworkConfig InitializedSdk() {
  platform::LocalSocialNetworkConfig config;
  config.initialized = true;
  return config;
}

class StandInScreenTest : public ::testing::Test {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.seed = 5;
    options.fast_password_hashing = true;
    options.content_dir = std::filesystem::path(QUILLORA_BINARY_DIR) / "content";
    return options;
  }
  StandInScreenTest()
      : library_(std::vector<std::filesystem::path>{
            std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets",
            std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client"}),
        server_(Options()),
        graphics_(engine_, ScreenOptions()),
        sdk_(InitializedSdk()),
        sdk_scope_(&sdk_),
        player_(engine_, &graphics_,
                {1.0f / 32.0f, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }}) {
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(tests::StartStandInForClient(server_, config_));
    client_ = std::make_unique<engine::HttpClient>(engine_,
                                                   std::make_shared<engine::CurlHttpTransport>());
    engine::Screen::Set(1280, 720, 100);
    sdk_.SetAppId(net::Settings::Config().default_app_id);
    shell::LoginController::ResetRunState();
    net::UrlManager::ResetInstance();
    store::StoreOpeners::Reset();
    shell::ShellSceneOptions options;
    options.catalogue_cache_folder =
        model::CatalogueController::DefaultCacheFolder(stores_.folder.path());
    client::RegisterClientScenes(engine_.scenes(), options);
    engine_.scenes().LoadBoot("Persistent");
  }
  void TearDown() override {
    if (auto* manager = shell::GameManager::Instance()) {
      manager->StartRoutine(shell::AssetBundleManager::UnloadAll());
      player_.Step(3);
    }
    engine_.scenes().UnloadAllNow();
    store::StoreOpeners::Reset();
    net::UrlManager::ResetInstance();
    client_.reset();
    server_.Stop();
  }

  bool OnScene(std::string_view name) {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene && scene->name() == name;
  }
  bool OnHome() { return OnScene("Home") && player_.IsShown("HomeCanvas/Buttons/ClosetButton"); }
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
  // The player's counters on the server, and on the screen's record.
  Counters ServerCounters() {
    int64_t id = net::Auth::UserId();
    return server_.WithWorld([id](server::World& world) { return Of(*world.FindUser(id)->Stats); });
  }
  static Counters ClientCounters() { return Of(*Manager().User()->Stats); }
  static shell::GameManager& Manager() { return *shell::GameManager::Instance(); }

  engine::ResourceLibrary library_;
  server::Server server_;
  net::testing::AuthStores stores_;
  std::unique_ptr<net::ScopedClientConfig> config_;
  engine::Engine engine_;
  engine::Graphics graphics_;
  std::unique_ptr<engine::HttpClient> client_;
  platform::LocalSocialNetworkSdk sdk_;
  platform::ScopedSocialNetworkSdk sdk_scope_;
  tests::ScriptedPlayer player_;
};

}  // namespace game::games::testing

// The whole client (every subsystem's scenes, as the app registers them) against the stand-in
// server in this process, with a scripted player: the fixture screen tests start from.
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
#include "game/net/settings.h"
#include "game/net/url_manager.h"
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
        player_(engine_, &graphics_,
                {1.0f / 32.0f, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }}) {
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
  ScriptedPlayer player_;
};

}  // namespace tests

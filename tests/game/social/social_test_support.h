// The social panels played against the stand-in server in this process, as a player of the
// social network (not a guest: guests have no gifts or neighbours buttons).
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
#include "game/shell/platform/facebook_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/shell_scenes.h"
#include "game/store/store_openers.h"
#include "platform/social/social_network_sdk.h"
#include "server/lib/server.h"
#include "tests/support/net_world.h"
#include "tests/support/scripted_player.h"
#include "tests/support/stand_in_client.h"

namespace game::social::testing {

inline constexpr int64_t kPlayerId = 100000000900LL;
// The seeded neighbours are 100000000001 to 100000000005.
inline constexpr int64_t kFirstNeighbour = 100000000001LL;

class SocialScreenTest : public ::testing::Test {
 protected:
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.seed = 5;
    options.fast_password_hashing = true;
    options.new_players_skip_tutorial = true;
    options.content_dir = std::filesystem::path(QUILLORA_BINARY_DIR) / "content";
    return options;
  }
  static engine::GraphicsOptions ScreenOptions() {
    engine::GraphicsOptions options;
    options.screen_width = 1280;
    options.screen_height = 720;
    return options;
  }

  SocialScreenTest()
      : library_(std::vector<std::filesystem::path>{
            std::filesystem::path(QUILLORA_SOURCE_DIR) / "assets",
            std::filesystem::path(QUILLORA_BINARY_DIR) / "content" / "client"}),
        server_(Options()),
        graphics_(engine_, ScreenOptions()),
        player_(engine_, &graphics_,
                {1.0f / 32.0f, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }}) {
  }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(tests::StartStandInForClient(server_, config_));
    client_ = std::make_unique<engine::HttpClient>(engine_,
                                                   std::make_shared<engine::CurlHttpTransport>());
    engine::Screen::Set(1280, 720, 100);
    platform::LocalSocialNetworkConfig sdk;
    sdk.initialized = true;
    sdk.logged_in = true;
    sdk.access_token = server_.IssueSocialToken(kPlayerId);
    sdk.user_id = std::to_string(kPlayerId);
    sdk.app_id = net::Settings::Config().default_app_id;
    sdk_ = std::make_unique<platform::LocalSocialNetworkSdk>(sdk);
    sdk_scope_ = std::make_unique<platform::ScopedSocialNetworkSdk>(sdk_.get());
    shell::LoginController::ResetRunState();
    shell::FacebookManager::DropFriendsCache();
    net::UrlManager::ResetInstance();
    store::StoreOpeners::Reset();
    store::StoreOpeners::Get().VisitMall = [this](int64_t id) { visited_malls_.push_back(id); };
    store::StoreOpeners::Get().VisitNeighbor = [this](int64_t id) {
      visited_neighbours_.push_back(id);
    };
    shell::ShellSceneOptions options;
    options.catalogue_cache_folder =
        model::CatalogueController::DefaultCacheFolder(stores_.folder.path());
    client::RegisterClientScenes(engine_.scenes(), options);
    engine_.scenes().LoadBoot("Persistent");
    // The run's greetings on "Home" (the calendar, then the fashion-show invitation) are other
    // screens' tests.
    if (auto* manager = shell::GameManager::Instance()) {
      manager->FiveDayGiftsPopupShowed = true;
      manager->FashionShowPopupShowed = true;
    }
    ASSERT_TRUE(player_.StepUntil([&] { return OnHome(); }, 3000, "Home"));
    player_.Step(8);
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

  bool OnHome() {
    engine::Scene* scene = engine_.scenes().active_scene();
    return scene && scene->name() == "Home" && player_.IsShown("HomeCanvas/Buttons/GiftsButton");
  }
  shell::GameManager* Manager() { return shell::GameManager::Instance(); }
  // Frames until the loading overlay is down again.
  ::testing::AssertionResult Settle(int frames = 40) {
    player_.Step(frames);
    return ::testing::AssertionSuccess();
  }
  template <class F>
  auto World(F&& f) {
    return server_.WithWorld(std::forward<F>(f));
  }

  engine::ResourceLibrary library_;
  server::Server server_;
  net::testing::AuthStores stores_;
  std::unique_ptr<net::ScopedClientConfig> config_;
  engine::Engine engine_;
  engine::Graphics graphics_;
  std::unique_ptr<engine::HttpClient> client_;
  std::unique_ptr<platform::LocalSocialNetworkSdk> sdk_;
  std::unique_ptr<platform::ScopedSocialNetworkSdk> sdk_scope_;
  tests::ScriptedPlayer player_;
  std::vector<int64_t> visited_malls_;
  std::vector<int64_t> visited_neighbours_;
};

}  // namespace game::social::testing

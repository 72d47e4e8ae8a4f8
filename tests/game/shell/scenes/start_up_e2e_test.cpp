// The start-up road against the stand-in server in this process, played through the screens:
// a first run makes one guest and reaches "Home"; the next start enters the same account.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/shell_scenes.h"
#include "platform/social/social_network_sdk.h"
#include "server/lib/server.h"
#include "tests/game/net/net_test_support.h"
#include "tests/support/scripted_player.h"

namespace game::shell {
namespace {

// One start of the game: an engine with the shell's scenes over the real HTTP client.
class GameRun {
 public:
  // Members are built in the order they are declared, engine first. Each step advances the game by
  // 1/32 s and then sleeps 1 ms of real time, which gives the server and the HTTP transfers time
  // to work between steps.
  GameRun(const std::filesystem::path& data)
      : graphics(engine, GraphicsOptions()),
        client(engine, std::make_shared<engine::CurlHttpTransport>()),
        sdk_scope(&sdk),
        player(engine, &graphics,
               {1.0f / 32.0f, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }}) {
    engine::Screen::Set(1280, 720, 100);
    // Reads the active client configuration, so the fixture must have installed its own before a
    // run is made.
    sdk.SetAppId(net::Settings::Config().default_app_id);
    // This state is static and would carry over from the run before. Clearing it makes a second
    // run in the same process behave like a new start.
    LoginController::ResetRunState();
    net::UrlManager::ResetInstance();
    ShellSceneOptions options;
    // Lies under the caller's data folder, so two runs given the same folder share one catalogue
    // cache.
    options.catalogue_cache_folder = model::CatalogueController::DefaultCacheFolder(data);
    RegisterShellScenes(engine.scenes(), options);
    engine.scenes().LoadBoot("Persistent");
  }
  // Runs before the members are destroyed, so the shared URL manager goes while the engine still
  // exists.
  ~GameRun() { net::UrlManager::ResetInstance(); }

  // The scene can be active before it can be seen, so the player's counter must be on screen as
  // well.
  bool OnHome() {
    engine::Scene* scene = engine.scenes().active_scene();
    return scene && scene->name() == "Home" && player.IsShown("HomeCanvas/Counters/Player");
  }

  engine::Engine engine;
  engine::Graphics graphics;
  engine::HttpClient client;
  platform::LocalSocialNetworkSdk sdk{InitializedSdk()};
  // Declared after sdk, which it refers to, and therefore destroyed before it.
  platform::ScopedSocialNetworkSdk sdk_scope;
  tests::ScriptedPlayer player;

 private:
  static platform::LocalSocialNetworkConfig InitializedSdk() {
    platform::LocalSocialNetworkConfig config;
    config.initialized = true;
    return config;
  }
  static engine::GraphicsOptions GraphicsOptions() {
    engine::GraphicsOptions options;
    options.screen_width = 1280;
    options.screen_height = 720;
    return options;
  }
};

class StartUpEndToEndTest : public ::testing::Test {
 protected:
  // A fixed seed keeps the server's world repeatable. Built content is used only when its index
  // exists; otherwise the server keeps its default.
  static server::ServerOptions Options() {
    server::ServerOptions options;
    options.seed = 5;
    options.fast_password_hashing = true;
    std::filesystem::path content = std::filesystem::path(QUILLORA_BINARY_DIR) / "content";
    if (std::filesystem::exists(content / "index.json")) options.content_dir = content;
    return options;
  }
  StartUpEndToEndTest() : server_(Options()) {}

  void SetUp() override {
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    std::string error;
    // Port 0 lets the system choose a free port, so the address can be put together only after the
    // start. This is in SetUp because ASSERT macros return from the function, which a constructor
    // does not allow.
    ASSERT_TRUE(server_.Start(0, &error)) << error;
    std::string host = "http://127.0.0.1:" + std::to_string(server_.port());
    net::ClientConfig config = net::testing::TestConfig();
    // The API, the CDN and the graph calls all point to the local server, so the run stays within
    // this process.
    config.default_api_host = host;
    config.default_cdn_host = host;
    config.graph_api_base = host + "/v15.0/";
    config_ = std::make_unique<net::ScopedClientConfig>(config);
  }
  void TearDown() override { server_.Stop(); }

  size_t Accounts() {
    return server_.WithWorld([](server::World& world) { return world.state().users.size(); });
  }

  server::Server server_;
  net::testing::AuthStores stores_;
  std::unique_ptr<net::ScopedClientConfig> config_;
};

TEST_F(StartUpEndToEndTest, FirstRunMakesOneGuestAndTheNextStartEntersIt) {
  // The server's world may already hold accounts, so the test compares against this count and not
  // against a fixed number.
  size_t accounts_before = Accounts();
  int64_t first_id = 0;
  {
    // The inner block ends this run, and its engine with it, before the stores are opened again
    // for the second one.
    GameRun run(stores_.folder.path());
    ASSERT_TRUE(run.player.StepUntil([&] { return run.OnHome(); }, 3000, "Home on the first run"));
    run.player.Step(8);
    run.player.Screenshot("first_run_home");
    first_id = net::Auth::UserId();
    // An id of 0 means that nobody is logged in, which would make the later comparisons with
    // first_id meaningless.
    ASSERT_NE(first_id, 0);
    EXPECT_EQ(GameManager::Instance()->User()->Info->user_id, first_id);
    EXPECT_NE(GameManager::Instance()->CatalogueController()->Catalogue(), nullptr);
    EXPECT_NE(run.player.TextAt("HomeCanvas/Counters/Id").find(std::to_string(first_id)),
              std::string::npos);
  }
  EXPECT_EQ(Accounts(), accounts_before + 1);

  // A new start on the same device: the stores are read again from disk.
  stores_.Open();
  {
    // Uses the same folder as the first run, so the saved log-in is found and no second guest is
    // made.
    GameRun run(stores_.folder.path());
    ASSERT_TRUE(run.player.StepUntil([&] { return run.OnHome(); }, 3000, "Home on the second run"));
    EXPECT_EQ(net::Auth::UserId(), first_id);
    EXPECT_FALSE(run.player.IsShown("LoginCanvas/LoginModePanel")) << "no choice was asked";

    // Logging out offers the choices; the guest button enters the same account again.
    run.player.Step(8);
    ASSERT_TRUE(run.player.Tap("HomeCanvas/LogOutButton"));
    ASSERT_TRUE(run.player.StepUntilShown("LoginCanvas/LoginModePanel/ButtonPlayAsGuest", 600));
    run.player.Step(8);
    run.player.Screenshot("choices_after_log_out");
    // After a log-out the guest button must find the existing guest again, which the unchanged id
    // and the final account count confirm.
    ASSERT_TRUE(run.player.Tap("LoginCanvas/LoginModePanel/ButtonPlayAsGuest"));
    ASSERT_TRUE(
        run.player.StepUntil([&] { return run.OnHome(); }, 3000, "Home after the guest log-in"));
    EXPECT_EQ(net::Auth::UserId(), first_id);
  }
  EXPECT_EQ(Accounts(), accounts_before + 1) << "a later start or log-in made an account";
}

}  // namespace
}  // namespace game::shell

/*
 * Starts the game, a test scene or an engine demo, runs its frames and takes everything down
 * again. main parses the arguments and hands the options to Run, which sets up configuration,
 * folders, stores and platform services, boots a scene and then drives a FrontEnd frame by frame
 * until a signal, a quit request, the frame limit or a closed window ends the loop. Several
 * services are locals of Run that global code reaches by pointer, so those pointers are cleared
 * before the locals die. The exit code is 2 for a bad command line, 1 when the folders can't be
 * made and 0 otherwise.
 */
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/app_options.h"
#include "app/front_end.h"
#include "app/graphics_front_end.h"
#include "demo/gfx_demo_scene.h"
#include "demo/ui_demo_scene.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/io/credential_store.h"
#include "engine/io/preference_store.h"
#include "game/client/client_scenes.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/shell_scenes.h"
#include "game/shop/rewarded_ads.h"
#include "platform/ads/mobile_ads.h"
#include "platform/apple/apple_sign_in.h"
#include "platform/sdl/audio/sdl_audio_backend.h"
#include "platform/social/social_network_sdk.h"

namespace app {

WindowFrontEndFactory g_window_front_end_factory = nullptr;

void HeadlessFrontEnd::Step(engine::Engine& engine) { engine.Tick(1.0f / 60.0f); }

void HeadlessFrontEnd::EndFrame(engine::Engine&) {
  if (!paced_) return;
  auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    next_ = now;
  }
  // 1/60 s rounded to whole microseconds. The slot moves on from the previous slot, not from now,
  // so a sleep that overshoots doesn't add up: after 5 ms of work the wait is about 11.7 ms.
  next_ += std::chrono::microseconds(16667);
  // After a stall of 100 ms the slot becomes now, the sleep returns at once and later slots count
  // from here.
  if (next_ < now) next_ = now;  // fell behind: don't try to catch up
  std::this_thread::sleep_until(next_);
}

bool DisplayAvailable() {
  // A variable that is set but empty counts as no display.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<FrontEnd> MakeFrontEnd(const AppOptions& options) {
  if (!options.headless && DisplayAvailable() && g_window_front_end_factory) {
    // A factory that returns null isn't fatal: the run goes on headless after a warning.
    if (auto window = g_window_front_end_factory(options)) return window;
    engine::LogWarning("No window could be opened; running headless");
  }
  // Without a frame limit the run is open-ended, so it is paced; with --frames it goes as fast as
  // it can.
  return std::make_unique<HeadlessFrontEnd>(!options.frames.has_value());
}

namespace {

// Written by the signal handler and read by the frame loop, hence atomic.
std::atomic<bool> g_stop{false};

// What the local Sign in with Apple answers: offered on iOS, a fixed Apple id of this device,
// its tokens signed with the run's key (QUILLORA_APPLE_SIGNING_KEY; none: sign-in fails).
platform::LocalAppleSignInConfig AppleSignInFor(const AppOptions& options) {
  platform::LocalAppleSignInConfig config;
  config.supported = options.platform == "ios";
  platform::AppleIdCredential credential;
  credential.user_id = "local-apple-user";
  credential.email = "player@privaterelay.example";
  credential.full_name = "Apple Player";
  config.result = platform::AppleCredential{credential};
  platform::AppleTokenSigning signing;
  if (const char* key = std::getenv("QUILLORA_APPLE_SIGNING_KEY")) signing.signing_key = key;
  const char* audience = std::getenv("QUILLORA_APPLE_AUDIENCE");
  // An empty variable falls back to the built-in audience, like an unset one.
  signing.audience = audience && *audience ? audience : "com.quillora.game";
  config.signing = std::move(signing);
  return config;
}

}  // namespace

void OnSignalProxy(int) { g_stop = true; }

int Run(const AppOptions& options) {
  engine::EngineOptions engine_options;
  // Seeded from the clock, so two runs with the same options still draw different random numbers.
  engine_options.random_seed =
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  engine::Engine engine(engine_options);
  engine::Graphics graphics(engine, GraphicsOptionsFor(options));
  // Locals die in reverse order: the writer takes its last shot while graphics and engine are
  // still alive. Keep these three in this order.
  ScreenshotWriter screenshots(graphics, options.screenshot_dir);

  // The current configuration serves as the base, so only what the options change is replaced.
  // This comes before default_app_id is read from it below.
  game::net::Settings::Configure(ClientConfigFor(options, game::net::Settings::Config()));
  HandOverLaunchUrl(options);
  engine::AppFolders folders = AppFoldersFor(options);
  std::string folder_error;
  // The stores below keep their files in these folders, so the run stops here if they can't be
  // made.
  if (!folders.Create(&folder_error)) {
    std::fprintf(stderr, "quillora: %s\n", folder_error.c_str());
    return 1;
  }
  engine::PreferenceStore preferences(folders.data / "prefs.json");
  engine::CredentialStore credentials = engine::CredentialStore::InFolder(folders.data);
  // Auth gets pointers to two locals; the end of Run takes them back.
  game::net::Auth::UseStores(&preferences, &credentials);
  engine::HttpClient http(engine, std::make_shared<engine::CurlHttpTransport>());
  if (!options.client_dir.empty()) {
    engine::Resources::Mount(options.client_dir);
    engine::AudioClips::SetAssetsRoot(options.client_dir);
  }
  // Silent headless or without a sound device.
  platform::InstallAudioBackend(options.headless);
  platform::LocalSocialNetworkConfig social;
  social.app_id = game::net::Settings::Config().default_app_id;
  social.initialized = true;
  // The demo's social account, which the stand-in server knows by the same setting.
  if (const char* token = std::getenv("QUILLORA_SOCIAL_TOKEN"); token && *token) {
    social.login_access_token = token;
  }
  platform::LocalSocialNetworkSdk social_sdk(social);
  // The scope is declared after the SDK it points to and so is destroyed before it.
  platform::ScopedSocialNetworkSdk social_scope(&social_sdk);
  platform::LocalAppleSignIn apple(AppleSignInFor(options));
  platform::ScopedAppleSignIn apple_scope(&apple);
  // The rewarded-ads stand-in pays each of the game's ad units in its own kind, as the ad
  // network's console would be set up; the server decides what the player gets.
  platform::LocalMobileAdsConfig ads_config = platform::LocalMobileAdsConfig::FromSetting();
  ads_config.rewards[game::shop::AdmobRewardedButton::Spins] = {"Spin", 1};
  ads_config.rewards[game::shop::AdmobRewardedButton::Tokens] = {"Token", 1};
  ads_config.rewards[game::shop::AdmobRewardedButton::Energy] = {"Energy", 1};
  platform::LocalMobileAds ads(ads_config);
  platform::MobileAds::SetCurrent(&ads);

  // The demo test comes first, so with --demo no stand-alone scene is registered. When
  // RegisterStandAloneScene returns false, the next branch starts the shell with options.scene as
  // its starting scene.
  if (options.demo.empty() &&
      game::client::RegisterStandAloneScene(engine.scenes(), options.scene)) {
    engine.scenes().Register("Persistent", [](engine::Scene&) {});
    engine.scenes().LoadBoot("Persistent");
    engine.scenes().LoadSceneAsync(options.scene);
  } else if (options.demo.empty()) {
    game::shell::ShellSceneOptions shell;
    shell.catalogue_cache_folder =
        game::model::CatalogueController::DefaultCacheFolder(folders.data);
    shell.starting_scene = options.scene;
    game::client::RegisterClientScenes(engine.scenes(), shell);
    // The boot scene's scene-change component loads "Login".
    engine.scenes().LoadBoot("Persistent");
  } else {
    engine.scenes().Register("Persistent", [](engine::Scene&) {});
    engine.scenes().LoadBoot("Persistent");
  }
  if (options.demo == "gfx") {
    engine::RegisterGfxDemoScene(engine.scenes(), "GfxDemo");
    engine.scenes().LoadSceneAsync("GfxDemo");
  } else if (options.demo == "ui") {
    engine::RegisterUiDemoScene(engine.scenes(), "UiDemo");
    engine.scenes().LoadSceneAsync("UiDemo");
  }

  // Besides the regular screenshots: each loading step, and each scene once it is uncovered.
  int screenshot_in = -1;
  // screenshot_in counts frames down and is idle at zero or below. A text written during a step
  // sets it to 1, so the shot is taken at the end of that same frame.
  engine::ScopedSubscription loading_shots =
      game::shell::LoadingMode::TaskTextWritten().SubscribeScoped(
          [&screenshot_in](const std::string&) { screenshot_in = 1; });
  engine::ScopedSubscription scene_shots =
      engine.scenes().active_scene_changed.SubscribeScoped([&screenshot_in](engine::Scene& scene) {
        // The frame that changes the scene already counts: set to 15 during its step, the
        // countdown reaches zero 14 frames later. A later event overwrites a countdown that is
        // still running.
        if (!scene.is_boot()) screenshot_in = 15;
      });

  std::unique_ptr<FrontEnd> front_end = MakeFrontEnd(options);
  long long frames = 0;
  while (!g_stop && !engine.quit_requested()) {
    // Tested before the frame begins, so --frames 0 draws nothing and --frames 3 ends after three.
    if (options.frames && frames >= *options.frames) break;
    if (!front_end->BeginFrame(engine)) break;
    front_end->Step(engine);
    front_end->EndFrame(engine);
    if (screenshot_in > 0 && --screenshot_in == 0 && !options.screenshot_dir.empty()) {
      screenshots.WriteNow();
    }
    ++frames;
  }
  // Scenes go first, while the stores, ads and audio that their objects may call are still in
  // place; only then are the global pointers cleared.
  engine.scenes().UnloadAllNow();
  platform::MobileAds::SetCurrent(nullptr);
  engine::AudioSystem::SetBackend(nullptr);
  game::net::Auth::UseStores(nullptr, nullptr);
  return 0;
}

}  // namespace app

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  app::ParseResult parsed = app::ParseArgs(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "quillora: %s\n%s", parsed.error.c_str(), app::UsageText());
    return 2;
  }
  // Help is looked at after the error check, so "--help --bogus" reports the unknown option and
  // exits with 2.
  if (parsed.options.help) {
    std::fputs(app::UsageText(), stdout);
    return 0;
  }
  // The handler only sets a flag: the loop finishes its current frame and Run then takes its
  // normal way out, last screenshot included.
  std::signal(SIGINT, app::OnSignalProxy);
  std::signal(SIGTERM, app::OnSignalProxy);
  return app::Run(parsed.options);
}

// The road from launch to the first scene, played through the log-in scene's panels against the
// fake transport: each row is a stored identity, flags and answers in, and what the player saw,
// the requests in order, the loading texts and the scene the road ended on out.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/fake_http_transport.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "engine/io/msgpack/gzip.h"
#include "game/model/catalogue/catalogue_fetcher.h"
#include "game/net/auth.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/firebase_analytics_manager.h"
#include "game/shell/scenes/login_controller.h"
#include "game/shell/scenes/scene_controls_manager.h"
#include "game/shell/scenes/shell_scenes.h"
#include "platform/analytics/analytics_service.h"
#include "platform/apple/apple_sign_in.h"
#include "platform/social/social_network_sdk.h"
#include "platform/web_page/host_page.h"
#include "tests/game/model/catalogue/fixtures.h"
#include "tests/game/net/net_test_support.h"
#include "tests/game/net/requests/requests_test_support.h"
#include "tests/support/scripted_player.h"

namespace game::shell {
namespace {

using engine::FakeHttpAnswer;
using net::Auth;

// The fixture keys the fake catalogue by this path: the constructor's SetBody and the retry row's
// SetError and later SetBody build the same URL from it, so each call lands on the same download.
constexpr char kCataloguePath[] = "qlm/msgpack/1650175412.mp.gz";
// Email and password match what StoreGuest stores, so a newly registered guest and a stored one go
// on with the same credentials.
constexpr char kRegistered[] = R"({"Email":"g1@guest","Password":"pw-1"})";
constexpr char kAppleRegistered[] = R"({"Email":"apple@relay","Password":"pw-a"})";
// User id and token match StoreIdentity, so a road that logs in and one that starts from a stored
// identity carry the same player.
constexpr char kLoggedIn[] = R"({"UserId":42,"Token":"42-mobileguest-t"})";
// Order matters to Watch, which keeps the last shown name. If two panels are visible in one frame,
// the later entry is noted, so LoadingMode wins over the panel it replaces.
const char* const kPanels[] = {"TransitionModePanel", "MaintenanceModePanel",
                               "ForceUpdateModePanel", "LoginModePanel", "LoadingMode"};

// Builds the answer to the start-up batch. A non-null game replaces the body of the game part and
// leaves the others whole, which is how the maintenance row puts an error into a batch that
// otherwise succeeds.
std::string BatchAnswer(bool with_relations, const char* game = nullptr) {
  std::vector<std::pair<std::string, std::string>> parts = {
      {"game", game ? game : net::testing::kGameJson},
      {"user", net::testing::kUserJson},
      {"store", net::testing::kStoreJson},
      {"fashionShow", net::testing::kShowJson}};
  // The fifth part belongs to the social network road. Requests() tells that batch from the
  // guest's by the same count on the sending side.
  if (with_relations) parts.push_back({"relations", net::testing::kRelationsJson});
  return net::testing::Encoded(parts);
}

// Notes, for each catalogue download, how many requests the transport had taken before it.
class OrderedCatalogueFetcher : public model::CatalogueFetcher {
 public:
  OrderedCatalogueFetcher(std::shared_ptr<model::FakeCatalogueFetcher> fake,
                          std::shared_ptr<engine::FakeHttpTransport> transport)
      : fake_(std::move(fake)), transport_(std::move(transport)) {}
  std::unique_ptr<model::CatalogueDownload> Get(const std::string& url) override {
    // The count is taken before the download is passed on. A value of 3 means that requests 0, 1
    // and 2 had been sent, so Requests() places the download ahead of request 3.
    after.push_back(transport_->sent().size());
    return fake_->Get(url);
  }
  std::vector<size_t> after;

 private:
  std::shared_ptr<model::FakeCatalogueFetcher> fake_;
  std::shared_ptr<engine::FakeHttpTransport> transport_;
};

// The whole shell over the fake transport, with empty stores of its own.
class StartUpWorld {
 public:
  // Sets up one isolated run. A test stores its identity, answers and launch values after
  // construction and then calls Boot, because the road starts moving with the first scene and
  // reads them from there. Members are initialised in the order of their declaration, so transport
  // and catalogue exist before the fetcher that shares them.
  explicit StartUpWorld(std::string platform)
      : graphics(engine, GraphicsOptions()),
        transport(std::make_shared<engine::FakeHttpTransport>()),
        client(engine, transport),
        config(Config(platform)),
        sdk_scope(&sdk),
        apple_scope(&apple),
        catalogue(std::make_shared<model::FakeCatalogueFetcher>()),
        fetcher(std::make_shared<OrderedCatalogueFetcher>(catalogue, transport)),
        player(engine, &graphics, {1.0f / 32.0f, [this] { Watch(); }}) {
    // Same size as GraphicsOptions() gives the renderer, so the screen that input sees and the one
    // that is drawn agree.
    engine::Screen::Set(1280, 720, 100);
    engine::AnimatorControllers::SetAssetsRoot(std::filesystem::path(QUILLORA_SOURCE_DIR) /
                                               "assets");
    sdk.SetAppId("111");
    LocalInit();
    // Drops the manager left by an earlier world, so that the next Instance() call is made under
    // this world's config. It has to come before BuildCdnUrl below, which already uses the
    // instance.
    net::UrlManager::ResetInstance();
    apple.config().supported = platform == "ios";
    // Remote log posts can come at any point of the road. They get a plain success here and
    // Requests() leaves them out, so the rows need not list them.
    transport->Route("/app/log", FakeHttpAnswer::Ok());
    catalogue->SetBody(net::UrlManager::Instance().BuildCdnUrl(kCataloguePath),
                       engine::GzipCompress(model::testing::WorkedExampleBody()));
    // This state is reached without an object and so outlives a world. The rows run one after
    // another in one process, and each must begin like a fresh launch.
    LoginController::ResetRunState();
  }
  // The body runs before the members are destroyed, so the manager goes while this world's config
  // scope is still in force and the next world does not inherit it.
  ~StartUpWorld() { net::UrlManager::ResetInstance(); }

  // Loads the boot scene, from which the road moves on as the player steps frames. Routes, stored
  // identity and the launch values have to be in place by now.
  void Boot() {
    ShellSceneOptions options;
    options.catalogue_cache_folder = stores.folder.path() / "cache";
    options.catalogue_fetcher = fetcher;
    RegisterShellScenes(engine.scenes(), options);
    // Empty scenes are enough here: the rows check which scene the road reaches, not what it
    // holds. Home is not in this list, since RegisterShellScenes supplies it.
    for (const char* name : {"MallStore", "NeighborStore", "FashionShow", "LookBook"}) {
      engine.scenes().Register(name, [](engine::Scene&) {});
    }
    login_loads = 0;
    // Subscribed before LoadBoot so that the first log-in scene is counted too. A count of 2 at
    // the end shows that the scene was loaded again.
    engine.scenes().scene_loaded.Subscribe([this](engine::Scene& scene) {
      if (scene.name() == "Login") ++login_loads;
    });
    engine.scenes().LoadBoot("Persistent");
    // What a link or the page left for the routing.
    DeepLinksManager* links = DeepLinksManager::Instance();
    // Written after LoadBoot, once the manager can be fetched through Instance(), and before the
    // player's first step, so the routing finds them when the loading is done.
    links->gameLaunchStoreId = launch.store_id;
    links->gameLaunchFashionShowId = launch.fashion_show_id;
  }

  // Credentials without a user id or token stand for a guest who logged out: the road stops at the
  // choices instead of registering or loading.
  void StoreGuest() {
    Auth::SetEmail("g1@guest");
    Auth::SetPassword("pw-1");
  }
  // With a user id and token as well, the road skips registration, log-in and the choices and
  // opens with the batch.
  void StoreIdentity() {
    StoreGuest();
    Auth::SetUserId(42);
    Auth::SetAccessToken("42-mobileguest-t");
  }
  // Routes for a road that succeeds. Rows that want a first failure register it before calling
  // this, so that it meets the request ahead of these answers.
  void AnswerTheRoad(bool with_relations = false) {
    transport->Route("/user/register", FakeHttpAnswer::Ok(kRegistered));
    transport->Route("/user/login", FakeHttpAnswer::Ok(kLoggedIn));
    // The first scene's own data request: without a connection the scene still loads.
    transport->Route(
        [](const engine::RecordedHttpRequest& request) {
          // This narrower route stands before the general one below, whose pattern these requests
          // match as well. The comparison is case-sensitive: "FashionShow" here is not the
          // "fashionShow" part of the start-up batch.
          for (const std::string& id : net::testing::RequestIds(net::testing::SentBatch(request))) {
            if (id == "neighbor" || id == "FashionShow") return true;
          }
          return false;
        },
        FakeHttpAnswer::ConnectionError());
    transport->Route("/api/v1?", FakeHttpAnswer::Ok(BatchAnswer(with_relations)));
  }

  // Empty while no scene is active, so callers can compare names without a null check.
  std::string Active() {
    engine::Scene* scene = engine.scenes().active_scene();
    return scene ? scene->name() : "";
  }
  // Null until the boot scene has made the GameManager, or when the manager holds another kind of
  // controls. Settled() relies on that to answer false early in the run.
  SceneControlsManager* Controls() {
    GameManager* manager = GameManager::Instance();
    return manager ? dynamic_cast<SceneControlsManager*>(manager->sceneControlsManager()) : nullptr;
  }
  // True between scene changes once the boot scene is left. Login settles as well, so this alone
  // does not mean that the road has ended; callers also compare the scene name.
  bool Settled() {
    SceneControlsManager* controls = Controls();
    return controls && !controls->IsChanging() && !controls->IsFading() && Active() != "Persistent";
  }

  // Requests in send order: register (Apple with its fields), log-in, batch (with its parts
  // when not the guest's four), then the catalogue downloads.
  std::vector<std::string> Requests() const {
    std::vector<std::string> names;
    size_t next_catalogue = 0;
    const std::vector<engine::RecordedHttpRequest>& sent = transport->sent();
    // Runs one step past the last request, because a download made after it has a count equal to
    // sent.size(). With register, log-in and batch sent, the count is 3 and the catalogue is added
    // at index 3, just before the break.
    for (size_t index = 0; index <= sent.size(); ++index) {
      // A loop, not a single check, since several downloads may share one count when no request
      // was sent between them.
      while (next_catalogue < fetcher->after.size() && fetcher->after[next_catalogue] == index) {
        names.push_back("catalogue");
        ++next_catalogue;
      }
      if (index == sent.size()) break;
      const engine::RecordedHttpRequest& request = sent[index];
      const std::string& url = request.url;
      // Log posts are skipped by name but keep their index. The fetcher counted them too, so both
      // sides stay aligned.
      if (url.find("/app/log") != std::string::npos) continue;
      if (url.find("/user/register") != std::string::npos) {
        // Guest and Apple registration share one URL, and the token field tells them apart. The
        // field names are joined in form order, giving "apple register: appleIdToken appleUserId";
        // the values are not compared.
        if (net::testing::FormValue(request, "appleIdToken")) {
          std::string fields;
          for (const auto& [name, value] : request.Form()) fields += " " + name;
          names.push_back("apple register:" + fields);
        } else {
          names.push_back("register");
        }
      } else if (url.find("/user/login") != std::string::npos) {
        names.push_back("log-in");
      } else if (url.find("/api/v1?") != std::string::npos) {
        // Anything but five parts reads as "batch", so the data request for a neighbor's store or
        // a fashion show appears under the same name as the start-up one.
        size_t parts = net::testing::SentBatch(request).size();
        names.push_back(parts == 5 ? "batch with relations" : "batch");
      } else {
        // An unexpected request keeps its whole URL, so a row that did not foresee it fails and
        // shows what was sent.
        names.push_back(url);
      }
    }
    return names;
  }

  engine::Engine engine;
  engine::Graphics graphics;
  std::shared_ptr<engine::FakeHttpTransport> transport;
  engine::HttpClient client;
  net::testing::AuthStores stores;
  net::ScopedClientConfig config;
  platform::LocalSocialNetworkSdk sdk;
  platform::ScopedSocialNetworkSdk sdk_scope;
  platform::LocalAppleSignIn apple;
  platform::ScopedAppleSignIn apple_scope;
  platform::LocalAnalyticsService analytics;
  platform::ScopedAnalyticsService analytics_scope{&analytics};
  std::shared_ptr<model::FakeCatalogueFetcher> catalogue;
  std::shared_ptr<OrderedCatalogueFetcher> fetcher;
  // Filled by a row before Boot, which copies it into the DeepLinksManager. The store id is text
  // because a row passes one that is not a number.
  struct {
    std::string store_id;
    int32_t fashion_show_id = 0;
  } launch;
  tests::ScriptedPlayer player;
  std::vector<std::string> panels;
  std::vector<std::string> texts;
  int login_loads = 0;

 private:
  static engine::GraphicsOptions GraphicsOptions() {
    engine::GraphicsOptions options;
    options.screen_width = 1280;
    options.screen_height = 720;
    return options;
  }
  // Static, as it is called from the initialiser list before the object is complete.
  static net::ClientConfig Config(const std::string& platform) {
    net::ClientConfig config = net::testing::TestConfig();
    config.platform = platform;
    return config;
  }
  // Assigns into the existing object, so the pointer given to sdk_scope stays valid. The SDK
  // counts as initialized, and a test that wants a failing start changes the config afterwards.
  void LocalInit() {
    platform::LocalSocialNetworkConfig social;
    social.app_id = "111";
    social.initialized = true;
    sdk = platform::LocalSocialNetworkSdk(social);
  }
  // What the player sees each frame: the log-in panel shown (and the message line); each change
  // is noted once. Loading texts are noted as they are written.
  void Watch() {
    // Frames without a panel are not noted, and a panel that comes back after such a gap is not
    // repeated. That is why the cancelled social network row lists LoginModePanel once although
    // the scene loads twice.
    std::string shown;
    for (const char* panel : kPanels) {
      if (player.IsShown(std::string("LoginCanvas/") + panel)) shown = panel;
    }
    if (!shown.empty()) {
      // The message is part of the noted name, so its appearing and going away are two changes:
      // "LoadingMode", "LoadingMode + message", "LoadingMode".
      if (player.IsShown("LoginCanvas/Message")) shown += " + message";
      if (panels.empty() || panels.back() != shown) panels.push_back(shown);
    }
  }
  void NoteText(const std::string& text) {
    // Folds neighbouring repeats only. A retry that goes back from "Loading Catalogue" to "Loading
    // Closet" still adds a new entry.
    if (texts.empty() || texts.back() != text) texts.push_back(text);
  }
  // The event is static and outlives the world, so the subscription must end with it or a later
  // world's texts would reach a dead object. Declared last, it is destroyed first, while texts
  // still exists.
  engine::ScopedSubscription text_subscription_ = LoadingMode::TaskTextWritten().SubscribeScoped(
      [this](const std::string& text) { NoteText(text); });
};

struct Row {
  const char* name;
  const char* platform;
  // Runs on the constructed world before Boot, the point where stored values and routes can still
  // shape the first frame.
  std::function<void(StartUpWorld&)> before_boot;
  std::function<void(StartUpWorld&)> play;  // what the player does; none: nothing
  std::vector<std::string> panels;
  std::vector<std::string> requests;
  std::vector<std::string> texts;
  std::string final_scene;
  // One load is a road that never comes back to the log-in scene. Rows that expect a reload say 2.
  int login_loads = 1;
};

const std::vector<std::string> kHomeTexts = {"Loading Closet", "Loading Catalogue",
                                             "Reading Catalogue", "Loading Home Store"};

// Waits for the control, then taps it. A failed ASSERT leaves just this helper: the test is marked
// as failed but the caller carries on, so later checks of the same row may fail as a result.
void Tap(StartUpWorld& world, const std::string& path) {
  ASSERT_TRUE(world.player.StepUntilShown(path, 120));
  world.player.Step(4);  // the fade-in ends
  ASSERT_TRUE(world.player.Tap(path));
}

TEST(StartUpRoadTest, BranchesAsRows) {
  const Row rows[] = {
      {"first run on a phone",
       "android",
       [](StartUpWorld& w) { w.AnswerTheRoad(); },
       nullptr,
       {"TransitionModePanel", "LoadingMode"},
       {"register", "log-in", "batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"stored identity",
       "android",
       [](StartUpWorld& w) {
         w.StoreIdentity();
         w.AnswerTheRoad();
       },
       nullptr,
       {"LoadingMode"},
       {"batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"logged-out guest chooses guest",
       "android",
       [](StartUpWorld& w) {
         w.StoreGuest();
         w.AnswerTheRoad();
       },
       [](StartUpWorld& w) { Tap(w, "LoginCanvas/LoginModePanel/ButtonPlayAsGuest"); },
       {"LoginModePanel", "LoadingMode"},
       {"log-in", "batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"social network log-in",
       "android",
       [](StartUpWorld& w) {
         w.StoreGuest();
         // Asks for the answer with relations. This road sends no registration or log-in request
         // of its own: the choice leads straight to the five-part batch.
         w.AnswerTheRoad(true);
         w.sdk.config().login_access_token = "fbtok";
         w.sdk.config().login_user_id = "7";
       },
       [](StartUpWorld& w) { Tap(w, "LoginCanvas/LoginModePanel/ButtonFacebookLogin"); },
       {"LoginModePanel", "LoadingMode"},
       {"batch with relations", "catalogue"},
       kHomeTexts,
       "Home"},
      {"social network log-in cancelled",
       "android",
       [](StartUpWorld& w) {
         w.StoreGuest();
         // No routes are needed, as a cancelled log-in sends nothing. The scene is loaded a second
         // time and shows the choices again.
         w.sdk.config().login_outcome = "cancel";
       },
       [](StartUpWorld& w) { Tap(w, "LoginCanvas/LoginModePanel/ButtonFacebookLogin"); },
       {"LoginModePanel"},
       {},
       {},
       "Login",
       2},
      {"Sign in with Apple",
       "ios",
       [](StartUpWorld& w) {
         w.StoreGuest();
         w.AnswerTheRoad();
         w.transport->Route("/user/register", FakeHttpAnswer::Ok(kAppleRegistered));
         platform::AppleIdCredential credential;
         credential.user_id = "u1";
         // The token is a sequence of bytes, here a single one. Together with the user id it makes
         // the two fields that the registration is expected to send.
         credential.identity_token = {'t'};
         w.apple.config().result = platform::AppleCredential{credential};
       },
       [](StartUpWorld& w) { Tap(w, "LoginCanvas/LoginModePanel/ButtonContinueWithApple"); },
       {"LoginModePanel", "LoadingMode"},
       {"apple register: appleIdToken appleUserId", "log-in", "batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"Sign in with Apple refused",
       "ios",
       [](StartUpWorld& w) {
         w.StoreGuest();
         // Unlike the cancelled social network log-in, a refusal leaves the scene in place, so the
         // row keeps the default of one load.
         w.apple.config().result = platform::AppleAuthorizationErrorCode::Canceled;
       },
       [](StartUpWorld& w) {
         // The capture has to exist before the tap, since the refusal is logged during the steps
         // that follow it.
         engine::LogCapture log;
         Tap(w, "LoginCanvas/LoginModePanel/ButtonContinueWithApple");
         w.player.Step(5);
         EXPECT_TRUE(log.Contains("authorizationErrorCode: Canceled"));
       },
       {"LoginModePanel"},
       {},
       {},
       "Login"},
      {"web build waits for the page",
       "webgl",
       [](StartUpWorld& w) { w.AnswerTheRoad(); },
       [](StartUpWorld& w) {
         // With nothing stored, the phone build would have registered by now. The web build must
         // stay silent until the page hands over the identity, and then begins with the batch.
         w.player.Step(60);
         EXPECT_TRUE(w.Requests().empty());
         platform::HostPageDriver page;
         EXPECT_TRUE(page.Send("GameManager", "SetUserId", "42"));
         EXPECT_TRUE(page.Send("GameManager", "SetAccessToken", "42-mobileguest-t"));
       },
       {"TransitionModePanel", "LoadingMode"},
       {"batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"maintenance answered in the batch",
       "android",
       [](StartUpWorld& w) {
         w.StoreIdentity();
         // The batch itself succeeds and just its game part carries the error. The road stops
         // there, before the catalogue, and the log-in scene is loaded again to show maintenance.
         w.transport->Route("/api/v1?",
                            FakeHttpAnswer::Ok(BatchAnswer(false, R"({"error":{"code":2002}})")));
       },
       nullptr,
       {"LoadingMode", "MaintenanceModePanel"},
       {"batch"},
       {"Loading Closet"},
       "Login",
       2},
      {"kept store id that is not a number",
       "android",
       [](StartUpWorld& w) {
         w.StoreIdentity();
         w.AnswerTheRoad();
         // The text announces a store because an id was kept, but "5x" does not read as a number:
         // no store data is requested and the road ends at Home.
         w.launch.store_id = "5x";
       },
       nullptr,
       {"LoadingMode"},
       {"batch", "catalogue"},
       {"Loading Closet", "Loading Catalogue", "Reading Catalogue", "Loading Store"},
       "Home"},
      {"kept store id of a player",
       "android",
       [](StartUpWorld& w) {
         w.StoreIdentity();
         w.AnswerTheRoad();
         w.launch.store_id = "5";
         // Both values are set to fix their order: the store wins and the show is not opened. The
         // third request is the store's data, which fails by design without stopping the scene.
         w.launch.fashion_show_id = 9;
       },
       nullptr,
       {"LoadingMode"},
       {"batch", "catalogue", "batch"},
       {"Loading Closet", "Loading Catalogue", "Reading Catalogue", "Loading Store"},
       "NeighborStore"},
      {"kept fashion show",
       "android",
       [](StartUpWorld& w) {
         w.StoreIdentity();
         w.AnswerTheRoad();
         // Without a store id the show is used, and its own data request makes the second batch.
         w.launch.fashion_show_id = 9;
       },
       nullptr,
       {"LoadingMode"},
       {"batch", "catalogue", "batch"},
       {"Loading Closet", "Loading Catalogue", "Reading Catalogue", "Loading Fashion Show"},
       "FashionShow"},
      {"registration without a connection, then retry",
       "android",
       [](StartUpWorld& w) {
         // Passing false makes this answer serve one request. The first registration fails, and
         // the retry falls through to the success that AnswerTheRoad adds next.
         w.transport->Route("/user/register", FakeHttpAnswer::ConnectionError(), false);
         w.AnswerTheRoad();
       },
       [](StartUpWorld& w) { Tap(w, "LoginCanvas/Message/RetryButton"); },
       {"TransitionModePanel", "TransitionModePanel + message", "TransitionModePanel",
        "LoadingMode"},
       {"register", "register", "log-in", "batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"registration refused does not loop",
       "android",
       [](StartUpWorld& w) {
         // The status is a success but the body is not JSON, so the registration yields no
         // credentials. The road must fall back to the choices with a message.
         w.transport->Route("/user/register", FakeHttpAnswer::Ok("<html>proxy</html>"));
       },
       [](StartUpWorld& w) { w.player.Step(60); },
       {"TransitionModePanel", "LoginModePanel + message"},
       {"register"},
       {},
       "Login",
       2},
      {"guest log-in without a connection, then retry",
       "android",
       [](StartUpWorld& w) {
         w.StoreGuest();
         w.transport->Route("/user/login", FakeHttpAnswer::ConnectionError(), false);
         w.AnswerTheRoad();
       },
       [](StartUpWorld& w) {
         Tap(w, "LoginCanvas/LoginModePanel/ButtonPlayAsGuest");
         // Retry repeats the log-in with the choice already made, so the guest button is not
         // tapped again.
         Tap(w, "LoginCanvas/Message/RetryButton");
       },
       {"LoginModePanel", "LoginModePanel + message", "LoginModePanel", "LoadingMode"},
       {"log-in", "log-in", "batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"start-up batch without a connection, then retry",
       "android",
       [](StartUpWorld& w) {
         w.StoreIdentity();
         // Again a failure for one request. The retry starts the loading over, and a repeated
         // "Loading Closet" is folded by NoteText, which leaves the usual texts.
         w.transport->Route("/api/v1?", FakeHttpAnswer::ConnectionError(), false);
         w.AnswerTheRoad();
       },
       [](StartUpWorld& w) { Tap(w, "LoginCanvas/Message/RetryButton"); },
       {"LoadingMode", "LoadingMode + message", "LoadingMode"},
       {"batch", "batch", "catalogue"},
       kHomeTexts,
       "Home"},
      {"catalogue download fails, then retry",
       "android",
       [](StartUpWorld& w) {
         w.StoreIdentity();
         w.AnswerTheRoad();
         // Replaces the body that the constructor set for this URL, so the first download fails
         // after a batch that succeeded.
         w.catalogue->SetError(net::UrlManager::Instance().BuildCdnUrl(kCataloguePath), "gone");
       },
       [](StartUpWorld& w) {
         ASSERT_TRUE(w.player.StepUntilShown("LoginCanvas/Message/RetryButton", 120));
         // The body is put back after the failure is on screen and before the tap. Earlier, the
         // first download might succeed; later, the retry might fail too. The retry starts again
         // from the batch, not from the catalogue.
         w.catalogue->SetBody(net::UrlManager::Instance().BuildCdnUrl(kCataloguePath),
                              engine::GzipCompress(model::testing::WorkedExampleBody()));
         Tap(w, "LoginCanvas/Message/RetryButton");
       },
       {"LoadingMode", "LoadingMode + message", "LoadingMode"},
       {"batch", "catalogue", "batch", "catalogue"},
       {"Loading Closet", "Loading Catalogue", "Loading Closet", "Loading Catalogue",
        "Reading Catalogue", "Loading Home Store"},
       "Home"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new world for each row, destroyed at the end of the pass, so nothing stored or routed
    // leaks into the next.
    StartUpWorld world(row.platform);
    if (row.before_boot) row.before_boot(world);
    world.Boot();
    if (row.play) row.play(world);
    // A road that does not arrive ends the whole test here, while the EXPECT checks below let the
    // remaining rows run.
    ASSERT_TRUE(
        world.player.StepUntil([&] { return world.Settled() && world.Active() == row.final_scene; },
                               300, "the road to end on " + row.final_scene));
    // A few more frames, then the scene is compared again: a road that passes through the expected
    // scene and moves on is caught.
    world.player.Step(3);
    EXPECT_EQ(world.Active(), row.final_scene);
    EXPECT_EQ(world.panels, row.panels);
    EXPECT_EQ(world.Requests(), row.requests);
    EXPECT_EQ(world.texts, row.texts);
    EXPECT_EQ(world.login_loads, row.login_loads);
  }
}

TEST(StartUpRoadTest, TheChoicesOfferAppleOnlyWhereItIsSupported) {
  for (const char* platform : {"android", "ios"}) {
    StartUpWorld world(platform);
    // Stored credentials bring up the choices. No routes are set because nothing is sent until one
    // is taken.
    world.StoreGuest();
    world.Boot();
    ASSERT_TRUE(world.player.StepUntilShown("LoginCanvas/LoginModePanel", 60));
    world.player.Step(4);
    EXPECT_EQ(world.player.IsShown("LoginCanvas/LoginModePanel/ButtonContinueWithApple"),
              std::string(platform) == "ios")
        << platform;
    world.player.Screenshot(std::string("choices_") + platform);
  }
}

TEST(StartUpRoadTest, AButtonLogInCountsForAnalyticsAndTheFirstRunSetsPlayedGame) {
  StartUpWorld world("android");
  world.StoreGuest();
  world.AnswerTheRoad();
  world.Boot();
  // The analytics check answers from its own thread; nothing is sent before it passed.
  world.player.Step();  // the check starts
  // Waiting for the thread is not enough by itself: the manager takes up the answer in a later
  // frame, hence the stepping below. The tap must come after that or its event would not be
  // counted.
  world.analytics.WaitForAnswers();
  ASSERT_TRUE(world.player.StepUntil([] { return FirebaseAnalyticsManager::IsInitialized(); }, 30,
                                     "the analytics check"));
  Tap(world, "LoginCanvas/LoginModePanel/ButtonPlayAsGuest");
  ASSERT_TRUE(world.player.StepUntil([&] { return world.Active() == "Home"; }, 200, "Home"));
  EXPECT_EQ(world.analytics.events(), std::vector<std::string>{"login"});
  EXPECT_EQ(world.analytics.user_properties(),
            (std::vector<std::pair<std::string, std::string>>{{"sign_up_method", "Guest"}}));
  world.player.Screenshot("home");

  // A second world with no stored identity, so this road registers by itself and no log-in button
  // is involved.
  StartUpWorld first("android");
  first.AnswerTheRoad();
  first.Boot();
  ASSERT_TRUE(first.player.StepUntilShown("LoginCanvas/TransitionModePanel", 30));
  first.player.Step(4);
  first.player.Screenshot("transition");
  EXPECT_FALSE(Auth::PlayedGame()) << "the first run stores the played-game flag";
  EXPECT_TRUE(first.analytics.events().empty());
}

TEST(StartUpRoadTest, BothFlagsShowMaintenanceAndReloadStartsAgain) {
  StartUpWorld world("android");
  world.StoreIdentity();
  world.AnswerTheRoad();
  world.Boot();
  // Set after Boot, which creates the GameManager, and before any frame is stepped, so the log-in
  // scene finds both flags when it picks its panel.
  GameManager::Instance()->SetMaintenance(true);
  GameManager::Instance()->SetForceBuildUpdate(true);
  ASSERT_TRUE(world.player.StepUntilShown("LoginCanvas/MaintenanceModePanel", 60));
  world.player.Step(4);
  world.player.Screenshot("maintenance");
  // Maintenance holds the road before its first request, even with a complete stored identity.
  EXPECT_TRUE(world.Requests().empty());
  ASSERT_TRUE(world.player.Tap("LoginCanvas/MaintenanceModePanel/ReloadApplicationButton"));
  // The reload logs out; the update flag still stands.
  ASSERT_TRUE(world.player.StepUntilShown("LoginCanvas/ForceUpdateModePanel", 60));
  EXPECT_FALSE(GameManager::Instance()->Maintenance());
  EXPECT_EQ(Auth::UserId(), 0);
}

TEST(StartUpRoadTest, AnSdkThatFailsToStartLeavesAMessageWithRetry) {
  StartUpWorld world("android");
  // Overrides the initialized SDK that the constructor set up. It has to happen before Boot,
  // because the road starts the SDK on its way.
  world.sdk.config().initialized = false;
  world.sdk.config().init_succeeds = false;
  world.StoreIdentity();
  world.Boot();
  ASSERT_TRUE(world.player.StepUntilShown("LoginCanvas/Message/RetryButton", 60));
  EXPECT_TRUE(world.player.IsShown("LoginCanvas/TransitionModePanel"));
  world.player.Step(4);
  world.player.Screenshot("social_network_failed");
  // The SDK start comes ahead of the first request: a stored identity alone would have sent the
  // batch.
  EXPECT_TRUE(world.Requests().empty());
}

}  // namespace
}  // namespace game::shell

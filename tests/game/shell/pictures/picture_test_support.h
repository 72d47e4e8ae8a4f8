// Worlds for the picture tests: the stand-in content server in this process in front of a small
// generated content folder, reached through the real HTTP client with a counter of the requests
// that reach it and failures injected by address; a bundle cache of its own per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/bundle_cache.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/http/curl_transport.h"
#include "engine/http/fake_http_transport.h"
#include "engine/http/http_client.h"
#include "engine/io/file_util.h"
#include "engine/io/msgpack/gzip.h"
#include "game/model/catalogue/catalogue_decoder.h"
#include "game/net/settings.h"
#include "game/net/url_manager.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "game/shell/pictures/item_preview.h"
#include "game/shell/pictures/remote_image.h"
#include "server/content/content_generator.h"
#include "server/lib/server.h"
#include "tests/support/net_world.h"
#include "tests/support/shell_world.h"

namespace game::shell::testing {

// Passes requests to a real transport and counts them by address; an address given a failure
// is answered by a scripted transport instead, without reaching the server.
class CountingTransport : public engine::HttpTransport {
 public:
  explicit CountingTransport(std::shared_ptr<engine::HttpTransport> real)
      : real_(std::move(real)), fake_(std::make_shared<engine::FakeHttpTransport>()) {}

  // The next `times` requests of addresses containing `url_part` get `answer`.
  void FailNext(std::string url_part, engine::FakeHttpAnswer answer, int times = 1) {
    for (int i = 0; i < times; ++i) fake_->Route(url_part, answer, false);
    failing_[url_part] += times;
  }
  // Requests that reached the server, by the part of their address.
  int Transfers(std::string_view url_part) const {
    int count = 0;
    for (const std::string& url : passed_) count += url.find(url_part) != std::string::npos;
    return count;
  }
  int Requests(std::string_view url_part) const {
    int count = Transfers(url_part);
    for (const auto& sent : fake_->sent()) count += sent.url.find(url_part) != std::string::npos;
    return count;
  }

  void Start(std::shared_ptr<engine::HttpExchange> exchange) override {
    for (auto& [part, left] : failing_) {
      if (left > 0 && exchange->url.find(part) != std::string::npos) {
        --left;
        fake_->Start(std::move(exchange));
        return;
      }
    }
    passed_.push_back(exchange->url);
    real_->Start(std::move(exchange));
  }
  void Abandon(engine::HttpExchange& exchange) override {
    fake_->Abandon(exchange);
    real_->Abandon(exchange);
  }
  void Pump() override {
    fake_->Pump();
    real_->Pump();
  }
  bool SendBlocking(engine::HttpExchange& exchange, std::chrono::milliseconds limit) override {
    return real_->SendBlocking(exchange, limit);
  }
  size_t in_flight() const override { return fake_->in_flight() + real_->in_flight(); }

 private:
  std::shared_ptr<engine::HttpTransport> real_;
  std::shared_ptr<engine::FakeHttpTransport> fake_;
  std::map<std::string, int> failing_;
  std::vector<std::string> passed_;
};

// A small content folder generated once per test program.
struct GeneratedContent {
  std::filesystem::path root;
  server::content::ContentSummary summary;
  std::shared_ptr<model::Catalogue> catalogue;

  static GeneratedContent& Shared() {
    static GeneratedContent content = Make();
    return content;
  }
  ~GeneratedContent() {
    std::error_code ignored;
    std::filesystem::remove_all(root.parent_path(), ignored);
  }

  // The items with at least `assets` pictures, in id order.
  std::vector<std::shared_ptr<model::Item>> ItemsWithAssets(size_t assets) const {
    std::vector<std::shared_ptr<model::Item>> found;
    for (const auto& [id, item] : *catalogue->items) {
      if (item->Assets() && item->Assets()->size() >= assets) found.push_back(item);
    }
    return found;
  }

 private:
  static GeneratedContent Make() {
    GeneratedContent content;
    auto folder = std::filesystem::temp_directory_path() /
                  ("quillora-pictures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    content.root = folder / "content";
    server::content::ContentOptions options;
    options.out = content.root;
    options.catalogue.seed = 5;
    options.catalogue.items_per_category = 1;
    std::string error;
    EXPECT_TRUE(server::content::GenerateContent(options, &content.summary, &error)) << error;
    auto gz = engine::ReadFileToString(content.root / content.summary.catalogue_path.substr(1));
    std::vector<uint8_t> body;
    if (gz && engine::GzipDecompress({reinterpret_cast<const uint8_t*>(gz->data()), gz->size()},
                                     &body, &error)) {
      content.catalogue = model::DecodeCatalogue(body).catalogue;
    }
    EXPECT_NE(content.catalogue, nullptr) << error;
    return content;
  }
};

// The client's run-long object against the stand-in content server, with real transfers.
class PictureServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GeneratedContent::Shared();
    server::ServerOptions options;
    options.content_dir = GeneratedContent::Shared().root;
    server_ = new server::Server(options);
    std::string error;
    ASSERT_TRUE(server_->Start(0, &error)) << error;
  }
  static void TearDownTestSuite() {
    server_->Stop();
    delete server_;
    server_ = nullptr;
  }

  PictureServerTest()
      : transport_(
            std::make_shared<CountingTransport>(std::make_shared<engine::CurlHttpTransport>())),
        client_(std::make_unique<engine::HttpClient>(engine_, transport_)),
        cache_folder_(),
        cache_(std::make_unique<engine::BundleCache>(cache_folder_.path() / "bundles")) {}

  void SetUp() override {
    std::string host = "http://127.0.0.1:" + std::to_string(server_->port());
    net::ClientConfig config = net::testing::TestConfig();
    config.default_api_host = host;
    config.default_cdn_host = host;
    config_ = std::make_unique<net::ScopedClientConfig>(config);
    net::UrlManager::ResetInstance();
    engine_.scenes().Register("Persistent", [this](engine::Scene&) {
      engine::GameObject* object = engine::GameObject::Create("GameManager");
      manager_ = object->AddComponent<GameManager>();
      manager_->SetSceneControlsManager(&scene_controls_);
    });
    engine_.scenes().LoadBoot("Persistent");
    ResetPictureTables();
  }
  void TearDown() override {
    ResetPictureTables();
    cache_->WaitForIdle();
    net::UrlManager::ResetInstance();
    client_.reset();
  }

  // The registry is run-wide: every test starts and ends with a scene change's release.
  void ResetPictureTables() {
    engine::RoutineHandle handle = engine_.StartRoutine(AssetBundleManager::UnloadAll());
    TickUntil([&] { return !handle.is_running(); });
    ItemPreview::Processing.clear();
    RemoteImage::BundlesInProgress.clear();
  }

  // Frames until `done`; real transfers need wall time between them.
  bool TickUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) Tick();
    return done();
  }
  void Tick() {
    engine_.Tick(net::testing::kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // A few frames for work that may still be under way (a transfer that must not happen).
  void Settle(int frames = 40) {
    for (int i = 0; i < frames; ++i) Tick();
  }

  std::string PreviewUrl(int64_t item_id) const {
    return net::UrlManager::Instance().BuildAssetBundleUrl(item_id,
                                                           model::AssetBundleType::Preview);
  }

  static server::Server* server_;
  engine::Engine engine_;
  std::shared_ptr<CountingTransport> transport_;
  std::unique_ptr<engine::HttpClient> client_;
  net::testing::TempFolder cache_folder_;
  std::unique_ptr<engine::BundleCache> cache_;
  std::unique_ptr<net::ScopedClientConfig> config_;
  FakeSceneControls scene_controls_;
  GameManager* manager_ = nullptr;
};

inline server::Server* PictureServerTest::server_ = nullptr;

}  // namespace game::shell::testing

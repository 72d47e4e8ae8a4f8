/*
 * Runs the catalogue controller with the HTTP fetcher over a fake transport, once with a good
 * download and once with an error status. Run starts GetCatalogue as a routine and drives it frame
 * by frame, while two callbacks gather the outcome. Routes have to be set before Run, since the
 * request is made inside it. The checks then look at the callbacks, the loaded catalogue, the log
 * and the cache folder.
 */
#include "game/model/catalogue/http_catalogue_fetcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/http/fake_http_transport.h"
#include "engine/io/msgpack/gzip.h"
#include "engine/time/frame_clock.h"
#include "game/model/catalogue/catalogue_controller.h"
#include "tests/game/model/catalogue/fixtures.h"

namespace game::model {
namespace {

// The store over the engine's HTTP request, answered by the engine's fake transport.
class HttpCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's cache
    // folder.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("catalogue_http_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A file left by an earlier run would upset the checks on what the cache holds.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Run() {
    CatalogueControllerOptions options;
    options.cache_folder = folder_;
    options.fetcher = std::make_shared<HttpCatalogueFetcher>(transport_);
    options.build_cdn_url = [](std::string_view path) {
      return "http://127.0.0.1:9/" + std::string(path);
    };
    controller_ = std::make_unique<CatalogueController>(std::move(options));
    auto handle = scheduler_.Start(controller_->GetCatalogue(
        "qlm/msgpack/7.mp.gz", [this] { ++successes_; },
        [this](const std::string& error) { failures_.push_back(error); }));
    // Twenty frames bound the wait, so a routine that never ends fails the check after the loop
    // and does not hang the test.
    for (int frame = 0; frame < 20 && handle.is_running(); ++frame) {
      clock_.BeginFrame(1.0f / 32);
      // Pumps before resuming, so that an answer can reach the routine in the same frame.
      transport_->Pump();
      scheduler_.ResumeFrame();
    }
    EXPECT_FALSE(handle.is_running());
  }

  std::filesystem::path folder_;
  std::shared_ptr<engine::FakeHttpTransport> transport_ =
      std::make_shared<engine::FakeHttpTransport>();
  engine::FrameClock clock_;
  // Built from clock_, which therefore has to be declared before it.
  engine::RoutineScheduler scheduler_{clock_};
  std::unique_ptr<CatalogueController> controller_;
  int successes_ = 0;
  std::vector<std::string> failures_;
  engine::LogCapture log_;
};

TEST_F(HttpCatalogueTest, DownloadsThroughTheRequest) {
  testing::Bytes gz = engine::GzipCompress(testing::WorkedExampleBody());
  transport_->Route("/qlm/msgpack/7.mp.gz",
                    engine::FakeHttpAnswer::Ok(std::string(gz.begin(), gz.end()), 3));
  Run();
  EXPECT_EQ(successes_, 1);
  EXPECT_TRUE(failures_.empty());
  ASSERT_EQ(transport_->sent().size(), 1u);
  EXPECT_EQ(transport_->last().url, "http://127.0.0.1:9/qlm/msgpack/7.mp.gz");
  EXPECT_EQ(controller_->GetItem(1001)->Name, "Tee");
  // The cached file drops the .gz ending: 7.mp.gz is stored as 7.mp.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "7.mp"));
}

TEST_F(HttpCatalogueTest, ErrorStatusIsADownloadFailure) {
  transport_->Route("/qlm/msgpack/7.mp.gz", engine::FakeHttpAnswer::Status(404, "missing"));
  Run();
  EXPECT_EQ(successes_, 0);
  ASSERT_EQ(failures_.size(), 1u);
  // rfind with position 0 tests for a prefix: it gives 0 only when the message starts with that
  // text.
  EXPECT_EQ(failures_[0].rfind("error downloading: ", 0), 0u) << failures_[0];
  EXPECT_TRUE(log_.Contains(engine::LogLevel::kError, "error downloading: "));
  EXPECT_EQ(controller_->Catalogue(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "7.mp"));
}

}  // namespace
}  // namespace game::model

/*
 * Checks downloads that ask the cache first, fall back to a transfer, validate the body and store
 * a good one for next time. A fake transport supplies the answers and records what was sent, so a
 * test can tell a cache hit from a transfer by counting requests. Time moves only when a test
 * steps the engine, and the helper lets the cache's thread finish first so that frame counts are
 * repeatable. Downloads are driven by hand with Send or from a routine with co_await.
 */
#include "engine/assets/bundle_download.h"

#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/http/fake_http_transport.h"
#include "engine/http/http_client.h"
#include "tests/engine/assets/asset_test_util.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 32.0f;
const std::string kAddress = "http://cdn.test/qlm/items/1.0/15/l/android/15-item";

// Built from an iterator range, so zero bytes inside the bundle are kept and do not end the
// string.
std::string AsBody(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class BundleDownloadTest : public ::testing::Test {
 protected:
  BundleDownloadTest()
      : transport_(std::make_shared<FakeHttpTransport>()),
        client_(engine_, transport_),
        cache_(temp_.path() / "bundles") {
    engine_.Tick(kDt);
  }

  // Sends and steps frames until done; returns the frames it took.
  int Run(BundleDownload& download, int max_frames = 10) {
    download.Send();
    int frames = 0;
    // The frame limit turns a download that never finishes into a failed check instead of a hang,
    // so callers still have to look at is_done or the result.
    while (!download.is_done() && frames < max_frames) {
      Step();
      ++frames;
    }
    return frames;
  }

  // The cache's disk work done before the frame, so answers land frame-exactly.
  void Step() {
    cache_.WaitForIdle();
    engine_.Tick(kDt);
  }

  std::string Body() const { return AsBody(testing_assets::SmallBundle("item", "15")); }

  // The order of these members matters: the client is built from the engine and the transport, and
  // the cache from the temporary folder. Destruction runs in reverse, so the cache is gone before
  // its folder.
  Engine engine_;
  testing_assets::TempFolder temp_;
  std::shared_ptr<FakeHttpTransport> transport_;
  HttpClient client_;
  BundleCache cache_;
};

TEST_F(BundleDownloadTest, SecondDownloadComesFromTheCacheWithoutATransfer) {
  transport_->Route("15-item", FakeHttpAnswer::Ok(Body()));

  auto first = BundleDownload::Get(kAddress, 1, &cache_);
  EXPECT_EQ(Run(first), 1);
  ASSERT_TRUE(first.bundle()) << first.error();
  EXPECT_FALSE(first.from_cache());
  EXPECT_EQ(first.outcome(), HttpOutcome::kSuccess);
  EXPECT_EQ(first.bundle()->name(), kAddress);
  // Holds as soon as the download is done, even if the file is still waiting to be written, so a
  // second download needs no pause in between.
  EXPECT_TRUE(cache_.Contains(kAddress, 1));
  ASSERT_EQ(transport_->sent().size(), 1u);
  EXPECT_EQ(transport_->last().url, kAddress);

  auto second = BundleDownload::Get(kAddress, 1, &cache_);
  EXPECT_EQ(Run(second), 1) << "a cache hit still completes in a later frame";
  ASSERT_TRUE(second.bundle());
  EXPECT_TRUE(second.from_cache());
  EXPECT_EQ(second.outcome(), HttpOutcome::kSuccess);
  EXPECT_TRUE(second.bundle()->LoadSprite("a0"));
  EXPECT_EQ(transport_->sent().size(), 1u) << "no transfer for a cached bundle";

  auto other_version = BundleDownload::Get(kAddress, 2, &cache_);
  Run(other_version);
  EXPECT_TRUE(other_version.bundle());
  EXPECT_FALSE(other_version.from_cache());
  EXPECT_EQ(transport_->sent().size(), 2u) << "another version is another download";
}

TEST_F(BundleDownloadTest, FailedOrInvalidAnswersGiveNoBundleAndAreNotCached) {
  const std::string valid = Body();
  struct Case {
    const char* name;
    FakeHttpAnswer answer;
    HttpOutcome outcome;
  };
  // The outcome describes the transfer alone. A body that arrives whole but is no valid bundle
  // still reports kSuccess, so callers must test bundle() and not outcome(). The 404 case carries
  // a valid bundle to show that the status alone is enough to refuse it.
  const Case cases[] = {
      {"truncated", FakeHttpAnswer::Ok(valid.substr(0, valid.size() - 3)), HttpOutcome::kSuccess},
      {"damaged", FakeHttpAnswer::Ok(std::string(valid).replace(valid.size() - 50, 1, "\x5a")),
       HttpOutcome::kSuccess},
      {"empty body", FakeHttpAnswer::Ok(""), HttpOutcome::kSuccess},
      {"html page", FakeHttpAnswer::Ok("<html>moved</html>"), HttpOutcome::kSuccess},
      {"other status", FakeHttpAnswer::Status(204, ""), HttpOutcome::kErrorStatus},
      {"not found", FakeHttpAnswer::Status(404, valid), HttpOutcome::kProtocolError},
      {"no connection", FakeHttpAnswer::ConnectionError(), HttpOutcome::kConnectionError},
  };
  uint32_t version = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    transport_->Enqueue(c.answer);
    LogCapture log;
    // A new version for each case, 11 to 17, keeps the cases from sharing a cache key.
    auto download = BundleDownload::Get(kAddress, ++version, &cache_);
    Run(download);
    ASSERT_TRUE(download.is_done());
    EXPECT_EQ(download.bundle(), nullptr);
    EXPECT_EQ(download.outcome(), c.outcome);
    EXPECT_FALSE(download.error().empty());
    EXPECT_FALSE(cache_.Contains(kAddress, version));
  }
  EXPECT_EQ(cache_.entry_count(), 0u);
  // One request per case: a failed download is not retried, and none was answered by the cache.
  EXPECT_EQ(transport_->sent().size(), std::size(cases));
}

TEST_F(BundleDownloadTest, DamagedCacheFileIsFetchedAgain) {
  transport_->Route("15-item", FakeHttpAnswer::Ok(Body()));
  auto first = BundleDownload::Get(kAddress, 1, &cache_);
  Run(first);
  Step();  // the write lands
  ASSERT_TRUE(cache_.Contains(kAddress, 1));
  ASSERT_EQ(cache_.entry_count(), 1u);
  // The cache's index still lists the entry, so the next download tries the file first and learns
  // of the damage only by reading it.
  std::filesystem::resize_file(cache_.PathFor(kAddress, 1), 10);

  auto again = BundleDownload::Get(kAddress, 1, &cache_);
  EXPECT_EQ(Run(again), 2) << "one frame to find the damage, one for the transfer";
  ASSERT_TRUE(again.bundle());
  EXPECT_FALSE(again.from_cache());
  EXPECT_EQ(transport_->sent().size(), 2u);
  EXPECT_TRUE(cache_.Contains(kAddress, 1));
  // No Step comes between the download and this read, so the new file may still be queued. Load
  // has to return the good bundle in either case.
  EXPECT_TRUE(cache_.Load(kAddress, 1)) << "the good copy replaced the damaged one";
}

TEST_F(BundleDownloadTest, AddressWithAnEmptyPlatformSegmentIsKeptAsIs) {
  // Without a runtime platform the address has an empty segment; it names its own bundle.
  const std::string no_platform = "http://cdn.test/qlm/items/1.0/15/l//15-item";
  const std::string collapsed = "http://cdn.test/qlm/items/1.0/15/l/15-item";
  transport_->Route("15-item", FakeHttpAnswer::Ok(Body()));
  auto download = BundleDownload::Get(no_platform, 1, &cache_);
  Run(download);
  ASSERT_TRUE(download.bundle()) << download.error();
  ASSERT_EQ(transport_->sent().size(), 1u);
  EXPECT_EQ(transport_->last().url, no_platform);
  Step();
  EXPECT_TRUE(cache_.Contains(no_platform, 1));
  // The two addresses differ by a single slash. Tidying up the double one would make them share a
  // cache key.
  EXPECT_FALSE(cache_.Contains(collapsed, 1));

  auto again = BundleDownload::Get(no_platform, 1, &cache_);
  Run(again);
  EXPECT_TRUE(again.from_cache());
  EXPECT_EQ(transport_->sent().size(), 1u);
}

TEST_F(BundleDownloadTest, WithoutACacheEveryDownloadTransfers) {
  transport_->Route("15-item", FakeHttpAnswer::Ok(Body()));
  for (int i = 0; i < 2; ++i) {
    // An explicit null means no cache at all, although one is current. Leaving the argument out,
    // as DownloadAndShow does, uses the current cache.
    auto download = BundleDownload::Get(kAddress, 1, nullptr);
    Run(download);
    EXPECT_TRUE(download.bundle());
  }
  EXPECT_EQ(transport_->sent().size(), 2u);
  EXPECT_EQ(cache_.entry_count(), 0u);
}

struct Trace {
  std::vector<std::string> steps;
  std::shared_ptr<Sprite> sprite;
};

// The address is taken by value because the coroutine outlives the call that starts it. The trace
// is a plain pointer and has to outlive the routine.
Routine DownloadAndShow(std::string address, Trace* trace) {
  auto download = BundleDownload::Get(std::move(address), 1);
  // There is no Send here, since awaiting the download is what starts it.
  co_await download;
  trace->steps.push_back("downloaded@" + std::to_string(Engine::Current().time().frame_count()));
  auto bundle = download.bundle();
  // On failure the routine ends with one step recorded and a null sprite.
  if (!bundle) co_return;
  auto request = bundle->LoadSpriteAsync("a1");
  co_await request;
  trace->steps.push_back("sprite@" + std::to_string(Engine::Current().time().frame_count()));
  trace->sprite = request.sprite();
  // Passing false keeps the sprite in the trace usable; true would destroy it along with the
  // bundle.
  bundle->Unload(false);
}

// Adds nothing to Component; it is there so a routine can be started on an object and stop with
// it.
class Starter : public Component {};

TEST_F(BundleDownloadTest, RoutineDownloadsThenLoadsOverFrames) {
  // The 2 makes the answer take two frames, so the download ends at start + 2 and the sprite, one
  // frame of loading later, at start + 3.
  transport_->Route("15-item", FakeHttpAnswer::Ok(Body(), 2));
  const uint64_t start = engine_.time().frame_count();
  Trace trace;
  GameObject* object = GameObject::Create("loader");
  object->AddComponent<Starter>()->StartRoutine(DownloadAndShow(kAddress, &trace));
  // Five frames are more than the three needed. The recorded frame numbers are exact, so the spare
  // ones cannot hide a delay.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"downloaded@" + std::to_string(start + 2),
                                                   "sprite@" + std::to_string(start + 3)}));
  ASSERT_TRUE(trace.sprite);
  EXPECT_FALSE(trace.sprite->is_destroyed());
  EXPECT_EQ(BundleCache::CurrentOrNull(), &cache_) << "the routine used the current cache";
  EXPECT_TRUE(cache_.Contains(kAddress, 1));
}

TEST_F(BundleDownloadTest, StoppedRoutineAbandonsTheTransfer) {
  transport_->Route("15-item", FakeHttpAnswer::Ok(Body(), 3));
  Trace trace;
  GameObject* object = GameObject::Create("loader");
  object->AddComponent<Starter>()->StartRoutine(DownloadAndShow(kAddress, &trace));
  // One frame gets the request sent, but its answer takes three, so the transfer is under way when
  // the object is switched off.
  engine_.Tick(kDt);
  ASSERT_EQ(transport_->sent().size(), 1u);
  object->SetActive(false);
  // With the frame above this makes five, past the time of the answer, so a routine still running
  // would have recorded a step.
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_TRUE(trace.steps.empty());
  EXPECT_TRUE(transport_->sent()[0].abandoned);
  EXPECT_FALSE(cache_.Contains(kAddress, 1));
}

}  // namespace
}  // namespace engine

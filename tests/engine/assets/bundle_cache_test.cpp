/*
 * Checks that a folder of bundle files, its index and its byte total stay in agreement through
 * storing, reading, damage, eviction and reopening. The first fixture has no engine and uses the
 * blocking calls, whose results can be checked straight away. The second adds an engine, where
 * work is queued for the cache's thread and callbacks run during a Tick, so its tests wait for the
 * thread before stepping a frame. Bundles are keyed by address and version together.
 */
#include "engine/assets/bundle_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "engine/core/engine.h"
#include "engine/io/file_util.h"
#include "tests/engine/assets/asset_test_util.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const std::string kAddress = "http://cdn.test/qlm/items/1.0/15/l/android/15-item";

// Sorted because directory_iterator promises no order. It throws if the folder does not exist, so
// the cache must have created it before this is called.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BundleCacheTest : public ::testing::Test {
 protected:
  fs::path folder() const { return temp_.path() / "bundles"; }
  testing_assets::TempFolder temp_;
};

TEST_F(BundleCacheTest, FileNamesAreHashesOfAddressAndVersion) {
  const std::string name = BundleCache::FileNameFor(kAddress, 3);
  // regex_match has to cover the whole name, so no slash or colon of the address can end up in the
  // file name.
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{64}\\.bundle"))) << name;
  EXPECT_EQ(name, BundleCache::FileNameFor(kAddress, 3));
  EXPECT_NE(name, BundleCache::FileNameFor(kAddress, 4));
  EXPECT_NE(name, BundleCache::FileNameFor(kAddress + "x", 3));
  // Address and version are not run together: "a1" + 2 differs from "a" + 12.
  EXPECT_NE(BundleCache::FileNameFor("a1", 2), BundleCache::FileNameFor("a", 12));
}

TEST_F(BundleCacheTest, StoresOnlyValidBundles) {
  BundleCache cache(folder());
  const auto valid = testing_assets::SmallBundle("item", "15");
  std::vector<uint8_t> truncated(valid.begin(), valid.end() - 1);
  const std::vector<uint8_t> garbage = {1, 2, 3};

  std::string error;
  EXPECT_FALSE(cache.Store(kAddress, 1, truncated, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(cache.Store(kAddress, 1, garbage));
  EXPECT_FALSE(cache.Contains(kAddress, 1));
  EXPECT_TRUE(FilesIn(folder()).empty());

  ASSERT_TRUE(cache.Store(kAddress, 1, valid, &error)) << error;
  EXPECT_TRUE(cache.Contains(kAddress, 1));
  EXPECT_FALSE(cache.Contains(kAddress, 2));
  EXPECT_EQ(FilesIn(folder()), (std::vector<std::string>{BundleCache::FileNameFor(kAddress, 1)}));
  // The total equals the size of the input, so nothing is counted on top of the bundle's own
  // bytes.
  EXPECT_EQ(cache.total_bytes(), valid.size());

  auto bundle = cache.Load(kAddress, 1);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->name(), kAddress);
  EXPECT_TRUE(bundle->LoadSprite("a1"));
  EXPECT_EQ(cache.Load(kAddress, 2), nullptr);
}

TEST_F(BundleCacheTest, DamagedFilesAreDroppedOnRead) {
  const auto valid = testing_assets::SmallBundle("item", "15");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  // Each case changes the file without telling the cache, whose index still lists the entry until
  // Load reads it.
  const Case cases[] = {
      {"truncated", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2); }},
      {"emptied", [](const fs::path& p) { fs::resize_file(p, 0); }},
      {"bytes flipped",
       [](const fs::path& p) {
         // Inside the last picture: only its checksum tells.
         const auto at = static_cast<std::streamoff>(fs::file_size(p) - 50);
         // Opening with both in and out keeps the existing contents, where out alone would
         // truncate the file.
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekg(at);
         char byte = 0;
         f.get(byte);
         // The get moved the position on by one, and a file stream needs a seek between reading
         // and writing.
         f.seekp(at);
         // Flips a single bit and leaves the file size as it was, so a length check could not
         // notice.
         f.put(static_cast<char>(byte ^ 0x01));
       }},
      {"deleted behind its back", [](const fs::path& p) { fs::remove(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BundleCache cache(folder());
    // The cases share one folder and one key, so what an earlier case left is removed first.
    cache.Clear();
    ASSERT_TRUE(cache.Store(kAddress, 1, valid));
    c.damage(cache.PathFor(kAddress, 1));
    // A failed read must clear the index entry, the file and the byte count together, which the
    // next three checks confirm.
    EXPECT_EQ(cache.Load(kAddress, 1), nullptr);
    EXPECT_FALSE(cache.Contains(kAddress, 1));
    EXPECT_FALSE(fs::exists(cache.PathFor(kAddress, 1)));
    EXPECT_EQ(cache.total_bytes(), 0u);
  }
}

TEST_F(BundleCacheTest, ANewCacheFindsEarlierFilesAndClearsLeftovers) {
  const auto valid = testing_assets::SmallBundle("item", "15");
  {
    // The block ends this cache's life before another one opens the same folder.
    BundleCache cache(folder());
    ASSERT_TRUE(cache.Store(kAddress, 1, valid));
    ASSERT_TRUE(cache.Store(kAddress, 2, valid));
  }
  // Version 3 was never stored, so an entry count of 3 below would mean the leftover was taken for
  // a bundle.
  const fs::path leftover = folder() / (BundleCache::FileNameFor(kAddress, 3) + ".tmp.Ab12Cd");
  ASSERT_TRUE(WriteFileAtomic(leftover, "half"));
  BundleCache cache(folder());
  EXPECT_EQ(cache.entry_count(), 2u);
  EXPECT_EQ(cache.total_bytes(), 2 * valid.size());
  EXPECT_TRUE(cache.Load(kAddress, 2));
  EXPECT_FALSE(fs::exists(leftover));
  // The current cache is the one alive now and not the one destroyed with the block above.
  EXPECT_EQ(BundleCache::CurrentOrNull(), &cache);
}

TEST_F(BundleCacheTest, SizeLimitEvictsTheLeastRecentlyUsed) {
  const auto bytes = testing_assets::SmallBundle("item", "15");
  BundleCacheOptions options;
  // Room for exactly two of these equal bundles: a total that equals the limit is allowed, and the
  // third store has to evict one.
  options.max_bytes = 2 * bytes.size();
  BundleCache cache(folder(), options);
  ASSERT_TRUE(cache.Store("a", 1, bytes));
  ASSERT_TRUE(cache.Store("b", 1, bytes));
  ASSERT_TRUE(cache.Load("a", 1));  // "b" is now the oldest use
  ASSERT_TRUE(cache.Store("c", 1, bytes));
  EXPECT_TRUE(cache.Contains("a", 1));
  EXPECT_FALSE(cache.Contains("b", 1));
  EXPECT_TRUE(cache.Contains("c", 1));
  EXPECT_FALSE(fs::exists(cache.PathFor("b", 1)));
  EXPECT_EQ(cache.total_bytes(), 2 * bytes.size());

  // Storing the same key again replaces it without counting it twice.
  ASSERT_TRUE(cache.Store("c", 1, bytes));
  // Counted twice, "c" would bring the total to three bundles against a limit of two and push "a"
  // out.
  EXPECT_EQ(cache.entry_count(), 2u);

  // Lowering the limit evicts at once, without waiting for the next store. "c" was stored after
  // the last use of "a", so "a" goes.
  cache.SetMaxBytes(bytes.size());
  EXPECT_EQ(cache.entry_count(), 1u);
  EXPECT_TRUE(cache.Contains("c", 1)) << "the most recent stays";

  // One byte less than the remaining bundle needs, so even the last entry is evicted.
  cache.SetMaxBytes(bytes.size() - 1);
  EXPECT_EQ(cache.entry_count(), 0u);
  std::string error;
  EXPECT_FALSE(cache.Store("d", 1, bytes, &error)) << "larger than the whole cache";
  EXPECT_FALSE(cache.Contains("d", 1));
}

// With an engine, disk work runs on the cache's thread and answers come in a later frame.
class BundleCacheInFramesTest : public BundleCacheTest {
 protected:
  // Waiting first means the thread's results are ready when the frame delivers them. With Tick
  // alone, the frame of an answer would depend on disk speed.
  void Step() {
    cache_.WaitForIdle();
    engine_.Tick(1.0f / 32.0f);
  }
  // Declared before the cache, so it is built first and destroyed last. The temporary folder sits
  // in the base class and outlives both.
  Engine engine_;
  BundleCache cache_{folder()};
};

TEST_F(BundleCacheInFramesTest, BackgroundWriteIsServedBeforeAndAfterItLands) {
  auto bundle = AssetBundle::LoadFromMemory(testing_assets::SmallBundle("item", "15"));
  ASSERT_TRUE(bundle);
  ASSERT_TRUE(cache_.StoreAsync(kAddress, 1, *bundle));
  bundle->Unload(true);  // the cache took its own copy
  // Contains already answers for a queued write, while entry_count waits for the file.
  EXPECT_TRUE(cache_.Contains(kAddress, 1));
  EXPECT_EQ(cache_.entry_count(), 0u) << "counted once written";

  std::vector<std::shared_ptr<AssetBundle>> answers;
  cache_.LoadAsync(kAddress, 1, [&](std::shared_ptr<AssetBundle> b) { answers.push_back(b); });
  EXPECT_TRUE(answers.empty()) << "answers come in a later frame";
  Step();
  ASSERT_EQ(answers.size(), 1u);
  ASSERT_TRUE(answers[0]);
  EXPECT_TRUE(answers[0]->LoadSprite("a0"));
  EXPECT_EQ(cache_.entry_count(), 1u);
  EXPECT_TRUE(fs::exists(cache_.PathFor(kAddress, 1)));

  cache_.LoadAsync(kAddress, 1, [&](std::shared_ptr<AssetBundle> b) { answers.push_back(b); });
  // A version that was never stored still gets its callback, with null, and after the answer to
  // the request made before it.
  cache_.LoadAsync(kAddress, 9, [&](std::shared_ptr<AssetBundle> b) { answers.push_back(b); });
  Step();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[1]) << "read from the file";
  EXPECT_FALSE(answers[2]) << "never stored";
}

TEST_F(BundleCacheInFramesTest, DamagedFileFoundInTheBackgroundIsDropped) {
  ASSERT_TRUE(cache_.Store(kAddress, 1, testing_assets::SmallBundle("item", "15")));
  fs::resize_file(cache_.PathFor(kAddress, 1), 7);
  bool answered = false;
  cache_.LoadAsync(kAddress, 1, [&](std::shared_ptr<AssetBundle> b) {
    // The expectation on b only runs if the callback does, so this flag catches an answer that
    // never comes.
    answered = true;
    EXPECT_FALSE(b);
  });
  Step();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(cache_.Contains(kAddress, 1));
  // Delivering the answer may queue the deletion, so the thread is waited for again before the
  // disk is checked.
  cache_.WaitForIdle();
  EXPECT_FALSE(fs::exists(cache_.PathFor(kAddress, 1)));
}

TEST_F(BundleCacheInFramesTest, RemovingAQueuedWriteLeavesNoFile) {
  auto bundle = AssetBundle::LoadFromMemory(testing_assets::SmallBundle("item", "15"));
  ASSERT_TRUE(cache_.StoreAsync(kAddress, 1, *bundle));
  // The thread may or may not have begun the write by now. Either way no file and no counted bytes
  // may remain.
  EXPECT_TRUE(cache_.Remove(kAddress, 1));
  Step();
  cache_.WaitForIdle();
  EXPECT_FALSE(cache_.Contains(kAddress, 1));
  EXPECT_FALSE(fs::exists(cache_.PathFor(kAddress, 1)));
  EXPECT_EQ(cache_.total_bytes(), 0u);
}

}  // namespace
}  // namespace engine

// The item-picture road against the stand-in content server: one transfer per address and
// version, keepers served in order, the pending count that uncovers the fader, failures, empty and
// missing ids, and releasing one bundle or all of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/shell/pictures/asset_bundle_keeper.h"
#include "game/shell/pictures/asset_bundle_manager.h"
#include "tests/game/shell/pictures/picture_test_support.h"

namespace game::shell {
namespace {

using testing::GeneratedContent;

class AssetBundlePipelineTest : public testing::PictureServerTest {
 protected:
  void SetUp() override {
    PictureServerTest::SetUp();
    auto items = GeneratedContent::Shared().ItemsWithAssets(2);
    ASSERT_GE(items.size(), 2u);
    item_ = items[0];
    other_ = items[1];
  }

  static std::string AssetId(const model::Item& item, size_t index) {
    return std::to_string((*const_cast<model::Item&>(item).Assets())[index]->Id);
  }

  // A keeper of the item's preview bundle whose call-back is recorded under `name`.
  std::shared_ptr<AssetBundleKeeper> Keeper(const model::Item& item, uint32_t version,
                                            std::vector<std::string> ids, std::string name) {
    return std::make_shared<AssetBundleKeeper>(item.Id, PreviewUrl(item.Id), version,
                                               std::move(ids),
                                               [this, name](AssetBundleKeeper& keeper) {
                                                 called_.push_back(name);
                                                 served_[name] = keeper.Assets.size();
                                               });
  }

  std::shared_ptr<model::Item> item_;
  std::shared_ptr<model::Item> other_;
  std::vector<std::string> called_;
  std::map<std::string, size_t> served_;
};

TEST_F(AssetBundlePipelineTest, KeepersOfOneBundleInOneFrameShareOneTransferInTheirOrder) {
  std::string a = AssetId(*item_, 0), b = AssetId(*item_, 1);
  for (const char* name : {"first", "second", "third"}) {
    manager_->RequestAssetBundle(Keeper(*item_, 1, {a, b}, name));
  }
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 3);
  EXPECT_EQ(AssetBundleManager::Waiting.size(), 3u);
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 3; }));
  EXPECT_EQ(called_, (std::vector<std::string>{"first", "second", "third"}));
  for (const auto& [name, count] : served_) EXPECT_EQ(count, 2u) << name;
  EXPECT_EQ(transport_->Transfers(PreviewUrl(item_->Id)), 1);
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
  EXPECT_TRUE(AssetBundleManager::Waiting.empty());
  EXPECT_TRUE(AssetBundleManager::Processing.empty());
  // The last one finished uncovers the fader.
  EXPECT_GE(scene_controls_.fader_hidden, 1);
  // One sprite per asset id, shared by every keeper.
  EXPECT_NE(AssetBundleManager::GetAsset(a), nullptr);
}

TEST_F(AssetBundlePipelineTest, ALoadedBundleOrTheDeviceCacheMakesNoTransfer) {
  std::string a = AssetId(*item_, 0);
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a}, "first"));
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 1; }));
  // Loaded: served at once from the sprite cache, never waiting.
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a}, "loaded"));
  EXPECT_TRUE(AssetBundleManager::Waiting.empty());
  EXPECT_TRUE(AssetBundleManager::Processing.empty());
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 2; }));
  // After a scene change the device cache serves it.
  ResetPictureTables();
  cache_->WaitForIdle();
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a}, "cached"));
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 3; }));
  EXPECT_EQ(served_["cached"], 1u);
  EXPECT_EQ(transport_->Transfers(PreviewUrl(item_->Id)), 1);
}

TEST_F(AssetBundlePipelineTest, AnotherVersionIsAnotherTransferAndKey) {
  std::string a = AssetId(*item_, 0);
  auto one = Keeper(*item_, 1, {a}, "v1");
  auto two = Keeper(*item_, 2, {a}, "v2");
  EXPECT_NE(one->UniqueKey, two->UniqueKey);
  EXPECT_EQ(one->UniqueKey, PreviewUrl(item_->Id) + "1");
  manager_->RequestAssetBundle(one);
  manager_->RequestAssetBundle(two);
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 2; }));
  EXPECT_EQ(transport_->Transfers(PreviewUrl(item_->Id)), 2);
  EXPECT_NE(AssetBundleManager::Get(one->UniqueKey), nullptr);
  EXPECT_NE(AssetBundleManager::Get(two->UniqueKey), nullptr);
}

TEST_F(AssetBundlePipelineTest, AFailedTransferGivesEveryCountBackAndALaterOneServesAll) {
  std::string a = AssetId(*item_, 0);
  transport_->FailNext(PreviewUrl(item_->Id), engine::FakeHttpAnswer::Status(500));
  engine::LogCapture log;
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a}, "first"));
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a}, "second"));
  ASSERT_TRUE(TickUntil([&] { return AssetBundleManager::Processing.empty(); }));
  EXPECT_TRUE(called_.empty());
  EXPECT_EQ(AssetBundleManager::Waiting.size(), 2u);
  // Both counts came back: a failed picture does not keep the screen covered.
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
  EXPECT_GE(scene_controls_.fader_hidden, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kWarning, "Failed to download asset bundle"));
  // A later request of the key transfers again and serves the earlier keepers too, without
  // counting them down a second time.
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a}, "third"));
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 1);
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 3; }));
  EXPECT_EQ(called_, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
  EXPECT_EQ(transport_->Requests(PreviewUrl(item_->Id)), 2);
}

TEST_F(AssetBundlePipelineTest, EmptyIdsLogAndGiveTheirCountBack) {
  engine::LogCapture log;
  manager_->RequestAssetBundle(Keeper(*item_, 1, {}, "empty"));
  ASSERT_TRUE(TickUntil([&] { return AssetBundleManager::Processing.empty(); }));
  Settle(5);
  EXPECT_TRUE(called_.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::kError,
                           "Empty AssetsIds for item: " + std::to_string(item_->Id)));
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
}

TEST_F(AssetBundlePipelineTest, AMissingAssetIsLoggedAndLeftOut) {
  engine::LogCapture log;
  std::string a = AssetId(*item_, 0);
  manager_->RequestAssetBundle(Keeper(*item_, 1, {"999999", a}, "partial"));
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 1; }));
  EXPECT_EQ(served_["partial"], 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::kError,
                           "Doesn't exist asset_999999 for item_" + std::to_string(item_->Id)));
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
}

TEST_F(AssetBundlePipelineTest, ARepeatedEndMarkCallsBackEachTimeButCountsOnce) {
  std::string a = AssetId(*item_, 0), b = AssetId(*item_, 1);
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a, b}, "other"));
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a, b, a}, "repeated"));
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 3; }));
  EXPECT_EQ(called_, (std::vector<std::string>{"other", "repeated", "repeated"}));
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
}

TEST_F(AssetBundlePipelineTest, ABundleReleasedMidServeLeavesTheRestIgnoredAfterAFrame) {
  std::string a = AssetId(*item_, 0), b = AssetId(*item_, 1);
  auto first = Keeper(*item_, 1, {a}, "first");
  auto second = Keeper(*item_, 1, {b}, "second");
  // The first keeper's requester lets the bundle go as soon as it has its picture.
  first->Callback = [&](AssetBundleKeeper& keeper) {
    called_.push_back("first");
    AssetBundleManager::Unload(keeper);
  };
  manager_->RequestAssetBundle(first);
  manager_->RequestAssetBundle(second);
  engine::LogCapture log;
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 2; }));
  EXPECT_EQ(served_["second"], 0u);
  EXPECT_TRUE(log.Contains("Asset ignored as bundle was unloaded, asset_" + b + ", item_" +
                           std::to_string(item_->Id)));
  EXPECT_EQ(AssetBundleManager::Get(first->UniqueKey), nullptr);
  EXPECT_EQ(AssetBundleManager::GetAsset(a), nullptr);
  // The sprite the first requester shows stays valid.
  ASSERT_TRUE(first->Assets.count(a));
  EXPECT_FALSE(first->Assets[a]->is_destroyed());
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
}

TEST_F(AssetBundlePipelineTest, ARecordedBundleReplacedBySecondTransferIsUnloaded) {
  std::string key = PreviewUrl(item_->Id) + "1";
  engine::RoutineHandle first =
      engine_.StartRoutine(AssetBundleManager::Download(key, PreviewUrl(item_->Id), 1));
  ASSERT_TRUE(TickUntil([&] { return !first.is_running(); }));
  std::shared_ptr<engine::AssetBundle> old = AssetBundleManager::Get(key);
  ASSERT_NE(old, nullptr);
  engine::RoutineHandle second =
      engine_.StartRoutine(AssetBundleManager::Download(key, PreviewUrl(item_->Id), 1));
  ASSERT_TRUE(TickUntil([&] { return !second.is_running(); }));
  EXPECT_TRUE(old->is_unloaded());
  ASSERT_NE(AssetBundleManager::Get(key), nullptr);
  EXPECT_NE(AssetBundleManager::Get(key), old);
}

TEST_F(AssetBundlePipelineTest, UnloadAllReleasesEverythingAndALateTransferTouchesNothing) {
  std::string a = AssetId(*item_, 0);
  auto shown = Keeper(*item_, 1, {a}, "shown");
  manager_->RequestAssetBundle(shown);
  ASSERT_TRUE(TickUntil([&] { return called_.size() == 1; }));
  // An entry without a bundle: the address answers with a picture, not a bundle.
  std::string picture = net::UrlManager::Instance().cdnHost() + "/qlm/items/1.0/" +
                        std::to_string(item_->Id) + "/l/" + a + ".png";
  manager_->RequestAssetBundle(std::make_shared<AssetBundleKeeper>(
      item_->Id, picture, 1, std::vector<std::string>{a}, nullptr));
  ASSERT_TRUE(TickUntil([&] { return AssetBundleManager::bundle_count() == 2; }));
  EXPECT_EQ(AssetBundleManager::Get(picture + "1"), nullptr);
  // A transfer still running when the scene changes.
  manager_->RequestAssetBundle(Keeper(*other_, 1, {AssetId(*other_, 0)}, "late"));
  ASSERT_EQ(AssetBundleManager::Processing.size(), 1u);
  engine::RoutineHandle unload = engine_.StartRoutine(AssetBundleManager::UnloadAll());
  ASSERT_TRUE(TickUntil([&] { return !unload.is_running(); }));
  EXPECT_TRUE(shown->Assets[a]->is_destroyed());
  EXPECT_EQ(AssetBundleManager::bundle_count(), 0u);
  EXPECT_EQ(AssetBundleManager::asset_count(), 0u);
  EXPECT_TRUE(AssetBundleManager::Processing.empty());
  EXPECT_TRUE(AssetBundleManager::Waiting.empty());
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
  // The late transfer ends in the new scene: it records nothing and counts nothing down.
  manager_->RequestAssetBundle(Keeper(*item_, 1, {a}, "new scene"));
  ASSERT_TRUE(TickUntil(
      [&] { return transport_->Transfers(PreviewUrl(other_->Id)) == 1 && called_.size() == 2; }));
  Settle();
  // The late transfer may have ended while the unload was still running (loopback timing); either
  // way nothing of it is left in the new scene's tables.
  std::erase(called_, std::string("late"));
  EXPECT_EQ(called_, (std::vector<std::string>{"shown", "new scene"}));
  EXPECT_EQ(AssetBundleManager::Get(PreviewUrl(other_->Id) + "1"), nullptr);
  EXPECT_EQ(AssetBundleManager::GlobalWaiting, 0);
}

}  // namespace
}  // namespace game::shell

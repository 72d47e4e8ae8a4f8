// GameManager's picture requests: the road every item picture outside the web build's previews
// takes through the bundle registry.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "game/shell/game_manager.h"
#include "game/shell/pictures/asset_bundle_manager.h"

namespace game::shell {

void GameManager::RequestAssetBundle(std::shared_ptr<AssetBundleKeeper> keeper) {
  if (!keeper) return;
  AssetBundleManager::CountRequest(*keeper);
  if (AssetBundleManager::Get(keeper->UniqueKey)) {
    StartRoutine(DownloadAssetBundleAsset(std::move(keeper)));
  } else {
    StartRoutine(DownloadAssetBundle(std::move(keeper)));
  }
}

engine::Routine GameManager::DownloadAssetBundle(std::shared_ptr<AssetBundleKeeper> keeper) {
  const std::string key = keeper->UniqueKey;
  AssetBundleManager::AddToWaiting(keeper);
  if (AssetBundleManager::Processing.contains(key)) co_return;  // the running transfer serves it
  AssetBundleManager::AddToProcessing(key);
  uint64_t generation = AssetBundleManager::generation();
  co_await AssetBundleManager::Download(key, keeper->Url, keeper->Version);
  if (generation != AssetBundleManager::generation()) co_return;
  if (AssetBundleManager::Get(key)) {
    std::vector<std::shared_ptr<AssetBundleKeeper>> served;
    for (const auto& waiting : AssetBundleManager::Waiting) {
      if (waiting->UniqueKey == key) served.push_back(waiting);
    }
    for (const auto& next : served) {
      AssetBundleManager::RemoveFromWaiting(next.get());
      AssetBundleManager::RemoveFromProcessing(key);
      co_await DownloadAssetBundleAsset(next);
    }
    co_return;
  }
  AssetBundleManager::RemoveFromProcessing(key);
  // Every keeper of the key gives its count back, so a failed bundle cannot keep the fader's
  // cover up; they stay waiting, and a later transfer of the key still serves them.
  std::vector<std::shared_ptr<AssetBundleKeeper>> failed;
  for (const auto& waiting : AssetBundleManager::Waiting) {
    if (waiting->UniqueKey == key) failed.push_back(waiting);
  }
  for (const auto& waiting : failed) AssetBundleManager::CountFinished(*waiting);
}

engine::Routine GameManager::DownloadAssetBundleAsset(std::shared_ptr<AssetBundleKeeper> keeper) {
  if (keeper->AssetsIds.empty()) {
    engine::LogError("Empty AssetsIds for item: " + std::to_string(keeper->Id));
    // Nothing will finish this request: its count goes at once.
    AssetBundleManager::CountFinished(*keeper);
    co_return;
  }
  const std::vector<std::string> asset_ids = keeper->AssetsIds;
  const std::string end_mark = asset_ids.back();
  for (const std::string& asset_id : asset_ids) {
    std::shared_ptr<engine::Sprite> sprite = AssetBundleManager::GetAsset(asset_id);
    bool bundle_gone = false;
    if (!sprite) {
      if (std::shared_ptr<engine::AssetBundle> bundle =
              AssetBundleManager::Get(keeper->UniqueKey)) {
        co_await AssetBundleManager::DownloadAsset(std::move(bundle), asset_id);
      } else {
        bundle_gone = true;
        co_await engine::NextFrame();
      }
      sprite = AssetBundleManager::GetAsset(asset_id);
    }
    if (sprite) {
      keeper->Assets[asset_id] = std::move(sprite);
    } else if (bundle_gone) {
      engine::Log("Asset ignored as bundle was unloaded, asset_" + asset_id + ", item_" +
                  std::to_string(keeper->Id));
    } else {
      engine::LogError("Doesn't exist asset_" + asset_id + " for item_" +
                       std::to_string(keeper->Id));
    }
    if (asset_id == end_mark) {
      AssetBundleManager::CountFinished(*keeper);
      if (keeper->Callback) keeper->Callback(*keeper);
    }
  }
}

}  // namespace game::shell

// The run-wide registry of item-picture bundles: one transfer per address and version, every
// keeper waiting for it served in turn, one sprite per asset id, the count of requests still
// pending (at 0 the scene fader's cover goes), and release of one bundle or of all at a scene
// change. Main thread only; the routines interleave only at their waits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/gfx/sprite.h"
#include "engine/routine/routine.h"
#include "game/shell/pictures/asset_bundle_keeper.h"

namespace game::shell {

class AssetBundleManager {
 public:
  struct AssetBundleReference {
    std::shared_ptr<engine::AssetBundle> AssetBundle;  // none: counts as a missing bundle
  };

  // Keys whose transfer runs.
  static std::set<std::string> Processing;
  // Keepers waiting for their bundle, in arrival order.
  static std::vector<std::shared_ptr<AssetBundleKeeper>> Waiting;
  // Requests made and not yet finished, over all keys; never below 0.
  static int32_t GlobalWaiting;

  // The bundle recorded under the key; none also for an entry without a bundle.
  static std::shared_ptr<engine::AssetBundle> Get(const std::string& key);
  static std::shared_ptr<engine::Sprite> GetAsset(const std::string& asset_id);

  static void AddToProcessing(const std::string& key);
  static void RemoveFromProcessing(const std::string& key);
  static void AddToWaiting(const std::shared_ptr<AssetBundleKeeper>& keeper);
  static void RemoveFromWaiting(const AssetBundleKeeper* keeper);
  static void AddToGlobalWaiting(int32_t amount);
  // Subtracts (stopping at 0); at 0 calls `callback` when given.
  static void RemoveFromGlobalWaiting(int32_t amount, const std::function<void()>& callback);

  // One bundle transfer through the device cache, recorded under the key.
  static engine::Routine Download(std::string key, std::string url, uint32_t version);
  // Loads one sprite from a bundle into the sprite cache.
  static engine::Routine DownloadAsset(std::shared_ptr<engine::AssetBundle> bundle,
                                       std::string name);
  // Releases one bundle; the sprites already on screen stay valid.
  static void Unload(const AssetBundleKeeper& keeper);
  // Waits one frame, then releases every bundle with the sprites made from it and empties every
  // table. Every scene change awaits it between unloading the old scene and loading the new one.
  static engine::Routine UnloadAll();

  // ---- the bookkeeping of the run-long requests ----
  // Counts one request of the keeper.
  static void CountRequest(AssetBundleKeeper& keeper);
  // Gives back one counted request of the keeper, if it has one in the current tables.
  static void CountFinished(AssetBundleKeeper& keeper);
  // Bumped each time UnloadAll empties the tables; routines begun before do not touch the new
  // tables.
  static uint64_t generation() { return generation_; }
  static size_t bundle_count() { return asset_bundle_references_.size(); }
  static size_t asset_count() { return asset_references_.size(); }

 private:
  static std::map<std::string, std::shared_ptr<AssetBundleReference>> asset_bundle_references_;
  static std::map<std::string, std::shared_ptr<engine::Sprite>> asset_references_;
  static uint64_t generation_;
};

}  // namespace game::shell

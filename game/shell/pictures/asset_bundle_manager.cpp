/*
 * Static tables hold the bundles by key, the sprites by asset id, the running transfers and the
 * waiting keepers. Download fills the first and DownloadAsset the second, while Processing,
 * Waiting and the request counts are kept by separate calls that those routines do not make.
 * UnloadAll empties everything and raises the generation number; a routine or keeper that
 * remembers an older number then leaves the new tables alone.
 */
#include "game/shell/pictures/asset_bundle_manager.h"

#include <algorithm>
#include <utility>

#include "engine/assets/bundle_download.h"
#include "engine/core/log.h"
#include "game/net/net.h"

namespace game::shell {

std::set<std::string> AssetBundleManager::Processing;
std::vector<std::shared_ptr<AssetBundleKeeper>> AssetBundleManager::Waiting;
int32_t AssetBundleManager::GlobalWaiting = 0;
std::map<std::string, std::shared_ptr<AssetBundleManager::AssetBundleReference>>
    AssetBundleManager::asset_bundle_references_;
std::map<std::string, std::shared_ptr<engine::Sprite>> AssetBundleManager::asset_references_;
uint64_t AssetBundleManager::generation_ = 0;

std::shared_ptr<engine::AssetBundle> AssetBundleManager::Get(const std::string& key) {
  auto it = asset_bundle_references_.find(key);
  if (it == asset_bundle_references_.end() || !it->second) return nullptr;
  return it->second->AssetBundle;
}

std::shared_ptr<engine::Sprite> AssetBundleManager::GetAsset(const std::string& asset_id) {
  auto it = asset_references_.find(asset_id);
  return it == asset_references_.end() ? nullptr : it->second;
}

void AssetBundleManager::AddToProcessing(const std::string& key) { Processing.insert(key); }
void AssetBundleManager::RemoveFromProcessing(const std::string& key) { Processing.erase(key); }

void AssetBundleManager::AddToWaiting(const std::shared_ptr<AssetBundleKeeper>& keeper) {
  Waiting.push_back(keeper);
}

void AssetBundleManager::RemoveFromWaiting(const AssetBundleKeeper* keeper) {
  auto it = std::find_if(Waiting.begin(), Waiting.end(),
                         [keeper](const auto& waiting) { return waiting.get() == keeper; });
  if (it != Waiting.end()) Waiting.erase(it);
}

void AssetBundleManager::AddToGlobalWaiting(int32_t amount) { GlobalWaiting += amount; }

// The callback runs whenever the count is 0 after the subtraction, even if it was 0 before;
// CountFinished guards against such repeats.
void AssetBundleManager::RemoveFromGlobalWaiting(int32_t amount,
                                                 const std::function<void()>& callback) {
  GlobalWaiting = std::max(0, GlobalWaiting - amount);
  if (callback && GlobalWaiting <= 0) callback();
}

void AssetBundleManager::CountRequest(AssetBundleKeeper& keeper) {
  // Counts from before a scene change are void: a keeper with 2 requests in generation 3 starts
  // again from 0 in generation 4 and then holds 1.
  if (keeper.counted_generation_ != generation_) keeper.counted_ = 0;
  keeper.counted_generation_ = generation_;
  ++keeper.counted_;
  AddToGlobalWaiting(1);
}

void AssetBundleManager::CountFinished(AssetBundleKeeper& keeper) {
  // A keeper finished twice (a repeated end mark, a success after a failure), or one counted
  // before the tables were emptied, gives nothing back: the count stays true for this scene.
  if (keeper.counted_generation_ != generation_ || keeper.counted_ <= 0) return;
  --keeper.counted_;
  RemoveFromGlobalWaiting(1, &net::Net::FinishedDownloading);
}

// The strings are taken by value because the routine goes on after its caller's own strings may be
// gone.
engine::Routine AssetBundleManager::Download(std::string key, std::string url, uint32_t version) {
  // Noted before the wait, so that an UnloadAll during the transfer shows up as a difference
  // afterwards.
  uint64_t generation = generation_;
  engine::BundleDownload download = engine::BundleDownload::Get(url, version);
  co_await download;
  std::shared_ptr<engine::AssetBundle> bundle = download.bundle();
  if (generation != generation_) {
    // The scene that asked is gone; nobody waits for this bundle any more.
    if (bundle) bundle->Unload(true);
    co_return;
  }
  if (download.is_transport_failure()) {
    // The error text is redacted as well, since it may repeat the address.
    engine::LogWarning("Failed to download asset bundle " + engine::RedactUrl(url) + ": " +
                       engine::RedactUrl(download.error()));
    // A transport failure records nothing and leaves any earlier entry in place. Any other result
    // is recorded, even without a bundle; Get returns none for such an entry.
    co_return;
  }
  auto& entry = asset_bundle_references_[key];
  // A second transfer of the same key replaces the first; its sprites on screen stay valid.
  if (entry && entry->AssetBundle) entry->AssetBundle->Unload(false);
  entry = std::make_shared<AssetBundleReference>();
  entry->AssetBundle = std::move(bundle);
}

engine::Routine AssetBundleManager::DownloadAsset(std::shared_ptr<engine::AssetBundle> bundle,
                                                  std::string name) {
  if (!bundle) co_return;
  uint64_t generation = generation_;
  engine::SpriteLoadRequest request = bundle->LoadSpriteAsync(name);
  co_await request;
  std::shared_ptr<engine::Sprite> sprite = request.sprite();
  // A failed load leaves the cache as it was, so GetAsset finds only what an earlier load put
  // there.
  if (!sprite || generation != generation_) co_return;
  // Keyed by asset id alone: the same id loaded from another bundle replaces this sprite.
  asset_references_[name] = std::move(sprite);
}

void AssetBundleManager::Unload(const AssetBundleKeeper& keeper) {
  auto it = asset_bundle_references_.find(keeper.UniqueKey);
  // With no loaded bundle under the key nothing changes at all: the keeper stays in Waiting and
  // its key in Processing.
  if (it == asset_bundle_references_.end() || !it->second || !it->second->AssetBundle) return;
  it->second->AssetBundle->Unload(false);
  it->second->AssetBundle = nullptr;
  RemoveFromProcessing(keeper.UniqueKey);
  RemoveFromWaiting(&keeper);
  asset_bundle_references_.erase(it);
  // Drops only the registry's own references; a keeper that holds a sprite in Assets keeps it.
  for (const std::string& asset_id : keeper.AssetsIds) asset_references_.erase(asset_id);
}

engine::Routine AssetBundleManager::UnloadAll() {
  co_await engine::NextFrame();
  for (auto& [key, entry] : asset_bundle_references_) {
    if (!entry || !entry->AssetBundle) continue;
    entry->AssetBundle->Unload(true);
    entry->AssetBundle = nullptr;
  }
  asset_bundle_references_ = {};
  asset_references_ = {};
  Processing = {};
  Waiting = {};
  GlobalWaiting = 0;
  // No wait lies between the first release and this line, so other routines see the tables either
  // full under the old number or empty under the new one.
  ++generation_;
}

}  // namespace game::shell

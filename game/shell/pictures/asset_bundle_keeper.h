// One request for item pictures out of an asset bundle: what the requester wants, and the map the
// pipeline fills from asset id to sprite. Owned by the requester; the registry refers to it while
// it waits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/sprite.h"
#include "game/model/catalogue/catalogue.h"

namespace game::shell {

class AssetBundleManager;

class AssetBundleKeeper {
 public:
  using CallbackType = std::function<void(AssetBundleKeeper&)>;

  // Without a call-back: only a key and a list of asset ids, for AssetBundleManager::Unload.
  AssetBundleKeeper(int64_t id, std::string url, uint32_t version,
                    std::vector<std::string> assets_ids);
  AssetBundleKeeper(int64_t id, std::string url, uint32_t version,
                    std::vector<std::string> assets_ids, CallbackType callback);
  AssetBundleKeeper(int64_t id, std::string url, uint32_t version,
                    std::vector<std::string> assets_ids, CallbackType callback,
                    std::shared_ptr<model::Item> item);

  int64_t Id = 0;
  std::string Url;
  uint32_t Version = 0;
  // Url followed by Version in decimal; the key of every table of the registry.
  std::string UniqueKey;
  std::map<std::string, std::shared_ptr<engine::Sprite>> Assets;
  // In order; the last one marks the end of the request.
  std::vector<std::string> AssetsIds;
  CallbackType Callback;
  std::shared_ptr<model::Item> Item;

 private:
  friend class AssetBundleManager;
  // Requests of this keeper still counted in GlobalWaiting, and the table generation they were
  // counted in: a count taken before a scene change is not given back to the next scene.
  int32_t counted_ = 0;
  uint64_t counted_generation_ = 0;
};

}  // namespace game::shell

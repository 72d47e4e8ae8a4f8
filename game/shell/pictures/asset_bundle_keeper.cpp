/*
 * Fills in a picture request; the two shorter constructors pass on to the longest with empty
 * values for what they lack, so the key is built in one place.
 */
#include "game/shell/pictures/asset_bundle_keeper.h"

#include <utility>

namespace game::shell {

AssetBundleKeeper::AssetBundleKeeper(int64_t id, std::string url, uint32_t version,
                                     std::vector<std::string> assets_ids)
    : AssetBundleKeeper(id, std::move(url), version, std::move(assets_ids), nullptr, nullptr) {}

AssetBundleKeeper::AssetBundleKeeper(int64_t id, std::string url, uint32_t version,
                                     std::vector<std::string> assets_ids, CallbackType callback)
    : AssetBundleKeeper(id, std::move(url), version, std::move(assets_ids), std::move(callback),
                        nullptr) {}

AssetBundleKeeper::AssetBundleKeeper(int64_t id, std::string url, uint32_t version,
                                     std::vector<std::string> assets_ids, CallbackType callback,
                                     std::shared_ptr<model::Item> item)
    : Id(id),
      Url(std::move(url)),
      Version(version),
      AssetsIds(std::move(assets_ids)),
      Callback(std::move(callback)),
      Item(std::move(item)) {
  // Reads the members, because the url parameter has already been moved from. Url "pictures" with
  // Version 3 gives "pictures3"; changing either member later does not update the key.
  UniqueKey = Url + std::to_string(Version);
}

}  // namespace game::shell

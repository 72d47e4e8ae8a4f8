// Prices and kinds of the items in the catalogue file the content folder serves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "server/lib/world.h"

namespace server {

struct CatalogueItems {
  std::vector<ItemInfo> items;
  std::vector<int64_t> malls;  // numeric mall ids
  std::vector<CollectionInfo> collections;
  // Each item with its pictures and their offsets, as the item-asset tool reads it.
  std::map<int32_t, model::JsonItem> tool_items;
};

// Reads a gzip MessagePack catalogue; false with the reason when it cannot be read or decoded.
bool LoadCatalogueItems(const std::filesystem::path& file, CatalogueItems* out, std::string* error);

}  // namespace server

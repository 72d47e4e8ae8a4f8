// The generated catalogue: which items, collections and malls exist, with their prices, pictures
// and colour versions. Everything follows from the seed, and each item draws from a random stream
// of its own, so the same seed always gives the same catalogue.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/model/catalogue/catalogue.h"

namespace server::content {

struct CatalogueOptions {
  uint64_t seed = 1;
  // Generated items per stocked category (the built-in skins, eyes and mouths come on top).
  int items_per_category = 4;
};

// Item ids whose sprites ship with the client, in the client's order.
std::span<const int32_t> BuiltinSkinItems();
std::span<const int32_t> BuiltinKittySkinItems();
std::span<const int32_t> BuiltinPuppySkinItems();
std::span<const int32_t> BuiltinEyesItems();
std::span<const int32_t> BuiltinMouthItems();

// Every category number the catalogue's index lists (ascending), most with items, the others as
// empty lists.
std::span<const int32_t> AllCategoryNumbers();
// The categories that get items.
std::vector<int32_t> StockedCategoryNumbers();

// Colour versions of eye colours, lipsticks and eye shadows that the eyes and mouth items draw.
inline constexpr int kMakeupVersions = 8;

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The size of an item picture, as the client shows it (1 pixel = 1/100 world unit).
PictureSize PictureSizeFor(const game::model::Item& item, const game::model::ItemAsset& asset);
// Pivot of the picture's sprite: centred for list pictures (ST), top left for the others.
engine::Vector2 PivotFor(const game::model::ItemAsset& asset);
// The same, but puppy skins' avatar pieces are centred.
engine::Vector2 PivotFor(const game::model::Item& item, const game::model::ItemAsset& asset);

struct PlannedCatalogue {
  game::model::Catalogue catalogue;
  uint64_t seed = 1;
};

PlannedCatalogue PlanCatalogue(const CatalogueOptions& options);

// A small deterministic random stream (SplitMix64), the same on every platform.
class Stream {
 public:
  explicit Stream(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // [min, max], both included.
  int32_t Range(int32_t min, int32_t max);
  float Unit();  // [0, 1)

 private:
  uint64_t state_;
};

// The stream of one thing (an item, a collection, a picture) under a seed.
uint64_t MixSeed(uint64_t seed, uint64_t salt);

}  // namespace server::content

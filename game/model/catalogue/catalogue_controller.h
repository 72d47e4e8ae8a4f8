// The catalogue store: fetches the catalogue file (device cache first, else the content server),
// keeps a decompressed copy, decodes it and answers every question the game asks of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/msgpack/gzip.h"
#include "engine/routine/routine.h"
#include "game/model/catalogue/catalogue.h"
#include "game/model/catalogue/catalogue_fetcher.h"

namespace game::model {

// A category or collection the catalogue does not hold.
class CatalogueNotFoundError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

// The items of a category's ids, looked up while walked; ids without an item are left out.
class CategoryItemRange {
 public:
  class iterator {
   public:
    using value_type = std::shared_ptr<Item>;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(const CategoryItemRange* range, size_t i) : range_(range), i_(i) { SkipMissing(); }
    const std::shared_ptr<Item>& operator*() const { return *current_; }
    iterator& operator++() {
      ++i_;
      SkipMissing();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& other) const { return i_ == other.i_; }

   private:
    void SkipMissing();
    const CategoryItemRange* range_ = nullptr;
    size_t i_ = 0;
    const std::shared_ptr<Item>* current_ = nullptr;
  };

  CategoryItemRange(std::shared_ptr<const CategoryIds> ids, std::shared_ptr<const ItemMap> items)
      : ids_(std::move(ids)), items_(std::move(items)) {}
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, ids_ ? ids_->size() : 0); }

 private:
  std::shared_ptr<const CategoryIds> ids_;
  std::shared_ptr<const ItemMap> items_;
};

struct CatalogueControllerOptions {
  // Where cached catalogues live (see CatalogueController::DefaultCacheFolder).
  std::filesystem::path cache_folder;
  std::shared_ptr<CatalogueFetcher> fetcher;
  // The content-server address of a catalogue path; the path itself when none is given.
  std::function<std::string(std::string_view path)> build_cdn_url;
  // Shows progress on the loading screen ("Loading Catalogue", "Reading Catalogue").
  std::function<void(std::string_view text)> set_loading_text;
  size_t max_catalogue_size = engine::kDefaultMaxGunzipSize;
};

class CatalogueController {
 public:
  using FailureCallback = std::function<void(const std::string& error)>;

  explicit CatalogueController(CatalogueControllerOptions options);

  // The persistent data folder + "Cache/Dadabases/".
  static std::filesystem::path DefaultCacheFolder(const std::filesystem::path& persistent_data);

  // Absent until the first successful decoding; replaced whole by each later one.
  const std::shared_ptr<model::Catalogue>& Catalogue() const { return catalogue_; }
  void SetCatalogue(std::shared_ptr<model::Catalogue> catalogue) {
    catalogue_ = std::move(catalogue);
  }
  const std::filesystem::path& cache_folder() const { return options_.cache_folder; }

  // Reads the cached copy of server_path's catalogue, or downloads, decompresses and caches it,
  // decodes it and calls on_success. On any failure the catalogue stays as it was, the error is
  // logged, kept in last_error() and given to on_failure (on_success is not called). A cached copy
  // that does not decode is deleted and downloaded once more. Start it as a routine; the
  // controller must outlive it.
  engine::Routine GetCatalogue(std::string server_path, std::function<void()> on_success,
                               FailureCallback on_failure = {});
  // The last GetCatalogue failure; cleared when a run succeeds.
  const std::string& last_error() const { return last_error_; }

  // The cache file name of a server path: its last component without the final 3 characters
  // ("qlm/msgpack/1650175412.mp.gz" -> "1650175412.mp"). Only a plain file name is accepted
  // (letters, digits, '.', '_', '-'; not "." or ".."); otherwise absent, with the reason in *error.
  static std::optional<std::string> CacheNameOf(std::string_view server_path, std::string* error);
  static bool Decompress(std::span<const uint8_t> data, std::vector<uint8_t>* out,
                         std::string* error, size_t max_size = engine::kDefaultMaxGunzipSize);
  // Writes body to folder/name through a temporary file and a rename. Returns false only when the
  // folder cannot be made; a failed write is logged and the in-memory body still serves.
  static bool SaveCatalogue(const std::filesystem::path& folder, std::span<const uint8_t> body,
                            std::string_view name, std::string* error);
  // Removes every other "*.mp" and "*.mp.gz" file directly in folder.
  static void DeleteOldCatalogues(const std::filesystem::path& folder, std::string_view name);

  // Queries. Stored records are handed out themselves, never copies; results keep the
  // catalogue's order unless said otherwise.

  // Never absent: an unknown id logs a warning and gives a new placeholder named "Unknown".
  std::shared_ptr<Item> GetItem(int32_t id) const;
  // Stores the item under its own Id: in place of that key's entry, or at the end.
  void SetItem(std::shared_ptr<Item> item);
  // Entries whose key is in ids, in catalogue order; repeats count once.
  ItemMap GetItems(std::span<const int32_t> ids) const;
  // Items of ids in the given order, repeats kept; unknown ids left out.
  std::vector<std::shared_ptr<Item>> GetItemsEnumerable(std::span<const int32_t> ids) const;
  // The catalogue's own map.
  std::shared_ptr<ItemMap> GetAllItems() const;
  // The following throw CatalogueNotFoundError for a category the index lacks.
  std::vector<int32_t> GetIdsByCategory(int32_t category) const;
  std::shared_ptr<const CategoryIds> GetCategoryItemIds(int32_t category) const;
  ItemMap GetItemsByCategory(int32_t category) const;
  CategoryItemRange GetItemListByCategory(int32_t category) const;
  // Categories in the given order, each one's items in catalogue order; an item already taken
  // (a repeated category, or one id under two) keeps its first place.
  ItemMap GetItemsByCategories(std::span<const int32_t> categories) const;
  std::vector<int32_t> getItemIdsByCategories(std::span<const int32_t> categories) const;
  // Keys of items whose Status is exactly 1 and whose own Category is one of the given.
  std::vector<int32_t> GetGoodItemIdsByCategories(std::span<const int32_t> categories) const;
  std::shared_ptr<ItemAssetList> GetAssets(int32_t item_id) const;
  std::vector<std::shared_ptr<Mall>> GetVipMalls() const;
  std::vector<std::shared_ptr<Mall>> GetRegularMalls() const;
  std::shared_ptr<Mall> GetMallById(std::string_view mall_id) const;
  // Throw CatalogueNotFoundError for an unknown id.
  std::shared_ptr<Collection> GetCollection(int32_t collection_id) const;
  void UnlockCollection(int32_t collection_id);
  std::vector<std::shared_ptr<Collection>> GetVipCollections() const;
  std::vector<std::shared_ptr<Collection>> GetPremiumCollections() const;
  std::vector<std::shared_ptr<Collection>> GetRegularCollections() const;

 private:
  // The outcome of decoding a body; sets the catalogue and last_error_.
  bool Accept(std::span<const uint8_t> body, std::string* error);
  void Fail(const std::string& error, const FailureCallback& on_failure);
  void SetLoadingText(std::string_view text) const;
  const CategoryIds& IdsOf(int32_t category) const;
  std::vector<std::shared_ptr<Collection>> CollectionsOfType(Collection::CollectionType type) const;
  std::vector<std::shared_ptr<Mall>> OpenMallsOfType(Mall::MallType type) const;

  CatalogueControllerOptions options_;
  std::shared_ptr<model::Catalogue> catalogue_;
  std::string last_error_;
};

}  // namespace game::model

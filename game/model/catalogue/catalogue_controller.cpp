/*
 * Loads the catalogue, keeps it in memory and answers queries on it. GetCatalogue turns the server
 * path into a cache file name and tries that file; failing that, it downloads, decompresses,
 * decodes, saves the result and prunes older copies. Accept replaces catalogue_ only after a
 * successful decode, so a failed load leaves the former catalogue in use. Queries hand out the
 * stored records, so a change made through one is seen by its other holders. Lookups differ on a
 * miss: an item gives a placeholder, a mall gives null, and a category or collection throws.
 */
#include "game/model/catalogue/catalogue_controller.h"

#include <fstream>
#include <system_error>
#include <unordered_set>

#include "engine/core/log.h"
#include "game/model/catalogue/catalogue_decoder.h"

namespace game::model {
namespace fs = std::filesystem;

namespace {

// Accepts letters, digits, dot, underscore and hyphen only. With separators, "." and ".." refused,
// joining the name to a folder gives an entry directly inside that folder.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Takes the size by seeking to the end, then reads everything in one call. An empty file gives an
// empty vector, while nullopt means failure with the reason in *error, which must not be null.
std::optional<std::vector<uint8_t>> ReadWholeFile(const fs::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path.string();
    return std::nullopt;
  }
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  // tellg returns -1 on failure, which must be caught before the cast to size_t turns it into a
  // huge length.
  if (size < 0) {
    *error = "cannot read " + path.string();
    return std::nullopt;
  }
  in.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    *error = "cannot read " + path.string();
    return std::nullopt;
  }
  return bytes;
}

bool HasAnyMember(const Catalogue& c) {
  return c.items || c.collections || c.malls || c.categories;
}

}  // namespace

CatalogueController::CatalogueController(CatalogueControllerOptions options)
    : options_(std::move(options)) {}

fs::path CatalogueController::DefaultCacheFolder(const fs::path& persistent_data) {
  // The empty last part adds a trailing separator: "/data" becomes "/data/Cache/Dadabases/".
  return persistent_data / "Cache" / "Dadabases" / "";
}

// The cache name is the last path part without its final three characters, whatever they are:
// "/a/cat_5.mp.gz" gives "cat_5.mp", which suits a cache that holds the decompressed body.
std::optional<std::string> CatalogueController::CacheNameOf(std::string_view server_path,
                                                            std::string* error) {
  std::string_view file = server_path;
  if (size_t slash = file.rfind('/'); slash != std::string_view::npos)
    file.remove_prefix(slash + 1);
  // The length is checked before the subtraction below, which would wrap round for a shorter name.
  // A file called just ".gz" passes here and leaves an empty name, which IsPlainFileName refuses.
  if (server_path.empty() || file.size() < 3) {
    *error = "catalogue path has no file name: \"" + std::string(server_path) + "\"";
    return std::nullopt;
  }
  std::string_view name = file.substr(0, file.size() - 3);
  if (!IsPlainFileName(name)) {
    *error = "catalogue path does not name a plain file: \"" + std::string(server_path) + "\"";
    return std::nullopt;
  }
  return std::string(name);
}

bool CatalogueController::Decompress(std::span<const uint8_t> data, std::vector<uint8_t>* out,
                                     std::string* error, size_t max_size) {
  return engine::GzipDecompress(data, out, error, max_size);
}

// Returns false only when the folder cannot be made. A failed write is logged and still returns
// true, because the decoded catalogue is usable without a cached copy.
bool CatalogueController::SaveCatalogue(const fs::path& folder, std::span<const uint8_t> body,
                                        std::string_view name, std::string* error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    *error = "cannot create the catalogue cache folder " + folder.string() + ": " + ec.message();
    return false;
  }
  fs::path target = folder / std::string(name);
  // The body goes to a temporary name and is renamed when complete, so an interrupted write does
  // not leave half a catalogue under the name that GetCatalogue looks for.
  fs::path temp = folder / (std::string(name) + ".tmp");
  bool written = false;
  {
    // The inner scope closes the stream before the rename, since some platforms refuse to rename
    // an open file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(body.data()),
                static_cast<std::streamsize>(body.size()));
      out.flush();
      written = static_cast<bool>(out);
    }
  }
  if (written) {
    fs::rename(temp, target, ec);
    if (!ec) return true;
  }
  fs::remove(temp, ec);
  engine::LogError("cannot write the catalogue cache file " + target.string());
  return true;
}

// Removes catalogue files other than the named one, judged by the endings ".mp" and ".mp.gz";
// other files and folders stay. A failed removal is logged and the loop goes on.
void CatalogueController::DeleteOldCatalogues(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    std::string file = entry.path().filename().string();
    if (file == name) continue;
    if (!EndsWith(file, ".mp") && !EndsWith(file, ".mp.gz")) continue;
    std::error_code remove_ec;
    // The error-code overload returns false when the status cannot be read, so such an entry is
    // skipped.
    if (!entry.is_regular_file(remove_ec)) continue;
    fs::remove(entry.path(), remove_ec);
    if (remove_ec) engine::LogWarning("cannot delete old catalogue " + entry.path().string());
  }
}

void CatalogueController::SetLoadingText(std::string_view text) const {
  if (options_.set_loading_text) options_.set_loading_text(text);
}

// Logs, remembers and reports the error without touching catalogue_. The stored text lasts until
// the next successful Accept clears it.
void CatalogueController::Fail(const std::string& error, const FailureCallback& on_failure) {
  engine::LogError(error);
  last_error_ = error;
  if (on_failure) on_failure(error);
}

// Decodes an uncompressed body. Both checks come before the assignment, so on false catalogue_ and
// last_error_ are as they were and the caller decides whether to report the error.
bool CatalogueController::Accept(std::span<const uint8_t> body, std::string* error) {
  SetLoadingText("Reading Catalogue");
  CatalogueDecodeResult decoded = DecodeCatalogue(body);
  if (!decoded.ok()) {
    *error = decoded.error;
    return false;
  }
  if (!decoded.catalogue || !HasAnyMember(*decoded.catalogue)) {
    *error = "catalogue body holds no catalogue";
    return false;
  }
  catalogue_ = std::move(decoded.catalogue);
  last_error_.clear();
  return true;
}

// A coroutine, so the path and callbacks are taken by value to outlive its suspension. A run that
// reaches its end calls either on_success or on_failure, where set, and not both.
engine::Routine CatalogueController::GetCatalogue(std::string server_path,
                                                  std::function<void()> on_success,
                                                  FailureCallback on_failure) {
  engine::Log("serverCataloguePath path: " + server_path);
  std::string error;
  std::optional<std::string> name = CacheNameOf(server_path, &error);
  if (!name) {
    Fail(error, on_failure);
    co_return;
  }
  fs::path file = options_.cache_folder / *name;

  std::error_code ec;
  if (fs::exists(file, ec)) {
    engine::Log("Reading already cached catalogue from: " + file.string());
    std::optional<std::vector<uint8_t>> cached = ReadWholeFile(file, &error);
    // The cached file is already decompressed and goes straight to Accept. If reading or decoding
    // fails, error holds the reason and control falls through to the download.
    if (cached && Accept(*cached, &error)) {
      if (on_success) on_success();
      co_return;
    }
    // A bad copy would fail at every log-in: drop it and fetch the catalogue once more.
    engine::LogError("cached catalogue is unusable, downloading it again: " + error);
    fs::remove(file, ec);
  }

  std::string url =
      options_.build_cdn_url ? options_.build_cdn_url(server_path) : std::string(server_path);
  engine::Log("downloading from : " + engine::RedactUrl(url));
  SetLoadingText("Loading Catalogue");
  if (!options_.fetcher) {
    Fail("error downloading: no downloader", on_failure);
    co_return;
  }
  std::unique_ptr<CatalogueDownload> download = options_.fetcher->Get(url);
  // The wait condition takes a plain pointer because a unique_ptr cannot be copied into it. The
  // pointer stays valid since download lives in the coroutine's frame and is reset only after the
  // wait.
  CatalogueDownload* pending = download.get();
  co_await engine::WaitUntil([pending] { return pending->is_done(); });

  if (download->is_error()) {
    Fail("error downloading: " + download->error(), on_failure);
    co_return;
  }
  std::vector<uint8_t> body;
  // The size limit goes along with the compressed body, to bound how far it may expand.
  if (!Decompress(download->body(), &body, &error, options_.max_catalogue_size)) {
    Fail("catalogue download " + error, on_failure);
    co_return;
  }
  // Frees the download, which is no longer needed, before decoding builds the records.
  download.reset();
  // Decode before caching, so a bad download neither lands in the cache nor prunes a good copy.
  std::shared_ptr<model::Catalogue> previous = catalogue_;
  if (!Accept(body, &error)) {
    Fail(error, on_failure);
    co_return;
  }
  if (!SaveCatalogue(options_.cache_folder, body, *name, &error)) {
    // Accept has already switched to the new catalogue, so the former one is put back before the
    // failure is reported.
    catalogue_ = std::move(previous);
    Fail(error, on_failure);
    co_return;
  }
  DeleteOldCatalogues(options_.cache_folder, *name);
  if (on_success) on_success();
}

// ---- queries ----

std::shared_ptr<Item> CatalogueController::GetItem(int32_t id) const {
  // Does not return null. A missing id gets a new placeholder at each call that is not stored, so
  // changes made to it are lost.
  if (catalogue_ && catalogue_->items) {
    if (const std::shared_ptr<Item>* item = catalogue_->items->Find(id); item && *item) {
      return *item;
    }
  }
  engine::LogWarning("Item not in the catalogue: " + std::to_string(id));
  auto placeholder = std::make_shared<Item>();
  placeholder->Id = id;
  placeholder->Name = "Unknown";
  return placeholder;
}

void CatalogueController::SetItem(std::shared_ptr<Item> item) {
  if (!item) return;
  if (!catalogue_) catalogue_ = std::make_shared<model::Catalogue>();
  if (!catalogue_->items) catalogue_->items = std::make_shared<ItemMap>();
  // The id is read first because the argument order of a call is not fixed, and the move could
  // empty item before its Id is read.
  int32_t id = item->Id;
  catalogue_->items->Set(id, std::move(item));
}

// Walks the catalogue and not the ids, so the result follows the catalogue's order and repeated
// ids count once. With items 5, 7, 9 in that order, ids {9, 5, 9} give 5, 9.
ItemMap CatalogueController::GetItems(std::span<const int32_t> ids) const {
  ItemMap result;
  if (!catalogue_ || !catalogue_->items || ids.empty()) return result;
  std::unordered_set<int32_t> wanted(ids.begin(), ids.end());
  for (const auto& [id, item] : *catalogue_->items) {
    if (item && wanted.count(id)) result.Insert(id, item);
  }
  return result;
}

// Follows the order of ids and keeps repeats: {9, 5, 9} gives three entries, 9, 5, 9. Missing ids
// are dropped without a placeholder.
std::vector<std::shared_ptr<Item>> CatalogueController::GetItemsEnumerable(
    std::span<const int32_t> ids) const {
  std::vector<std::shared_ptr<Item>> result;
  if (!catalogue_ || !catalogue_->items) return result;
  result.reserve(ids.size());
  for (int32_t id : ids) {
    if (const std::shared_ptr<Item>* item = catalogue_->items->Find(id); item && *item) {
      result.push_back(*item);
    }
  }
  return result;
}

// With a catalogue loaded this is the stored map itself, created if absent, so edits reach the
// catalogue. Without one it is a detached empty map.
std::shared_ptr<ItemMap> CatalogueController::GetAllItems() const {
  if (!catalogue_) return std::make_shared<ItemMap>();
  if (!catalogue_->items) catalogue_->items = std::make_shared<ItemMap>();
  return catalogue_->items;
}

// An unknown category throws, while a known one with a null list gives the shared empty list. The
// reference points into the catalogue, so it must not be kept across a reload.
const CategoryIds& CatalogueController::IdsOf(int32_t category) const {
  static const CategoryIds kNone;
  const std::shared_ptr<CategoryIds>* ids =
      catalogue_ && catalogue_->categories ? catalogue_->categories->Find(category) : nullptr;
  if (!ids) {
    throw CatalogueNotFoundError("category not in the catalogue: " + std::to_string(category));
  }
  return *ids ? **ids : kNone;
}

std::vector<int32_t> CatalogueController::GetIdsByCategory(int32_t category) const {
  return IdsOf(category);
}

std::shared_ptr<const CategoryIds> CatalogueController::GetCategoryItemIds(int32_t category) const {
  // Called only for its throw: once it returns, the categories map and the entry are known to
  // exist, and the next line dereferences both.
  IdsOf(category);
  const std::shared_ptr<CategoryIds>& ids = *catalogue_->categories->Find(category);
  if (!ids) return std::make_shared<const CategoryIds>();
  return ids;
}

ItemMap CatalogueController::GetItemsByCategory(int32_t category) const {
  return GetItems(IdsOf(category));
}

CategoryItemRange CatalogueController::GetItemListByCategory(int32_t category) const {
  std::shared_ptr<const CategoryIds> ids = GetCategoryItemIds(category);
  // Can be null when the catalogue has no items; the range then yields nothing. Sharing both
  // pointers keeps the lists alive if the catalogue is replaced during iteration.
  std::shared_ptr<const ItemMap> items = catalogue_->items;
  return CategoryItemRange(std::move(ids), std::move(items));
}

// Moves i_ forward to the first id that resolves to an item, starting at i_ itself. For ids {4, 8}
// with 4 missing it stops at index 1.
void CategoryItemRange::iterator::SkipMissing() {
  current_ = nullptr;
  if (!range_ || !range_->ids_) return;
  const CategoryIds& ids = *range_->ids_;
  for (; i_ < ids.size(); ++i_) {
    // Continues instead of returning, so that i_ still ends at ids.size() when there is no item
    // map.
    if (!range_->items_) continue;
    const std::shared_ptr<Item>* item = range_->items_->Find(ids[i_]);
    if (item && *item) {
      current_ = item;
      return;
    }
  }
}

ItemMap CatalogueController::GetItemsByCategories(std::span<const int32_t> categories) const {
  ItemMap result;
  for (int32_t category : categories) {
    // An unknown category throws out of the loop, and the items gathered so far are lost with it.
    for (const auto& [id, item] : GetItemsByCategory(category)) result.Insert(id, item);
  }
  return result;
}

std::vector<int32_t> CatalogueController::getItemIdsByCategories(
    std::span<const int32_t> categories) const {
  std::vector<int32_t> result;
  for (int32_t category : categories) {
    const CategoryIds& ids = IdsOf(category);
    // Lists are joined in the order asked for, so an id found in two categories appears twice.
    result.insert(result.end(), ids.begin(), ids.end());
  }
  return result;
}

// Matches each item's own Category field and not the category index, so an unknown category adds
// nothing instead of throwing. Only items with Status 1 pass.
std::vector<int32_t> CatalogueController::GetGoodItemIdsByCategories(
    std::span<const int32_t> categories) const {
  std::vector<int32_t> result;
  if (!catalogue_ || !catalogue_->items) return result;
  std::unordered_set<int32_t> wanted(categories.begin(), categories.end());
  for (const auto& [id, item] : *catalogue_->items) {
    if (item && item->Status == 1 && wanted.count(item->Category)) result.push_back(id);
  }
  return result;
}

std::shared_ptr<ItemAssetList> CatalogueController::GetAssets(int32_t item_id) const {
  // For an unknown id the list belongs to a throwaway placeholder: it is empty, and additions to
  // it are lost.
  return GetItem(item_id)->Assets();
}

std::vector<std::shared_ptr<Mall>> CatalogueController::OpenMallsOfType(Mall::MallType type) const {
  std::vector<std::shared_ptr<Mall>> result;
  if (!catalogue_ || !catalogue_->malls) return result;
  for (const std::shared_ptr<Mall>& mall : *catalogue_->malls) {
    if (mall && mall->Type == type && !mall->Closed) result.push_back(mall);
  }
  return result;
}

std::vector<std::shared_ptr<Mall>> CatalogueController::GetVipMalls() const {
  return OpenMallsOfType(Mall::MallType::VipStore);
}

std::vector<std::shared_ptr<Mall>> CatalogueController::GetRegularMalls() const {
  // Regular here means the PremiumStore type; malls of type Store are not returned.
  return OpenMallsOfType(Mall::MallType::PremiumStore);
}

// Returns the first mall with this id, or null. Malls without an id are passed over.
std::shared_ptr<Mall> CatalogueController::GetMallById(std::string_view mall_id) const {
  if (!catalogue_ || !catalogue_->malls) return nullptr;
  for (const std::shared_ptr<Mall>& mall : *catalogue_->malls) {
    if (mall && mall->Id && *mall->Id == mall_id) return mall;
  }
  return nullptr;
}

std::shared_ptr<Collection> CatalogueController::GetCollection(int32_t collection_id) const {
  const std::shared_ptr<Collection>* found = catalogue_ && catalogue_->collections
                                                 ? catalogue_->collections->Find(collection_id)
                                                 : nullptr;
  // An absent entry and a null one both throw, so callers can use the result without a null check.
  if (!found || !*found) {
    throw CatalogueNotFoundError("collection not in the catalogue: " +
                                 std::to_string(collection_id));
  }
  return *found;
}

void CatalogueController::UnlockCollection(int32_t collection_id) {
  // Sets the flag on the stored record, so it shows in later queries but is gone once another
  // catalogue is loaded.
  GetCollection(collection_id)->ForceUnlock = true;
}

std::vector<std::shared_ptr<Collection>> CatalogueController::CollectionsOfType(
    Collection::CollectionType type) const {
  std::vector<std::shared_ptr<Collection>> result;
  if (!catalogue_ || !catalogue_->collections) return result;
  for (const auto& [id, collection] : *catalogue_->collections) {
    // A collection whose type is still 0 matches none of the three public queries below.
    if (collection && collection->Type == type) result.push_back(collection);
  }
  return result;
}

std::vector<std::shared_ptr<Collection>> CatalogueController::GetVipCollections() const {
  return CollectionsOfType(Collection::CollectionType::Vip);
}

std::vector<std::shared_ptr<Collection>> CatalogueController::GetPremiumCollections() const {
  return CollectionsOfType(Collection::CollectionType::Premium);
}

std::vector<std::shared_ptr<Collection>> CatalogueController::GetRegularCollections() const {
  return CollectionsOfType(Collection::CollectionType::Regular);
}

}  // namespace game::model

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/bundle_format.h"
#include "engine/io/app_folders.h"

namespace engine {

struct BundleCacheOptions {
  uint64_t max_bytes = uint64_t{512} << 20;
  BundleLimits limits;
};

// The device cache of downloaded bundles, one file per address and version. File names are a
// hash of both, never the address itself. Files are written to a temporary file and renamed,
// only bytes that read as a valid bundle are stored, and a file that no longer reads as one is
// deleted. Above the size limit the least recently used files go first.
//
// Called on the main thread only. The Async calls do their disk work on the cache's own
// thread and answer through the engine's main-thread queue (so in a later frame); without a
// current engine they work at once. The plain calls work at once on the calling thread (tools,
// start-up). The folder is listed when the cache is made.
class BundleCache {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AssetBundle>)>;

  explicit BundleCache(std::filesystem::path folder, BundleCacheOptions options = {});
  // Finishes the writes still queued.
  ~BundleCache();
  BundleCache(const BundleCache&) = delete;
  BundleCache& operator=(const BundleCache&) = delete;

  // The newest live cache; what downloads use when not given one.
  static BundleCache* CurrentOrNull();
  // Where the client keeps it: <cache>/bundles.
  static std::filesystem::path DefaultFolder(const AppFolders& folders) {
    return folders.cache / "bundles";
  }

  // "<64 hex digits>.bundle"
  static std::string FileNameFor(std::string_view address, uint32_t version);
  std::filesystem::path PathFor(std::string_view address, uint32_t version) const;

  // Also true while a write of it is still queued.
  bool Contains(std::string_view address, uint32_t version) const;

  // The cached bundle, or nullptr (a damaged file is removed).
  std::shared_ptr<AssetBundle> Load(std::string_view address, uint32_t version);
  void LoadAsync(std::string_view address, uint32_t version, LoadCallback done);

  // Validates, then writes. false when the bytes are no bundle, larger than the whole cache
  // may hold, or the write failed (the reason in *error).
  bool Store(std::string_view address, uint32_t version, std::span<const uint8_t> bytes,
             std::string* error = nullptr);
  // A bundle that was already read (its bytes are known to be valid).
  bool Store(std::string_view address, uint32_t version, const AssetBundle& bundle,
             std::string* error = nullptr);
  // Copies the bundle's bytes and writes them in the background; a failed write is logged.
  bool StoreAsync(std::string_view address, uint32_t version, const AssetBundle& bundle,
                  std::string* error = nullptr);

  bool Remove(std::string_view address, uint32_t version);
  void Clear();

  // Waits until the cache's thread has nothing left to do (its answers may still wait in the
  // main-thread queue). For tests and shutdown.
  void WaitForIdle();

  const std::filesystem::path& folder() const { return folder_; }
  // Files written so far (queued writes count once done).
  uint64_t total_bytes() const { return total_bytes_; }
  size_t entry_count() const { return entries_.size(); }
  uint64_t max_bytes() const { return options_.max_bytes; }
  // Evicts at once when the cache is now above the new limit.
  void SetMaxBytes(uint64_t max_bytes);

 private:
  struct Entry {
    uint64_t size = 0;
    uint64_t last_use = 0;
  };
  class Worker;
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  void Scan();
  void Touch(const std::string& file_name);
  bool CheckWritable(size_t size, std::string* error) const;
  void Written(const std::string& file_name, uint64_t size);
  void EvictFor(const std::string& keep);
  void Drop(const std::string& file_name);
  // Runs disk work in order with the queued work.
  void FileJob(std::function<void()> job);

  std::filesystem::path folder_;
  BundleCacheOptions options_;
  std::map<std::string, Entry> entries_;  // by file name
  std::map<std::string, Bytes> pending_writes_;
  uint64_t total_bytes_ = 0;
  uint64_t use_counter_ = 0;
  std::unique_ptr<Worker> worker_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  BundleCache* previous_ = nullptr;
  bool ready_ = false;
};

}  // namespace engine

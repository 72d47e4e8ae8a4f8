/*
 * Keeps bundles in a folder, one file per address and version, and deletes the least recently used
 * ones when their total size passes a limit. The index in entries_ and the sizes are changed by
 * the calling side, while a single worker thread, started on first need, does the queued disk work
 * and posts results back through the engine's main thread queue. Bytes of an asynchronous store
 * stay in pending_writes_ until its result comes back, so they can be loaded meanwhile.
 * Synchronous loads and stores first wait for the worker, so they do not race with queued jobs on
 * the same file.
 */
#include "engine/assets/bundle_cache.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".bundle";
constexpr size_t kHashHexLength = 64;

BundleCache* g_current_cache = nullptr;

// Accepts exactly 64 lowercase hex digits followed by the suffix, 71 characters in all. Other
// files in the folder are therefore not indexed and cannot be evicted.
bool IsCacheFileName(const std::string& name) {
  if (name.size() != kHashHexLength + kSuffix.size()) return false;
  if (name.compare(kHashHexLength, kSuffix.size(), kSuffix) != 0) return false;
  return std::all_of(name.begin(), name.begin() + kHashHexLength,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Null without an engine; the asynchronous calls then do their work before returning. Jobs hold
// the shared pointer, so the queue outlives them.
std::shared_ptr<MainThreadQueue> MainQueue() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->main_thread_shared() : nullptr;
}

}  // namespace

// One thread running disk jobs in order.
class BundleCache::Worker {
 public:
  Worker() : thread_([this] { Run(); }) {}
  // Jobs already queued still run before the join returns, so accepted writes are not lost at
  // shutdown.
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
  }

  // An empty queue is not enough, because a job is popped before it runs; busy_ covers that gap.
  // This waits for the jobs, not for the callbacks they posted to the main thread. Calling it from
  // a job would wait for ever.
  void WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) break;  // stopping, and every queued job is done
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      // Released while the job runs, so that Post does not block on disk work.
      lock.unlock();
      job();
      lock.lock();
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // last: starts after the rest is set up
};

BundleCache::BundleCache(fs::path folder, BundleCacheOptions options)
    : folder_(std::move(folder)), options_(options) {
  // Caches form a stack: the newest is the current one and its destructor restores the one before.
  // This happens even if the folder cannot be made; ready_ then stays false and stores are
  // refused.
  previous_ = g_current_cache;
  g_current_cache = this;
  std::string error;
  if (!CreateFolders(folder_, true, &error)) {
    LogWarning("bundle cache unavailable: " + error);
    return;
  }
  ready_ = true;
  Scan();
}

// The flag is cleared before the worker is joined. Jobs finishing during the join may still post
// callbacks, and those run later, find the cache gone and do not touch it.
BundleCache::~BundleCache() {
  *alive_ = false;
  worker_.reset();
  if (g_current_cache == this) g_current_cache = previous_;
}

BundleCache* BundleCache::CurrentOrNull() { return g_current_cache; }

// Hashing gives a name of fixed length that is valid whatever characters the address holds, and
// the same one in every run, so files are found again after a restart.
std::string BundleCache::FileNameFor(std::string_view address, uint32_t version) {
  // A function-local static runs sodium_init once, before the first hash, even with several
  // threads calling.
  static const bool initialised = sodium_init() >= 0;
  (void)initialised;
  // The newline keeps "a1" + 2 apart from "a" + 12.
  std::string key(address);
  key += '\n';
  key += std::to_string(version);
  unsigned char hash[32];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(key.data()),
                     key.size(), nullptr, 0);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  name.reserve(kHashHexLength + kSuffix.size());
  // The high half of the byte comes first: 0xa7 becomes "a7".
  for (unsigned char byte : hash) {
    name += kHex[byte >> 4];
    name += kHex[byte & 0x0f];
  }
  name += kSuffix;
  return name;
}

fs::path BundleCache::PathFor(std::string_view address, uint32_t version) const {
  return folder_ / FileNameFor(address, version);
}

// Rebuilds the index from the files an earlier run left, using their modification times as the
// order of last use.
void BundleCache::Scan() {
  struct Found {
    std::string name;
    fs::file_time_type time;
    uint64_t size;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    if (!IsCacheFileName(name)) {
      // A temporary file of a write that never finished.
      if (name.find(".tmp.") != std::string::npos) fs::remove(it->path(), entry_ec);
      continue;
    }
    uint64_t size = it->file_size(entry_ec);
    if (entry_ec) continue;
    auto time = it->last_write_time(entry_ec);
    found.push_back({std::move(name), time, size});
  }
  // Oldest use first; names break ties so the order does not depend on the listing.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.time != b.time ? a.time < b.time : a.name < b.name;
  });
  // The oldest file gets use number 1 and the newest the highest, so later uses in this run rank
  // above all of them.
  for (auto& f : found) {
    entries_[f.name] = Entry{f.size, ++use_counter_};
    total_bytes_ += f.size;
  }
  // The limit may be lower than in the run that wrote these files.
  EvictFor({});
}

// With a worker, the job queues behind earlier ones, so a removal cannot overtake a write of the
// same file. Without one, nothing is queued and it can run at once.
void BundleCache::FileJob(std::function<void()> job) {
  if (worker_) {
    worker_->Post(std::move(job));
  } else {
    job();
  }
}

void BundleCache::Touch(const std::string& file_name) {
  auto it = entries_.find(file_name);
  if (it == entries_.end()) return;
  it->second.last_use = ++use_counter_;
  // The file time keeps the order of use for the next run.
  FileJob([path = folder_ / file_name] {
    std::error_code ec;
    fs::last_write_time(path, fs::file_time_type::clock::now(), ec);
  });
}

// A store still being written counts as present, since Load can serve it from memory.
bool BundleCache::Contains(std::string_view address, uint32_t version) const {
  std::string name = FileNameFor(address, version);
  return entries_.count(name) != 0 || pending_writes_.count(name) != 0;
}

std::shared_ptr<AssetBundle> BundleCache::Load(std::string_view address, uint32_t version) {
  WaitForIdle();
  std::string file_name = FileNameFor(address, version);
  std::shared_ptr<AssetBundle> bundle;
  std::string error;
  // Pending bytes are looked up first because they are newer than an indexed file of the same key.
  // They can still be here after the wait: the write has run, but its callback has not.
  if (auto pending = pending_writes_.find(file_name); pending != pending_writes_.end()) {
    bundle = AssetBundle::LoadFromMemory(*pending->second, options_.limits, &error);
  } else if (entries_.count(file_name)) {
    bundle = AssetBundle::LoadFromFile(folder_ / file_name, options_.limits, &error);
    if (!bundle) {
      LogWarning("cached bundle dropped: " + error);
      // Dropping the unreadable file turns the next request into a plain miss instead of the same
      // failure.
      Drop(file_name);
      return nullptr;
    }
    Touch(file_name);
  }
  // Replaces the hashed file name, so that log lines show where the bundle came from.
  if (bundle) bundle->SetName(std::string(address));
  return bundle;
}

// Three cases skip the disk read here: no engine, a pending store of this key, or a key not in the
// index. With an engine, done is called from the main thread queue; without one, before this
// returns.
void BundleCache::LoadAsync(std::string_view address, uint32_t version, LoadCallback done) {
  std::string file_name = FileNameFor(address, version);
  auto queue = MainQueue();
  auto pending = pending_writes_.find(file_name);
  if (!queue || pending != pending_writes_.end() || !entries_.count(file_name)) {
    // Nothing to read from disk (or no frame to answer in): answer from what is known.
    auto finish = [this, alive = std::weak_ptr<bool>(alive_), address = std::string(address),
                   version, done = std::move(done)] {
      auto live = alive.lock();
      // The lookup is made anew when the callback runs, so a store or removal made since the
      // request is taken into account.
      done(live && *live ? Load(address, version) : nullptr);
    };
    if (!queue) {
      finish();
      return;
    }
    // Through the thread all the same, so answers keep the order of the requests.
    if (!worker_) worker_ = std::make_unique<Worker>();
    worker_->Post(
        [queue, finish = std::move(finish)]() mutable { queue->Post(std::move(finish)); });
    return;
  }
  if (!worker_) worker_ = std::make_unique<Worker>();
  worker_->Post([this, queue, alive = std::weak_ptr<bool>(alive_), path = folder_ / file_name,
                 file_name, address = std::string(address), done = std::move(done)]() mutable {
    std::string error;
    auto text = ReadFileToString(path, &error);
    // The worker only reads the file. The bundle is built in this callback because the list of
    // loaded bundles and the index have no lock.
    queue->Post([this, alive, file_name, address = std::move(address), done = std::move(done),
                 text = std::move(text), error = std::move(error)]() mutable {
      auto live = alive.lock();
      if (!live || !*live) {
        done(nullptr);
        return;
      }
      std::shared_ptr<AssetBundle> bundle;
      if (text) {
        bundle = AssetBundle::LoadFromMemory(std::vector<uint8_t>(text->begin(), text->end()),
                                             options_.limits, &error);
      }
      if (!bundle) {
        LogWarning("cached bundle dropped: " + error);
        Drop(file_name);
        done(nullptr);
        return;
      }
      bundle->SetName(address);
      // Does nothing if the entry was evicted or removed after the read; the caller still gets the
      // bundle.
      Touch(file_name);
      done(std::move(bundle));
    });
  });
}

// A bundle of exactly max_bytes is accepted. A larger one would push out everything else and still
// not fit.
bool BundleCache::CheckWritable(size_t size, std::string* error) const {
  if (!ready_) {
    if (error) *error = "bundle cache unavailable";
    return false;
  }
  if (size > options_.max_bytes) {
    if (error) *error = "bundle larger than the cache";
    return false;
  }
  return true;
}

bool BundleCache::Store(std::string_view address, uint32_t version, std::span<const uint8_t> bytes,
                        std::string* error) {
  BundleContents contents;
  // Parsed only to refuse invalid bytes before they reach the disk; the contents are then
  // discarded.
  if (!ParseBundle(bytes, options_.limits, &contents, error)) return false;
  if (!CheckWritable(bytes.size(), error)) return false;
  // Otherwise an earlier asynchronous write of this key, still queued, could overwrite the newer
  // file.
  WaitForIdle();
  std::string file_name = FileNameFor(address, version);
  if (!WriteFileAtomic(folder_ / file_name, AsText(bytes), error)) return false;
  // The callback of an earlier asynchronous store then finds no entry and leaves the index alone.
  pending_writes_.erase(file_name);
  Written(file_name, bytes.size());
  return true;
}

// No parsing here: an AssetBundle exists only if its bytes parsed.
bool BundleCache::Store(std::string_view address, uint32_t version, const AssetBundle& bundle,
                        std::string* error) {
  if (bundle.is_unloaded()) {
    if (error) *error = "bundle is unloaded";
    return false;
  }
  if (!CheckWritable(bundle.byte_size(), error)) return false;
  WaitForIdle();
  std::string file_name = FileNameFor(address, version);
  if (!WriteFileAtomic(folder_ / file_name, AsText(bundle.bytes()), error)) return false;
  pending_writes_.erase(file_name);
  Written(file_name, bundle.byte_size());
  return true;
}

// With an engine, true means the store was accepted, not that it is on disk; a later write failure
// is only logged.
bool BundleCache::StoreAsync(std::string_view address, uint32_t version, const AssetBundle& bundle,
                             std::string* error) {
  auto queue = MainQueue();
  if (!queue) return Store(address, version, bundle, error);
  if (bundle.is_unloaded()) {
    if (error) *error = "bundle is unloaded";
    return false;
  }
  if (!CheckWritable(bundle.byte_size(), error)) return false;
  if (!worker_) worker_ = std::make_unique<Worker>();
  std::string file_name = FileNameFor(address, version);
  // Copied, so the caller may unload the bundle while the write is queued.
  Bytes bytes =
      std::make_shared<const std::vector<uint8_t>>(bundle.bytes().begin(), bundle.bytes().end());
  pending_writes_[file_name] = bytes;
  worker_->Post([this, queue, alive = std::weak_ptr<bool>(alive_), path = folder_ / file_name,
                 file_name, bytes] {
    std::string write_error;
    bool ok = WriteFileAtomic(path, AsText(*bytes), &write_error);
    queue->Post([this, alive, file_name, bytes, ok, write_error] {
      auto live = alive.lock();
      if (!live || !*live) return;
      // The shared pointer identifies the store, not its content. If B follows A under one key,
      // A's callback finds B's pointer and returns; B's callback does the accounting.
      auto pending = pending_writes_.find(file_name);
      // A later store or a removal of the same key has taken over.
      if (pending == pending_writes_.end() || pending->second != bytes) return;
      pending_writes_.erase(pending);
      if (ok) {
        Written(file_name, bytes->size());
      } else {
        LogWarning("bundle not cached: " + write_error);
      }
    });
  });
  return true;
}

// When a file is replaced, its old size is taken off first: with a total of 100, replacing 30 by
// 50 gives 120.
void BundleCache::Written(const std::string& file_name, uint64_t size) {
  auto [it, inserted] = entries_.try_emplace(file_name);
  if (!inserted) total_bytes_ -= it->second.size;
  it->second.size = size;
  it->second.last_use = ++use_counter_;
  total_bytes_ += size;
  EvictFor(file_name);
}

// With a limit of 100 and files of 40, 50 and 30 in order of use, the total is 120; dropping the
// 40 gives 80 and the loop ends. The file in keep is spared, so the total can stay above the limit
// once it is the only one left.
void BundleCache::EvictFor(const std::string& keep) {
  while (total_bytes_ > options_.max_bytes) {
    auto oldest = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == keep) continue;
      if (oldest == entries_.end() || it->second.last_use < oldest->second.last_use) oldest = it;
    }
    if (oldest == entries_.end()) break;
    Drop(oldest->first);
  }
}

// The index changes at once, while the file may go later on the worker.
void BundleCache::Drop(const std::string& file_name) {
  auto it = entries_.find(file_name);
  if (it == entries_.end()) return;
  fs::path path = folder_ / file_name;  // before the erase: file_name may be the key itself
  total_bytes_ -= it->second.size;
  entries_.erase(it);
  FileJob([path = std::move(path)] {
    std::error_code ec;
    fs::remove(path, ec);
  });
}

bool BundleCache::Remove(std::string_view address, uint32_t version) {
  std::string file_name = FileNameFor(address, version);
  // Erasing the pending entry makes the write's callback ignore its result, so the key does not
  // come back. If an older file is indexed too, the removal queued by Drop runs after that write
  // and deletes what it left.
  bool had = pending_writes_.erase(file_name) > 0;
  if (entries_.count(file_name)) {
    Drop(file_name);
    had = true;
  } else if (had) {
    // Its write is still queued: remove what it leaves.
    FileJob([path = folder_ / file_name] {
      std::error_code ec;
      fs::remove(path, ec);
    });
  }
  return had;
}

void BundleCache::Clear() {
  // Pending keys that are also indexed are left to the Drop loop below, whose removals queue
  // behind their writes.
  for (const auto& [file_name, bytes] : pending_writes_) {
    if (!entries_.count(file_name)) {
      FileJob([path = folder_ / file_name] {
        std::error_code ec;
        fs::remove(path, ec);
      });
    }
  }
  pending_writes_.clear();
  while (!entries_.empty()) Drop(entries_.begin()->first);
}

void BundleCache::WaitForIdle() {
  if (worker_) worker_->WaitIdle();
}

// Lowering the limit evicts at once. Pending stores are not in the total yet; they are counted
// when Written runs.
void BundleCache::SetMaxBytes(uint64_t max_bytes) {
  options_.max_bytes = max_bytes;
  EvictFor({});
}

}  // namespace engine

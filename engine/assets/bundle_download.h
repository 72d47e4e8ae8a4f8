#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/bundle_cache.h"
#include "engine/http/http_request.h"
#include "engine/routine/routine.h"

namespace engine {

// A versioned GET of one bundle through the device cache:
//
//   auto download = engine::BundleDownload::Get(address, version);
//   co_await download;
//   if (auto bundle = download.bundle()) ...
//
// A bundle cached under the address and version is read from the cache (in a later frame, no
// transfer; the disk read runs on the cache's thread). Otherwise the address is fetched; an answer
// that reads as a bundle is stored in the cache, anything else yields no bundle and is not stored.
// Destroying the download abandons its transfer.
class BundleDownload {
 public:
  struct State;

  class Awaiter : public PollAwaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    bool IsReady() override;

   private:
    std::shared_ptr<State> state_;
  };

  // Without a cache every download is a transfer. The cache must outlive the download.
  static BundleDownload Get(std::string address, uint32_t version,
                            BundleCache* cache = BundleCache::CurrentOrNull());

  BundleDownload(BundleDownload&&) noexcept = default;
  BundleDownload& operator=(BundleDownload&&) noexcept = default;
  BundleDownload(const BundleDownload&) = delete;
  BundleDownload& operator=(const BundleDownload&) = delete;
  ~BundleDownload();

  // Before Send: which transport carries a transfer, and the limits a bundle is read with.
  void SetTransport(std::shared_ptr<HttpTransport> transport);
  void SetLimits(const BundleLimits& limits);

  // Starts it (once; later calls only wait again).
  Awaiter Send();
  Awaiter operator co_await() { return Send(); }

  bool is_done() const;
  // kSuccess for a cache hit; otherwise how the transfer ended (kPending until done).
  HttpOutcome outcome() const;
  long status() const;
  bool is_transport_failure() const {
    return outcome() == HttpOutcome::kConnectionError || outcome() == HttpOutcome::kProtocolError;
  }
  bool from_cache() const;
  // The bundle, or nullptr: pending, a transport failure, or data that is not a bundle.
  std::shared_ptr<AssetBundle> bundle() const;
  // The transport's error text, or why the data is not a bundle.
  const std::string& error() const;
  const std::string& address() const;
  uint32_t version() const;

 private:
  explicit BundleDownload(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

}  // namespace engine

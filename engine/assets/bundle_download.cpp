/*
 * Drives one bundle fetch as a state machine: Start picks the cache read or the transfer, and
 * after that it advances only when polled. The awaiter and the result getters all go through
 * State::Poll, so asking for a result is also what completes the work. A cache read that yields
 * nothing turns into a transfer, and both routes end in Finish. The download and its awaiters
 * share one State.
 */
#include "engine/assets/bundle_download.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

struct BundleDownload::State {
  enum class Step { kIdle, kCacheRead, kTransfer, kDone };

  std::string address;
  uint32_t version = 0;
  BundleCache* cache = nullptr;
  std::shared_ptr<HttpTransport> transport;
  BundleLimits limits;
  Step step = Step::kIdle;
  uint64_t sent_in_frame = 0;
  bool has_engine = false;
  std::optional<HttpRequest> request;
  // Kept apart from cached because a null bundle is an answer too: it sends Poll on to the
  // transfer.
  bool cache_answered = false;
  std::shared_ptr<AssetBundle> cached;

  HttpOutcome outcome = HttpOutcome::kPending;
  long status = 0;
  bool from_cache = false;
  std::shared_ptr<AssetBundle> bundle;
  std::string error;

  void Start(const std::shared_ptr<State>& self) {
    // Leaving kIdle is what makes a second Send harmless; it only hands out another awaiter.
    if (step != Step::kIdle) return;
    if (Engine* engine = Engine::CurrentOrNull()) {
      has_engine = true;
      sent_in_frame = engine->time().frame_count();
    }
    if (cache && cache->Contains(address, version)) {
      step = Step::kCacheRead;
      // The callback holds State weakly, so an answer that arrives after the last owner is gone is
      // dropped.
      cache->LoadAsync(address, version,
                       [weak = std::weak_ptr<State>(self)](std::shared_ptr<AssetBundle> found) {
                         if (auto state = weak.lock()) {
                           state->cache_answered = true;
                           state->cached = std::move(found);
                         }
                       });
    } else {
      StartTransfer();
    }
  }

  void StartTransfer() {
    step = Step::kTransfer;
    request.emplace(HttpRequest::Get(address));
    if (transport) request->SetTransport(transport);
    (void)request->Send();
  }

  bool Poll() {
    if (step == Step::kCacheRead) {
      Engine* engine = Engine::CurrentOrNull();
      // Holds a cache hit back until a later frame: sent in frame 10, it stays pending throughout
      // frame 10 even if already answered, and can finish from frame 11.
      if (has_engine && engine && engine->time().frame_count() <= sent_in_frame) return false;
      if (!cache_answered) return false;
      if (cached) {
        Finish(HttpOutcome::kSuccess, 200);
        from_cache = true;
        bundle = std::move(cached);
        return true;
      }
      // This sets step to kTransfer, so the block below polls the new request in the same call.
      StartTransfer();  // the file went bad meanwhile
    }
    if (step == Step::kTransfer) {
      if (!request->is_done()) return false;
      Finish(request->outcome(), request->status());
      if (request->is_transport_failure()) {
        error = request->error();
      } else {
        // The body is parsed whatever the status, so an error page ends with no bundle and the
        // parser's reason in error.
        const std::string& body = request->body();
        bundle = AssetBundle::LoadFromMemory(std::vector<uint8_t>(body.begin(), body.end()), limits,
                                             &error);
        if (bundle) {
          bundle->SetName(address);
          std::string store_error;
          // A failed store is only logged; the caller still gets the bundle.
          if (cache && !cache->StoreAsync(address, version, *bundle, &store_error)) {
            LogWarning("bundle not cached: " + store_error);
          }
        } else {
          LogWarning("not a bundle: " + RedactUrl(address) + ": " + error);
        }
      }
      // Must come last, since body refers into the request.
      request.reset();
    }
    return step == Step::kDone;
  }

  void Finish(HttpOutcome how, long code) {
    step = Step::kDone;
    outcome = how;
    status = code;
  }
};

bool BundleDownload::Awaiter::IsReady() { return !state_ || state_->Poll(); }

BundleDownload BundleDownload::Get(std::string address, uint32_t version, BundleCache* cache) {
  auto state = std::make_shared<State>();
  state->address = std::move(address);
  state->version = version;
  state->cache = cache;
  return BundleDownload(std::move(state));
}

BundleDownload::~BundleDownload() = default;

void BundleDownload::SetTransport(std::shared_ptr<HttpTransport> transport) {
  state_->transport = std::move(transport);
}

void BundleDownload::SetLimits(const BundleLimits& limits) { state_->limits = limits; }

BundleDownload::Awaiter BundleDownload::Send() {
  state_->Start(state_);
  return Awaiter(state_);
}

bool BundleDownload::is_done() const { return state_ && state_->Poll(); }
HttpOutcome BundleDownload::outcome() const {
  // Polls for its side effect; until the step is kDone, outcome still holds its initial kPending.
  is_done();
  return state_ ? state_->outcome : HttpOutcome::kPending;
}
long BundleDownload::status() const { return is_done() ? state_->status : 0; }
bool BundleDownload::from_cache() const { return is_done() && state_->from_cache; }
std::shared_ptr<AssetBundle> BundleDownload::bundle() const {
  return is_done() ? state_->bundle : nullptr;
}
const std::string& BundleDownload::error() const {
  // Static, so the returned reference stays valid while there is no result yet.
  static const std::string kNone;
  return is_done() ? state_->error : kNone;
}
const std::string& BundleDownload::address() const { return state_->address; }
uint32_t BundleDownload::version() const { return state_->version; }

}  // namespace engine

/*
 * Runs HTTP exchanges through libcurl, either side by side on one multi handle or one at a time in
 * a blocking call. Start files a transfer in transfers_ under its exchange's address; Pump lets
 * curl work, moves what has ended to ended_ and reports it through Finish. Abandon drops a
 * transfer from whichever of the two holds it, without reporting. SendBlocking shares the request
 * setup and Finish but uses neither container. Nothing here locks this state, so calls that touch
 * it must not overlap.
 */
#include "engine/http/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

void InitCurlOnce() {
  static std::once_flag once;
  // curl_global_init has to run before any handle is made; call_once makes concurrent first users
  // wait until it has finished.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl calls this once per received chunk, so it appends. Returning anything but the full byte
// count would make curl abort the transfer with a write error.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

}  // namespace

// One request with all that curl points into while it runs: the body, the error buffer and the
// object itself through CURLOPT_PRIVATE. It must therefore keep its address, which is why it is
// held by unique_ptr and only the pointer moves between containers.
struct CurlHttpTransport::Transfer {
  std::shared_ptr<HttpExchange> exchange;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string body;
  char error[CURL_ERROR_SIZE] = {};
  CURLcode result = CURLE_OK;  // set when the transfer has ended

  // The easy handle still refers to the header list, so it goes first. A handle added to the multi
  // handle must be removed from it before this runs.
  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }
};

CurlHttpTransport::CurlHttpTransport(CurlTransportOptions options) : options_(std::move(options)) {
  InitCurlOnce();
  multi_ = curl_multi_init();
}

CurlHttpTransport::~CurlHttpTransport() {
  // An answer already in is delivered as it came; the rest never will be.
  std::vector<std::unique_ptr<Transfer>> ended = std::move(ended_);
  for (auto& transfer : ended) Finish(*transfer, transfer->result);
  for (auto& [key, transfer] : transfers_) {
    curl_multi_remove_handle(Multi(multi_), transfer->easy);
    FinishExchangeWithConnectionError(*transfer->exchange, "The HTTP client was shut down");
  }
  // Frees the easy handles, already detached above, before the multi handle is cleaned up.
  transfers_.clear();
  if (multi_ != nullptr) curl_multi_cleanup(Multi(multi_));
}

// Builds a configured easy handle for both the queued and the blocking path; nullptr when curl
// can't create one. A timeout_ms of 0 sets no overall limit.
std::unique_ptr<CurlHttpTransport::Transfer> CurlHttpTransport::MakeTransfer(
    std::shared_ptr<HttpExchange> exchange, long timeout_ms) {
  auto transfer = std::make_unique<Transfer>();
  transfer->exchange = std::move(exchange);
  HttpExchange& ex = *transfer->exchange;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return nullptr;
  transfer->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, ex.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options_.max_redirects);
  // Keeps curl from using signals for timeouts, which isn't safe in a threaded program.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  long connect_ms = options_.connect_timeout_ms;
  if (timeout_ms > 0) {
    // Connecting may not outlast the whole request: 10000 ms with a 3000 ms limit becomes 3000,
    // and an unset connect timeout also becomes 3000.
    connect_ms = connect_ms > 0 ? std::min(connect_ms, timeout_ms) : timeout_ms;
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
  }
  if (connect_ms > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->body);
  // Advance reads this pointer back to get from a finished easy handle to its Transfer.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  if (!options_.user_agent.empty()) {
    curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.user_agent.c_str());
  }

  bool has_content_type = false;
  for (const auto& [name, value] : ex.headers) {
    std::string line = name + ": " + value;
    if (value.empty()) line = name + ";";  // curl's way of sending an empty header
    transfer->headers = curl_slist_append(transfer->headers, line.c_str());
    // Header names ignore case. The length test is needed because curl_strnequal looks at 12
    // characters only, so "Content-Type-Extra" would match too.
    if (name.size() == 12 && curl_strnequal(name.c_str(), "Content-Type", 12)) {
      has_content_type = true;
    }
  }
  switch (ex.method) {
    case HttpMethod::kGet:
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      break;
    case HttpMethod::kDelete:
      // Only the verb changes; a body in the exchange is not sent with a DELETE.
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case HttpMethod::kPost: {
      const std::string& body = ex.has_body ? ex.body : std::string();
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // An explicit size lets a body containing zero bytes go out whole.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      // curl keeps this pointer and doesn't copy, so it points into the exchange and not at the
      // local `body`, which ends with this case. The exchange's body must stay unchanged until the
      // transfer ends.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, ex.has_body ? ex.body.c_str() : "");
      // No "Expect: 100-continue" round trip; no made-up type for an empty body.
      transfer->headers = curl_slist_append(transfer->headers, "Expect:");
      // A name with nothing after the colon makes curl leave the header out; otherwise it would
      // add application/x-www-form-urlencoded to the POST.
      if (!has_content_type) {
        transfer->headers = curl_slist_append(transfer->headers, "Content-Type:");
      }
      break;
    }
  }
  if (transfer->headers != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
  return transfer;
}

// Turns a curl result into the exchange's outcome. An HTTP error such as 404 is still CURLE_OK
// here and is reported as a status, not as a connection error. The body is moved out, so call this
// once per transfer.
void CurlHttpTransport::Finish(Transfer& transfer, int curl_code) {
  HttpExchange& ex = *transfer.exchange;
  auto code = static_cast<CURLcode>(curl_code);
  if (code != CURLE_OK) {
    std::string text = curl_easy_strerror(code);
    if (transfer.error[0] != '\0') text += " (" + std::string(transfer.error) + ")";
    FinishExchangeWithConnectionError(ex, std::move(text));
    return;
  }
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  FinishExchangeWithStatus(ex, status, std::move(transfer.body));
}

void CurlHttpTransport::Start(std::shared_ptr<HttpExchange> exchange) {
  HttpExchange* key = exchange.get();
  // A negative limit becomes 0, which MakeTransfer takes as no limit.
  long limit_ms = static_cast<long>(std::max<int64_t>(0, exchange->time_limit.count()));
  std::unique_ptr<Transfer> transfer = MakeTransfer(exchange, limit_ms);
  if (!transfer) {
    FinishExchangeWithConnectionError(*exchange, "The HTTP client could not make a transfer");
    return;
  }
  CURLMcode added = curl_multi_add_handle(Multi(multi_), transfer->easy);
  if (added != CURLM_OK) {
    FinishExchangeWithConnectionError(*exchange, curl_multi_strerror(added));
    return;
  }
  transfers_[key] = std::move(transfer);
  started_since_pass_ = true;
}

void CurlHttpTransport::Abandon(HttpExchange& exchange) {
  auto it = transfers_.find(&exchange);
  if (it != transfers_.end()) {
    // Detach first: erasing the entry destroys the Transfer and its easy handle.
    curl_multi_remove_handle(Multi(multi_), it->second->easy);
    transfers_.erase(it);
    return;
  }
  std::erase_if(ended_, [&exchange](const std::unique_ptr<Transfer>& transfer) {
    return transfer->exchange.get() == &exchange;
  });
}

void CurlHttpTransport::Advance() {
  if (transfers_.empty()) return;
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  // A new connection to a near server is up a moment after the pass that opened it: look
  // again at once (waiting zero time never blocks) so its request leaves in this pass.
  int ready = 0;
  if (started_since_pass_ && running > 0 &&
      curl_multi_wait(Multi(multi_), nullptr, 0, 0, &ready) == CURLM_OK && ready > 0) {
    curl_multi_perform(Multi(multi_), &running);
  }
  started_since_pass_ = false;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    // Copied out now because removing the handle from the multi handle invalidates the message.
    CURL* easy = message->easy_handle;
    CURLcode result = message->data.result;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
    curl_multi_remove_handle(Multi(multi_), easy);
    if (transfer == nullptr) continue;
    auto it = transfers_.find(transfer->exchange.get());
    if (it == transfers_.end()) continue;
    std::unique_ptr<Transfer> owned = std::move(it->second);
    transfers_.erase(it);
    owned->result = result;
    ended_.push_back(std::move(owned));
  }
}

void CurlHttpTransport::Pump() {
  Advance();
  if (ended_.empty()) return;
  std::vector<std::unique_ptr<Transfer>> ended;
  // Finish works through a local list, so changes to ended_ meanwhile can't disturb the loop.
  ended.swap(ended_);
  for (auto& transfer : ended) Finish(*transfer, transfer->result);
}

// Returns false only on a timeout. Other failures also return true, with the error recorded on the
// exchange.
bool CurlHttpTransport::SendBlocking(HttpExchange& exchange, std::chrono::milliseconds limit) {
  // The exchange is owned by the caller for the whole call; alias it without ownership.
  std::shared_ptr<HttpExchange> alias(std::shared_ptr<HttpExchange>(), &exchange);
  // At least 1 ms, since 0 would mean no limit at all.
  long limit_ms = std::max<long>(1, static_cast<long>(limit.count()));
  std::unique_ptr<Transfer> transfer = MakeTransfer(alias, limit_ms);
  if (!transfer) {
    FinishExchangeWithConnectionError(exchange, "The HTTP client could not make a transfer");
    return true;
  }
  CURLcode result = curl_easy_perform(transfer->easy);
  if (result == CURLE_OPERATION_TIMEDOUT) {
    FinishExchangeWithConnectionError(exchange, "Request timeout");
    return false;
  }
  Finish(*transfer, result);
  return true;
}

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/http/http_transport.h"

namespace engine {

struct CurlTransportOptions {
  // A dead server must not hold a routine for ever.
  long connect_timeout_ms = 10000;
  long max_redirects = 32;
  std::string user_agent = "Quillora";
};

// The real transport: libcurl's multi interface, moved on by Pump without ever blocking.
// Only http and https addresses are fetched (also after a redirect). The client offers no
// content encoding, so answers arrive as the server stored them.
class CurlHttpTransport : public HttpTransport {
 public:
  explicit CurlHttpTransport(CurlTransportOptions options = {});
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  void Start(std::shared_ptr<HttpExchange> exchange) override;
  void Abandon(HttpExchange& exchange) override;
  void Pump() override;
  void Advance() override;
  bool SendBlocking(HttpExchange& exchange, std::chrono::milliseconds limit) override;
  size_t in_flight() const override { return transfers_.size() + ended_.size(); }

 private:
  struct Transfer;

  std::unique_ptr<Transfer> MakeTransfer(std::shared_ptr<HttpExchange> exchange, long timeout_ms);
  void Finish(Transfer& transfer, int curl_code);

  CurlTransportOptions options_;
  void* multi_ = nullptr;  // CURLM*
  std::unordered_map<const HttpExchange*, std::unique_ptr<Transfer>> transfers_;
  // Done on the wire, not yet handed to their exchanges; in the order they ended.
  std::vector<std::unique_ptr<Transfer>> ended_;
  bool started_since_pass_ = false;
};

}  // namespace engine

#pragma once

#include <chrono>
#include <memory>

#include "engine/core/engine.h"
#include "engine/http/http_transport.h"

namespace engine {

// Connects a transport to the frame loop: pumps it in the deliveries phase and advances
// it again at the end of the frame, so what a frame starts is on the wire before the next
// one; it is what HttpRequest::Send uses when no transport is given. The newest live
// client is current; destroying it makes the previous one current again.
class HttpClient {
 public:
  static constexpr std::chrono::milliseconds kDefaultBlockingLimit{30000};
  // A server that accepts and never answers must not hold a routine for ever.
  static constexpr std::chrono::milliseconds kDefaultExchangeLimit{60000};

  // Hooks into Engine::Current().
  explicit HttpClient(std::shared_ptr<HttpTransport> transport);
  HttpClient(Engine& engine, std::shared_ptr<HttpTransport> transport);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  static HttpClient* CurrentOrNull();

  HttpTransport& transport() { return *transport_; }
  const std::shared_ptr<HttpTransport>& transport_shared() const { return transport_; }

  std::chrono::milliseconds blocking_limit() const { return blocking_limit_; }
  void SetBlockingLimit(std::chrono::milliseconds limit) { blocking_limit_ = limit; }
  // The time limit of every exchange sent through Send that sets none of its own.
  std::chrono::milliseconds exchange_limit() const { return exchange_limit_; }
  void SetExchangeLimit(std::chrono::milliseconds limit) { exchange_limit_ = limit; }

 private:
  Engine* engine_;
  std::shared_ptr<HttpTransport> transport_;
  SystemId pump_system_ = 0;
  SystemId advance_system_ = 0;
  HttpClient* previous_ = nullptr;
  std::chrono::milliseconds blocking_limit_ = kDefaultBlockingLimit;
  std::chrono::milliseconds exchange_limit_ = kDefaultExchangeLimit;
};

}  // namespace engine

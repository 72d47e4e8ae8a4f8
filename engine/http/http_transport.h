#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

#include "engine/http/http_types.h"

namespace engine {

// Carries exchanges. Everything runs on the main thread: Start hands an exchange over,
// Pump (in the deliveries phase) moves transfers on and ends the ones that are done,
// Advance (at the end of the frame) only moves them on, Abandon drops one that is no
// longer wanted.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;

  virtual void Start(std::shared_ptr<HttpExchange> exchange) = 0;
  // The exchange stays pending; nothing is delivered to it afterwards.
  virtual void Abandon(HttpExchange& exchange) = 0;
  virtual void Pump() = 0;
  // Sends what was started during the frame and takes in answers that came, without
  // ending any exchange: the next Pump ends those first, in the order they came. So a
  // request started in one frame can be answered in the next.
  virtual void Advance() {}
  // Runs one exchange to its end on the calling thread. Returns false when `limit` ran
  // out first; the exchange then ends as a connection error.
  virtual bool SendBlocking(HttpExchange& exchange, std::chrono::milliseconds limit) = 0;
  // Exchanges started and not ended yet (an answer taken in by Advance counts).
  virtual size_t in_flight() const = 0;
};

}  // namespace engine

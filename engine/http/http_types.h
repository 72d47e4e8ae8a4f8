#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { kGet, kPost, kDelete };

const char* HttpMethodName(HttpMethod method);

// How an exchange ended.
//   kSuccess          status 200
//   kErrorStatus      any other status below 400; the body is kept
//   kProtocolError    status 400 or above; error() holds the client's text ("HTTP/1.1 404 Not
//                     Found"), the body is dropped unread
//   kConnectionError  no answer (refused, time-out, bad address, abandoned); error() says why
enum class HttpOutcome { kPending, kSuccess, kErrorStatus, kProtocolError, kConnectionError };

const char* HttpOutcomeName(HttpOutcome outcome);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One exchange: what is sent and how it ended. Shared by the request and its transport;
// only the main thread touches it.
struct HttpExchange {
  HttpMethod method = HttpMethod::kGet;
  std::string url;
  HttpHeaders headers;
  std::string body;  // sent only when has_body
  bool has_body = false;
  // The whole exchange's time limit (connect, send, answer); zero means none. Running out ends it
  // as a connection error.
  std::chrono::milliseconds time_limit{0};

  HttpOutcome outcome = HttpOutcome::kPending;
  long status = 0;
  std::string response_body;
  std::string error;

  bool done() const { return outcome != HttpOutcome::kPending; }
};

// Whether each transport failure writes a warning line (method, redacted address, error
// text). On by default.
void SetHttpFailureLogging(bool enabled);
bool HttpFailureLogging();

// "HTTP/1.1 404 Not Found": the error text of a protocol error.
std::string HttpStatusLine(long status);

// Applies the outcome rules to an answered exchange (status and body as received).
void FinishExchangeWithStatus(HttpExchange& exchange, long status, std::string body);
// Ends an exchange that got no answer.
void FinishExchangeWithConnectionError(HttpExchange& exchange, std::string error);

}  // namespace engine

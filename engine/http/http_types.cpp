/*
 * Turns the end of an exchange into its final fields. One function takes a status, the other a
 * connection failure, and both set outcome, status, error and body together, so that nothing from
 * an earlier state is left. Failures are logged through a switch shared by the whole process.
 */
#include "engine/http/http_types.h"

#include <atomic>

#include "engine/core/log.h"

namespace engine {
namespace {

const char* ReasonPhrase(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 422:
      return "Unprocessable Entity";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      // Codes without a phrase of their own fall back to their class: 507 gives "Server Error",
      // 418 gives "Client Error".
      return status >= 500 ? "Server Error" : "Client Error";
  }
}

std::atomic<bool>& FailureLogging() {
  // A static inside the function is created at first use, so the switch also works for code that
  // runs during static initialisation.
  static std::atomic<bool> enabled{true};
  return enabled;
}

void LogFailure(const HttpExchange& exchange) {
  // Relaxed order is enough, as the flag guards no other data.
  if (!FailureLogging().load(std::memory_order_relaxed)) return;
  // The error text is logged as it stands, so callers must set it first: it is either a status
  // line or text already passed through RedactUrl.
  LogWarning(std::string("HTTP ") + HttpMethodName(exchange.method) + " " +
             RedactUrl(exchange.url) + " failed: " + exchange.error);
}

}  // namespace

void SetHttpFailureLogging(bool enabled) { FailureLogging() = enabled; }
bool HttpFailureLogging() { return FailureLogging(); }

const char* HttpMethodName(HttpMethod method) {
  switch (method) {
    case HttpMethod::kGet:
      return "GET";
    case HttpMethod::kPost:
      return "POST";
    case HttpMethod::kDelete:
      return "DELETE";
  }
  return "GET";
}

const char* HttpOutcomeName(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::kPending:
      return "pending";
    case HttpOutcome::kSuccess:
      return "success";
    case HttpOutcome::kErrorStatus:
      return "error status";
    case HttpOutcome::kProtocolError:
      return "protocol error";
    case HttpOutcome::kConnectionError:
      return "connection error";
  }
  return "pending";
}

std::string HttpStatusLine(long status) {
  return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status);
}

// Status 200 is a success and 204 an error status, both with the body kept. Status 404 is a
// protocol error with the text "HTTP/1.1 404 Not Found" and no body. Status 0 becomes a connection
// error.
void FinishExchangeWithStatus(HttpExchange& exchange, long status, std::string body) {
  if (status < 100) {
    FinishExchangeWithConnectionError(exchange, "The answer carried no HTTP status");
    return;
  }
  exchange.status = status;
  if (status >= 400) {
    exchange.outcome = HttpOutcome::kProtocolError;
    exchange.error = HttpStatusLine(status);
    exchange.response_body.clear();
    LogFailure(exchange);
    return;
  }
  exchange.outcome = status == 200 ? HttpOutcome::kSuccess : HttpOutcome::kErrorStatus;
  exchange.error.clear();
  exchange.response_body = std::move(body);
}

void FinishExchangeWithConnectionError(HttpExchange& exchange, std::string error) {
  exchange.outcome = HttpOutcome::kConnectionError;
  exchange.status = 0;
  exchange.response_body.clear();
  // The text may quote the requested address, so it is redacted before anyone can read or log it.
  // An empty text gets a default, so a failure has a message.
  exchange.error = RedactUrl(error.empty() ? std::string("Cannot connect to destination host")
                                           : std::move(error));
  LogFailure(exchange);
}

}  // namespace engine

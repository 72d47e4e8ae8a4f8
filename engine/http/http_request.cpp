/*
 * Builds a request and manages the life of the exchange behind it, which is shared with the
 * transport and with awaiters. Headers and body are filled in first; a send then marks the request
 * as sent, finds a transport and hands the exchange over, and the answer is read back from that
 * same exchange. A request can be sent once until Release gives it a new exchange. The transport
 * used by Send is remembered weakly, so that destroying or releasing the request can abandon a
 * running transfer without keeping the transport alive.
 */
#include "engine/http/http_request.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/http/http_client.h"

namespace engine {

HttpRequest::HttpRequest() : HttpRequest(HttpMethod::kGet, {}) {}

HttpRequest::HttpRequest(HttpMethod method, std::string url)
    : exchange_(std::make_shared<HttpExchange>()) {
  exchange_->method = method;
  exchange_->url = std::move(url);
}

HttpRequest HttpRequest::Get(std::string url) {
  return HttpRequest(HttpMethod::kGet, std::move(url));
}

HttpRequest HttpRequest::Delete(std::string url) {
  return HttpRequest(HttpMethod::kDelete, std::move(url));
}

HttpRequest HttpRequest::PostForm(std::string url, const HttpForm& form) {
  HttpRequest request(HttpMethod::kPost, std::move(url));
  if (!form.empty()) {
    request.exchange_->body = form.Encode();
    request.exchange_->has_body = true;
    request.SetHeader("Content-Type", "application/x-www-form-urlencoded");
  }
  return request;
}

HttpRequest HttpRequest::PostMultipart(std::string url, const MultipartForm& form) {
  HttpRequest request(HttpMethod::kPost, std::move(url));
  std::string content_type;
  request.exchange_->body = form.Encode(&content_type);
  request.exchange_->has_body = true;
  request.SetHeader("Content-Type", content_type);
  return request;
}

HttpRequest HttpRequest::Post(std::string url, std::string body, std::string content_type) {
  HttpRequest request(HttpMethod::kPost, std::move(url));
  // Must be read before the body is moved out on the next line.
  request.exchange_->has_body = !body.empty();
  request.exchange_->body = std::move(body);
  if (request.exchange_->has_body && !content_type.empty()) {
    request.SetHeader("Content-Type", content_type);
  }
  return request;
}

// The source gets a fresh, unsent exchange, because its accessors dereference exchange_ without a
// check. Clearing its sent_ keeps its destructor from abandoning the transfer that now belongs to
// this request.
HttpRequest::HttpRequest(HttpRequest&& other) noexcept
    : exchange_(std::exchange(other.exchange_, std::make_shared<HttpExchange>())),
      explicit_transport_(std::move(other.explicit_transport_)),
      transport_(std::move(other.transport_)),
      sent_(std::exchange(other.sent_, false)) {}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    // The old transfer is abandoned before its exchange is replaced; afterwards nothing here would
    // lead to it.
    Release();
    exchange_ = std::exchange(other.exchange_, std::make_shared<HttpExchange>());
    explicit_transport_ = std::move(other.explicit_transport_);
    transport_ = std::move(other.transport_);
    sent_ = std::exchange(other.sent_, false);
  }
  return *this;
}

HttpRequest::~HttpRequest() {
  if (exchange_ && sent_ && !exchange_->done()) {
    if (auto transport = transport_.lock()) transport->Abandon(*exchange_);
  }
}

bool HttpRequest::SetHeader(std::string_view name, std::string_view value) {
  auto bad = [](std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
  };
  // A colon in the name would end it early on the wire: "A:b" with value "c" would be read as
  // header "A" with value "b: c".
  if (name.empty() || bad(name) || bad(value) || name.find(':') != std::string_view::npos) {
    LogError("HTTP header refused: its name or value would break the request");
    return false;
  }
  for (auto& [key, existing] : exchange_->headers) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      // Only the value changes; the header keeps its place and the spelling it was first added
      // with.
      existing.assign(value);
      return true;
    }
  }
  exchange_->headers.emplace_back(std::string(name), std::string(value));
  return true;
}

void HttpRequest::SetTransport(std::shared_ptr<HttpTransport> transport) {
  explicit_transport_ = std::move(transport);
}

std::shared_ptr<HttpTransport> HttpRequest::ResolveTransport() {
  if (explicit_transport_) return explicit_transport_;
  if (HttpClient* client = HttpClient::CurrentOrNull()) return client->transport_shared();
  return nullptr;
}

// Returns true just for the first send. Both ways of sending go through it, so one exchange is
// never handed to a transport twice.
bool HttpRequest::Prepare() {
  if (sent_) return false;
  sent_ = true;
  return true;
}

HttpAwaiter HttpRequest::Send() {
  if (Prepare()) {
    std::shared_ptr<HttpTransport> transport = ResolveTransport();
    if (!transport) {
      LogWarning("HTTP " + std::string(HttpMethodName(method())) + " " + redacted_url() +
                 ": no HTTP client is running");
      // This ends the exchange, so the awaiter returned below is ready at once and the caller sees
      // an ordinary connection error.
      FinishExchangeWithConnectionError(*exchange_, "No HTTP client is running");
    } else {
      // Zero or less means that no limit was set. The current client's limit is used even if an
      // explicit transport carries the request, and 60 s if there is no client.
      if (exchange_->time_limit <= std::chrono::milliseconds::zero()) {
        HttpClient* client = HttpClient::CurrentOrNull();
        exchange_->time_limit =
            client ? client->exchange_limit() : HttpClient::kDefaultExchangeLimit;
      }
      transport_ = transport;
      transport->Start(exchange_);
    }
  }
  return HttpAwaiter(exchange_);
}

bool HttpRequest::SendBlocking() {
  HttpClient* client = HttpClient::CurrentOrNull();
  return SendBlocking(client ? client->blocking_limit() : HttpClient::kDefaultBlockingLimit);
}

bool HttpRequest::SendBlocking(std::chrono::milliseconds limit) {
  // On a repeated call nothing is sent; the result tells whether the earlier exchange has ended.
  if (!Prepare()) return is_done();
  std::shared_ptr<HttpTransport> transport = ResolveTransport();
  if (!transport) {
    LogWarning("HTTP " + std::string(HttpMethodName(method())) + " " + redacted_url() +
               ": no HTTP client is running");
    FinishExchangeWithConnectionError(*exchange_, "No HTTP client is running");
    // False is kept for a limit that ran out, so this failure returns true although the outcome is
    // a connection error.
    return true;
  }
  return transport->SendBlocking(*exchange_, limit);
}

void HttpRequest::Release() {
  if (!exchange_) return;
  if (sent_ && !exchange_->done()) {
    // Abandoning comes first: after it the transport delivers nothing more, so the outcome written
    // next is not overwritten.
    if (auto transport = transport_.lock()) transport->Abandon(*exchange_);
    // Anyone still waiting on the old exchange goes on instead of waiting for ever.
    exchange_->outcome = HttpOutcome::kConnectionError;
    exchange_->error = "The request was released";
  }
  transport_.reset();
  // A fresh, unsent exchange: nothing of the old answer stays readable.
  exchange_ = std::make_shared<HttpExchange>();
  sent_ = false;
}

std::string HttpRequest::redacted_url() const { return RedactUrl(exchange_->url); }

}  // namespace engine

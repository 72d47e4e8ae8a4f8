#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "engine/http/http_form.h"
#include "engine/http/http_transport.h"
#include "engine/http/http_types.h"
#include "engine/routine/routine.h"

namespace engine {

// Waits in a routine until an exchange has ended (polled once per frame).
class HttpAwaiter : public PollAwaiter {
 public:
  explicit HttpAwaiter(std::shared_ptr<const HttpExchange> exchange)
      : exchange_(std::move(exchange)) {}
  bool IsReady() override { return !exchange_ || exchange_->done(); }

 private:
  std::shared_ptr<const HttpExchange> exchange_;
};

// One HTTP exchange, polled once per frame:
//
//   engine::HttpRequest request = engine::HttpRequest::Get(url);
//   co_await request.Send();          // or: co_await request;
//   if (request.outcome() == engine::HttpOutcome::kSuccess) Use(request.body());
//
// Destroying (or releasing) a request that is still running abandons its transfer, so a
// request held by a routine goes away with the routine and with the routine's owner.
class HttpRequest {
 public:
  HttpRequest();
  static HttpRequest Get(std::string url);
  static HttpRequest Delete(std::string url);
  // URL-encoded form. A form with one empty field sends "="; an empty form sends no body.
  static HttpRequest PostForm(std::string url, const HttpForm& form);
  static HttpRequest PostMultipart(std::string url, const MultipartForm& form);
  static HttpRequest Post(std::string url, std::string body, std::string content_type);

  HttpRequest(HttpRequest&& other) noexcept;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest();

  // Replaces a header of that name. Names or values with line breaks are refused.
  bool SetHeader(std::string_view name, std::string_view value);
  // Which transport carries it; by default the current HttpClient's.
  void SetTransport(std::shared_ptr<HttpTransport> transport);
  // The whole exchange's time limit for Send; by default the current HttpClient's exchange limit
  // (60 s unless set). After it the exchange ends as a connection error.
  void SetTimeLimit(std::chrono::milliseconds limit) { exchange_->time_limit = limit; }

  // Starts the exchange (once; later calls only wait again).
  HttpAwaiter Send();
  HttpAwaiter operator co_await() { return Send(); }

  // Runs the exchange on the calling thread, holding it until the exchange has ended or
  // the time limit has run out (then false, and the outcome is a connection error). Without
  // a limit the current HttpClient's blocking limit applies (30 s unless set).
  bool SendBlocking();
  bool SendBlocking(std::chrono::milliseconds limit);

  // Abandons a running transfer and drops the answer.
  void Release();

  bool is_sent() const { return sent_; }
  bool is_done() const { return exchange_->done(); }
  HttpOutcome outcome() const { return exchange_->outcome; }
  bool is_success() const { return outcome() == HttpOutcome::kSuccess; }
  // A connection error or a protocol error (status 400 and above).
  bool is_transport_failure() const {
    return outcome() == HttpOutcome::kConnectionError || outcome() == HttpOutcome::kProtocolError;
  }
  long status() const { return exchange_->status; }
  // The answer's body for a success or an error status; empty otherwise.
  const std::string& body() const { return exchange_->response_body; }
  // The client's error text for a transport failure; empty otherwise.
  const std::string& error() const { return exchange_->error; }

  HttpMethod method() const { return exchange_->method; }
  const std::string& url() const { return exchange_->url; }
  // The address with api_token and access_token blanked: the only form to log.
  std::string redacted_url() const;
  const std::string& request_body() const { return exchange_->body; }
  bool has_request_body() const { return exchange_->has_body; }
  const HttpHeaders& headers() const { return exchange_->headers; }

 private:
  HttpRequest(HttpMethod method, std::string url);
  std::shared_ptr<HttpTransport> ResolveTransport();
  bool Prepare();

  std::shared_ptr<HttpExchange> exchange_;
  std::shared_ptr<HttpTransport> explicit_transport_;
  std::weak_ptr<HttpTransport> transport_;
  bool sent_ = false;
};

}  // namespace engine

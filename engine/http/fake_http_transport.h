#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http/http_transport.h"
#include "engine/io/uri.h"
#include "engine/time/clocks.h"

namespace engine {

// One scripted answer. It is delivered by the `after_frames`-th Pump after the request
// was started (1: the next frame's deliveries); 0 delivers it inside Send itself.
struct FakeHttpAnswer {
  enum class Kind { kStatus, kConnectionError, kNever };

  FakeHttpAnswer(Kind kind, long status, std::string body, std::string error, int after_frames)
      : kind(kind),
        status(status),
        body(std::move(body)),
        error(std::move(error)),
        after_frames(after_frames) {}

  static FakeHttpAnswer Status(long status, std::string body = {}, int after_frames = 1) {
    return FakeHttpAnswer(Kind::kStatus, status, std::move(body), {}, after_frames);
  }
  static FakeHttpAnswer Ok(std::string body = {}, int after_frames = 1) {
    return Status(200, std::move(body), after_frames);
  }
  static FakeHttpAnswer ConnectionError(std::string error = "Cannot connect to destination host",
                                        int after_frames = 1) {
    return FakeHttpAnswer(Kind::kConnectionError, 0, {}, std::move(error), after_frames);
  }
  // Never answers: a routine waits for ever, a blocking send runs into its limit.
  static FakeHttpAnswer Never() { return FakeHttpAnswer(Kind::kNever, 0, {}, {}, 0); }

  Kind kind;
  long status;
  std::string body;
  std::string error;
  int after_frames;
};

// What the transport was asked to send.
struct RecordedHttpRequest {
  uint64_t index = 0;  // 0, 1, ... in send order
  HttpMethod method = HttpMethod::kGet;
  std::string url;
  HttpHeaders headers;
  std::string body;
  bool has_body = false;
  bool blocking = false;
  uint64_t sent_at_pump = 0;  // pumps done before it was sent
  bool answered = false;
  bool abandoned = false;
  bool timed_out = false;  // ran into its time limit before the answer

  const char* verb() const { return HttpMethodName(method); }
  std::optional<std::string> Header(std::string_view name) const;  // case-insensitive
  QueryFields Form() const { return ParseQuery(body); }
};

// A transport for tests: answers from a script, frame-exactly, and records every request.
// An answer is chosen by the first matching route, else the queue (in order), else the
// fallback (by default a connection error naming the missing script). An exchange whose time
// limit runs out before its answer is due ends, at that Pump, as a connection error; time is read
// from the clock given, else the current engine's monotonic clock.
class FakeHttpTransport : public HttpTransport {
 public:
  using Matcher = std::function<bool(const RecordedHttpRequest&)>;

  FakeHttpTransport();
  ~FakeHttpTransport() override;

  // The next request that no route takes gets this answer.
  void Enqueue(FakeHttpAnswer answer);
  // Requests whose address contains `url_part`. A route that does not repeat is used once.
  void Route(std::string url_part, FakeHttpAnswer answer, bool repeat = true);
  void Route(Matcher matcher, FakeHttpAnswer answer, bool repeat = true);
  void SetFallback(FakeHttpAnswer answer);
  void SetClock(std::shared_ptr<MonotonicClock> clock) { clock_ = std::move(clock); }

  const std::vector<RecordedHttpRequest>& sent() const { return sent_; }
  const RecordedHttpRequest& last() const { return sent_.back(); }
  void ClearSent() { sent_.clear(); }
  uint64_t pumps() const { return pumps_; }

  void Start(std::shared_ptr<HttpExchange> exchange) override;
  void Abandon(HttpExchange& exchange) override;
  void Pump() override;
  bool SendBlocking(HttpExchange& exchange, std::chrono::milliseconds limit) override;
  size_t in_flight() const override { return pending_.size(); }

 private:
  struct Route_ {
    Matcher matcher;
    FakeHttpAnswer answer;
    bool repeat;
  };
  struct Pending {
    std::shared_ptr<HttpExchange> exchange;
    FakeHttpAnswer answer;
    int frames_left;
    size_t record;
    double deadline;  // seconds on the clock
  };

  size_t Record(const HttpExchange& exchange, bool blocking);
  FakeHttpAnswer Choose(const RecordedHttpRequest& request);
  void Deliver(HttpExchange& exchange, const FakeHttpAnswer& answer, size_t record);
  double Now() const;

  std::vector<Route_> routes_;
  std::deque<FakeHttpAnswer> queue_;
  std::optional<FakeHttpAnswer> fallback_;
  std::shared_ptr<MonotonicClock> clock_;
  std::vector<Pending> pending_;
  std::vector<RecordedHttpRequest> sent_;
  uint64_t next_index_ = 0;
  uint64_t pumps_ = 0;
};

}  // namespace engine

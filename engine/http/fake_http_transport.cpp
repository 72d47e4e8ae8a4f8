/*
 * Plays out a script instead of using a network. A sent exchange is first recorded, then its
 * answer is chosen by looking at that record. Start either delivers the answer at once or parks
 * the exchange in pending_, where each Pump counts down its frames and checks its deadline; a
 * blocking send is never parked. The position of the record travels with the parked exchange, so
 * that later steps can mark on it whether the request was answered, abandoned or timed out.
 */
#include "engine/http/fake_http_transport.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

std::optional<std::string> RecordedHttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // The equal sizes are checked first because std::equal reads as many characters from name as
    // key has.
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return value;
    }
  }
  return std::nullopt;
}

FakeHttpTransport::FakeHttpTransport() = default;

FakeHttpTransport::~FakeHttpTransport() {
  // Exchanges still parked, also those scripted never to answer, are ended here so that a routine
  // waiting on them can go on.
  for (Pending& pending : pending_) {
    FinishExchangeWithConnectionError(*pending.exchange, "The HTTP client was shut down");
  }
}

void FakeHttpTransport::Enqueue(FakeHttpAnswer answer) { queue_.push_back(std::move(answer)); }

void FakeHttpTransport::Route(std::string url_part, FakeHttpAnswer answer, bool repeat) {
  Route(
      [part = std::move(url_part)](const RecordedHttpRequest& request) {
        return request.url.find(part) != std::string::npos;
      },
      std::move(answer), repeat);
}

void FakeHttpTransport::Route(Matcher matcher, FakeHttpAnswer answer, bool repeat) {
  routes_.push_back({std::move(matcher), std::move(answer), repeat});
}

void FakeHttpTransport::SetFallback(FakeHttpAnswer answer) { fallback_ = std::move(answer); }

size_t FakeHttpTransport::Record(const HttpExchange& exchange, bool blocking) {
  RecordedHttpRequest record;
  // The index keeps counting across ClearSent, while the returned value is the position in sent_;
  // after a clear the two differ.
  record.index = next_index_++;
  record.method = exchange.method;
  record.url = exchange.url;
  record.headers = exchange.headers;
  record.body = exchange.has_body ? exchange.body : std::string();
  record.has_body = exchange.has_body;
  record.blocking = blocking;
  record.sent_at_pump = pumps_;
  sent_.push_back(std::move(record));
  return sent_.size() - 1;
}

FakeHttpAnswer FakeHttpTransport::Choose(const RecordedHttpRequest& request) {
  for (auto it = routes_.begin(); it != routes_.end(); ++it) {
    if (it->matcher(request)) {
      // The answer is copied before the erase, which destroys the route that holds it.
      FakeHttpAnswer answer = it->answer;
      if (!it->repeat) routes_.erase(it);
      return answer;
    }
  }
  if (!queue_.empty()) {
    FakeHttpAnswer answer = std::move(queue_.front());
    queue_.pop_front();
    return answer;
  }
  if (fallback_) return *fallback_;
  return FakeHttpAnswer::ConnectionError("No scripted answer for " + RedactUrl(request.url));
}

void FakeHttpTransport::Deliver(HttpExchange& exchange, const FakeHttpAnswer& answer,
                                size_t record) {
  // A request that timed out also comes through here with its substitute error, and must not count
  // as answered. The position is checked because ClearSent may have emptied the list since the
  // send.
  if (record < sent_.size() && !sent_[record].timed_out) sent_[record].answered = true;
  if (answer.kind == FakeHttpAnswer::Kind::kConnectionError) {
    FinishExchangeWithConnectionError(exchange, answer.error);
  } else {
    FinishExchangeWithStatus(exchange, answer.status, answer.body);
  }
}

double FakeHttpTransport::Now() const {
  if (clock_) return clock_->NowSeconds();
  if (Engine* engine = Engine::CurrentOrNull()) return engine->time().monotonic().NowSeconds();
  return MonotonicClock().NowSeconds();
}

void FakeHttpTransport::Start(std::shared_ptr<HttpExchange> exchange) {
  size_t record = Record(*exchange, false);
  FakeHttpAnswer answer = Choose(sent_[record]);
  // Never() carries after_frames 0, so without the test of its kind it would be delivered at once.
  if (answer.kind != FakeHttpAnswer::Kind::kNever && answer.after_frames <= 0) {
    Deliver(*exchange, answer, record);
    return;
  }
  int frames = answer.after_frames;
  // With the clock at 10.0 s, a limit of 1500 ms gives 11.5. No limit gives infinity, which no
  // clock reading reaches.
  double deadline = exchange->time_limit > std::chrono::milliseconds::zero()
                        ? Now() + std::chrono::duration<double>(exchange->time_limit).count()
                        : std::numeric_limits<double>::infinity();
  pending_.push_back({std::move(exchange), std::move(answer), frames, record, deadline});
}

void FakeHttpTransport::Abandon(HttpExchange& exchange) {
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const Pending& p) { return p.exchange.get() == &exchange; });
  if (it == pending_.end()) return;
  if (it->record < sent_.size()) sent_[it->record].abandoned = true;
  pending_.erase(it);
}

void FakeHttpTransport::Pump() {
  ++pumps_;
  // Delivered in send order; a delivery may start or abandon requests, so work on a copy.
  double now = pending_.empty() ? 0 : Now();
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // An answer with after_frames 1 drops to 0 and is due at the first Pump, one with 3 at the
    // third. If the answer and the deadline fall on the same Pump, the answer wins.
    bool answered = it->answer.kind != FakeHttpAnswer::Kind::kNever && --it->frames_left <= 0;
    if (answered || now >= it->deadline) {
      if (!answered) {
        // Curl's words for its whole-exchange limit.
        it->answer = FakeHttpAnswer::ConnectionError("Timeout was reached");
        if (it->record < sent_.size()) sent_[it->record].timed_out = true;
      }
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& pending : due) Deliver(*pending.exchange, pending.answer, pending.record);
}

// Nothing is waited for: after_frames and the limit are ignored, and a kNever answer ends the
// exchange as timed out straight away.
bool FakeHttpTransport::SendBlocking(HttpExchange& exchange, std::chrono::milliseconds) {
  size_t record = Record(exchange, true);
  FakeHttpAnswer answer = Choose(sent_[record]);
  if (answer.kind == FakeHttpAnswer::Kind::kNever) {
    FinishExchangeWithConnectionError(exchange, "Request timeout");
    return false;
  }
  Deliver(exchange, answer, record);
  return true;
}

}  // namespace engine

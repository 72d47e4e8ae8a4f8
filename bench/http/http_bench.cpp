// Requests through the engine's HTTP client against a loopback server, and a plain libcurl multi
// loop on the same server with the same concurrency, so the client's own cost shows as a ratio:
//   client_1000     1,000 GETs, at most 50 in flight, one engine frame per Tick, frames back to
//   back client_60fps    the same with frames 1/60 s apart, as in the game: shows the frames a
//   request
//                   waits for its answer (frames_per_request) more than the client's own cost
//   curl_1000       the same through a bare curl multi handle waiting in curl_multi_poll
//   ratios          both in turn on one server; client_over_curl is the client's time over curl's
//   pump_idle       one pump while 50 transfers wait on a server that has not answered
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/http/curl_transport.h"
#include "engine/http/http_client.h"
#include "engine/http/http_request.h"
#include "httplib.h"

namespace {

constexpr int kTotal = 1000;
constexpr int kInFlight = 50;

class Server {
 public:
  Server() {
    // A kept connection holds a worker while it waits for its next request: room for the
    // client's 50 and curl's 50 at once.
    server_.new_task_queue = [] { return new httplib::ThreadPool(128); };
    server_.set_keep_alive_max_count(100000);
    // The library listens with a backlog of five, which 50 clients connecting at once overflow
    // (the dropped connections then wait for the client's SYN retry): widen it after binding.
    server_.set_socket_options([this](socket_t socket) {
      httplib::default_socket_options(socket);
      int on = 1;
      ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // accepted ones inherit it
      listen_socket_ = socket;
    });
    server_.Get("/item", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(512, 'x'), "application/json");
    });
    server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      released_cv_.wait(lock, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (listen_socket_ >= 0) ::listen(listen_socket_, 1024);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so wait for it.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~Server() {
    Release();
    server_.stop();
    thread_.join();
  }
  std::string Url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    released_cv_.notify_all();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  int listen_socket_ = -1;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Batch {
  double seconds = 0;
  int64_t frames = 0;
  int64_t failures = 0;
};

// The game's way: requests started and their answers taken in the update phase of a frame, the
// engine ticking one frame after another.
class ClientLoop {
 public:
  ClientLoop(std::string url, double frame_seconds)
      : url_(std::move(url)),
        frame_seconds_(frame_seconds),
        transport_(std::make_shared<engine::CurlHttpTransport>()),
        client_(engine_, transport_) {
    engine_.AddSystem(engine::FramePhase::kUpdate, [this] { Update(); });
  }

  Batch Run() {
    batch_ = Batch{};
    started_ = 0;
    finished_ = 0;
    double start = Now();
    double next_frame = start;
    while (finished_ < kTotal) {
      engine_.Tick(1.0f / 60.0f);
      ++batch_.frames;
      if (frame_seconds_ > 0) {
        next_frame += frame_seconds_;
        double wait = next_frame - Now();
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      }
    }
    batch_.seconds = Now() - start;
    return batch_;
  }

 private:
  void Update() {
    for (auto it = running_.begin(); it != running_.end();) {
      if (it->is_done()) {
        if (!it->is_success()) ++batch_.failures;
        it = running_.erase(it);
        ++finished_;
      } else {
        ++it;
      }
    }
    while (started_ < kTotal && static_cast<int>(running_.size()) < kInFlight) {
      running_.push_back(engine::HttpRequest::Get(url_));
      running_.back().Send();
      ++started_;
    }
  }

  std::string url_;
  double frame_seconds_;
  engine::Engine engine_;
  std::shared_ptr<engine::CurlHttpTransport> transport_;
  engine::HttpClient client_;
  std::deque<engine::HttpRequest> running_;
  Batch batch_;
  int started_ = 0;
  int finished_ = 0;
};

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// What a program that only fetches would write: one multi handle, a fresh easy handle per
// request (as the client makes), waiting in curl_multi_poll instead of ticking frames.
class CurlLoop {
 public:
  CurlLoop(std::string url, double /*frame_seconds*/)
      : url_(std::move(url)), multi_(curl_multi_init()) {}
  ~CurlLoop() { curl_multi_cleanup(multi_); }
  CurlLoop(const CurlLoop&) = delete;
  CurlLoop& operator=(const CurlLoop&) = delete;

  Batch Run() {
    Batch batch;
    double start = Now();
    int started = 0;
    int finished = 0;
    int active = 0;
    while (finished < kTotal) {
      while (started < kTotal && active < kInFlight) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
        curl_multi_add_handle(multi_, easy);
        ++started;
        ++active;
      }
      int running = 0;
      curl_multi_perform(multi_, &running);
      int queued = 0;
      bool any_done = false;
      while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        if (message->data.result != CURLE_OK || status != 200) ++batch.failures;
        CURL* easy = message->easy_handle;
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        --active;
        ++finished;
        any_done = true;
      }
      if (!any_done) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
      ++batch.frames;
    }
    batch.seconds = Now() - start;
    return batch;
  }

 private:
  std::string url_;
  CURLM* multi_;
};

// Batches of one loop against its own server; frame_seconds 0 runs frames back to back.
template <class Loop>
void BM_Batches(benchmark::State& state, double frame_seconds) {
  Server server;
  Loop loop(server.Url("/item"), frame_seconds);
  int64_t frames = 0;
  int64_t failures = 0;
  for (auto _ : state) {
    Batch batch = loop.Run();
    frames += batch.frames;
    failures += batch.failures;
  }
  double batches = static_cast<double>(state.iterations());
  state.counters["requests_per_second"] =
      benchmark::Counter(kTotal * batches, benchmark::Counter::kIsRate);
  state.counters["loops_per_batch"] = static_cast<double>(frames) / batches;
  // Frames (or curl loop turns) from a request's start to its answer.
  state.counters["frames_per_request"] =
      static_cast<double>(frames) * kInFlight / (kTotal * batches);
  state.counters["failures"] = static_cast<double>(failures);
}
void BM_Client(benchmark::State& state, double frame_seconds) {
  BM_Batches<ClientLoop>(state, frame_seconds);
}
void BM_Curl(benchmark::State& state) { BM_Batches<CurlLoop>(state, 0); }
BENCHMARK_CAPTURE(BM_Client, back_to_back, 0.0)
    ->Name("client_1000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Client, sixty_fps, 1.0 / 60.0)
    ->Name("client_60fps")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Curl)->Name("curl_1000")->Unit(benchmark::kMillisecond)->UseRealTime();

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Both loops in turn against one server, so the ratio comes from the same moments of a busy
// machine; the medians are reported.
void BM_Ratios(benchmark::State& state) {
  Server server;
  ClientLoop client(server.Url("/item"), 0);
  CurlLoop curl(server.Url("/item"), 0);
  std::vector<double> client_seconds, curl_seconds;
  int64_t failures = 0;
  for (auto _ : state) {
    Batch a = client.Run();
    Batch b = curl.Run();
    client_seconds.push_back(a.seconds);
    curl_seconds.push_back(b.seconds);
    failures += a.failures + b.failures;
    state.SetIterationTime(a.seconds + b.seconds);
  }
  double mc = Median(client_seconds);
  double mu = Median(curl_seconds);
  state.counters["client_rps"] = kTotal / mc;
  state.counters["curl_rps"] = kTotal / mu;
  state.counters["client_over_curl"] = mc / mu;
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_Ratios)->Name("ratios")->UseManualTime()->Iterations(30)->Unit(
    benchmark::kMillisecond);

void BM_PumpFiftyIdleTransfers(benchmark::State& state) {
  Server server;
  auto transport = std::make_shared<engine::CurlHttpTransport>();
  std::vector<engine::HttpRequest> requests;
  for (int i = 0; i < 50; ++i) {
    requests.push_back(engine::HttpRequest::Get(server.Url("/hold")));
    requests.back().SetTransport(transport);
    requests.back().Send();
  }
  // Let every transfer connect and send, so what is measured is the idle poll.
  for (int i = 0; i < 200; ++i) {
    transport->Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto _ : state) transport->Pump();
  state.counters["transfers"] = static_cast<double>(transport->in_flight());
  state.counters["per_transfer"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 50,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  server.Release();
  requests.clear();
}
BENCHMARK(BM_PumpFiftyIdleTransfers)->Name("pump_idle");

}  // namespace

int main(int argc, char** argv) {
  engine::SetLogSink([](engine::LogLevel, std::string_view) {});
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  engine::SetLogSink({});
  return 0;
}

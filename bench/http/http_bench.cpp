// Requests through the per-frame pump against a loopback server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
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

class Server {
 public:
  Server() {
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(100000);
    server_.Get("/item", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(512, 'x'), "application/json");
    });
    server_.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      released_cv_.wait(lock, [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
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
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

// 1,000 requests, at most 50 in flight, each frame one Tick of the engine.
void BM_ThousandRequestsFiftyInFlight(benchmark::State& state) {
  engine::SetLogSink([](engine::LogLevel, std::string_view) {});
  Server server;
  engine::Engine engine;
  auto transport = std::make_shared<engine::CurlHttpTransport>();
  engine::HttpClient client(engine, transport);
  const std::string url = server.Url("/item");
  constexpr int kTotal = 1000;
  constexpr int kInFlight = 50;
  int64_t frames = 0;
  int64_t failures = 0;
  for (auto _ : state) {
    std::deque<engine::HttpRequest> running;
    int started = 0;
    int finished = 0;
    while (finished < kTotal) {
      while (started < kTotal && static_cast<int>(running.size()) < kInFlight) {
        running.push_back(engine::HttpRequest::Get(url));
        running.back().Send();
        ++started;
      }
      engine.Tick(1.0f / 60.0f);
      ++frames;
      for (auto it = running.begin(); it != running.end();) {
        if (it->is_done()) {
          if (!it->is_success()) ++failures;
          it = running.erase(it);
          ++finished;
        } else {
          ++it;
        }
      }
    }
  }
  state.counters["requests_per_second"] = benchmark::Counter(
      static_cast<double>(kTotal) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["frames_per_batch"] = static_cast<double>(frames) / state.iterations();
  state.counters["failures"] = static_cast<double>(failures);
  engine::SetLogSink({});
}
BENCHMARK(BM_ThousandRequestsFiftyInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of one pump while 50 transfers wait on a server that has not answered yet.
void BM_PumpFiftyIdleTransfers(benchmark::State& state) {
  engine::SetLogSink([](engine::LogLevel, std::string_view) {});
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
  engine::SetLogSink({});
}
BENCHMARK(BM_PumpFiftyIdleTransfers);

}  // namespace

BENCHMARK_MAIN();

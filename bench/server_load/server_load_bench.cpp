// The stand-in server under load: 64 keep-alive clients sending a mix of reads and writes, once
// with the world in memory only and once saved to a state file, in one run so the two compare.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "server/lib/server.h"

namespace {

// Each client has its own thread and sends its requests one after another, so one run makes 64 *
// 200 = 12,800 requests.
constexpr int kClients = 64;
constexpr int kRequestsPerClient = 200;
constexpr int kWritesPerTen = 3;  // three writes in every ten requests

struct Figures {
  double requests_per_second = 0;
  double p99_ms = 0;
  int failures = 0;
};

// Starts a new server, loads it from all clients at once and merges their latencies. If the server
// does not start, the figures stay at zero.
Figures RunLoad(const std::filesystem::path& state_file) {
  server::ServerOptions options;
  options.seed = 3;
  options.fast_password_hashing = true;
  options.state_file = state_file;
  server::Server server(options);
  if (!server.Start(0)) return {};
  std::vector<server::Server::Credentials> players;
  // Guests are made before the clock starts. The vector does not change afterwards, so the threads
  // can read it without a lock.
  for (int i = 0; i < kClients; ++i) players.push_back(server.CreateGuest());

  // One list per client, all in place before the threads start. Each thread appends only to its
  // own, so no lock is needed; the failure count is shared and therefore atomic.
  std::vector<std::vector<double>> latencies(kClients);
  std::atomic<int> failures{0};
  auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // c is captured by value because the loop goes on changing it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    clients.emplace_back([&, c] {
      const auto& me = players[static_cast<size_t>(c)];
      std::string base = "/api/v1/user/" + std::to_string(me.user_id);
      std::string token = "?api_token=" + me.token + "&buildVersion=1";
      httplib::Client client("127.0.0.1", server.port());
      client.set_keep_alive(true);
      latencies[static_cast<size_t>(c)].reserve(kRequestsPerClient);
      for (int i = 0; i < kRequestsPerClient; ++i) {
        auto sent = std::chrono::steady_clock::now();
        // Requests 0, 1 and 2 of every ten are writes, sending no, yes, no. That makes 60 writes
        // and 140 reads per client.
        httplib::Result result =
            i % 10 < kWritesPerTen ? client.Post((base + "/personalizedads" + token).c_str(),
                                                 httplib::Params{{"option", i % 2 ? "yes" : "no"}})
                                   : client.Get((base + token).c_str());
        auto took = std::chrono::steady_clock::now() - sent;
        // A request without any response gives an empty result, so that is tested before the
        // status is read. Failed requests still count in the latencies.
        if (!result || result->status != 200) ++failures;
        latencies[static_cast<size_t>(c)].push_back(
            std::chrono::duration<double, std::milli>(took).count());
      }
    });
  }
  for (auto& client : clients) client.join();
  // Read after the last join and before Stop, so shutting down does not lower the rate.
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  server.Stop();

  std::vector<double> all;
  for (const auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
  std::sort(all.begin(), all.end());
  Figures figures;
  figures.requests_per_second = static_cast<double>(all.size()) / seconds;
  // With 12,800 sorted values the index is 12,672, which leaves 127 slower requests above it. The
  // index stays below the size for any non-empty list.
  figures.p99_ms = all.empty() ? 0 : all[all.size() * 99 / 100];
  figures.failures = failures;
  return figures;
}

void BM_MixedLoadWithAndWithoutState(benchmark::State& state) {
  // The process id keeps benchmarks running at the same time out of each other's folder.
  auto folder = std::filesystem::temp_directory_path() /
                ("quillora-load-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Figures memory, saved;
  for (auto _ : state) {
    memory = RunLoad({});
    // Any file from an earlier pass is deleted so that the saved run starts without one. A missing
    // file is not an error here.
    std::filesystem::remove(folder / "world.json");
    saved = RunLoad(folder / "world.json");
  }
  std::filesystem::remove_all(folder);
  state.counters["rps_memory"] = memory.requests_per_second;
  state.counters["p99_ms_memory"] = memory.p99_ms;
  state.counters["rps_state"] = saved.requests_per_second;
  state.counters["p99_ms_state"] = saved.p99_ms;
  // A memory run with a zero rate gives 0 instead of a division by zero.
  state.counters["rps_ratio_state_to_memory"] =
      memory.requests_per_second > 0 ? saved.requests_per_second / memory.requests_per_second : 0;
  state.counters["failures"] = memory.failures + saved.failures;
}
// One iteration already holds both full loads. Real time is used because the work happens in other
// threads while this one waits in join.
BENCHMARK(BM_MixedLoadWithAndWithoutState)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Bounds the time a worker waits for one slow client: a connection that takes longer than the
// limit to send a request (its headers and body, or the start of the next request after an
// answer) is shut down, which ends the read the worker waits in.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace server {

class ConnectionGuard {
 public:
  explicit ConnectionGuard(std::chrono::milliseconds read_limit);
  ~ConnectionGuard();
  ConnectionGuard(const ConnectionGuard&) = delete;
  ConnectionGuard& operator=(const ConnectionGuard&) = delete;

  // Called on the accepting thread right after a connection to `local_port` was accepted: finds
  // its socket and starts its clock. Returns a ticket for Run.
  uint64_t Accepted(int local_port);
  // Runs a worker's job for the connection of `ticket`; Handling marks the time in between
  // (the request is read, it is being answered) on the job's thread.
  void Run(uint64_t ticket, const std::function<void()>& job);
  // On a worker: the request is read (the clock stops) or answered (it starts again).
  static void Handling(bool on);

 private:
  struct Connection {
    int fd = -1;
    uint64_t inode = 0;
    std::atomic<int64_t> reading_since{0};  // steady-clock nanoseconds; 0 while answering
  };
  void Watch();

  const std::chrono::milliseconds read_limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  uint64_t next_ticket_ = 1;
  std::map<uint64_t, std::shared_ptr<Connection>> connections_;
  std::thread watcher_;
};

}  // namespace server

/*
 * Keeps a start time for each accepted connection and lets a watcher thread shut down sockets
 * whose read has lasted too long. Accepted files the connection under a ticket, Run ties that
 * record to the worker's thread, and Handling, called from within the job, stops or restarts its
 * clock. The mutex covers the map, the tickets and the stop flag; the clock is atomic because
 * Handling writes it without the lock.
 */
#include "server/lib/connection_guard.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>

namespace server {

namespace {

// Set only while Run executes a job on this thread; elsewhere it is null and Handling does
// nothing.
thread_local std::atomic<int64_t>* t_reading_since = nullptr;

int64_t NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Returns 0 for a closed descriptor or one that is no socket.
uint64_t InodeOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return 0;
  return static_cast<uint64_t>(info.st_ino);
}

// The port is in host byte order; -1 stands for failure or another address family and equals no
// real port.
int LocalPort(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET) {
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  if (address.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  }
  return -1;
}

// Tells a connection from the listening socket, which has the same local port but no peer.
bool Connected(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

}  // namespace

ConnectionGuard::ConnectionGuard(std::chrono::milliseconds read_limit) : read_limit_(read_limit) {
  watcher_ = std::thread([this] { Watch(); });
}

ConnectionGuard::~ConnectionGuard() {
  {
    // The flag changes under the lock so that the watcher can't miss it between its test and its
    // wait.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  watcher_.join();
}

uint64_t ConnectionGuard::Accepted(int local_port) {
  // The library hands over only the job, so the new socket is found among the process's open
  // ones: served on our port, connected, and not known yet (an inode tells a reused number).
  std::set<std::pair<int, uint64_t>> known;
  std::lock_guard lock(mutex_);
  for (const auto& [ticket, connection] : connections_) {
    known.emplace(connection->fd, connection->inode);
  }
  auto connection = std::make_shared<Connection>();
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (dirent* entry = ::readdir(folder)) {
      char* end = nullptr;
      long fd = std::strtol(entry->d_name, &end, 10);
      // Skips "." and "..", which hold no number, and the descriptor that opendir itself opened.
      if (end == entry->d_name || *end != '\0' || fd == ::dirfd(folder)) continue;
      uint64_t inode = InodeOf(static_cast<int>(fd));
      if (inode == 0 || known.count({static_cast<int>(fd), inode}) != 0) continue;
      if (LocalPort(static_cast<int>(fd)) != local_port || !Connected(static_cast<int>(fd))) {
        continue;
      }
      connection->fd = static_cast<int>(fd);
      connection->inode = inode;
      break;
    }
    ::closedir(folder);
  }
  // The clock starts before a worker takes the job, so time spent queued counts. If no socket was
  // found, fd stays -1: the ticket still works, but the watcher passes it over.
  connection->reading_since = NowNanoseconds();
  uint64_t ticket = next_ticket_++;
  connections_[ticket] = std::move(connection);
  return ticket;
}

void ConnectionGuard::Run(uint64_t ticket, const std::function<void()>& job) {
  // This shared copy keeps the clock valid for the thread-local pointer while the job runs without
  // the lock.
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard lock(mutex_);
    auto it = connections_.find(ticket);
    if (it != connections_.end()) connection = it->second;
  }
  t_reading_since = connection ? &connection->reading_since : nullptr;
  job();
  t_reading_since = nullptr;
  std::lock_guard lock(mutex_);
  connections_.erase(ticket);
}

void ConnectionGuard::Handling(bool on) {
  if (t_reading_since) *t_reading_since = on ? 0 : NowNanoseconds();
}

void ConnectionGuard::Watch() {
  // Scans ten times per limit, but at most about every 10 ms: a limit of 5000 ms is checked every
  // 500 ms, so a shutdown may come that much late.
  const auto step = std::max(std::chrono::milliseconds(10), read_limit_ / 10);
  const int64_t limit = std::chrono::duration_cast<std::chrono::nanoseconds>(read_limit_).count();
  std::unique_lock lock(mutex_);
  while (!stop_) {
    wake_.wait_for(lock, step);
    int64_t now = NowNanoseconds();
    for (auto& [ticket, connection] : connections_) {
      int64_t since = connection->reading_since;
      if (connection->fd < 0 || since == 0 || now - since < limit) continue;
      // Still the same socket (the number may have been closed and reused meanwhile).
      if (InodeOf(connection->fd) != connection->inode) continue;
      ::shutdown(connection->fd, SHUT_RDWR);
      // Zero keeps later scans from shutting it down again. The descriptor stays open for its
      // owner to close, and Run removes the record.
      connection->reading_since = 0;
    }
  }
}

}  // namespace server

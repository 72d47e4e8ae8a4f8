#include "server/lib/http_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace server {

namespace {

using Clock = std::chrono::steady_clock;

// What the handlers tell the connection they run on.
struct ConnectionState {
  std::chrono::milliseconds limit{0};
  Clock::time_point deadline = Clock::time_point::max();  // max while a handler answers
  bool handled = false;                                   // one of our handlers took the request
  bool close_after = false;
};

thread_local ConnectionState* t_connection = nullptr;

std::chrono::milliseconds Duration(time_t seconds, time_t microseconds) {
  return std::chrono::milliseconds(seconds * 1000 + microseconds / 1000);
}

void AddressOf(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  int got = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                 : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ip.clear();
  port = -1;
  if (got != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// One connection's socket with a read buffer that lives as long as the connection.
class KeptStream : public httplib::Stream {
 public:
  KeptStream(int fd, const ConnectionState& state, std::chrono::milliseconds read_timeout,
             std::chrono::milliseconds write_timeout)
      : fd_(fd), state_(state), read_timeout_(read_timeout), write_timeout_(write_timeout) {}

  bool HasBuffered() const { return begin_ < end_; }

  // Waits at most `timeout` (and never past the deadline) for `events`; true when they came.
  bool Wait(short events, std::chrono::milliseconds timeout) const {
    for (;;) {
      auto now = Clock::now();
      if (state_.deadline != Clock::time_point::max()) {
        if (now >= state_.deadline) return false;
        timeout =
            std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(state_.deadline - now));
      }
      pollfd wait{fd_, events, 0};
      int ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
      if (ready > 0) return true;
      if (ready == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  bool is_readable() const override { return HasBuffered() || Wait(POLLIN, read_timeout_); }
  bool is_writable() const override { return Wait(POLLOUT, write_timeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (!HasBuffered()) {
      if (!is_readable()) return -1;
      ssize_t got;
      do {
        got = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return got;
      begin_ = 0;
      end_ = static_cast<size_t>(got);
    }
    size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_.data() + begin_, n);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t sent;
    do {
      sent = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(fd_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    AddressOf(fd_, false, ip, port);
  }
  socket_t socket() const override { return fd_; }

 private:
  int fd_;
  const ConnectionState& state_;
  std::chrono::milliseconds read_timeout_, write_timeout_;
  std::array<char, 16384> buffer_{};
  size_t begin_ = 0, end_ = 0;
};

}  // namespace

void HttpServer::Answering(bool on) {
  if (!t_connection) return;
  t_connection->handled = true;
  t_connection->deadline = on ? Clock::time_point::max() : Clock::now() + t_connection->limit;
}

void HttpServer::CloseAfterAnswer() {
  if (t_connection) t_connection->close_after = true;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  ConnectionState state;
  t_connection = &state;
  KeptStream stream(sock, state, Duration(read_timeout_sec_, read_timeout_usec_),
                    Duration(write_timeout_sec_, write_timeout_usec_));
  const auto idle_limit = std::chrono::seconds(keep_alive_timeout_sec_);
  bool ok = false;
  for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    // The next request must arrive, and be read, within the limit.
    auto start = Clock::now();
    state = ConnectionState{};
    state.limit = read_limit_;
    state.deadline = start + read_limit_;
    bool arrived = stream.HasBuffered();
    while (!arrived && svr_sock_ != INVALID_SOCKET && Clock::now() - start < idle_limit) {
      // Short waits, so that a stopping server does not wait for its idle connections.
      if (!stream.Wait(POLLIN, std::chrono::milliseconds(100))) {
        if (Clock::now() >= state.deadline) break;
        continue;
      }
      arrived = true;
    }
    if (!arrived) break;
    bool closed = false;
    ok = process_request(stream, left == 1, closed, nullptr);
    // An answer the library gave by itself (a request it could not parse, a method we do not
    // serve) may leave part of the request unread, so the connection ends there too.
    if (!ok || closed || state.close_after || !state.handled) break;
  }
  t_connection = nullptr;
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace server

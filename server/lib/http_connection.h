// The HTTP library's server with kept connections read through one buffered stream each.
//
// The library makes a new stream for every request of a kept connection, and whatever that stream
// had read ahead (the requests a client pipelined behind the first) was lost with it. Here one
// stream serves every request of a connection, so pipelined requests are answered in order. The
// stream also bounds the time a worker waits for a slow client: reading one request (its headers
// and body, or the start of the next request after an answer) and writing one answer each share
// one time limit, after which the connection is closed.
#pragma once

#include <httplib.h>

#include <chrono>

namespace server {

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(std::chrono::milliseconds read_limit) : read_limit_(read_limit) {}

  // Called by a handler on its worker: the request is read and is being answered (the clock
  // stops), or the answer is ready (the clock starts again, for writing it).
  static void Answering(bool on);
  // Called by a handler on its worker: the connection ends after this answer, because the request
  // left bytes behind that must not be read as the next request.
  static void CloseAfterAnswer();

 private:
  bool process_and_close_socket(socket_t sock) override;

  const std::chrono::milliseconds read_limit_;
};

}  // namespace server

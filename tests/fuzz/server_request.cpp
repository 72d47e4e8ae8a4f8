// The stand-in server's request handling in-process: the input is "METHOD TARGET" on its first
// line and the form body after it, split and decoded as the HTTP front does, then answered by
// the route table. "{token}" and "{user}" stand for a signed-in guest, so the seeds reach the
// handlers behind the token checks. A JSON answer must be well-formed JSON.
#include <rapidjson/document.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/lib/routes.h"
#include "server/lib/server.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Stand {
  Stand() {
    server::ServerOptions options;
    options.fast_password_hashing = true;
    options.tool_token = "tool-token";
    options.receipt_key = "receipt-key";
    server = std::make_unique<server::Server>(options);
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    server->SetClock(now);
    server->WithWorld([&](server::World& world) { world.Seed(1, server->NowUnix()); });
    guest = server->CreateGuest();
  }
  std::unique_ptr<server::Server> server;
  server::Server::Credentials guest;
};

std::string Fill(std::string_view text, const server::Server::Credentials& guest) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 7, "{token}") == 0) {
      out += guest.token;
      i += 7;
    } else if (text.compare(i, 6, "{user}") == 0) {
      out += std::to_string(guest.user_id);
      i += 6;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLogs();
  static Stand stand;
  std::string input = Fill(fuzz::Text(data, size), stand.guest);
  size_t line_end = input.find('\n');
  std::string line = input.substr(0, line_end);
  std::string body = line_end == std::string::npos ? std::string() : input.substr(line_end + 1);
  size_t space = line.find(' ');
  if (space == std::string::npos) return 0;

  server::Request request;
  request.method = line.substr(0, space);
  if (!server::ParseTarget(line.substr(space + 1), request.segments, request.query)) return 0;
  if (request.method != "GET") {
    std::vector<std::string> no_segments;  // a form body has the shape of a query
    if (!server::ParseTarget("?" + body, no_segments, request.form)) return 0;
  }
  server::Response response;
  try {
    response = stand.server->Dispatch(request);
  } catch (const std::exception&) {
    return 0;  // the HTTP front answers 500
  }
  if (response.content_type == "application/json" && !response.drop) {
    rapidjson::Document document;
    document.Parse(response.body.data(), response.body.size());
    if (document.HasParseError()) __builtin_trap();
  }
  return 0;
}

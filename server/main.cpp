// quillora-server: the stand-in game, content and social-graph server on loopback.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "server/lib/server.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::cerr << "usage: quillora-server [--port N] [--seed N] [--state FILE] [--content DIR]\n"
               "settings from the environment: QUILLORA_TOOL_TOKEN, QUILLORA_RECEIPT_KEY,\n"
               "  QUILLORA_APPLE_PUBLIC_KEY, QUILLORA_APPLE_AUDIENCE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  server::ServerOptions options;
  options.log_to_stderr = true;
  int port = 8080;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    char* end = nullptr;
    if (flag == "--port") {
      long number = std::strtol(value.c_str(), &end, 10);
      if (*end != '\0' || number < 0 || number > 65535) return Usage();
      port = static_cast<int>(number);
    } else if (flag == "--seed") {
      unsigned long long number = std::strtoull(value.c_str(), &end, 10);
      if (*end != '\0') return Usage();
      options.seed = number;
    } else if (flag == "--state") {
      options.state_file = value;
    } else if (flag == "--content") {
      options.content_dir = value;
    } else {
      return Usage();
    }
  }
  if (const char* tool = std::getenv("QUILLORA_TOOL_TOKEN")) options.tool_token = tool;
  if (const char* key = std::getenv("QUILLORA_RECEIPT_KEY")) options.receipt_key = key;
  if (const char* key = std::getenv("QUILLORA_APPLE_PUBLIC_KEY")) options.apple_public_key = key;
  if (const char* app = std::getenv("QUILLORA_APPLE_AUDIENCE")) options.apple_audience = app;

  server::Server server(options);
  std::string error;
  if (!server.Start(port, &error)) {
    std::cerr << "quillora-server: " << error << "\n";
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) {
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  server.Stop();
  return 0;
}

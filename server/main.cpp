// quillora-server: the stand-in game, content and social-graph server on loopback.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/identity/apple_identity.h"
#include "server/lib/server.h"
#include "server/lib/server_arguments.h"

namespace {

// Runs the server until it is told to stop, or prints a new key pair and exits. Settings come from
// the command line, then the environment, and must be complete before the server object is built
// from them. The main thread then waits on g_stop, the one value it shares with the signal
// handler.
volatile std::sig_atomic_t g_stop = 0;

// Only sets a flag, since a handler can interrupt code that holds a lock.
void OnSignal(int) { g_stop = 1; }

int Usage() {
  std::cerr
      << "usage: quillora-server [--port N] [--seed N] [--state FILE] [--content DIR]\n"
         "       quillora-server --make-apple-key   (prints a signing key and its public key)\n"
         "settings from the environment: QUILLORA_TOOL_TOKEN, QUILLORA_RECEIPT_KEY, "
         "QUILLORA_SOCIAL_TOKEN,\n"
         "  QUILLORA_APPLE_PUBLIC_KEY, QUILLORA_APPLE_AUDIENCE\n";
  return 2;
}

// A key pair for the sign-in stand-in and this server: "<signing key> <public key>".
int MakeAppleKey() {
  std::string seed = engine::identity::MakeAppleSigningSeed();
  std::string public_key = engine::identity::ApplePublicKeyFromSeed(seed);
  if (public_key.empty()) {
    std::cerr << "quillora-server: no key could be made\n";
    return 1;
  }
  std::cout << seed << " " << public_key << "\n";
  // Flushing here turns a failed write into exit status 1.
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--make-apple-key") return MakeAppleKey();
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  server::ServerArguments parsed;
  std::string error;
  if (!server::ParseServerArguments(arguments, &parsed, &error)) {
    std::cerr << "quillora-server: " << error << "\n";
    return Usage();
  }
  server::ServerOptions& options = parsed.options;
  options.log_to_stderr = true;
  // An unset variable gives null and leaves the parsed option alone; one set to empty text still
  // replaces it.
  if (const char* tool = std::getenv("QUILLORA_TOOL_TOKEN")) options.tool_token = tool;
  if (const char* key = std::getenv("QUILLORA_RECEIPT_KEY")) options.receipt_key = key;
  if (const char* token = std::getenv("QUILLORA_SOCIAL_TOKEN")) options.social_demo_token = token;
  if (const char* key = std::getenv("QUILLORA_APPLE_PUBLIC_KEY")) options.apple_public_key = key;
  if (const char* app = std::getenv("QUILLORA_APPLE_AUDIENCE")) options.apple_audience = app;

  server::Server server(options);
  if (!server.Start(parsed.port, &error)) {
    std::cerr << "quillora-server: " << error << "\n";
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) {
    // 100,000,000 ns is 0.1 s, the longest a stop goes unnoticed if the signal lands just before
    // the sleep or on another thread.
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  server.Stop();
  return 0;
}

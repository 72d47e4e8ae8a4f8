#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct AppOptions {
  bool headless = false;
  std::optional<long long> frames;  // run this many frames, then exit 0
  std::string data_dir;             // empty: the XDG folders
  std::string server_url;           // empty: the built-in default
  std::string platform = "android";
  std::string screenshot_dir;
  std::string demo;  // "gfx" or "ui": show an engine demo scene instead of the game
  bool help = false;
};

struct ParseResult {
  AppOptions options;
  std::string error;  // empty when the command line was fine
  bool ok() const { return error.empty(); }
};

// Accepts "--flag value" and "--flag=value".
ParseResult ParseArgs(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace app

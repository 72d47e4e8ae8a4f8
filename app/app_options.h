#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/io/app_folders.h"
#include "game/net/settings.h"

namespace app {

struct AppOptions {
  bool headless = false;
  std::optional<long long> frames;  // run this many frames, then exit 0
  std::string data_dir;             // empty: the XDG folders
  // The generated client resources (built-in sprites, interface pictures, sounds); empty: none.
  std::string client_dir;
  std::string server_url;  // empty: the built-in default; no trailing '/'
  std::string launch_url;  // the address the game is opened with (a link)
  std::string platform = "android";
  std::string screenshot_dir;
  std::string demo;  // "gfx" or "ui": show an engine demo scene instead of the game
  // A developer test scene loaded instead of the log-in ("DressingRoom", "Debug"), or one that
  // runs on its own ("MysteryBox").
  std::string scene;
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

// The build's configuration with what the command line changes: the game, content and graph
// servers all at --server, and the platform.
game::net::ClientConfig ClientConfigFor(const AppOptions& options,
                                        game::net::ClientConfig base = {});
// The launch address goes to the deep-link stand-in, as when a player follows a link in.
void HandOverLaunchUrl(const AppOptions& options);
// The folders of this run: below --data-dir, else the XDG ones.
engine::AppFolders AppFoldersFor(const AppOptions& options,
                                 const engine::AppFolders::EnvLookup& env = {});

}  // namespace app

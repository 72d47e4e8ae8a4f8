#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The per-user folders of the application.
struct AppFolders {
  std::filesystem::path data;             // preferences, credentials
  std::filesystem::path cache;            // device cache (downloads kept between runs)
  std::filesystem::path temporary_cache;  // scratch files, may be wiped at any time

  // Reads an environment variable; returns nullptr when it is not set.
  using EnvLookup = std::function<const char*(const char* name)>;

  // With a non-empty `data_dir` (the --data-dir setting) everything lives below it:
  // <dir>/data, <dir>/cache, <dir>/tmp. Otherwise the XDG base folders are used:
  // $XDG_DATA_HOME/<app> (default ~/.local/share/<app>) and $XDG_CACHE_HOME/<app>
  // (default ~/.cache/<app>), the temporary cache in <cache>/tmp. Relative XDG values are
  // ignored, as the XDG rules ask.
  static AppFolders Resolve(std::string_view data_dir, std::string_view app_name = "quillora",
                            const EnvLookup& env = {});

  // Creates the three folders owner-only (0700). Returns false with the reason in *error.
  bool Create(std::string* error = nullptr) const;
};

}  // namespace engine

/*
 * Works out where an application keeps its data, cache and scratch files, and makes those folders.
 * Resolve only computes paths, from an explicit root or from the environment, and creates nothing;
 * Create then makes the folders on disk.
 */
#include "engine/io/app_folders.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace engine {
namespace {

// Unset, empty and relative values all come back as an empty path, which Resolve takes as the sign
// to use its default.
std::filesystem::path AbsoluteVar(const AppFolders::EnvLookup& env, const char* name) {
  const char* value = env(name);
  if (value == nullptr || value[0] != '/') return {};
  return std::filesystem::path(value);
}

}  // namespace

AppFolders AppFolders::Resolve(std::string_view data_dir, std::string_view app_name,
                               const EnvLookup& env_in) {
  // An empty std::function tests as false, so the process environment is used unless the caller
  // passes a lookup of its own.
  EnvLookup env = env_in ? env_in : EnvLookup([](const char* name) { return std::getenv(name); });
  AppFolders folders;
  if (!data_dir.empty()) {
    std::filesystem::path root(data_dir);
    folders.data = root / "data";
    folders.cache = root / "cache";
    folders.temporary_cache = root / "tmp";
    return folders;
  }
  std::filesystem::path home = AbsoluteVar(env, "HOME");
  if (home.empty()) {
    LogWarning("HOME is not set; keeping application data below the working folder");
    home = std::filesystem::current_path();
  }
  std::filesystem::path data_home = AbsoluteVar(env, "XDG_DATA_HOME");
  if (data_home.empty()) data_home = home / ".local" / "share";
  std::filesystem::path cache_home = AbsoluteVar(env, "XDG_CACHE_HOME");
  if (cache_home.empty()) cache_home = home / ".cache";
  folders.data = data_home / std::string(app_name);
  folders.cache = cache_home / std::string(app_name);
  folders.temporary_cache = folders.cache / "tmp";
  return folders;
}

bool AppFolders::Create(std::string* error) const {
  // Stops at the first failure; folders made before it stay.
  for (const auto* folder : {&data, &cache, &temporary_cache}) {
    if (!CreateFolders(*folder, /*owner_only=*/true, error)) return false;
  }
  return true;
}

}  // namespace engine

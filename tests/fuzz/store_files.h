// One folder per fuzz process for the store targets, removed when the process ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fuzz {

// The first StoreFolder call makes a uniquely named temporary folder and later calls return the
// same path, where the store targets put each input with WriteWhole.
inline const std::filesystem::path& StoreFolder() {
  static const std::filesystem::path kFolder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillora-fuzz-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(StoreFolder(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return kFolder;
}

// Truncating keeps the tail of a longer earlier input out of the file.
inline void WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz

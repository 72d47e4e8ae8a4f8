#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Reads a whole file. Returns nullopt (and the reason in *error) when it cannot be read.
std::optional<std::string> ReadFileToString(const std::filesystem::path& path,
                                            std::string* error = nullptr);

// Creates a folder and its missing parents; folders this call creates are owner-only (0700).
// With `owner_only` the last folder is also narrowed to 0700 when it already exists.
bool CreateFolders(const std::filesystem::path& path, bool owner_only,
                   std::string* error = nullptr);

// Writes a file so that readers see either the old or the new contents, never a mix:
// the data goes to a temporary file next to the target, is flushed to disk, and then
// renamed over the target. Destroying the writer before Commit leaves the old file as it was.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool Open(const std::filesystem::path& target, mode_t mode = 0600);
  bool Append(std::string_view data);
  bool Commit();
  void Discard();

  const std::string& error() const { return error_; }
  const std::filesystem::path& temporary_path() const { return temporary_; }

 private:
  bool Fail(std::string what);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::string error_;
};

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data,
                     std::string* error = nullptr, mode_t mode = 0600);

}  // namespace engine

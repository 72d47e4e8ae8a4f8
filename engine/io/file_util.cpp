/*
 * Reads whole files, creates folder chains and replaces files in one step. An AtomicFileWriter
 * goes through Open, Append and Commit; system call failures on the way pass through Fail, which
 * records the reason and removes the temporary file. WriteFileAtomic runs that sequence for data
 * already in memory.
 */
#include "engine/io/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// Reads errno, so call it before anything else that may change it, such as close.
std::string ErrnoText(std::string_view what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// Makes a rename in the folder durable, as far as possible: failures are ignored. An empty path,
// the parent of a bare file name, means the working folder.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::optional<std::string> ReadFileToString(const std::filesystem::path& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, ErrnoText("cannot open", path));
    return std::nullopt;
  }
  std::string out;
  char buffer[16384];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so it is simply repeated.
      if (errno == EINTR) continue;
      SetError(error, ErrnoText("cannot read", path));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

bool CreateFolders(const std::filesystem::path& path, bool owner_only, std::string* error) {
  if (path.empty()) {
    SetError(error, "empty folder path");
    return false;
  }
  std::filesystem::path current;
  // "/a/b" is tried as "/", "/a" and "/a/b". EEXIST is also what a plain file gives, which is why
  // the result is checked with stat afterwards.
  for (const auto& part : path) {
    current /= part;
    if (::mkdir(current.c_str(), 0700) != 0 && errno != EEXIST) {
      SetError(error, ErrnoText("cannot create folder", current));
      return false;
    }
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    SetError(error, "not a folder: " + path.string());
    return false;
  }
  if (owner_only && (info.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    SetError(error, ErrnoText("cannot restrict folder", path));
    return false;
  }
  return true;
}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Fail(std::string what) {
  error_ = std::move(what);
  // Discard leaves error_ alone, so the reason outlives the cleanup.
  Discard();
  return false;
}

bool AtomicFileWriter::Open(const std::filesystem::path& target, mode_t mode) {
  Discard();
  error_.clear();
  target_ = target;
  // The temporary file sits beside the target because rename cannot cross file systems. mkostemp
  // fills in the X's in place and so needs a writable, terminated buffer.
  std::string pattern = target.string() + ".tmp.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return Fail(ErrnoText("cannot create temporary file for", target));
  temporary_ = name.data();
  // fchmod is not subject to the umask, so the file gets exactly `mode`.
  if (::fchmod(fd_, mode) != 0) return Fail(ErrnoText("cannot set mode of", temporary_));
  return true;
}

bool AtomicFileWriter::Append(std::string_view data) {
  if (fd_ < 0) {
    error_ = "writer is not open";
    return false;
  }
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(ErrnoText("cannot write", temporary_));
    }
    // write may take only part of the data: if it accepts 10000 of 16384 bytes, the loop goes on
    // with the other 6384.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool AtomicFileWriter::Commit() {
  if (fd_ < 0) {
    // Keeps the reason of an earlier failed Open or Append.
    if (error_.empty()) error_ = "writer is not open";
    return false;
  }
  if (::fsync(fd_) != 0) return Fail(ErrnoText("cannot flush", temporary_));
  int fd = fd_;
  // Cleared before closing, so that Discard cannot close the descriptor a second time if close
  // fails.
  fd_ = -1;
  if (::close(fd) != 0) return Fail(ErrnoText("cannot close", temporary_));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return Fail(ErrnoText("cannot replace", target_));
  }
  // The temporary name no longer exists after the rename; clearing it keeps Discard from unlinking
  // it.
  temporary_.clear();
  SyncFolder(target_.parent_path());
  return true;
}

void AtomicFileWriter::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data, std::string* error,
                     mode_t mode) {
  AtomicFileWriter writer;
  if (writer.Open(path, mode) && writer.Append(data) && writer.Commit()) return true;
  SetError(error, writer.error());
  return false;
}

}  // namespace engine

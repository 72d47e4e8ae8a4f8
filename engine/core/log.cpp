/*
 * Sends log lines from any thread to one replaceable process-wide sink, or to stderr when that
 * sink is empty. The shorthand functions funnel into LogAt, which copies the sink under a mutex
 * and then calls the copy. LogCapture installs a sink that appends to a mutex-guarded list and
 * puts the former sink back when it dies. RedactUrl stands apart and is pure text work.
 */
#include "engine/core/log.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

namespace engine {
namespace {

// A function-local static is built on first use, and thread-safely, so logging from another file's
// static constructor finds a ready mutex.
std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& CurrentSink() {
  static LogSink sink;
  return sink;
}

void WriteDefault(LogLevel level, std::string_view message) {
  // A string_view need not end in a null character, so the precision argument bounds the read.
  std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
               message.data());
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kLog:
      return "log";
    case LogLevel::kWarning:
      return "warning";
    case LogLevel::kError:
      return "error";
  }
  // Reached only by a value outside the enum, for example one cast from an int.
  return "log";
}

void LogAt(LogLevel level, std::string_view message) {
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    sink = CurrentSink();
  }
  // Called outside the lock so a sink may log or swap sinks itself.
  if (sink) {
    sink(level, message);
  } else {
    WriteDefault(level, message);
  }
}

void Log(std::string_view message) { LogAt(LogLevel::kLog, message); }
void LogWarning(std::string_view message) { LogAt(LogLevel::kWarning, message); }
void LogError(std::string_view message) { LogAt(LogLevel::kError, message); }

LogSink SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  LogSink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

struct LogCapture::State {
  mutable std::mutex mutex;
  std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
  // The sink holds a weak pointer because LogAt may still be running a copy of it in another
  // thread after the capture is gone. Locking it either keeps State alive for the append or drops
  // the line.
  std::weak_ptr<State> weak = state_;
  previous_ = SetLogSink([weak](LogLevel level, std::string_view message) {
    if (auto state = weak.lock()) {
      std::lock_guard<std::mutex> lock(state->mutex);
      state->entries.push_back({level, std::string(message)});
    }
  });
}

// Puts back what was current at construction, so nested captures must end in reverse order.
LogCapture::~LogCapture() { SetLogSink(std::move(previous_)); }

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->entries;
}

// Case-sensitive substring search; an empty text matches as soon as one entry exists.
bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  for (const LogEntry& entry : state_->entries) {
    if (entry.message.find(text) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  for (const LogEntry& entry : state_->entries) {
    if (entry.level == level && entry.message.find(text) != std::string::npos) return true;
  }
  return false;
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  size_t count = 0;
  for (const LogEntry& entry : state_->entries) {
    if (entry.level == level) ++count;
  }
  return count;
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->entries.clear();
}

// Copies the text through but skips the value after a listed name. In "?API_TOKEN=abc&x=1" the
// name is copied in its own case, "abc" is skipped and copying resumes at '&', giving
// "?API_TOKEN=&x=1".
std::string RedactUrl(std::string_view url) {
  // Lower case: matched without regard to case. The item tool sends its token as accessToken.
  static constexpr std::string_view kSecretNames[] = {
      "api_token=", "access_token=", "accesstoken="};
  std::string out;
  out.reserve(url.size());
  size_t i = 0;
  while (i < url.size()) {
    // A parameter starts at the beginning or after a separator.
    bool at_param_start = i == 0 || url[i - 1] == '?' || url[i - 1] == '&' || url[i - 1] == ';' ||
                          url[i - 1] == '#' || url[i - 1] == ' ' || url[i - 1] == '\n';
    bool matched = false;
    if (at_param_start) {
      for (std::string_view name : kSecretNames) {
        // The length check keeps url[i + k] inside the text when a name is cut off at the end.
        if (url.size() - i >= name.size()) {
          bool equal = true;
          for (size_t k = 0; k < name.size(); ++k) {
            if (std::tolower(static_cast<unsigned char>(url[i + k])) != name[k]) {
              equal = false;
              break;
            }
          }
          if (equal) {
            out.append(url.substr(i, name.size()));
            i += name.size();
            while (i < url.size() && url[i] != '&' && url[i] != ';' && url[i] != '#' &&
                   url[i] != ' ' && url[i] != '\n' && url[i] != '\t' && url[i] != '"' &&
                   url[i] != '\'') {
              ++i;
            }
            matched = true;
            break;
          }
        }
      }
    }
    if (!matched) {
      out.push_back(url[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace engine

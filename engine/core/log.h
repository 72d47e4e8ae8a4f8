#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { kLog, kWarning, kError };

const char* LogLevelName(LogLevel level);

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);
void LogAt(LogLevel level, std::string_view message);

using LogSink = std::function<void(LogLevel, std::string_view)>;

// Replaces the process-wide sink; an empty sink restores the default (stderr).
// Returns the previous sink. Thread-safe: lines may come from any thread.
LogSink SetLogSink(LogSink sink);

struct LogEntry {
  LogLevel level;
  std::string message;
};

// Collects every line while alive (tests); restores the previous sink on destruction.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const;
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(LogLevel level) const;
  void Clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
  LogSink previous_;
};

// Blanks the values of the api_token and access_token parameters:
// "https://h/p?api_token=abc&x=1" -> "https://h/p?api_token=&x=1".
// The parameter names stay, so a logged address still shows which were sent.
std::string RedactUrl(std::string_view url);

}  // namespace engine

// The game's two JSON readers and its writer, over the records' member lists.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/json/json.h"

namespace game::model {

// Every report of the general reader begins with this text.
inline constexpr std::string_view kJsonErrorPrefix = "ERROR IN JSON! Cannot deserialize user. ";

// Where the general reader's reports go. The server client connects the remote log here; until
// then reports are captured.
class JsonErrorReporter {
 public:
  virtual ~JsonErrorReporter() = default;
  // `message` begins with kJsonErrorPrefix and never quotes a value of the answer.
  virtual void Report(std::string_view message) = 0;
};

// Keeps the latest reports (at most `capacity`).
class CapturingJsonErrorReporter : public JsonErrorReporter {
 public:
  explicit CapturingJsonErrorReporter(size_t capacity = 64) : capacity_(capacity) {}
  void Report(std::string_view message) override;
  std::vector<std::string> messages() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  size_t capacity_;
  std::vector<std::string> messages_;
};

// The reporter in use (never null); by default a CapturingJsonErrorReporter.
std::shared_ptr<JsonErrorReporter> CurrentJsonErrorReporter();
// Installs a reporter (null restores the default) and returns the previous one.
std::shared_ptr<JsonErrorReporter> SetJsonErrorReporter(
    std::shared_ptr<JsonErrorReporter> reporter);

// Installs a reporter for a scope (tests), restoring the previous one after.
class ScopedJsonErrorReporter {
 public:
  explicit ScopedJsonErrorReporter(std::shared_ptr<JsonErrorReporter> reporter)
      : previous_(SetJsonErrorReporter(std::move(reporter))) {}
  ~ScopedJsonErrorReporter() { SetJsonErrorReporter(std::move(previous_)); }
  ScopedJsonErrorReporter(const ScopedJsonErrorReporter&) = delete;
  ScopedJsonErrorReporter& operator=(const ScopedJsonErrorReporter&) = delete;

 private:
  std::shared_ptr<JsonErrorReporter> previous_;
};

namespace internal {
const engine::json::MemberErrorHandler& GeneralReaderHandler();
}  // namespace internal

// General reader: names without regard to case, nulls and unknown members skipped, a member that
// fails keeps its value and is reported. A text that cannot be read at all is reported and gives
// null; the text "null" gives null without a report.
template <class T>
std::shared_ptr<T> FromJson(std::string_view text) {
  std::shared_ptr<T> record;
  if (!engine::json::ReadGeneral(text, record, internal::GeneralReaderHandler())) return nullptr;
  return record;
}

// Fills an existing record (its shared lists and records in place). With `released`, the lists
// and maps it replaces are handed there for the caller to free later, not freed during the read.
template <class T>
bool PopulateFromJson(std::string_view text, T& record,
                      engine::json::ReleasedValues* released = nullptr) {
  return engine::json::ReadGeneral(text, record, internal::GeneralReaderHandler(), released);
}

// Strict reader: exact names; throws engine::json::JsonError on a bad text or a wrong type.
template <class T>
std::shared_ptr<T> FromJsonStrict(std::string_view text) {
  auto record = std::make_shared<T>();
  std::string error;
  if (!engine::json::ReadStrict(text, *record, &error)) throw engine::json::JsonError(error);
  return record;
}

// Strict reader without exceptions: null on failure, with the reason in `error`.
template <class T>
std::shared_ptr<T> TryFromJsonStrict(std::string_view text, std::string* error = nullptr) {
  auto record = std::make_shared<T>();
  if (!engine::json::ReadStrict(text, *record, error)) return nullptr;
  return record;
}

// Writer: members in declaration order, compact.
template <class T>
std::string ToJson(const T& record) {
  return engine::json::Write(record);
}

}  // namespace game::model

// A record's readers and writer (its codec and entry points) are compiled once, in its group's
// json_instances_*.cpp, instead of in every file that reads or writes it or a record holding it:
// its header declares them with QUILLORA_JSON_EXTERN, that file defines them with
// QUILLORA_JSON_INSTANTIATE (both outside any namespace).
#define QUILLORA_JSON_ENTRY_POINTS(kind, T)                                                        \
  QUILLORA_JSON_RECORD_CODEC(kind, T);                                                             \
  kind std::shared_ptr<T> game::model::FromJson<T>(std::string_view);                              \
  kind bool game::model::PopulateFromJson<T>(std::string_view, T&, engine::json::ReleasedValues*); \
  kind std::shared_ptr<T> game::model::FromJsonStrict<T>(std::string_view);                        \
  kind std::shared_ptr<T> game::model::TryFromJsonStrict<T>(std::string_view, std::string*);       \
  kind std::string game::model::ToJson<T>(const T&)
#define QUILLORA_JSON_EXTERN(T) QUILLORA_JSON_ENTRY_POINTS(extern template, T)
#define QUILLORA_JSON_INSTANTIATE(T) QUILLORA_JSON_ENTRY_POINTS(template, T)

/*
 * Routes the general reader's error messages to the log and then to one process-wide reporter, a
 * capturing one at first. Both accessors hold ReporterMutex while they touch the shared slot, and
 * Report runs on a copied pointer after that lock is released.
 */
#include "game/model/json.h"

#include "engine/core/log.h"

namespace game::model {
namespace {

std::mutex& ReporterMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<JsonErrorReporter>& ReporterSlot() {
  static std::shared_ptr<JsonErrorReporter> reporter =
      std::make_shared<CapturingJsonErrorReporter>();
  return reporter;
}

}  // namespace

void CapturingJsonErrorReporter::Report(std::string_view message) {
  std::lock_guard lock(mutex_);
  if (capacity_ == 0) return;
  // Drops the oldest report to make room. The zero-capacity return above must come first, since
  // erasing from an empty vector is undefined.
  if (messages_.size() >= capacity_) messages_.erase(messages_.begin());
  messages_.emplace_back(message);
}

std::vector<std::string> CapturingJsonErrorReporter::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

void CapturingJsonErrorReporter::Clear() {
  std::lock_guard lock(mutex_);
  messages_.clear();
}

std::shared_ptr<JsonErrorReporter> CurrentJsonErrorReporter() {
  std::lock_guard lock(ReporterMutex());
  return ReporterSlot();
}

std::shared_ptr<JsonErrorReporter> SetJsonErrorReporter(
    std::shared_ptr<JsonErrorReporter> reporter) {
  std::lock_guard lock(ReporterMutex());
  if (!reporter) reporter = std::make_shared<CapturingJsonErrorReporter>();
  // After the swap the parameter holds the previous reporter, which goes back to the caller.
  std::swap(reporter, ReporterSlot());
  return reporter;
}

namespace internal {

const engine::json::MemberErrorHandler& GeneralReaderHandler() {
  static const engine::json::MemberErrorHandler kHandler = [](std::string_view message) {
    std::string report(kJsonErrorPrefix);
    report += message;
    engine::LogWarning(report);
    CurrentJsonErrorReporter()->Report(report);
  };
  return kHandler;
}

}  // namespace internal

}  // namespace game::model

/*
 * Keeps two process-wide stores: a map of functions keyed by object and name, and a log of calls
 * made towards the page. Call finds and runs a registered function, while CallPage only appends to
 * the log, which grows until it is cleared. The driver sends through Call and keeps its own record
 * of every attempt.
 */
#include "platform/web_page/host_page.h"

#include "engine/core/log.h"

namespace platform {
namespace {

using Key = std::pair<std::string, std::string>;

std::map<Key, HostPage::EntryPoint, std::less<>>& EntryPoints() {
  // Built on first use, so registering works even from another file's static initialiser.
  static std::map<Key, HostPage::EntryPoint, std::less<>> entry_points;
  return entry_points;
}

std::vector<HostPage::CallOut>& CallsOut() {
  static std::vector<HostPage::CallOut> calls;
  return calls;
}

}  // namespace

void HostPage::Register(std::string_view object, std::string_view name, EntryPoint entry_point) {
  EntryPoints()[Key(object, name)] = std::move(entry_point);
}

void HostPage::Unregister(std::string_view object) {
  auto& entry_points = EntryPoints();
  for (auto it = entry_points.begin(); it != entry_points.end();) {
    // erase returns the following element, so the loop must not step again after a removal.
    it = it->first.first == object ? entry_points.erase(it) : std::next(it);
  }
}

bool HostPage::HasEntryPoint(std::string_view object, std::string_view name) {
  return EntryPoints().contains(Key(object, name));
}

bool HostPage::Call(std::string_view object, std::string_view name, const std::string& argument) {
  auto& entry_points = EntryPoints();
  auto it = entry_points.find(Key(object, name));
  // A name registered with an empty function is refused here, though HasEntryPoint still reports
  // it.
  if (it == entry_points.end() || !it->second) {
    engine::LogWarning("The page called " + std::string(object) + "." + std::string(name) +
                       ", which the game does not offer");
    return false;
  }
  // A copy: the entry point may register or unregister others.
  EntryPoint entry_point = it->second;
  entry_point(argument);
  return true;
}

void HostPage::CallPage(std::string_view function, std::string_view argument) {
  CallsOut().push_back({std::string(function), std::string(argument)});
}

const std::vector<HostPage::CallOut>& HostPage::calls_out() { return CallsOut(); }
void HostPage::ClearCallsOut() { CallsOut().clear(); }

bool HostPageDriver::Send(std::string_view object, std::string_view name,
                          const std::string& argument) {
  Sent sent{std::string(object), std::string(name), argument, false};
  sent.delivered = HostPage::Call(object, name, argument);
  // Stored only after the call, so a Send nested in the entry point is recorded first.
  sent_.push_back(std::move(sent));
  return sent_.back().delivered;
}

}  // namespace platform

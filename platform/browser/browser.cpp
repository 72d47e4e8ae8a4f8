/*
 * Hands out the process's browser: the pointer given to SetCurrent, which is not owned here, or,
 * when that is null, a LocalBrowser created on first use and kept until exit.
 */
#include "platform/browser/browser.h"

#include "engine/core/log.h"

namespace platform {
namespace {
Browser* current_browser = nullptr;

LocalBrowser& ProcessBrowser() {
  static LocalBrowser browser;
  return browser;
}
}  // namespace

Browser& Browser::Current() {
  return current_browser != nullptr ? *current_browser : ProcessBrowser();
}

void Browser::SetCurrent(Browser* browser) { current_browser = browser; }

void LocalBrowser::OpenUrl(const std::string& url) {
  engine::Log("Opening in the browser: " + engine::RedactUrl(url));
  opened_.push_back(url);
}

}  // namespace platform

// The address the application was opened with and the links that reach it while it runs.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace platform {

class DeepLinkSource {
 public:
  virtual ~DeepLinkSource() = default;

  // Empty when the application was started without a link.
  virtual std::string LaunchUrl() const = 0;
  // Raised with the address of every link that reaches the running application.
  engine::Event<std::string> DeepLinkActivated;

  // The source of this run: the one set, else the process's local stand-in.
  static DeepLinkSource& Current();
  static void SetCurrent(DeepLinkSource* source);
};

// The stand-in: the launch address comes from the run's settings (--launch-url) or a test, and
// a test opens later links with Activate.
class LocalDeepLinkSource : public DeepLinkSource {
 public:
  LocalDeepLinkSource() = default;
  explicit LocalDeepLinkSource(std::string launch_url) : launch_url_(std::move(launch_url)) {}

  std::string LaunchUrl() const override { return launch_url_; }
  void SetLaunchUrl(std::string url) { launch_url_ = std::move(url); }
  // A link reaches the running application.
  void Activate(const std::string& url) { DeepLinkActivated.Raise(url); }

 private:
  std::string launch_url_;
};

// The process's local stand-in, which app/ fills from "--launch-url".
LocalDeepLinkSource& LocalDeepLinks();
void SetLaunchUrl(std::string_view url);

}  // namespace platform

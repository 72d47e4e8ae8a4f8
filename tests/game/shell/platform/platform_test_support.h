// The boot scene with the run-long object and the platform hooks over the fake transport, a
// "Login" and a "Home" scene to make active, and the platform stand-ins set for the test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "game/model/enums.h"
#include "game/net/settings.h"
#include "game/shell/platform/system_message_seam.h"
#include "platform/deep_links/deep_link_source.h"
#include "tests/support/shell_world.h"

namespace game::shell::testing {

class PlatformWorld : public ShellWorld {
 public:
  PlatformWorld() {
    platform::DeepLinkSource::SetCurrent(&links);
    for (const char* scene : {"Login", "Home"}) engine_.scenes().Register(scene, [](auto&) {});
    SystemMessageSeam::SetShower([this](std::string_view text, model::SystemMessageType type) {
      messages.emplace_back(std::string(text), type);
    });
  }
  ~PlatformWorld() {
    SystemMessageSeam::SetShower(nullptr);
    platform::DeepLinkSource::SetCurrent(nullptr);
  }

  // Loads a game scene on top of the boot scene and waits until it is active.
  void MakeActive(std::string_view scene) {
    if (scene == "Persistent") return;
    engine_.scenes().LoadSceneAsync(scene);
    Tick(2);
  }
  std::vector<std::string> SentUrls() const {
    std::vector<std::string> urls;
    for (const auto& request : transport->sent()) {
      if (request.url.find("/app/log") == std::string::npos) urls.push_back(request.url);
    }
    return urls;
  }

  platform::LocalDeepLinkSource links;
  std::vector<std::pair<std::string, model::SystemMessageType>> messages;
};

}  // namespace game::shell::testing

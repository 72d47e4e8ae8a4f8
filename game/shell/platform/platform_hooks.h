// The platform hooks of the boot scene "Persistent", made in the order the run needs them: after
// the run-long object and before the scene-change component, so a launch link is held before
// "Login" loads.
#pragma once

#include "engine/core/game_object.h"

namespace game::shell {

class DeepLinksManager;
class FacebookManager;
class FirebaseAnalyticsManager;
class WebglCanvasBindings;

struct PlatformHookComponents {
  DeepLinksManager* deep_links = nullptr;
  FacebookManager* friends_cache = nullptr;
  FirebaseAnalyticsManager* analytics = nullptr;
  WebglCanvasBindings* bridge = nullptr;
};

// Makes one child object of `parent` per hook, in this order: the deep-link component, the
// friends cache, analytics and the web-page bridge (whose object carries the name the host page
// calls).
PlatformHookComponents AddPlatformHookComponents(engine::GameObject& parent);

}  // namespace game::shell

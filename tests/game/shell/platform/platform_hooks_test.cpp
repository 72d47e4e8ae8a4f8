/*
 * Builds the boot scene as the game would, with the platform components under the GameManager
 * object, and follows each hook once from outside. The launch link must end up in the deep link
 * component, messages from the host page must reach their objects by name, and analytics must
 * finish its check over two frames. The sources are set before the scene loads, because the
 * components read them while being created.
 */
#include "game/shell/platform/platform_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/shell/game_manager.h"
#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/shell/platform/firebase_analytics_manager.h"
#include "game/shell/platform/webgl_canvas_bindings.h"
#include "platform/analytics/analytics_service.h"
#include "platform/deep_links/deep_link_source.h"
#include "platform/web_page/host_page.h"
#include "tests/support/net_world.h"

namespace game::shell {
namespace {

TEST(PlatformHooks, BootSceneHoldsTheLaunchLinkAndOffersTheEntryPoints) {
  net::testing::NetWorld world;
  platform::LocalDeepLinkSource links(
      "quillora://open?qlrefcat=fashionshowjoin&showId=9&fbrefcat=publish");
  platform::DeepLinkSource::SetCurrent(&links);
  platform::LocalAnalyticsService analytics;
  platform::ScopedAnalyticsService analytics_scope(&analytics);

  // Filled inside the scene's loader by reference, so it can be read only after LoadBoot has run.
  PlatformHookComponents hooks;
  std::vector<std::string> names;
  world.engine_.scenes().Register("Persistent", [&](engine::Scene&) {
    engine::GameObject* root = engine::GameObject::Create("GameManager");
    root->AddComponent<GameManager>();
    hooks = AddPlatformHookComponents(*root);
    for (engine::Transform* child : root->transform().children()) {
      names.push_back(child->game_object().name());
    }
  });
  world.engine_.scenes().LoadBoot("Persistent");

  // Compares names and order, so an added, missing or moved child fails.
  EXPECT_EQ(names, (std::vector<std::string>{"DeepLinksManager", "FacebookManager",
                                             "FirebaseAnalyticsManager", "WebglCanvasBindings"}));
  ASSERT_NE(hooks.deep_links, nullptr);
  EXPECT_EQ(DeepLinksManager::Instance(), hooks.deep_links);
  EXPECT_EQ(FacebookManager::Instance(), hooks.friends_cache);
  EXPECT_EQ(hooks.deep_links->gameLaunchFashionShowId, 9);

  platform::HostPageDriver page;
  // The page addresses an object by name and passes text; "12" has to arrive as the number 12.
  EXPECT_TRUE(page.Send("GameManager", "SetGameLaunchLookBookId", "12"));
  EXPECT_EQ(hooks.deep_links->gameLaunchLookBookId, 12);
  EXPECT_TRUE(page.Send("WebglCanvasBindings", "OnWebglBooleanFunction", "1"));

  world.Tick(1);  // analytics starts its check
  // The answer comes from another thread, so it is awaited here and applied by the following
  // frame.
  analytics.WaitForAnswers();
  world.Tick(1);
  EXPECT_TRUE(FirebaseAnalyticsManager::IsInitialized());

  // The source is a local variable, so the global pointer is cleared before it goes out of scope.
  platform::DeepLinkSource::SetCurrent(nullptr);
}

}  // namespace
}  // namespace game::shell

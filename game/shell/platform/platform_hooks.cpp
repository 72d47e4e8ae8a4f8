/*
 * Builds the platform hooks, giving each component a child object of its own under one parent. The
 * statements run in creation order, so moving one changes the boot order. The returned pointers
 * are plain ones, and deleting through them is not the caller's task.
 */
#include "game/shell/platform/platform_hooks.h"

#include <string>

#include "game/shell/platform/deep_links_manager.h"
#include "game/shell/platform/facebook_manager.h"
#include "game/shell/platform/firebase_analytics_manager.h"
#include "game/shell/platform/webgl_canvas_bindings.h"

namespace game::shell {
namespace {

template <class T>
T* AddOnChild(engine::GameObject& parent, std::string_view name) {
  // The parent's transform makes the new object its child; the name is set at creation, before the
  // component is added.
  return engine::GameObject::Create(name, &parent.transform())->AddComponent<T>();
}

}  // namespace

PlatformHookComponents AddPlatformHookComponents(engine::GameObject& parent) {
  PlatformHookComponents hooks;
  hooks.deep_links = AddOnChild<DeepLinksManager>(parent, "DeepLinksManager");
  hooks.friends_cache = AddOnChild<FacebookManager>(parent, "FacebookManager");
  hooks.analytics = AddOnChild<FirebaseAnalyticsManager>(parent, "FirebaseAnalyticsManager");
  hooks.bridge = AddOnChild<WebglCanvasBindings>(parent, WebglCanvasBindings::BindingsObject);
  return hooks;
}

}  // namespace game::shell

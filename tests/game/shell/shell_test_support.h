// A boot scene with the run-long object over the request test world, and a scene-change double.
#pragma once

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/gfx/graphics.h"
#include "engine/http/fake_http_transport.h"
#include "game/shell/game_manager.h"
#include "game/shell/scene_controls.h"
#include "tests/game/net/net_test_support.h"

namespace game::shell::testing {

// The reference screen of the screens, 1280 by 720.
inline engine::GraphicsOptions ReferenceScreen() {
  engine::GraphicsOptions options;
  options.screen_width = 1280;
  options.screen_height = 720;
  return options;
}

class FakeSceneControls : public SceneControls {
 public:
  struct Load {
    std::string scene;
    SceneParameters parameters;
  };
  void FadeAndLoadScene(std::string_view scene_name, SceneParameters parameters) override {
    loads.push_back({std::string(scene_name), std::move(parameters)});
  }
  void PlayLoadingAnimation(std::string_view message) override {
    shown.push_back(std::string(message));
    overlay_visible = true;
  }
  void StopLoadingAnimation() override {
    ++hidden;
    overlay_visible = false;
  }
  void HideFadingImageIfNecessary() override { ++fader_hidden; }

  std::vector<std::string> LoadedScenes() const {
    std::vector<std::string> scenes;
    for (const Load& load : loads) scenes.push_back(load.scene);
    return scenes;
  }

  std::vector<Load> loads;
  std::vector<std::string> shown;
  int hidden = 0;
  int fader_hidden = 0;
  bool overlay_visible = false;
};

// The boot scene "Persistent" holding the run-long object, with the fake transport behind it.
class ShellWorld : public net::testing::NetWorld {
 public:
  ShellWorld() {
    transport->Route("/app/log", engine::FakeHttpAnswer::Ok());
    engine_.scenes().Register("Persistent", [this](engine::Scene&) {
      engine::GameObject* object = engine::GameObject::Create("GameManager");
      manager = object->AddComponent<GameManager>();
      manager->SetSceneControlsManager(&scene_controls);
    });
    engine_.scenes().LoadBoot("Persistent");
  }

  // The first request other than a remote log post.
  std::string FirstRequestUrl() const { return FirstRequest() ? FirstRequest()->url : ""; }
  std::string FirstRequestBody() const { return FirstRequest() ? FirstRequest()->body : ""; }
  const engine::RecordedHttpRequest* FirstRequest() const {
    for (const auto& request : transport->sent()) {
      if (request.url.find("/app/log") == std::string::npos) return &request;
    }
    return nullptr;
  }

  FakeSceneControls scene_controls;
  GameManager* manager = nullptr;
};

}  // namespace game::shell::testing

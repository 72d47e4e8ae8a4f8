// What the web entry points need of the log-in scene: its controller registers here while the
// scene is loaded, so the page's access token can start the loading.
#pragma once

namespace game::shell {

class LoginControllerLink {
 public:
  virtual ~LoginControllerLink() = default;
  // Loads the start-up batch and the catalogue, then routes to the first scene.
  virtual void PreloadData() = 0;

  // The controller of the loaded log-in scene; none while no log-in scene is loaded.
  static LoginControllerLink* Instance();
  static void SetInstance(LoginControllerLink* controller);
};

}  // namespace game::shell

// Every scene and run-long screen of the client, registered in one place so the app and the
// end-to-end tests start the same game. Each subsystem adds its line here.
#pragma once

#include <string_view>

#include "game/shell/scenes/shell_scenes.h"

namespace engine {
class SceneManager;
}

namespace game::client {

// Registers the scenes of every subsystem, then the shell's ("Persistent", "Login" and the plain
// "Home" where no subsystem has one), and adds the run-long screens to the boot scene.
void RegisterClientScenes(engine::SceneManager& scenes, shell::ShellSceneOptions options);

// The run-long screens of the later subsystems (closet, panels, ...), added to the boot scene.
void AddPersistentScreens();

// A scene that can run on its own, without the boot scene's run-long objects ("MysteryBox"):
// registers it and gives true; any other name registers nothing.
bool RegisterStandAloneScene(engine::SceneManager& scenes, std::string_view name);

}  // namespace game::client

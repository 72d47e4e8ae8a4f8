// The scenes of the application shell: the boot scene "Persistent" with the run-long
// components, the log-in scene "Login", and a plain "Home" until the store screens replace it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class GameObject;
class SceneManager;
}  // namespace engine

namespace game::model {
class CatalogueFetcher;
}

namespace game::shell {

struct ShellSceneOptions {
  // Where the catalogue is cached (the data folder's cache).
  std::filesystem::path catalogue_cache_folder;
  // None: the HTTP fetcher.
  std::shared_ptr<model::CatalogueFetcher> catalogue_fetcher;
  float fade_duration = 0.1f;
  // The scene loaded first; empty: "Login" (a developer test scene with --scene).
  std::string starting_scene;
  // Run last while the boot scene is built: the run-long screens of later subsystems (the closet).
  std::function<void()> add_persistent_screens;
};

// Registers "Persistent", "Login" and "Home" (unless a later subsystem has registered it).
void RegisterShellScenes(engine::SceneManager& scenes, ShellSceneOptions options);

// Adds the run-long components of the deep links, the friends cache, analytics and the web-page
// bridge to the boot scene's object, in this order, after the run-long object.
void AddPlatformHooks(engine::GameObject& persistent);

}  // namespace game::shell

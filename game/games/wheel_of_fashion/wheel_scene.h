// The scene "WheelOfFashion" and the wheel's free-spin notice of the boot scene.
#pragma once

namespace engine {
class SceneManager;
}

namespace game::games {

inline constexpr char kWheelOfFashionScene[] = "WheelOfFashion";

// Registers the scene; the calendar's banners, deep links and the launch routing change to it.
void RegisterWheelOfFashionScene(engine::SceneManager& scenes);
// Builds the scene's objects into the scene being built.
void BuildWheelOfFashionScene();
// The free-spin notice, a run-long screen of the boot scene.
void AddWheelOfFashionPopups();

}  // namespace game::games

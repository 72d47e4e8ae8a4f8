// What every side-game screen does the same way: sounds, the loading overlay, scene changes,
// the scene's input block and the show clock.
#pragma once

#include <functional>
#include <string_view>

#include "engine/routine/routine.h"
#include "game/model/fashion_show.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace game::games {

// Shows or hides an object (nothing for none).
void SetShown(engine::GameObject* object, bool shown);
void SetShown(engine::Component* component, bool shown);

void PlayClick();
void PlayMenuClick();
// The loading overlay with an empty text, and its end.
void PlayOverlay();
void StopOverlay();
void ChangeScene(std::string_view scene);
// The scene change component's tap block (nothing without one).
void BlockSceneInput(bool block);
// Time left of a show by the engine's wall clock.
model::DictionaryFashionShow::Duration TimeLeft(const model::DictionaryFashionShow& show);
// Runs `request` to its end, then `after`, however the request ended (also when it called no
// callback), so no overlay or spinner waits for good.
engine::Routine AfterRequest(engine::Routine request, std::function<void()> after);

}  // namespace game::games

// The prize picture both the wheel and the slot machine send flying: it waits with its glow on,
// the glow fades, then it shrinks on its way to where the prize went and goes away.
#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/routine/routine.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace game::games {

inline constexpr float kFlightHoldSeconds = 1.5f;
inline constexpr float kFlightGlowSeconds = 0.5f;
inline constexpr float kFlightSeconds = 0.4f;
inline constexpr float kFlightEndScale = 0.35f;
// Where the picture ends, from the target's own position.
inline constexpr engine::Vector3 kFlightLanding{20, -20, 0};

// The glow's alpha from 1 down by 5 per second, once a frame, until it is 0.
engine::Routine FadeLights(engine::Ref<engine::Image> lights);

// The flight of a made picture: it waits, `hide_lights` fades its glow, it waits again, then it
// flies to `destination` (none: where it stands) and `animation_complete` runs when it lands.
engine::Routine FlyReward(engine::Ref<engine::GameObject> view,
                          engine::Ref<engine::GameObject> destination,
                          std::function<void()> hide_lights,
                          std::function<void()> animation_complete);

// Moves `view` to `destination` + kFlightLanding and scales it to kFlightEndScale, both over
// kFlightSeconds with sine ease-out; `on_scaled` runs when the scaling ends.
void StartFlightTweens(engine::GameObject& view, engine::Vector3 destination,
                       std::function<void()> on_scaled);

}  // namespace game::games

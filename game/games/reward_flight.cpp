/*
 * Runs the last seconds of a prize picture as coroutines. FlyReward does the waiting and then
 * hands over to StartFlightTweens, whose scale tween reports the end. FadeLights is not called
 * from here: the caller's `hide_lights` starts it beside the flight.
 */
#include "game/games/reward_flight.h"

#include <algorithm>
#include <utility>

#include "engine/anim/tween.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"

namespace game::games {

engine::Routine FadeLights(engine::Ref<engine::Image> lights) {
  float alpha = 1;
  while (lights) {
    engine::Color color = lights->color();
    color.a = alpha;
    lights->SetColor(color);
    if (alpha <= 0) co_return;
    co_await engine::NextFrame();
    // The clamp keeps a long frame from writing a negative alpha. A full fade takes about 0.2 s,
    // well inside the 0.5 s wait that follows `hide_lights`.
    alpha = std::clamp(alpha - 5 * engine::Engine::Current().time().delta_time(), 0.0f, 1.0f);
  }
}

engine::Routine FlyReward(engine::Ref<engine::GameObject> view,
                          engine::Ref<engine::GameObject> destination,
                          std::function<void()> hide_lights,
                          std::function<void()> animation_complete) {
  co_await engine::WaitForSeconds(kFlightHoldSeconds);
  if (!view) co_return;
  if (hide_lights) hide_lights();
  co_await engine::WaitForSeconds(kFlightGlowSeconds);
  if (!view) co_return;
  // Read after both waits, so a destination that moved or vanished meanwhile is handled.
  engine::Vector3 to = (destination ? destination : view)->transform().position();
  StartFlightTweens(*view, to, [view, end = std::move(animation_complete)] {
    if (!view) return;
    if (end) {
      end();
    } else {
      // Without a callback nobody else removes the picture.
      engine::GameObject::Destroy(view.get());
    }
  });
}

void StartFlightTweens(engine::GameObject& view, engine::Vector3 destination,
                       std::function<void()> on_scaled) {
  engine::Tweens::Move(view.transform(), destination + kFlightLanding, kFlightSeconds)
      .SetTarget(&view)
      .SetEase(engine::Ease::kOutSine);
  engine::Tweens::Scale(view.transform(), {kFlightEndScale, kFlightEndScale, 1}, kFlightSeconds)
      .SetTarget(&view)
      .SetEase(engine::Ease::kOutSine)
      .OnComplete(std::move(on_scaled));
}

}  // namespace game::games

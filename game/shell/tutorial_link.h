// How the screens reach the first-run tutorial, which the boot scene builds after them: the
// tutorial registers itself when it is made; until then showing a step only logs.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/core/event.h"

namespace game::shell {

class TutorialLink {
 public:
  struct Handlers {
    std::function<void(int32_t step)> do_click_on_step;
    std::function<void()> hide_all_steps;
    std::function<void(std::string_view step_object)> show_step;
  };
  static void Register(Handlers handlers);
  static void Unregister();

  static void DoClickOnStep(int32_t step);
  static void HideAllSteps();
  // Activates the step object of that name ("Step13").
  static void ShowStep(std::string_view step_object);

  // The tutorial's events: a step recorded (before it is performed) and a step object shown for
  // the first time.
  static engine::Event<int32_t>& Change();
  static engine::Event<int32_t>& Render();
};

}  // namespace game::shell

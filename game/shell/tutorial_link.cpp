/*
 * Holds one static set of handlers and passes the screens' calls on to it, so callers need no
 * pointer to a tutorial. Register replaces the whole set. The two events are static too and do not
 * depend on a registration, so listeners may subscribe before a tutorial exists.
 */
#include "game/shell/tutorial_link.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace game::shell {

namespace {
TutorialLink::Handlers& Current() {
  static TutorialLink::Handlers handlers;
  return handlers;
}
}  // namespace

void TutorialLink::Register(Handlers handlers) { Current() = std::move(handlers); }
void TutorialLink::Unregister() { Current() = {}; }

void TutorialLink::DoClickOnStep(int32_t step) {
  if (Current().do_click_on_step) {
    Current().do_click_on_step(step);
  } else {
    engine::Log("Tutorial.DoClickOnStep(" + std::to_string(step) + "): no tutorial");
  }
}

// Silent without a tutorial, since there is then nothing to hide.
void TutorialLink::HideAllSteps() {
  if (Current().hide_all_steps) Current().hide_all_steps();
}

void TutorialLink::ShowStep(std::string_view step_object) {
  if (Current().show_step) {
    Current().show_step(step_object);
  } else {
    engine::Log("Tutorial " + std::string(step_object) + ": no tutorial");
  }
}

engine::Event<int32_t>& TutorialLink::Change() {
  static engine::Event<int32_t> change;
  return change;
}

engine::Event<int32_t>& TutorialLink::Render() {
  static engine::Event<int32_t> render;
  return render;
}

}  // namespace game::shell

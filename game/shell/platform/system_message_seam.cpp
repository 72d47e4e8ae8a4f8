/*
 * Passes a system message to the one registered shower, or writes it to the log while there is
 * none. A later registration replaces the earlier one.
 */
#include "game/shell/platform/system_message_seam.h"

#include <string>
#include <utility>

#include "engine/core/log.h"

namespace game::shell {
namespace {
SystemMessageSeam::Shower& CurrentShower() {
  // Built on first use, so registering does not depend on the order in which static objects of
  // different source files are initialised.
  static SystemMessageSeam::Shower shower;
  return shower;
}
}  // namespace

void SystemMessageSeam::SetShower(Shower shower) { CurrentShower() = std::move(shower); }

void SystemMessageSeam::Show(std::string_view message, model::SystemMessageType type) {
  // An empty function tests false, so registering an empty shower brings back the log.
  if (const Shower& shower = CurrentShower()) {
    shower(message, type);
    return;
  }
  engine::Log("system message (" + std::string(model::EnumName(type)) +
              ", no message window yet): " + std::string(message));
}

}  // namespace game::shell

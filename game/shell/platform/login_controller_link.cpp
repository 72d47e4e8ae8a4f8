/*
 * Holds one plain pointer without owning the controller, so whoever registers must register null
 * before the controller is destroyed.
 */
#include "game/shell/platform/login_controller_link.h"

namespace game::shell {
namespace {
LoginControllerLink* instance = nullptr;
}  // namespace

LoginControllerLink* LoginControllerLink::Instance() { return instance; }
void LoginControllerLink::SetInstance(LoginControllerLink* controller) { instance = controller; }

}  // namespace game::shell

/*
 * Holds one process-wide callback in a function-local static; Open runs it and gives true, or
 * gives false while it is empty.
 */
#include "game/shell/closet_link.h"

#include <utility>

namespace game::shell {

namespace {
std::function<void()>& Opener() {
  static std::function<void()> opener;
  return opener;
}
}  // namespace

void ClosetIconButton::SetOpener(std::function<void()> opener) { Opener() = std::move(opener); }

bool ClosetIconButton::Open() {
  if (!Opener()) return false;
  Opener()();
  return true;
}

}  // namespace game::shell

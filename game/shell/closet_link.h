// How the home screen's closet button reaches the closet, which lives in a later subsystem: the
// closet registers its opener when the boot scene builds it.
#pragma once

#include <functional>

namespace game::shell {

class ClosetIconButton {
 public:
  static void SetOpener(std::function<void()> opener);
  // False when no closet was built.
  static bool Open();
};

}  // namespace game::shell

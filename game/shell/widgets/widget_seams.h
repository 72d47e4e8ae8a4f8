// What the shared widgets open in later subsystems: the wheel of fashion's free-spin notice and
// the player's own closet. Each logs until its subsystem provides it.
#pragma once

#include <functional>

namespace game::shell {

class WidgetSeams {
 public:
  // WheelOfFashionPopups.Instance.popUpFreeSpinObject shown.
  static void SetFreeSpinNotice(std::function<void()> show);
  static void ShowFreeSpinNotice();
  // ClosetController.OpenOwnCloset: calls `opened` once the closet is open. Without a closet
  // `opened` runs at once, so a caller's overlay never stays up.
  static void SetOwnClosetOpener(std::function<void(std::function<void()> opened)> opener);
  static void OpenOwnCloset(std::function<void()> opened);
};

}  // namespace game::shell

/*
 * Keeps one replaceable callback for each of two actions, so widgets can trigger them without
 * depending on the code that carries them out. A later Set call replaces the earlier callback, and
 * an empty one brings back the warning.
 */
#include "game/shell/widgets/widget_seams.h"

#include <utility>

#include "engine/core/log.h"

namespace game::shell {
namespace {

// A local static is built on first use, so setting it works even during static initialisation.
std::function<void()>& FreeSpinNotice() {
  static std::function<void()> show;
  return show;
}
std::function<void(std::function<void()>)>& ClosetOpener() {
  static std::function<void(std::function<void()>)> opener;
  return opener;
}

}  // namespace

void WidgetSeams::SetFreeSpinNotice(std::function<void()> show) {
  FreeSpinNotice() = std::move(show);
}

void WidgetSeams::ShowFreeSpinNotice() {
  if (!FreeSpinNotice()) {
    engine::LogWarning("The wheel of fashion's free-spin notice is not available");
    return;
  }
  FreeSpinNotice()();
}

void WidgetSeams::SetOwnClosetOpener(std::function<void(std::function<void()>)> opener) {
  ClosetOpener() = std::move(opener);
}

void WidgetSeams::OpenOwnCloset(std::function<void()> opened) {
  if (!ClosetOpener()) {
    engine::LogWarning("The closet is not available");
    // Calling an empty std::function throws, hence the test.
    if (opened) opened();
    return;
  }
  ClosetOpener()(std::move(opened));
}

}  // namespace game::shell

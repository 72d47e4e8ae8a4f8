// The windows of the boot scene "Persistent": the dialog and information window with the toast,
// and the shared pop-ups with the manager that opens them. The boot scene's builder calls this
// once, after the sound manager.
#pragma once

namespace game::shell {

class InfoWindowManager;
class ModalWindowManager;
class PopupsWindowManager;

struct PersistentWindows {
  ModalWindowManager* dialogs = nullptr;
  InfoWindowManager* messages = nullptr;
  PopupsWindowManager* popups = nullptr;
};

PersistentWindows AddPersistentWindows();
// The information window with the toast alone, for a scene that runs without the boot scene.
InfoWindowManager* AddMessageWindow();

}  // namespace game::shell

#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/scene.h"

namespace engine {

class Canvas;
class EventSystem;
class Button;
class Text;
class Toggle;
class InputField;
class RecyclingList;
class ReelList;
class ParticleEmitter;

// The UI demo: a window with a button (counts clicks, bursts particles), a toggle, an input
// field, a recycling list of 10,000 rows and a reel with Spin / Stop buttons. Works with the
// mouse in a window and with ScriptedPointer in tests. Positions are canvas units of a
// 1280x720 reference.
class UiDemo : public Component {
 public:
  static constexpr int kListRows = 10000;
  static constexpr int kReelSymbols = 6;
  static constexpr int kReelStopIndex = 3;

  void Update() override;

  Canvas* canvas = nullptr;
  EventSystem* event_system = nullptr;
  Button* button = nullptr;
  Text* click_label = nullptr;
  Toggle* toggle = nullptr;
  Text* toggle_label = nullptr;
  InputField* input_field = nullptr;
  Text* end_edit_label = nullptr;
  RecyclingList* list = nullptr;
  ReelList* reel = nullptr;
  Button* spin_button = nullptr;
  Button* stop_button = nullptr;
  Text* reel_label = nullptr;
  ParticleEmitter* particles = nullptr;
  int clicks = 0;
  int last_snapped = -1;
};

// Builds the demo into the scene being built (or the active scene). Makes its own event
// system unless one exists.
UiDemo* BuildUiDemo();

// Registers a scene of that name whose builder is BuildUiDemo.
void RegisterUiDemoScene(SceneManager& scenes, std::string name = "UiDemo");

}  // namespace engine

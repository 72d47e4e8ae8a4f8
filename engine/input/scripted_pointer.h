#pragma once

#include <deque>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input_events.h"

namespace engine {

// Plays pointer gestures into the input queue, one batch of events per frame, for tests and
// demos. The batch of a frame is pushed in the deliveries phase, so the event system sees it
// in the same frame's input phase. Gestures queue up one after the other.
class ScriptedPointer {
 public:
  explicit ScriptedPointer(Engine& engine);
  ~ScriptedPointer();
  ScriptedPointer(const ScriptedPointer&) = delete;
  ScriptedPointer& operator=(const ScriptedPointer&) = delete;

  // Mouse by default; pass a touch id (>= 0) with PointerKind::kTouch.
  ScriptedPointer& UseMouse();
  ScriptedPointer& UseTouch(int touch_id);

  // Press in one frame, release in the next.
  ScriptedPointer& Tap(Vector2 at);
  ScriptedPointer& Press(Vector2 at);
  ScriptedPointer& MoveTo(Vector2 at);
  ScriptedPointer& Release(Vector2 at);
  // Press at `from`, `frames` moves ending at `to` (evenly spaced), release at `to`.
  ScriptedPointer& Drag(Vector2 from, Vector2 to, int frames);
  // Moves without pressing (the mouse hovering), `frames` steps.
  ScriptedPointer& Hover(Vector2 from, Vector2 to, int frames);
  // Two touches (ids 0 and 1) on a horizontal line through `center`, their distance going from
  // `from_distance` to `to_distance` over `frames` moves.
  ScriptedPointer& Pinch(Vector2 center, float from_distance, float to_distance, int frames);
  ScriptedPointer& Wheel(Vector2 notches);
  ScriptedPointer& Key(engine::Key key, uint8_t modifiers = kModNone);
  ScriptedPointer& Type(std::string utf8);
  // Frames with nothing.
  ScriptedPointer& Wait(int frames);
  // An event of its own in a frame of its own.
  ScriptedPointer& Raw(InputEvent event);
  // Appends to the last queued frame instead of a new one.
  ScriptedPointer& AlsoRaw(InputEvent event);

  bool done() const { return frames_.empty(); }
  size_t pending_frames() const { return frames_.size(); }
  // Ticks the engine with `delta` until every queued frame was played, plus one frame.
  void Run(float delta = 1.0f / 32.0f);

 private:
  void Frame(std::vector<InputEvent> events);
  void PushNext();

  Engine& engine_;
  SystemId system_ = 0;
  PointerKind kind_ = PointerKind::kMouse;
  int id_ = kMousePointerId;
  std::deque<std::vector<InputEvent>> frames_;
};

}  // namespace engine

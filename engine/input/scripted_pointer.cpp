/*
 * Turns scripted gestures into a queue of event batches and plays one batch per engine tick. The
 * gesture calls only append to frames_; the system added in the constructor takes the front batch
 * in FramePhase::kDeliveries and passes it to PushInputEvent. Run ticks the engine until the queue
 * is empty. UseMouse and UseTouch affect only gestures scripted after them.
 */
#include "engine/input/scripted_pointer.h"

#include <utility>

namespace engine {

ScriptedPointer::ScriptedPointer(Engine& engine) : engine_(engine) {
  system_ = engine_.AddSystem(
      FramePhase::kDeliveries, [this] { PushNext(); }, "scripted pointer");
}

// The system's callback captures this, so it has to go with the object; the engine must still be
// alive here.
ScriptedPointer::~ScriptedPointer() { engine_.RemoveSystem(system_); }

ScriptedPointer& ScriptedPointer::UseMouse() {
  kind_ = PointerKind::kMouse;
  id_ = kMousePointerId;
  return *this;
}

ScriptedPointer& ScriptedPointer::UseTouch(int touch_id) {
  kind_ = PointerKind::kTouch;
  id_ = touch_id;
  return *this;
}

void ScriptedPointer::Frame(std::vector<InputEvent> events) {
  frames_.push_back(std::move(events));
}

void ScriptedPointer::PushNext() {
  if (frames_.empty()) return;
  std::vector<InputEvent> events = std::move(frames_.front());
  frames_.pop_front();
  for (auto& event : events) PushInputEvent(std::move(event));
}

ScriptedPointer& ScriptedPointer::Tap(Vector2 at) { return Press(at).Release(at); }

ScriptedPointer& ScriptedPointer::Press(Vector2 at) {
  Frame({InputEvent::PointerDown(id_, at, kind_)});
  return *this;
}

ScriptedPointer& ScriptedPointer::MoveTo(Vector2 at) {
  Frame({InputEvent::PointerMove(id_, at, kind_)});
  return *this;
}

ScriptedPointer& ScriptedPointer::Release(Vector2 at) {
  Frame({InputEvent::PointerUp(id_, at, kind_)});
  return *this;
}

// The moves start one step in, since the press already sits at the start. From x 0 to 100 in 4
// frames moves to 25, 50, 75 and 100, six batches with press and release.
ScriptedPointer& ScriptedPointer::Drag(Vector2 from, Vector2 to, int frames) {
  Press(from);
  if (frames < 1) frames = 1;
  for (int i = 1; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    MoveTo(from + (to - from) * t);
  }
  return Release(to);
}

// Starts at step 0, unlike Drag, so it queues frames + 1 moves.
ScriptedPointer& ScriptedPointer::Hover(Vector2 from, Vector2 to, int frames) {
  if (frames < 1) frames = 1;
  for (int i = 0; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    MoveTo(from + (to - from) * t);
  }
  return *this;
}

// Uses touch ids 0 and 1 whatever UseTouch set, with both fingers in the same batch. Around x 300,
// from 100 to 200 in 2 frames, the first move has distance 150: x 225 and 375.
ScriptedPointer& ScriptedPointer::Pinch(Vector2 center, float from_distance, float to_distance,
                                        int frames) {
  auto at = [&](float distance, int finger) {
    float half = distance * 0.5f;
    return Vector2{center.x + (finger == 0 ? -half : half), center.y};
  };
  Frame({InputEvent::PointerDown(0, at(from_distance, 0), PointerKind::kTouch),
         InputEvent::PointerDown(1, at(from_distance, 1), PointerKind::kTouch)});
  if (frames < 1) frames = 1;
  for (int i = 1; i <= frames; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(frames);
    float d = from_distance + (to_distance - from_distance) * t;
    Frame({InputEvent::PointerMove(0, at(d, 0), PointerKind::kTouch),
           InputEvent::PointerMove(1, at(d, 1), PointerKind::kTouch)});
  }
  Frame({InputEvent::PointerUp(0, at(to_distance, 0), PointerKind::kTouch),
         InputEvent::PointerUp(1, at(to_distance, 1), PointerKind::kTouch)});
  return *this;
}

ScriptedPointer& ScriptedPointer::Wheel(Vector2 notches) {
  Frame({InputEvent::Wheel(notches)});
  return *this;
}

ScriptedPointer& ScriptedPointer::Key(engine::Key key, uint8_t modifiers) {
  Frame({InputEvent::KeyDown(key, modifiers), InputEvent::KeyUp(key, modifiers)});
  return *this;
}

ScriptedPointer& ScriptedPointer::Type(std::string utf8) {
  Frame({InputEvent::Text(std::move(utf8))});
  return *this;
}

// An empty batch uses up one tick without input.
ScriptedPointer& ScriptedPointer::Wait(int frames) {
  for (int i = 0; i < frames; ++i) Frame({});
  return *this;
}

ScriptedPointer& ScriptedPointer::Raw(InputEvent event) {
  Frame({std::move(event)});
  return *this;
}

// Joins the last queued batch, so both arrive in the same tick.
ScriptedPointer& ScriptedPointer::AlsoRaw(InputEvent event) {
  if (frames_.empty()) return Raw(std::move(event));
  frames_.back().push_back(std::move(event));
  return *this;
}

void ScriptedPointer::Run(float delta) {
  while (!frames_.empty()) engine_.Tick(delta);
  // Runs even for an empty script, giving one tick without scripted events after the last batch.
  engine_.Tick(delta);
}

}  // namespace engine

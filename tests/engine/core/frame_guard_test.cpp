// One exception in a frame's system is logged and ends that one call; the frame and the
// frames after it go on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

constexpr float kStep = 1.0f / 32.0f;

// Counts the frames in which component updates ran, so a frame cut short before that point would
// show as a missing count.
class Counter : public Component {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

// The log is declared before the engine, so it captures from the engine's construction on and is
// destroyed after it.
struct World {
  LogCapture log;
  Engine engine;
  std::vector<std::string> journal;
  Counter* counter = nullptr;
};

// One row of the table: a way to make something throw, and the journal that must result if only
// that one call is lost.
struct ThrowCase {
  const char* name;
  // Puts a thrower in place; the thrower throws std::runtime_error("boom").
  std::function<void(World&)> arrange;
  // What must still have happened after three frames.
  std::vector<std::string> expected;
};

// GoogleTest calls this to print a parameter; without it a failing case would be shown as raw
// bytes.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

[[noreturn]] void Boom() { throw std::runtime_error("boom"); }

// Adds two systems to the same phase, the thrower first. The second one writes to the journal, so
// three frames give three entries only if the rest of the phase still runs after each throw.
std::function<void(World&)> ThrowingSystemIn(FramePhase phase) {
  return [phase](World& w) {
    w.engine.AddSystem(phase, [] { Boom(); });
    w.engine.AddSystem(phase, [&w] { w.journal.push_back("next system"); });
  };
}

// Must stay above kCases, which copies it during static initialisation; within one file that runs
// from top to bottom.
const std::vector<std::string> kThreeNext(3, "next system");

const ThrowCase kCases[] = {
    {"MainThreadQueueSystem", ThrowingSystemIn(FramePhase::kMainThreadQueue), kThreeNext},
    {"DeliverySystem", ThrowingSystemIn(FramePhase::kDeliveries), kThreeNext},
    {"InputSystem", ThrowingSystemIn(FramePhase::kInput), kThreeNext},
    {"UpdateSystem", ThrowingSystemIn(FramePhase::kUpdate), kThreeNext},
    {"RoutineSystem", ThrowingSystemIn(FramePhase::kRoutines), kThreeNext},
    {"AnimationSystem", ThrowingSystemIn(FramePhase::kAnimation), kThreeNext},
    {"LateUpdateSystem", ThrowingSystemIn(FramePhase::kLateUpdate), kThreeNext},
    {"RenderSystem", ThrowingSystemIn(FramePhase::kRender), kThreeNext},
    {"EndOfFrameSystem", ThrowingSystemIn(FramePhase::kEndOfFrame), kThreeNext},
    {"DestroySystem", ThrowingSystemIn(FramePhase::kDestroy), kThreeNext},
    {"PostedTask",
     [](World& w) {
       // A posted task runs once, not every frame, so "next task" is expected a single time over
       // the three frames.
       w.engine.main_thread().Post([] { Boom(); });
       w.engine.main_thread().Post([&w] { w.journal.push_back("next task"); });
     },
     {"next task"}},
    {"SceneLoadedListener",
     [](World& w) {
       w.engine.scenes().Register("Game", [](Scene&) { GameObject::Create("in game"); });
       w.engine.scenes().scene_loaded.Subscribe([](Scene&) { Boom(); });
       w.engine.scenes().scene_loaded.Subscribe(
           [&w](Scene& s) { w.journal.push_back("loaded " + s.name()); });
       auto op = w.engine.scenes().LoadSceneAsync("Game");
       w.engine.scenes().LoadSceneAsync("Game");  // the request after it still runs
       // Watches the first request only. Frame one gives "loaded Game" and "done", frame two loads
       // again and reports "done", and frame three has just "done". The load therefore comes
       // before the update phase of its frame, and a throwing listener does not spoil the
       // request's success.
       w.engine.AddSystem(FramePhase::kUpdate, [op, &w] {
         if (op->succeeded()) w.journal.push_back("done");
       });
     },
     {"loaded Game", "done", "loaded Game", "done", "done"}},
    {"ActiveSceneChangedListener",
     [](World& w) {
       w.engine.scenes().Register("Game", [](Scene&) {});
       w.engine.scenes().active_scene_changed.Subscribe([](Scene&) { Boom(); });
       w.engine.scenes().scene_loaded.Subscribe(
           [&w](Scene& s) { w.journal.push_back("loaded " + s.name()); });
       // There is one request, so the surviving listener reports one load in three frames.
       w.engine.scenes().LoadSceneAsync("Game");
     },
     {"loaded Game"}},
    {"SceneBuilder",
     [](World& w) {
       w.engine.scenes().Register("Game", [](Scene&) {
         GameObject::Create("half built");
         Boom();
       });
       auto op = w.engine.scenes().LoadSceneAsync("Game");
       // Asks is_done and not succeeded, since the builder threw halfway. The request must still
       // end in the first frame, which gives "done" three times; otherwise a routine waiting on it
       // would hang.
       w.engine.AddSystem(FramePhase::kUpdate, [op, &w] {
         if (op->is_done()) w.journal.push_back("done");
       });
     },
     {"done", "done", "done"}},
    {"Invoke",
     [](World& w) {
       // Both calls have a delay of 0 and fire once, so the second appears once in the journal
       // although the first one threw.
       w.counter->Invoke(
           "first", [] { Boom(); }, 0);
       w.counter->Invoke(
           "second", [&w] { w.journal.push_back("second invoke"); }, 0);
     },
     {"second invoke"}},
};

class FrameGuardTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(FrameGuardTest, ThrowIsLoggedAndTheFramesGoOn) {
  const ThrowCase& c = GetParam();
  World w;
  w.engine.scenes().LoadBoot("Persistent");  // the counter outlives scene loads
  w.counter = GameObject::Create("counter")->AddComponent<Counter>();
  // Runs after the counter exists, because the Invoke case schedules its calls on it.
  c.arrange(w);
  for (int i = 0; i < 3; ++i) ASSERT_NO_THROW(w.engine.Tick(kStep)) << c.name;

  // The in-frame state must be reset even when a system throws.
  EXPECT_FALSE(w.engine.in_frame());
  // Three updates in three frames, even in the case where the thrower sits in the update phase
  // itself.
  EXPECT_EQ(w.counter->updates, 3) << c.name;
  EXPECT_EQ(w.journal, c.expected) << c.name;
  EXPECT_TRUE(w.log.Contains(LogLevel::kError, "failed: boom")) << c.name;
  EXPECT_FALSE(w.log.Contains("inside a frame")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Throwers, FrameGuardTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ThrowCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them unique, so a new case name must not contain
                           // spaces.
                           return std::string(info.param.name);
                         });

TEST(FrameGuard, NamedSystemIsNamedInTheLogLine) {
  LogCapture log;
  Engine engine;
  // The third argument is the name that the log line uses for the system.
  engine.AddSystem(
      FramePhase::kRender, [] { Boom(); }, "screen capture");
  engine.Tick(kStep);
  EXPECT_TRUE(log.Contains(LogLevel::kError, "The screen capture system failed: boom"));
}

TEST(FrameGuard, EventRaisedGuardedRunsEveryListener) {
  LogCapture log;
  Event<int> event;
  std::vector<int> seen;
  event.Subscribe([&](int v) { seen.push_back(v); });
  event.Subscribe([](int) { Boom(); });
  event.Subscribe([&](int v) { seen.push_back(v * 10); });
  // The text is only a label for the log line. The listeners before and after the thrower both
  // run, giving 2 and 2 * 10 = 20.
  event.RaiseGuarded("Ready", 2);
  EXPECT_EQ(seen, (std::vector<int>{2, 20}));
  EXPECT_TRUE(log.Contains(LogLevel::kError, "Ready listener failed: boom"));
}

}  // namespace
}  // namespace engine
